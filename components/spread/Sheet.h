#pragma once

// The spreadsheet engine: a sheet of cells with texts, formulas, cell types and formats.
// Qt Core only; the widget (vaSpread) draws and edits a Sheet.
//
// Addressing: column 0 holds the row headers, row 0 the column headers; data starts at (1, 1).
// Columns and rows run 0..maxCols() and 0..maxRows() inclusive. Calls naming cells outside the
// sheet read as empty and change nothing.
//
// Formulas: numbers, + - * /, unary signs, parentheses, sum() of ranges, cells and expressions
// ("sum(R1C19:R4C19)", "sum((R[-2]C19 + R[-1]C19) * 0.07)", "sum(H7/(1-(Q7*0.01)))") and
// round(value, decimals): the value as a cell showing that many decimals (a whole number from 0 to
// 15, else the error value) shows it, half away from zero (basic::roundShown; "round(R[-1]C19 *
// 0.0825, 2)"). References
// are accepted in both notations at any time: A1 ("H7", absolute parts with "$": "$H$7") and R1C1
// ("R1C19" absolute, "RC[-1]" and "R[-2]C19" relative; "R" or "C" without a number is the
// formula's own row or column). A reference that reads as R1C1 is taken as R1C1, so A1 column
// "RC" is typed "$RC5"; a formula shows a relative reference to that column, or one that A1
// cannot name, in R1C1, so that what it shows reads back as the same formula. Row 0 and column 0
// can be referred to; a range running backwards ("sum(R1C19:R0C19)") holds no cells and sums to 0. Empty
// cells and texts that do not read as a number count as 0; a text that reads as a number ("12.50", "1,234")
// counts as that number. Division by zero, references outside the sheet, overflow and cycles give the error
// value kFormulaError, and so does every formula that reads one.
//
// Moving cells (insertRows, deleteRows, insertColumns, deleteColumns, sortRows): a formula moves
// with its cell and is not rewritten. Its relative references keep their offsets (they read the
// cells at the same distance from the formula's new place: "RC[-1]" stays "RC[-1]", "H7" moved
// one row up reads "H6"); its absolute references keep naming the same row and column numbers.
// Formulas that stay where they are keep reading the same positions, whatever moved there (a
// retail-price column left out of a sort computes from the cost that arrives in its row).
//
// Recalculation: with autoCalc() on, a change marks the values stale and the next read of a
// formula's value (text, number, sortRows, clone) recalculates the formulas that read what changed,
// directly or through other formulas, each after the cells it reads. Moving cells and loading a
// file recalculate every formula. A sum over a range costs what the range holds, not its area.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <functional>

#include <memory>
#include <vector>

namespace files {
class AtomicFileWriter;
} // namespace files

namespace spread {

enum class CellType : quint8 { Text = 1, Float = 2, Integer = 3 };

enum class HAlign : quint8 { Left = 0, Right = 1, Center = 2 };

// Settings of a text cell.
struct TextSettings {
    int charSet = 0;  // 0: any character
    int charCase = 1; // 1: as typed
    bool multiLine = false;
    bool password = false;
    int maxLength = 0; // 0: no limit
    friend bool operator==(const TextSettings &, const TextSettings &) = default;
};

// Settings of a decimal ("float") cell.
struct FloatSettings {
    int decimals = 2;
    double minimum = -99999999999.0;
    double maximum = 99999999999.0;
    bool showCurrency = false;
    QChar currencyChar = QLatin1Char('$');
    QChar decimalChar = QLatin1Char('.');
    QChar thousandsChar = QLatin1Char(',');
    bool showThousands = false;
    friend bool operator==(const FloatSettings &, const FloatSettings &) = default;
};

// Settings of a whole-number cell.
struct IntegerSettings {
    qint64 minimum = -99999999;
    qint64 maximum = 99999999;
    friend bool operator==(const IntegerSettings &, const IntegerSettings &) = default;
};

// Colours are kept as the grids' callers give them: 0x00BBGGRR (blue, green, red).
using BgrColor = quint32;
inline constexpr BgrColor kWhite = 0x00FFFFFF;

struct CellRange {
    int col1 = 0;
    int row1 = 0;
    int col2 = 0;
    int row2 = 0;
    friend bool operator==(const CellRange &, const CellRange &) = default;
};

struct SortKey {
    int column = 1;
    bool ascending = true;
};

// Error value shown by a formula that divides by zero, refers to itself through a cycle, or
// cannot be read.
inline const QString kFormulaError = QStringLiteral("#ERR");

class Sheet : public QObject {
    Q_OBJECT
public:
    explicit Sheet(int maxCols = 500, int maxRows = 500, QObject *parent = nullptr);
    ~Sheet() override;

