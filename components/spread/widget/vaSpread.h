#pragma once

// vaSpread: the spreadsheet control every grid of the programs uses. It shows and edits a
// spread::Sheet and is addressed statefully: the caller sets
// Col/Row (and Col2/Row2 for a block), then reads or writes Text, Formula, BackColor, cell types
// and settings, or fires a numbered Action.
//
// Addressing: column 0 holds the row headers, row 0 the column headers; data starts at (1, 1).
// -1 in Col (Row) addresses every column 1..MaxCols (every row 1..MaxRows); Col = c with Row = -1
// is column c below the header, both -1 the whole sheet below and right of the headers. Without
// BlockMode reads and writes address the cell (Col, Row) (or its -1 expansion); with BlockMode
// on they address the block Col..Col2 x Row..Row2. ActionSelectBlock and ActionSort always use
// the block.
//
// Only the user's own edits raise CellChanged; every write through this interface is silent.

#include "components/spread/Sheet.h"
#include "components/spread/widget/SheetPrinter.h"

#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class QPrinter;
class QTableView;

namespace spread {
class SheetModel;
class SpreadView;
} // namespace spread

class vaSpread : public QWidget {
    Q_OBJECT
public:
    // Values of Action.
    enum Action : int {
        ActionActivateCell = 0,
        ActionSelectBlock = 2,
        ActionClear = 3,
        ActionDeleteColumn = 4,
        ActionDeleteRow = 5,
        ActionInsertColumn = 6,
        ActionInsertRow = 7,
        ActionClearText = 12,
        ActionPrint = 13,
        ActionDeselectBlock = 14,
        ActionReadSelection = 18,
        ActionCopy = 22,
        ActionCut = 23,
        ActionPaste = 24,
        ActionSort = 25,
        ActionAutoPrint = 32,
    };

    // Values of CellType.
    enum CellTypeValue : int { CellTypeEdit = 1, CellTypeFloat = 2, CellTypeInteger = 3 };

    // Values of SortKeyOrder.
    enum SortKeyOrderValue : int {
        SortKeyOrderNone = 0,
        SortKeyOrderAscending = 1,
        SortKeyOrderDescending = 2
    };

    // Values of FormulaStyle: A1 references, or R1C1 references.
    enum FormulaStyleValue : int { FormulaStyleA1 = 0, FormulaStyleR1C1 = 2 };

    explicit vaSpread(QWidget *parent = nullptr);
    ~vaSpread() override;

    // --- The sheet shown ---
    // The sheet this grid shows and edits (never null). Several grids may show one sheet: each
    // sees the others' changes at once.
    spread::Sheet *sheet() const;
    std::shared_ptr<spread::Sheet> sharedSheet() const;
    // Shows `sheet` instead of the current one (a null pointer gives a new empty 500 x 500 sheet).
    // The active cell goes to (1, 1) and no block stays selected.
    void setSheet(std::shared_ptr<spread::Sheet> sheet);

    // --- Addressing ---
    void setCol(int col);
    int Col() const { return m_col; }
    void setRow(int row);
    int Row() const { return m_row; }
    void setCol2(int col);
    int Col2() const { return m_col2; }
    void setRow2(int row);
    int Row2() const { return m_row2; }
    void setBlockMode(bool on);
    bool BlockMode() const { return m_blockMode; }

    int MaxCols() const;
    void setMaxCols(int cols);
    int MaxRows() const;
    void setMaxRows(int rows);
    // The last row holding data in any column, 0 when none does. Colours are not data.
    int LastDataRow() const;

    // The active cell (the one the user edits and the arrow keys move).
    int ActiveCol() const;
    int ActiveRow() const;

    // --- Cells (of the addressed cell or block) ---
    // The text the cell shows ("" for an empty cell; a formula's result).
    QString Text() const;
    // Writes the text into every addressed cell. A number's text in a decimal or whole-number
    // cell stores that number.
    void setText(const QString &text);
    // The formula as written, in the notation it was written in ("" when the cell has none).
    QString Formula() const;
    // Writes a formula (no leading "="; references in the notation of FormulaStyle) into every
    // addressed cell; a formula the engine cannot read leaves the cell as it was.
    void setFormula(const QString &formula);
    void setFormulaStyle(int style);
    int FormulaStyle() const { return m_formulaStyle; }

    // 0x00BBGGRR. Reading gives exactly the value last written.
    spread::BgrColor BackColor() const;
    void setBackColor(spread::BgrColor color);

    // 1 text, 2 decimal, 3 whole number. Setting a type also gives the cells the type's usual
    // alignment (numbers right, text left); an HAlign written afterwards stands.
    int CellType() const;
    void setCellType(int type);
    // 0 left, 1 right, 2 centre.
    int HAlign() const;
    void setHAlign(int align);

