#pragma once

#include "quote/ShownPriceList.h"
#include "shell/api/QuoteFigures.h"
#include "shell/rules/InventoryLayout.h"

#include <QMdiSubWindow>

#include <optional>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QuoteFile;
class vaSpread;

// The quote window: the master grid (the inventory source file) above, the quote grid below, and
// the commands that build a quote from one into the other. A child window of the main window,
// numbered 1 to 10 by the quote-window table; its number is kept as text in its tag. It shows two
// documents: its quote (QuoteFile, saved by the main window) and a price list (ShownPriceList, which
// it writes back itself). It reaches the main window through the program's QuoteWorkspace, and
// offers its own figures to the other windows as QuoteFigures.
class frmVDoc : public QMdiSubWindow, public QuoteFigures {
    Q_OBJECT
public:
    // The window's design size: 11820 x 6945 twips.
    static constexpr int DesignWidth = 788;
    static constexpr int DesignHeight = 463;
    // The master grid's and the quote grid's sizes until a sheet file is loaded into them.
    static constexpr int MasterCols = 500;
    static constexpr int MasterRows = 500;
    static constexpr int DetailCols = 26;
    static constexpr int DetailRows = 100;
    // InStock back colours (blue-green-red), the inventory layout's.
    static constexpr quint32 StockOutColor = inventory::kZeroStockColor;
    static constexpr quint32 StockInColor = inventory::kNormalColor;

    // Loads the window: builds its controls and runs its load step for window number NewFormNum.
    frmVDoc();
    ~frmVDoc() override;

    QString Tag() const { return m_tag; }
    // Numbers the window; numbered, it offers its figures to the other windows under that number.
    void setTag(const QString &tag);
    // The number held in the tag (0 while the window is not numbered yet).
    int number() const override;

    // The quote shown in the quote grid.
    QuoteFile &quote() const { return *m_quote; }
    // The inventory source file shown in the master grid ("" for none), and the header texts of
    // its part-number and retail-price columns ("PartNumber" and "RetailPrice"; "" for none).
    QString sourceFile() const { return m_source.path(); }
    QString partNumberField() const { return m_partNumberField; }
    QString retailPriceField() const { return m_retailPriceField; }
    // Shows the inventory source file `path` in the master grid (read with the inventory column
    // layout), as File Open >> and a window that takes the source of another do. A file that does
    // not load is reported under `errorTitle` and changes nothing (false).
    bool showPriceList(const QString &path, const QString &errorTitle);
    // The part-number index of what the master grid shows, for Find and the sale: it describes
    // exactly these cells, also after the file changed on disk or the window's part numbers were
    // edited. Null when the master grid shows no source, or one of fewer than three records.
    const PartNumberIndex *partNumberIndex();
    // When the price list shown was changed on disk by another program since it was read, asks
    // once per change whether to show the changed list (the window is being activated).
    void offerChangedSource();
    // Whether this window's master grid holds changes that were not written back: the user's edits
    // and a sale's lowered stock. Another window's write-back joins them to what it wrote and
    // keeps them.
    bool masterChanged() const { return m_source.hasChanges(); }

    QLabel *Label1() const { return m_label1; }
    QPushButton *cmdFileOpen() const { return m_cmdFileOpen; }
    QLabel *Label28() const { return m_label28; }
    QLineEdit *Text9() const { return m_text9; }
    vaSpread *vaSpread1() const { return m_vaSpread1; }
    QPushButton *cmdFind() const { return m_cmdFind; }
    QPushButton *cmdPasteSelection() const { return m_cmdPasteSelection; }
    QPushButton *cmdUpdate() const { return m_cmdUpdate; }
    QLabel *Label2() const { return m_label2; }
    QLineEdit *Text1() const { return m_text1; }
    QFrame *Line1() const { return m_line1; }
    QLabel *Label3() const { return m_label3; }
    vaSpread *vaSpread2() const { return m_vaSpread2; }
    QPushButton *cmdClearGrid() const { return m_cmdClearGrid; }
    QPushButton *cmdClearCell() const { return m_cmdClearCell; }
    QPushButton *cmdClearBlock() const { return m_cmdClearBlock; }
    QPushButton *cmdHideColumn() const { return m_cmdHideColumn; }
    QPushButton *cmdUnhideColumns() const { return m_cmdUnhideColumns; }
    QPushButton *cmdAddQtyColumn() const { return m_cmdAddQtyColumn; }
    QPushButton *cmdAddSubTC() const { return m_cmdAddSubTC; }
    QPushButton *cmdAddTR() const { return m_cmdAddTR; }
    QPushButton *cmdAddTandT() const { return m_cmdAddTandT; }
    QPushButton *cmdAddLAndTAndT() const { return m_cmdAddLAndTAndT; }
    QCheckBox *Check1() const { return m_check1; }
    QPushButton *cmdSale() const { return m_cmdSale; }
    QLabel *Label4() const { return m_label4; }
    QLineEdit *Text2() const { return m_text2; }