    // A copy shares every unchanged part of the cell store with the original.
    std::unique_ptr<Sheet> clone() const;

    int maxCols() const;
    int maxRows() const;
    // A larger size adds empty columns/rows at the end and keeps every cell; a smaller one drops
    // what lies beyond.
    void setMaxCols(int cols);
    void setMaxRows(int rows);

    // The last row (column) holding data in any cell below the header row (right of the row
    // headers); 0 when there is none. Formats and colours alone are not data.
    int lastDataRow() const;
    int lastDataCol() const;
    // Whether any of rows row1..row2 of column `col` holds data (a formula counts, a format alone
    // does not).
    bool holdsData(int col, int row1, int row2) const;

    // --- Cell contents ---
    // What the cell shows: a formula's result, a decimal cell's formatted number, or the text.
    QString text(int col, int row) const;
    // Stores a text. In a decimal or whole-number cell a number's text stores that number (shown
    // with the cell's format; a whole-number cell rounds it, halves to even); other text is stored
    // as typed. Clears a formula in the cell. The minimum, maximum and maximum length of the cell
    // settings are checked by the editor, not here: a program's write is stored as given (a text
    // is cut at 1,000,000 characters).
    void setText(int col, int row, const QString &text);
    // The formula exactly as written ("" when the cell has none). A1 or R1C1 references.
    QString formula(int col, int row) const;
    // Sets a formula (without a leading "="); false when it cannot be read (the cell is left as
    // it was). An empty formula removes the cell's formula and value.
    bool setFormula(int col, int row, const QString &formula);
    // The same, with the reason in `error` when the formula cannot be read.
    bool setFormula(int col, int row, const QString &formula, QString *error);
    // The cell's value as a number, as formulas read it: a number, a formula's result, or a text
    // that reads as a number; `ok` false otherwise (empty cells read as 0 with ok true).
    double number(int col, int row, bool *ok = nullptr) const;
    bool isEmpty(int col, int row) const;
    // Calls f(row, text) for each row of row1..row2 of column `col` that shows a text, by ascending
    // row, with what text() gives there; rows that show nothing are left out. A whole column is
    // read this way without a string made per cell: `text` holds only during the call.
    void forEachText(int col, int row1, int row2,
                     const std::function<void(int row, QStringView text)> &f) const;
    // The same for the rows `rows` (ascending) only.
    void forEachText(int col, const std::vector<int> &rows,
                     const std::function<void(int row, QStringView text)> &f) const;
    // What number(), isEmpty() and backColor() give for each row of row1..row2 of column `col`, by
    // ascending row: f(row, cell), read in one walk down the column.
    struct ReadNumber {
        double value = 0;
        bool ok = true;
        bool empty = true;
        BgrColor back = kWhite;
    };
    void forEachNumber(int col, int row1, int row2,
                       const std::function<void(int row, const ReadNumber &cell)> &f) const;
    // The texts rows row1..row2 of column `col` show that are at most `slack` code units shorter
    // than the longest of them, by ascending row, `most` at most: what fitting a column's width
    // needs to measure, read without a string made for the other cells.
    QStringList longestTexts(int col, int row1, int row2, qsizetype slack, int most) const;
    // The same over the rows `rows`, taken in the order given.
    QStringList longestTexts(int col, const std::vector<int> &rows, qsizetype slack, int most) const;
    // The same for each of the columns `cols`, read side by side.
    std::vector<QStringList> longestTexts(const std::vector<int> &cols, const std::vector<int> &rows,
                                          qsizetype slack, int most) const;

    // --- Formats ---
    CellType cellType(int col, int row) const;
    void setCellType(int col, int row, CellType type);
    TextSettings textSettings(int col, int row) const;
    void setTextSettings(int col, int row, const TextSettings &s);
    FloatSettings floatSettings(int col, int row) const;
    void setFloatSettings(int col, int row, const FloatSettings &s);
    IntegerSettings integerSettings(int col, int row) const;
    void setIntegerSettings(int col, int row, const IntegerSettings &s);
    HAlign hAlign(int col, int row) const;
    void setHAlign(int col, int row, HAlign align);
    // Reading a cell gives exactly the value last set (kWhite when never set).
    BgrColor backColor(int col, int row) const;
    // The rows of row1..row2 whose cell in column `col` has the back colour `color`, ascending: read
    // in one walk down the column.
    std::vector<int> rowsWithBackColor(int col, int row1, int row2, BgrColor color) const;
    void setBackColor(int col, int row, BgrColor color);

