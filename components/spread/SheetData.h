#pragma once

// The cell store behind spread::Sheet.
//
// Cells are kept by column in chunks of kChunkRows rows: a chunk is an array of 16-byte cells plus
// one buffer holding the texts of its cells. There is no object per cell. A chunk stores only the
// cells it was given, in row order, until it holds kSparseCells of them; then it holds all its
// rows. A column lists only the chunks that hold something. Memory therefore follows what the
// sheet holds, not its size: one cell in every thousandth row of a ten-million-row sheet costs
// little more than the cells themselves. Chunks are shared between copies of a sheet
// (Sheet::clone()) and copied only when one of the copies writes to them.
//
// A cell holds a kind (empty, number, text, formula), a number (a number cell's value, the value
// of a text that reads as a number, a formula's last result), an index into the sheet's table of
// formats (cell type, settings, alignment, back colour) and, for texts and formulas, the text's
// place in the chunk's buffer or the index of the formula's compiled template.
//
// Recalculation after a change computes only the formulas that read what changed, directly or
// through other formulas: an index lists the cells holding each formula template, and a
// template's references tell which of those cells can read a given cell.

#include "components/spread/CellText.h"
#include "components/spread/Formula.h"
#include "components/spread/Sheet.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <vector>

namespace spread::detail {

// Size limits of a sheet and of one cell's text (longer texts are cut there).
inline constexpr int kMaxSheetCols = 16384;
inline constexpr int kMaxSheetRows = 10000000;
inline constexpr int kMaxTextLength = 1000000;
inline constexpr double kDefaultColumnWidth = 8.0;
// The row-header column starts narrower: it only shows row numbers.
inline constexpr double kDefaultRowHeaderWidth = 4.5;
inline constexpr double kMaxColumnWidth = 10000.0;
inline constexpr int kMaxDecimals = 15;

enum class Kind : quint8 { Empty = 0, Number = 1, Text = 2, TextNumber = 3, Formula = 4, FormulaError = 5 };

inline bool isFormula(Kind k)
{
    return k == Kind::Formula || k == Kind::FormulaError;
}
inline bool isText(Kind k)
{
    return k == Kind::Text || k == Kind::TextNumber;
}

struct Cell {
    double num = 0;   // number, value of a numeric text, or a formula's result
    quint32 aux = 0;  // text: offset in the chunk's buffer; formula: template index
    quint32 meta = 0; // kind in the top 4 bits, format index below

    static constexpr quint32 kFormatMask = 0x0FFFFFFF;
    Kind kind() const { return Kind(meta >> 28); }
    quint32 format() const { return meta & kFormatMask; }
    void setKind(Kind k) { meta = (quint32(k) << 28) | format(); }
    void setFormat(quint32 f) { meta = (meta & ~kFormatMask) | (f & kFormatMask); }
};
static_assert(sizeof(Cell) == 16);

// A cell the store keeps: a content or a format of its own.
inline bool isStored(const Cell &c)
{
    return c.kind() != Kind::Empty || c.format() != 0;
}

inline constexpr int kChunkShift = 10;
inline constexpr int kChunkRows = 1 << kChunkShift;
inline constexpr int kChunkMask = kChunkRows - 1;
// A chunk lists its cells by row until it holds this many, then keeps all kChunkRows.
inline constexpr int kSparseCells = 128;

struct Chunk {
    // The stored cells ("slots"). A dense chunk has kChunkRows slots, slot i being row offset i;
    // a sparse one at most kSparseCells, slot i being row offset offsets[i] (ascending).
    std::vector<Cell> cells;
    std::vector<quint16> offsets;
    bool dense = false;
    // Texts of the cells: each is its length (two 16-bit halves, low first) followed by its
    // characters.
    std::vector<char16_t> arena;
    quint32 garbage = 0;  // characters of the arena no cell uses any more
    quint32 data = 0;     // cells that are not empty
    quint32 formulas = 0; // formula cells

    int slotCount() const { return int(cells.size()); }
    int offsetOf(int slot) const { return dense ? slot : int(offsets[size_t(slot)]); }
    // The slot of row offset `offset`; -1 when the chunk stores nothing there.
    int find(int offset) const
    {
        if (dense) {
            return offset;
        }
        const auto it = std::lower_bound(offsets.begin(), offsets.end(), quint16(offset));
        return it != offsets.end() && *it == offset ? int(it - offsets.begin()) : -1;
    }
    // The first slot whose row offset is `offset` or more (slotCount() when there is none).
    int lowerBound(int offset) const;
    // The cell of row offset `offset`, made (empty, default format) when it is not stored yet.
    // Making one may move every cell of the chunk: references to them are no longer valid.
    Cell &cellFor(int offset) { return dense ? cells[size_t(offset)] : sparseCellFor(offset); }