    // Settings of text cells: character set (0 any), character case (1 as typed, 0 lower,
    // 2 upper), multi-line, password, maximum length (0 no limit).
    void EditCellSettings(int charSet, int charCase, bool multiLine, bool password, int maxLength);
    // Settings of decimal cells. Minimum and maximum are texts ("0.00", "9999999.99"); the decimal,
    // thousands and currency characters are character codes (46 ".", 44 ",", 36 "$").
    void FloatCellSettings(int decimals, const QString &minimum, const QString &maximum, bool showCurrency,
                           bool showThousands, int decimalChar = 46, int thousandsChar = 44,
                           int currencyChar = 36);
    // Settings of whole-number cells.
    void IntegerCellSettings(qint64 minimum, qint64 maximum);

    // --- Columns (by number; column 0 is the row-header column) ---
    bool ColumnHidden() const;         // of Col
    void setColumnHidden(bool hidden); // of Col, or of every column of the addressed block
    bool ColumnHidden(int col) const;
    void setColumnHidden(int col, bool hidden);
    // Width in characters of the grid's font (default 8).
    double ColumnWidth(int col) const;
    void setColumnWidth(int col, double width);
    // The width, in the same unit, that the column's texts need (header included).
    double ColumnTextWidth(int col) const;

    // The grid's outer width in twips (1440 to the inch); its height stays. For windows that
    // place their grid themselves and make it follow their own width.
    void setWidth(int twips);
    int Width() const;

    // False stops repainting during bulk changes; True repaints once.
    void setRedraw(bool on);
    bool Redraw() const { return m_redraw; }

    // --- Actions ---
    // Runs a numbered action on the addressed cell or block. A print that cannot be done throws
    // basic::BasicError (482, printer error); every other action is silent when it has nothing to do.
    void setAction(int action);

    // Sort keys, numbered from 1: the key column and its order (SortKeyOrderValue).
    void setSortKeyColumn(int index, int col);
    int SortKeyColumn(int index) const;
    void setSortKeyOrder(int index, int order);
    int SortKeyOrder(int index) const;
    // 0 sorts rows (the only direction the programs use).
    void setSortDirection(int direction);
    int SortDirection() const { return m_sortDirection; }

    // --- Selection ---
    // True when the user selected more than the active cell, or ActionSelectBlock selected a block.
    bool IsBlockSelected() const;
    // The selected block (after ActionReadSelection, the one SelectedBlockIndex chose; otherwise
    // the block selected last). 0 when there is none.
    int SelBlockCol() const;
    int SelBlockCol2() const;
    int SelBlockRow() const;
    int SelBlockRow2() const;
    // After ActionReadSelection: the number of selected blocks, and the 0-based index of the one
    // that SelBlock* report. Setting the index also addresses that block (Col, Row, Col2, Row2).
    int SelectedBlockCount() const;
    int SelectedBlockIndex() const { return m_selectedBlockIndex; }
    void setSelectedBlockIndex(int index);

    // --- Files ---
    // Writes the whole sheet (formats included, also with `dataOnly` true) atomically.
    bool SaveToFile(const QString &path, bool dataOnly);
    // Loads a sheet file; a damaged or foreign file returns false and changes nothing.
    bool LoadSheetFile(const QString &path);
    // Why the last SaveToFile or LoadSheetFile failed ("" after a success).
    QString fileError() const { return m_fileError; }