    // Block forms of the setters: every cell of the block, header cells included when the block
    // reaches row 0 or column 0.
    void setCellType(const CellRange &block, CellType type);
    void setTextSettings(const CellRange &block, const TextSettings &s);
    void setFloatSettings(const CellRange &block, const FloatSettings &s);
    void setIntegerSettings(const CellRange &block, const IntegerSettings &s);
    void setHAlign(const CellRange &block, HAlign align);
    void setBackColor(const CellRange &block, BgrColor color);
    // Every cell of the blocks, as one change: many blocks (the rows a rule picks, run by run) cost
    // one walk down each column.
    void setBackColor(const std::vector<CellRange> &blocks, BgrColor color);
    void setText(const CellRange &block, const QString &text);
    // Stores texts[i] in (col, row1 + i), each as setText() stores it, as one change; texts past
    // the last row are left out.
    void setTexts(int col, int row1, const std::vector<QStringView> &texts);
    // Stores in (col, row1 + i) what `source` shows in (sourceCol, rows[i]), each as setText()
    // stores that text, as one change; rows past the last are left out. A text goes over as it is
    // stored, without a string made for it. With `places` (each of 0 .. rows.size() - 1 once, else
    // nothing is stored), rows[i] goes to row1 + places[i] instead: the rows are read in the order
    // given, fastest when it is ascending.
    void copyShownTexts(int col, int row1, const Sheet &source, int sourceCol, const std::vector<int> &rows,
                        const std::vector<int> &places = {});
    // A column here and the source's column it shows.
    struct ShownColumn {
        int col;
        int sourceCol;
    };
    // copyShownTexts() for several columns, as one change; the columns are built on several
    // threads when there are many cells and none of them holds a formula here.
    void copyShownColumns(const std::vector<ShownColumn> &columns, int row1, const Sheet &source,
                          const std::vector<int> &rows, const std::vector<int> &places = {});
    // copyShownColumns() whose cells are made when they are first wanted: read (shown, printed,
    // measured), changed, sorted or saved. Until then they wait in a copy of `source` as it stands
    // now, which shares its unchanged parts with it: a list of many rows costs what is looked at.
    // Reading a cell makes its block of rows (kRowsMadeAtOnce) in that column; moving rows or
    // columns, resizing, copying, saving or loading the sheet makes them all first. Measuring
    // (longestTexts()) reads the copy's texts where they show the same. Made as copyShownColumns()
    // when this sheet is the source or a formula is in the way.
    void copyShownColumnsWhenRead(const std::vector<ShownColumn> &columns, int row1, const Sheet &source,
                                  const std::vector<int> &rows, const std::vector<int> &places = {});
    // Rows made at once when a waiting cell is read.
    static constexpr int kRowsMadeAtOnce = 1024;

    // --- Columns ---
    bool columnHidden(int col) const;
    void setColumnHidden(int col, bool hidden);
    // Width in characters of the default font (the grid's unit); default 8.0 (4.5 for the
    // row-header column 0).
    double columnWidth(int col) const;
    void setColumnWidth(int col, double width);

    // --- Block operations ---
    // Removes texts and formulas; with `formatsToo` also cell types, settings, alignment and colours.
    void clear(const CellRange &block, bool formatsToo);
    // Rows (columns) from `row` (`col`) on move down (right). When cells pushed past the end hold
    // data, the sheet grows by `count` instead of losing them; otherwise its size stays. Row 0 and
    // column 0 (the headers) cannot be inserted or deleted.
    void insertRows(int row, int count = 1);
    // Rows (columns) below (right of) the deleted ones move up (left); empty ones fill the end.
    void deleteRows(int row, int count = 1);
    void insertColumns(int col, int count = 1);
    void deleteColumns(int col, int count = 1);
    // Sorts the rows of `block` (only the block's columns move) by the keys, stable; empty key
    // cells end up after every cell that holds text, whatever the direction. Numbers compare as
    // numbers, texts by character code; numbers come before texts in ascending order. Whole cells
    // move: contents, formats and colours.
    void sortRows(const CellRange &block, const std::vector<SortKey> &keys);
    // The rows `rows` in the order sortRows() by `key` puts them in when they stand in that order,
    // by what their key cells hold here: rows bound for another sheet are put in order before they
    // are copied, which costs far less than moving them afterwards.
    std::vector<int> rowsInSortOrder(const std::vector<int> &rows, const SortKey &key) const;
    // Rows row1 .. row1 + order.size() - 1 of column `col` take, in turn, the whole cells of the
    // rows `order` (those rows, each once; else nothing moves): a column put in the order
    // rowsInSortOrder() gave, as sortRows() moves it, without comparing its cells again.
    void arrangeRows(int col, int row1, const std::vector<int> &order);