    QStringView textOf(const Cell &c) const
    {
        const char16_t *p = arena.data() + c.aux;
        const quint32 len = quint32(p[0]) | (quint32(p[1]) << 16);
        return QStringView(p + 2, qsizetype(len));
    }

private:
    Cell &sparseCellFor(int offset);
};

// Whether `cells` cells spread over `rows` rows fill their chunks enough that chunks with a slot
// for every row cost no more than lists: then a sheet being built makes them so at once. Their
// memory stays in proportion to the cells.
inline bool isDense(qint64 cells, qint64 rows)
{
    return cells * kChunkRows >= rows * kSparseCells;
}

struct Column {
    struct Entry {
        quint32 index; // the chunk holds rows index * kChunkRows ...
        std::shared_ptr<Chunk> chunk;
    };
    // The chunks that exist, by ascending index; none is null.
    std::vector<Entry> chunks;

    // The position in `chunks` of chunk `index`; -1 when it does not exist.
    int position(size_t index) const
    {
        if (index < chunks.size() && chunks[index].index == index) {
            return int(index); // every chunk above it exists: the usual case
        }
        const size_t p = lowerBound(index);
        return p < chunks.size() && chunks[p].index == index ? int(p) : -1;
    }
    // The position of the first chunk whose index is `index` or more.
    size_t lowerBound(size_t index) const;
};

struct ColumnInfo {
    double width = kDefaultColumnWidth;
    bool hidden = false;
    friend bool operator==(const ColumnInfo &, const ColumnInfo &) = default;
};

struct Format {
    CellType type = CellType::Text;
    HAlign align = HAlign::Left;
    BgrColor back = kWhite;
    TextSettings text;
    FloatSettings flt;
    IntegerSettings integer;
    friend bool operator==(const Format &, const Format &) = default;
};
size_t qHash(const Format &f, size_t seed = 0);

// Every distinct format once; index 0 is the default (a text cell, left, white).
class FormatTable {
public:
    FormatTable() { intern(Format{}); }
    const Format &at(quint32 i) const { return m_list[i]; }
    quint32 intern(const Format &f);
    quint32 size() const { return quint32(m_list.size()); }

private:
    std::vector<Format> m_list;
    QHash<Format, quint32> m_index;
};

// Every distinct formula template once.
class FormulaTable {
public:
    const FormulaTemplate &at(quint32 i) const { return *m_list[i]; }
    quint32 intern(std::shared_ptr<FormulaTemplate> t);
    quint32 size() const { return quint32(m_list.size()); }

private:
    std::vector<std::shared_ptr<const FormulaTemplate>> m_list;
    QHash<QString, quint32> m_index;
};

// Which formula cells read which cells, for recalculating only what a change reaches.
struct DependencyIndex {
    // The cells holding each formula template (by template index), as (col << 32) | row,
    // ascending: column by column, row by row.
    std::vector<std::vector<quint64>> cellsOf;
    // What each template in use reads.
    struct Read {
        quint32 id;
        FormulaRef first;
        FormulaRef last;
    };
    std::vector<Read> reads;
    std::vector<bool> listed; // by template index: its reads are in `reads`
    int edits = 0;            // formula cells added or removed since the index was built

    static quint64 pack(int col, int row) { return (quint64(quint32(col)) << 32) | quint32(row); }
    void addTemplate(quint32 id, const FormulaTemplate &t);
};

struct SheetData {
    int maxCols = 0;
    int maxRows = 0;
    std::vector<Column> columns; // maxCols + 1
    std::vector<ColumnInfo> colInfo;
    // A bit for every column that has, or had, a chunk: wide ranges skip the others quickly.
    std::vector<quint64> usedColumns;
    FormatTable formats;
    FormulaTable formulas;
    qint64 formulaCount = 0;
    bool autoCalc = true;
    // Values to bring up to date: all of them, or those reached from the blocks in `changed`.
    bool recalcAllNeeded = false;
    std::vector<CellRange> changed;
    // Null until a recalculation builds it, and again after changes it does not follow.
    std::shared_ptr<DependencyIndex> deps;
    quint64 evaluations = 0; // formulas computed so far

    bool valid(int col, int row) const { return col >= 0 && col <= maxCols && row >= 0 && row <= maxRows; }
    const Chunk *chunk(int col, int row) const
    {
        const Column &column = columns[size_t(col)];
        const int p = column.position(size_t(row) >> kChunkShift);
        return p < 0 ? nullptr : column.chunks[size_t(p)].chunk.get();
    }
    const Cell &cell(int col, int row) const
    {
        static const Cell empty{};
        const Chunk *ch = chunk(col, row);
        const int slot = ch ? ch->find(row & kChunkMask) : -1;
        return slot < 0 ? empty : ch->cells[size_t(slot)];
    }
    QStringView textOf(int col, int row) const;
    const Format &formatOf(int col, int row) const { return formats.at(cell(col, row).format()); }

    // The chunk of (col, row) ready for writing: made (`dense`: with a slot for every row), and
    // copied when shared.
    Chunk &writableChunk(int col, int row, bool dense = false);

