#pragma once

// The cell store behind spread::Sheet.
//
// Cells are kept by column in chunks of kChunkRows rows: a chunk is one array of 16-byte cells
// plus one buffer holding the texts of its cells. There is no object per cell. A chunk that holds
// nothing is not allocated. Chunks are shared between copies of a sheet (Sheet::clone()) and
// copied only when one of the copies writes to them.
//
// A cell holds a kind (empty, number, text, formula), a number (a number cell's value, the value
// of a text that reads as a number, a formula's last result), an index into the sheet's table of
// formats (cell type, settings, alignment, back colour) and, for texts and formulas, the text's
// place in the chunk's buffer or the index of the formula's compiled template.

#include "components/spread/Formula.h"
#include "components/spread/Sheet.h"

#include <QHash>
#include <QStringView>

#include <array>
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

inline constexpr int kChunkShift = 10;
inline constexpr int kChunkRows = 1 << kChunkShift;
inline constexpr int kChunkMask = kChunkRows - 1;

struct Chunk {
    std::array<Cell, kChunkRows> cells{};
    // Texts of the cells: each is its length (two 16-bit halves, low first) followed by its
    // characters.
    std::vector<char16_t> arena;
    quint32 garbage = 0;  // characters of the arena no cell uses any more
    quint32 data = 0;     // cells that are not empty
    quint32 formulas = 0; // formula cells

    QStringView textOf(const Cell &c) const
    {
        const char16_t *p = arena.data() + c.aux;
        const quint32 len = quint32(p[0]) | (quint32(p[1]) << 16);
        return QStringView(p + 2, qsizetype(len));
    }
};

struct Column {
    // Chunk i holds rows i * kChunkRows ...; missing or null chunks are empty.
    std::vector<std::shared_ptr<Chunk>> chunks;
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

struct SheetData {
    int maxCols = 0;
    int maxRows = 0;
    std::vector<Column> columns; // maxCols + 1
    std::vector<ColumnInfo> colInfo;
    FormatTable formats;
    FormulaTable formulas;
    qint64 formulaCount = 0;
    bool autoCalc = true;
    bool dirty = false; // values changed since the last recalculation

    bool valid(int col, int row) const { return col >= 0 && col <= maxCols && row >= 0 && row <= maxRows; }
    const Chunk *chunk(int col, int row) const
    {
        const auto &chunks = columns[size_t(col)].chunks;
        const size_t ci = size_t(row) >> kChunkShift;
        return ci < chunks.size() ? chunks[ci].get() : nullptr;
    }
    const Cell &cell(int col, int row) const;
    QStringView textOf(int col, int row) const;
    const Format &formatOf(int col, int row) const { return formats.at(cell(col, row).format()); }

    // The chunk of (col, row) ready for writing: allocated, and copied when shared.
    Chunk &writableChunk(int col, int row);

    // Replaces the content of a cell, keeping its format. `text` (for text kinds) must not point
    // into this sheet's own buffers.
    void putContent(int col, int row, Kind kind, double num, quint32 aux, QStringView text);
    void putFormat(int col, int row, quint32 format);
    // Both at once: a cell as it stood elsewhere.
    void putCell(int col, int row, const Cell &src, QStringView text);
    // Stores a text as typed, remembering the number it reads as, if any.
    void putText(int col, int row, QStringView text);

    void resize(int cols, int rows);
    // Rewrites rows first.. of a column: row first + i gets the cell that stood in source[i]
    // (-1: an empty cell with the default format).
    void permuteRows(int col, int first, const std::vector<int> &source);
    bool rowsHoldData(int col1, int col2, int row1, int row2) const;

    int lastDataRow() const;
    int lastDataCol() const;

    QString displayText(int col, int row) const;
    QString numberText(const Format &f, double value) const;

    void recalc();
    void ensureCalculated()
    {
        if (dirty && autoCalc) {
            recalc();
        }
    }

private:
    void releaseContent(Chunk &ch, Cell &c);
    static void compact(Chunk &ch);
};

} // namespace spread::detail