    // The figures the invoice dialog and grid printing use.
    const spread::Sheet &sheet(QuoteGrid grid) const override;
    void printGrid(QuoteGrid grid, const spread::PrintOptions &options, QPrinter *printer) override;
    basic::Currency LaborCost() override;
    bool ChangePrompt() const override { return m_changePrompt; }
    void setChangePrompt(bool on) override { m_changePrompt = on; }
    float LaborHours() const override { return m_laborHours; }
    QString caption() const override { return windowTitle(); }
    QString quoteFile() const override;
    void disarmSale() override;
    std::optional<SoldStock> soldStock(const std::vector<soldstock::StockChange> &planned) override;
    bool lowerSoldStock(const SoldStock &recorded) override;

    // Writes the master grid back to its source file and shows the saved data in the master grid
    // of every open quote window that shows that file (and in the zoom window when it shows it),
    // each with its own changes joined to it; this window's master grid is unchanged then. When
    // another program or window saved the file since this window read it, the window's changes are
    // joined to what it saved. A source that is not an inventory source file (".VSF"), changes
    // that cannot be joined, or a file that cannot be written, are reported, write nothing and
    // leave the master grid changed and as it is.
    void SaveChangesToFile();

    // Builds the part-number index of this window's master grid now (the part-number column found
    // by its header), rather than at the first Find.
    void LoadArrayAndSort();

    // The main window's Cut, Copy and Paste (vaSpread::ActionCut, ActionCopy, ActionPaste) on the
    // block selected in the master grid, else in the quote grid. Both grids are left without a
    // selection. False when neither grid had a block selected: nothing was done.
    bool gridClipboard(int action);

    // The commands of the buttons.
    void cmdFileOpen_Click();
    void cmdFind_Click();
    void cmdPasteSelection_Click();
    void cmdUpdate_Click();
    void cmdClearGrid_Click();
    void cmdClearCell_Click();
    void cmdClearBlock_Click();
    void cmdHideColumn_Click();
    void cmdUnhideColumns_Click();
    void cmdAddQtyColumn_Click();
    void cmdAddSubTC_Click();
    void cmdAddTR_Click();
    void cmdAddTandT_Click();
    void cmdAddLAndTAndT_Click();
    // "Record Sale >>" arms Sale; Sale hands the quote to the sale (FormFields::sell), which sells
    // it to the client shown (QuoteSale.cpp).
    void Check1_Click();
    void cmdSale_Click();

    // The closing questions: about the changed quote (Yes, No, Cancel), then, whatever the
    // answer, about this window's changed master grid (Yes, No). Returns false when the window must stay
    // open: Cancel, or a Yes whose save did not happen.
    bool QueryUnload();
    // Unloads the window after its closing questions were asked (the main window's close asks
    // every window first): releases its entry and destroys the window.
    void unloadAsked();

    // The grid events.
    void vaSpread1_CellChanged(int col, int row);
    void vaSpread1_CellClicked(int col, int row);
    void vaSpread1_CellDoubleClicked(int col, int row);
    void vaSpread2_CellChanged(int col, int row);
    void vaSpread2_CellClicked(int col, int row);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    void Form_Unload();
    bool saveQuoteToOwnFile();
    // The part-number column of the master grid: the first of columns 1 to `last` headed by the
    // part-number field, else the column after `last`.
    int partColumn(int last) const;
    // The first selected row of the quote grid, none when no block is selected.
    std::optional<int> selectedRow() const;
    // The copy of the master grid's header row (and its column widths) into the quote grid's.
    void copyHeaders();
    // Widens the quote's label and description columns to the summary rows' texts.
    void widenLabelColumns();

    QuoteFile *m_quote = nullptr;
    ShownPriceList m_source;
    QString m_partNumberField;
    QString m_retailPriceField;
    QString m_tag;
    bool m_changePrompt = false;
    float m_laborHours = 0;
    bool m_unloaded = false;
    bool m_asked = false;

    QWidget *m_body = nullptr;
    QLabel *m_label1;
    QPushButton *m_cmdFileOpen;
    QLabel *m_label28;
    QLineEdit *m_text9;
    QFrame *m_masterFrame;
    vaSpread *m_vaSpread1;
    QPushButton *m_cmdFind;
    QPushButton *m_cmdPasteSelection;
    QPushButton *m_cmdUpdate;
    QLabel *m_label2;
    QLineEdit *m_text1;
    QFrame *m_line1;
    QLabel *m_label3;
    vaSpread *m_vaSpread2;
    QPushButton *m_cmdClearGrid;
    QPushButton *m_cmdClearCell;
    QPushButton *m_cmdClearBlock;
    QPushButton *m_cmdHideColumn;
    QPushButton *m_cmdUnhideColumns;
    QPushButton *m_cmdAddQtyColumn;
    QPushButton *m_cmdAddSubTC;
    QPushButton *m_cmdAddTR;
    QPushButton *m_cmdAddTandT;
    QPushButton *m_cmdAddLAndTAndT;
    QCheckBox *m_check1;
    QPushButton *m_cmdSale;
    QLabel *m_label4;
    QLineEdit *m_text2;
};