    // Replaces the content of a cell, keeping its format. `text` (for text kinds) must not point
    // into this sheet's own buffers.
    void putContent(int col, int row, Kind kind, double num, quint32 aux, QStringView text);
    void putFormat(int col, int row, quint32 format);
    // Both at once: a cell as it stood elsewhere.
    void putCell(int col, int row, const Cell &src, QStringView text);
    // Stores a text as typed, remembering the number it reads as, if any.
    void putText(int col, int row, QStringView text);
    // The kind of a typed text's cell, and in `value` the number it reads as (else 0).
    static Kind textKind(QStringView text, double *value)
    {
        double v = 0;
        const bool numeric = readNumber(text, &v);
        *value = numeric ? v : 0;
        return numeric ? Kind::TextNumber : Kind::Text;
    }
    // Stores a cell where the sheet holds nothing (a sheet being read from a file, rows just
    // emptied). The dependency index is not kept. `dense`: the chunks it makes get a slot for
    // every row at once (see isDense()).
    void putNew(int col, int row, Kind kind, double num, quint32 aux, QStringView text, quint32 format,
                bool dense = false)
    {
        Chunk &ch = writableChunk(col, row, dense);
        Cell &c = ch.cellFor(row & kChunkMask);
        c.setFormat(format);
        if (kind != Kind::Empty) {
            setContent(ch, c, kind, num, aux, text);
        }
    }
    // Empties rows row1..row2 of columns col1..col2: contents, and formats with `formatsToo`.
    void clearBlock(const CellRange &block, bool formatsToo);

    void resize(int cols, int rows);
    // Moves the cells of rows first..last of a column: the cell of row r goes to row to(r) (a row
    // of first..last), or is dropped when to(r) is negative. Rows no cell moves to are left empty
    // with the default format. Costs what the rows hold, not how many there are.
    void moveRows(int col, int first, int last, const std::function<int(int)> &to);
    bool rowsHoldData(int col1, int col2, int row1, int row2) const;
    // The last row of rows row1..row2 of columns col1..col2 that stores anything (a content or a
    // format of its own); -1 when none does.
    int lastStoredRow(int col1, int col2, int row1, int row2) const;
    // Calls f(col) for every column of col1..col2 that has chunks, in ascending order.
    template <typename F> void forUsedColumns(int col1, int col2, F f) const;
    // Calls f(row, chunk, chunk position, slot) for every slot stored in rows row1..row2 of a
    // column, by ascending rows, while f returns true; false when f stopped it.
    template <typename F> bool forSlots(int col, int row1, int row2, F f) const;
    void noteColumnUsed(int col) { usedColumns[size_t(col) >> 6] |= quint64(1) << (col & 63); }
    void rebuildUsedColumns();

    int lastDataRow() const;
    int lastDataCol() const;

    QString displayText(int col, int row) const;
    QString numberText(const Format &f, double value) const;

    // Values need computing again: all of them after a move or load, or those that can read
    // `block` after its contents changed.
    void invalidateAll();
    void contentChanged(const CellRange &block);
    bool stale() const { return recalcAllNeeded || !changed.empty(); }
    // Computes every formula.
    void recalc();
    // Brings the values up to date: every formula after a move or a load, otherwise only those
    // reached from what changed.
    void update();
    void ensureCalculated()
    {
        if (stale() && autoCalc) {
            update();
        }
    }

private:
    void releaseContent(Chunk &ch, Cell &c);
    void setContent(Chunk &ch, Cell &c, Kind kind, double num, quint32 aux, QStringView text);
    void formulaMoved(int col, int row, const quint32 *before, const quint32 *after);
    DependencyIndex &writableDeps();
    void buildDeps();
    static void compact(Chunk &ch);
};

template <typename F> void SheetData::forUsedColumns(int col1, int col2, F f) const
{
    col1 = std::max(col1, 0);
    col2 = std::min(col2, maxCols);
    for (int c = col1; c <= col2;) {
        const quint64 word = usedColumns[size_t(c) >> 6] >> (c & 63);
        if (word == 0) {
            c = (c | 63) + 1; // no used column left in this word
            continue;
        }
        c += std::countr_zero(word);
        if (c > col2) {
            break;
        }
        if (!columns[size_t(c)].chunks.empty()) {
            f(c);
        }
        ++c;
    }
}

template <typename F> bool SheetData::forSlots(int col, int row1, int row2, F f) const
{
    row1 = std::max(row1, 0);
    if (row2 < row1) {
        return true;
    }
    const Column &column = columns[size_t(col)];
    const auto lastIndex = size_t(row2) >> kChunkShift;
    for (size_t p = column.lowerBound(size_t(row1) >> kChunkShift);
         p < column.chunks.size() && column.chunks[p].index <= lastIndex; ++p) {
        const Chunk &ch = *column.chunks[p].chunk;
        const int base = int(column.chunks[p].index) << kChunkShift;
        for (int s = ch.lowerBound(row1 - base); s < ch.slotCount(); ++s) {
            const int row = base + ch.offsetOf(s);
            if (row > row2) {
                break;
            }
            if (!f(row, ch, int(p), s)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace spread::detail