    // Recalculates every formula.
    void recalcAll();
    // When false, changes do not recalculate until it is set true again (then what they reach is).
    void setAutoCalc(bool on);
    bool autoCalc() const;
    // How many times a formula of this sheet has been computed: what recalculation has cost.
    quint64 formulaEvaluations() const;
    // How many stored cells sums of ranges have read: what they cost.
    quint64 cellsSummed() const;

    // --- Files ---
    // How far a long load or save is: `done` of `total` bytes. A load calls it on the thread that
    // loads (between steps, so it may let the window repaint), a save on the thread that saves.
    using FileProgress = std::function<void(qint64 done, qint64 total)>;
    // What a file held when it was loaded or saved: its size and the checksum it ends with, a
    // digest of its whole content (a file changed since has another, short of deliberate work).
    struct FileDigest {
        qint64 size = -1;
        quint64 checksum = 0;
        friend bool operator==(const FileDigest &, const FileDigest &) = default;
    };

    // Writes the whole sheet (size, texts, formulas, cell types and settings, alignment, colours,
    // hidden columns, widths) atomically. False with a message in `error` when it cannot. It only
    // reads the sheet: a copy (clone()) may be saved on another thread while the original changes.
    bool saveToFile(const QString &path, QString *error = nullptr) const;
    bool saveToFile(const QString &path, QString *error, const FileProgress &progress,
                    FileDigest *digest = nullptr) const;
    // Writes the whole sheet into `file`, a writer opened and not yet committed: the caller
    // commits it, and learns from that whether every write succeeded. `digest` gets what the file
    // then holds.
    void writeTo(files::AtomicFileWriter &file, const FileProgress &progress = {},
                 FileDigest *digest = nullptr) const;
    // Loads a sheet file. A truncated, damaged or foreign file returns false, sets `error`, and
    // leaves the sheet as it was. The format is described in docs/sheet-file-format.md.
    bool loadFromFile(const QString &path, QString *error = nullptr);
    bool loadFromFile(const QString &path, QString *error, const FileProgress &progress,
                      FileDigest *digest = nullptr);

signals:
    // Texts or formats of `range` changed (values recalculated elsewhere are included). An edit
    // tells the cells it wrote, then the formulas that show another value through it, by runs of
    // rows; a change whose reach is not known yet (a block of many rows, or a change soon after a
    // load or a move, before values were brought up to date) tells the whole sheet.
    void cellsChanged(const spread::CellRange &range);
    // Rows or columns moved, were inserted or removed, the size changed, or a file was loaded.
    void layoutChanged();
    void columnChanged(int col);

private:
    void contentChanged(const CellRange &range);
    void storeText(int col, int row, QStringView text);
    // One column of copyShownColumns(), the source's formulas in those rows settled (it is only
    // read): rows row1..row2 take what `source` shows in sourceRows (rows[i] going to places[i],
    // when given).
    void copyShownColumn(int col, int row1, int row2, const Sheet &source, int sourceCol,
                         const std::vector<int> &rows, const std::vector<int> &places,
                         const std::vector<int> &sourceRows);
    template <typename Change> void changeFormats(const CellRange &block, Change change);
    // Makes the cells copyShownColumnsWhenRead() left waiting in columns col1..col2, rows
    // row1..row2 (they only take what they stand for: a const read may make them).
    void makeWaiting(int col1, int col2, int row1, int row2) const;
    void makeAllWaiting() const;
    // makeWaiting() for the block of kRowsMadeAtOnce rows around (col, row).
    void makeWaitingAround(int col, int row) const;
    bool anyWaiting() const;
    // The waiting cells a copy of `source`'s rows `rows` into rows row1..row2 of `columns` writes
    // over or reads, made.
    void makeWaitingFor(const std::vector<ShownColumn> &columns, int row1, int row2, const Sheet &source,
                        const std::vector<int> &rows);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace spread