    // --- Printing (ActionPrint, ActionAutoPrint) ---
    // The printer the next print goes to. Null (the default) takes one from the printing service
    // under PrintJobName. The control does not own the printer; it is used for one print only
    // (the setting is cleared after it) and handed to the printing service when the job ends.
    void setPrinterDC(QPrinter *printer) { m_printerDC = printer; }
    QPrinter *PrinterDC() const { return m_printerDC; }
    // Header and footer texts with the codes "/c" (centre part follows), "/r" (right part
    // follows), "/n" (new line) and "/p" (page number).
    void setPrintHeader(const QString &text) { m_print.header = text; }
    QString PrintHeader() const { return m_print.header; }
    void setPrintFooter(const QString &text) { m_print.footer = text; }
    QString PrintFooter() const { return m_print.footer; }
    // Margins in twips (1440 to the inch).
    void setPrintMarginTop(int twips) { m_print.marginTop = twips; }
    int PrintMarginTop() const { return m_print.marginTop; }
    void setPrintMarginBottom(int twips) { m_print.marginBottom = twips; }
    int PrintMarginBottom() const { return m_print.marginBottom; }
    void setPrintMarginLeft(int twips) { m_print.marginLeft = twips; }
    int PrintMarginLeft() const { return m_print.marginLeft; }
    void setPrintMarginRight(int twips) { m_print.marginRight = twips; }
    int PrintMarginRight() const { return m_print.marginRight; }
    void setPrintGridLines(bool on) { m_print.gridLines = on; }
    bool PrintGridLines() const { return m_print.gridLines; }
    void setPrintBorder(bool on) { m_print.border = on; }
    bool PrintBorder() const { return m_print.border; }
    // Cell back colours on paper.
    void setPrintColor(bool on) { m_print.color = on; }
    bool PrintColor() const { return m_print.color; }
    void setPrintColumnHeaders(bool on) { m_print.columnHeaders = on; }
    bool PrintColumnHeaders() const { return m_print.columnHeaders; }
    void setPrintRowHeaders(bool on) { m_print.rowHeaders = on; }
    bool PrintRowHeaders() const { return m_print.rowHeaders; }
    // Shaded header cells.
    void setPrintShadows(bool on) { m_print.shadows = on; }
    bool PrintShadows() const { return m_print.shadows; }
    // Only the rows and columns up to the last one holding data (else the whole sheet).
    void setPrintUsedAreaOnly(bool on) { m_print.usedAreaOnly = on; }
    bool PrintUsedAreaOnly() const { return m_print.usedAreaOnly; }
    void setPrintJobName(const QString &name) { m_printJobName = name; }
    QString PrintJobName() const { return m_printJobName; }
    // The text of the window that shows a print's progress with a Cancel button; empty prints
    // without one. A cancelled print leaves no file and raises no error.
    void setPrintAbortText(const QString &text) { m_printAbortText = text; }
    QString PrintAbortText() const { return m_printAbortText; }
    // 0: all pages (the only range the programs use).
    void setPrintRange(int range) { m_printRange = range; }
    int PrintRange() const { return m_printRange; }
    // Told after each printed page in place of the progress window (tests); false cancels.
    void setPrintProgress(pages::PrintProgress progress) { m_printProgress = std::move(progress); }
    // Whether the last print was cancelled.
    bool printCancelled() const { return m_printCancelled; }

    // The inner table view (tests and screenshots; callers use the interface above). Its rows all
    // have one height; its row numbers are rowHeader(), which shares the cells' vertical geometry.
    QTableView *view() const;
    QWidget *rowHeader() const;

signals:
    // The user changed a cell's text by editing it (never raised for the program's writes).
    void CellChanged(int col, int row);
    void CellClicked(int col, int row);
    // The user double-clicked a cell; editing starts after the handlers ran.
    void CellDoubleClicked(int col, int row);
    // The user is about to move the active cell from (col, row) to (newCol, newRow); setting
    // *cancel to true keeps it where it is.
    void CellLeaving(int col, int row, int newCol, int newRow, bool *cancel);

protected:
    void showEvent(QShowEvent *event) override;

private:
    spread::CellRange addressed() const;
    spread::CellRange addressedBlock() const;
    spread::CellRange clampRange(spread::CellRange r) const;
    std::vector<spread::CellRange> liveBlocks() const;
    spread::CellRange currentBlock() const;
    spread::CellRange clipboardBlock() const;
    void selectBlock(const spread::CellRange &block);
    void deselect();
    void activateCell(int col, int row);
    void copyToClipboard(const spread::CellRange &block) const;
    void pasteFromClipboard(const spread::CellRange &block);
    void print(bool fit);
    void syncColumns();
    void syncColumn(int col);
    int charWidth() const;
    void onUserSelectionChanged();

    std::shared_ptr<spread::Sheet> m_sheet;
    std::unique_ptr<spread::SheetModel> m_model;
    spread::SpreadView *m_view = nullptr;

    int m_col = 1;
    int m_row = 1;
    int m_col2 = 1;
    int m_row2 = 1;
    bool m_blockMode = false;
    int m_formulaStyle = FormulaStyleA1;
    bool m_redraw = true;

    bool m_syncingColumns = false;
    bool m_scrollPending = false;
    std::pair<int, int> m_keptActive{1, 1};
    std::vector<spread::CellRange> m_keptBlocks;

    bool m_programBlock = false; // ActionSelectBlock selected the block
    bool m_selectingByProgram = false;
    std::vector<spread::CellRange> m_readBlocks; // snapshot of ActionReadSelection
    int m_selectedBlockIndex = 0;

    std::map<int, int> m_sortKeyColumn;
    std::map<int, int> m_sortKeyOrder;
    int m_sortDirection = 0;

    QString m_fileError;

    QPrinter *m_printerDC = nullptr;
    spread::PrintOptions m_print; // the print settings; `fit` is chosen by the Action
    QString m_printJobName;
    QString m_printAbortText;
    pages::PrintProgress m_printProgress;
    bool m_printCancelled = false;
    int m_printRange = 0;
};
