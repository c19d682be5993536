#pragma once

// The cell store behind spread::Sheet.
//
// Cells are kept by column in chunks: a chunk covers a run of rows of one column (a thousand and
// twenty-four when it is made, more or fewer once rows were inserted or deleted inside it) and
// holds its cells in typed arrays, with no object per cell:
// - the kind of content (empty, number, text, formula) and the format of each cell, each packed
//   as small as the chunk's variety allows: a chunk whose cells are all texts of one format pays
//   nothing per cell for either;
// - numbers as doubles, only in chunks that hold a number (a number cell's value, the value of a
//   text that reads as a number, a formula's last result);
// - texts in their 8-bit form (Packed.h) in one buffer per chunk, each cell holding its text's
//   place there; a chunk made in one go keeps each distinct text once, so a column of a few
//   product lines or vendors costs a byte per cell;
// - for a formula, the index of its compiled template.
//
// A chunk stores only the cells it was given, in row order, until it holds kSparseCells of them;
// then it holds all its rows. A column lists only the chunks that hold something, by row. Memory
// therefore follows what the sheet holds, not its size. Chunks are shared between copies of a
// sheet (Sheet::clone()) and copied only when one of the copies writes to them, so a copy costs
// a pointer per chunk and can be written to a file on another thread while the original changes.
//
// Rows inserted or deleted inside a chunk shift only that chunk's cells; the chunks below only
// renumber their first row. Sorting builds the sorted columns anew from a permutation; their texts
// do not move: the new chunks share one buffer of the texts (Chunk::pool) and only the places move.
// A large file's columns of different texts are read into such a buffer too, so that even the
// first sort after a load copies no text.
//
// Recalculation: formula values are computed when read. A change that moves cells or loads a file
// marks every formula's value out of date (a bit per row of the chunk list, not in the shared
// chunks); a read of such a value computes it, and what it reads first. A change of contents
// recomputes, at the next read, the formulas that read what changed, directly or through other
// formulas: an index lists the cells holding each formula template, and a template's references
// tell which of those cells can read a given cell.

#include "components/spread/CellText.h"
#include "components/spread/Formula.h"
#include "components/spread/Packed.h"
#include "components/spread/Parallel.h"
#include "components/spread/Scratch.h"
#include "components/spread/Sheet.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <atomic>
#include <bit>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace spread::detail {

// Size limits of a sheet and of one cell's text (longer texts are cut there).
inline constexpr int kMaxSheetCols = 16384;
inline constexpr int kMaxSheetRows = 10000000;
static_assert(kMaxSheetRows < (1 << 24)); // a row fits a RowList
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
inline bool hasNumber(Kind k)
{
    return k == Kind::Number || k == Kind::TextNumber || k == Kind::Formula;
}

// One cell's content and format, as a value.
struct Cell {
    double num = 0;  // number, value of a numeric text, or a formula's result
    quint32 aux = 0; // text: its place in the chunk's buffer; formula: template index
    Kind k = Kind::Empty;
    quint32 fmt = 0;

    Kind kind() const { return k; }
    quint32 format() const { return fmt; }
};

// A cell the store keeps: a content or a format of its own.
inline bool isStored(const Cell &c)
{
    return c.kind() != Kind::Empty || c.format() != 0;
}

inline constexpr int kChunkShift = 10;
// Rows of a chunk as it is made; inserted rows make it longer, up to kMaxChunkSpan.
inline constexpr int kChunkRows = 1 << kChunkShift;
inline constexpr int kChunkMask = kChunkRows - 1;
inline constexpr int kMaxChunkSpan = 4 * kChunkRows;
// A chunk lists its cells by row until it holds this many, then keeps all its rows.
inline constexpr int kSparseCells = 128;

// A buffer of texts that chunks share (Chunk::pool), read only once a chunk uses it. Either made
// whole from a buffer (the texts of the chunks a sort makes), or filled in place from pages taken
// for it as a whole (the large text columns of a file being read): each chunk's texts are added
// after what was added before, on any thread, and close() gives back the pages no text took.
class TextPool {
public:
    explicit TextPool(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}
    // A pool of room for up to `capacity` bytes (at most 4 GB, the reach of a place), filled with
    // add(); null when the system gives no room. Only the pages texts take cost memory.
    static std::shared_ptr<TextPool> reserve(size_t capacity);
    ~TextPool();
    TextPool(const TextPool &) = delete;
    TextPool &operator=(const TextPool &) = delete;

    const char *data() const { return m_pages ? m_pages : m_bytes.data(); }
    // The bytes of its texts (added so far, while it is filled).
    size_t size() const { return m_pages ? m_used : m_bytes.size(); }
    // Copies `texts` (a chunk's buffer) after what was added before; where they start is set in
    // `at`. False when the pool is full or the system gives no more memory.
    bool add(const std::vector<char> &texts, size_t *at);
    // Ends the filling: the pages past the texts added go back.
    void close();
    // The bytes of the pages pools filled in place hold, all of them (a measure of memory).
    static size_t pagesInUse();

private:
    TextPool() = default;

    std::vector<char> m_bytes;
    char *m_pages = nullptr;
    size_t m_mapped = 0;   // bytes of address space taken for m_pages
    size_t m_writable = 0; // bytes of it that may be written
    size_t m_used = 0;     // bytes taken by what was added
    size_t m_counted = 0;  // bytes counted in pagesInUse()
    std::mutex m_adding;
};

struct Chunk {
    // The stored cells ("slots"). A dense chunk has a slot for every row it covers, slot i being
    // row offset i; a sparse one at most kSparseCells, slot i being row offset offsets[i]
    // (ascending).
    bool dense = false;
    std::vector<quint16> offsets;
    PackedArray kinds;
    // The formats the slots use, and each slot's index into this list.
    std::vector<quint32> palette{0};
    PackedArray formats;
    PackedArray aux;
    // One per slot while any slot holds a number; else empty.
    ChunkVector<double> nums;
    // The texts: each its header and its bytes (Packed.h).
    std::vector<char> arena;
    // Texts kept in a buffer shared with other chunks, read only: the chunks a sort makes keep the
    // texts where they were and only take their places (then `arena` is empty and every text
    // place is in `pool`); so do the chunks of a large text column read from a file. Writing a
    // text to the chunk first gives it its own buffer (compact()).
    std::shared_ptr<const TextPool> pool;
    quint32 garbage = 0;  // bytes of the buffer no cell uses any more (at most)
    quint32 data = 0;     // cells that are not empty
    quint32 formulas = 0; // formula cells

    int slotCount() const { return int(kinds.size()); }
    int offsetOf(int slot) const { return dense ? slot : int(offsets[size_t(slot)]); }
    // The slot of row offset `offset`; -1 when the chunk stores nothing there.
    int find(int offset) const
    {
        if (dense) {
            return offset < slotCount() ? offset : -1;
        }
        const auto it = std::lower_bound(offsets.begin(), offsets.end(), quint16(offset));
        return it != offsets.end() && *it == offset ? int(it - offsets.begin()) : -1;
    }
    // The first slot whose row offset is `offset` or more (slotCount() when there is none).
    int lowerBound(int offset) const;

    Kind kind(int slot) const { return Kind(kinds.at(quint32(slot))); }
    quint32 format(int slot) const { return palette[formats.at(quint32(slot))]; }
    double num(int slot) const { return nums.empty() ? 0.0 : nums[size_t(slot)]; }
    quint32 auxOf(int slot) const { return aux.at(quint32(slot)); }
    Cell cell(int slot) const { return Cell{num(slot), auxOf(slot), kind(slot), format(slot)}; }
    bool stored(int slot) const { return kinds.at(quint32(slot)) != 0 || format(slot) != 0; }
    // The buffer the slots' text places point into.
    const char *texts() const { return pool ? pool->data() : arena.data(); }
    TextRef text(int slot) const { return readTextAt(texts(), auxOf(slot)); }
    // Asks the processor to fetch what a slot holds (its text aside).
    void prefetch(int slot) const
    {
        kinds.prefetch(quint32(slot));
        formats.prefetch(quint32(slot));
        aux.prefetch(quint32(slot));
        if (!nums.empty()) {
            __builtin_prefetch(nums.data() + slot);
        }
    }
    // The bytes its cells take (a shared text buffer aside).
    size_t memory() const
    {
        return offsets.capacity() * sizeof(quint16) + kinds.memory() + palette.capacity() * sizeof(quint32) +
               formats.memory() + aux.memory() + nums.capacity() * sizeof(double) + arena.capacity();
    }

    // --- Writing (the chunk must not be shared) ---
    // The slot of row offset `offset` of a chunk covering `span` rows, made (empty, default format)
    // when it is not stored yet. Making one may renumber the slots after it.
    int slotFor(int offset, int span);
    void setFormat(int slot, quint32 format);
    void setNum(int slot, double v);
    // Inserts `count` empty rows before row offset `offset`; removes rows offset..offset+count-1.
    void insertRows(int offset, int count);
    void removeRows(int offset, int count);
    // Rebuilds the text buffer without the bytes no cell uses; a chunk sharing its texts gets a
    // buffer of its own.
    void compact();
    // The palette without entries no slot uses.
    void compactPalette();
    // Moves the texts of a chunk that keeps them in a buffer of its own into `pool`, after what was
    // added there; false (the chunk as it was) when the pool has no room.
    bool moveTextsInto(const std::shared_ptr<TextPool> &pool);
};

// A new chunk: its record goes in the chunks' memory with its arrays (ChunkMemory.h).
template <typename... Args> std::shared_ptr<Chunk> makeChunk(Args &&...args)
{
    return std::allocate_shared<Chunk>(ChunkAllocator<Chunk>(), std::forward<Args>(args)...);
}

// What reading the slots of a chunk needs (its arrays and how wide their elements are), kept side
// by side for every chunk a column's rows are gathered from (ChunkBuilder::gather()): taking a row
// then reads its cells, not first its chunk, which stands on a page of its own.
class ChunkView {
public:
    ChunkView() = default;
    // `placeBase`: what the chunk's text places move by in the pool of the chunks made.
    ChunkView(const Chunk &ch, quint32 placeBase)
        : m_kinds(ch.kinds), m_formats(ch.formats), m_aux(ch.aux),
          m_nums(ch.nums.empty() ? nullptr : ch.nums.data()), m_palette(ch.palette.data()),
          m_texts(ch.texts()), m_placeBase(placeBase)
    {
        // A few formats (most chunks use one or two) are kept here: no read of the chunk's list.
        if (ch.palette.size() <= std::size(m_fewFormats)) {
            std::copy(ch.palette.begin(), ch.palette.end(), m_fewFormats);
            m_palette = nullptr;
        }
    }
    quint32 kind(quint32 slot) const { return m_kinds.at(slot); }
    quint32 format(quint32 slot) const
    {
        const quint32 at = m_formats.at(slot);
        return m_palette ? m_palette[at] : m_fewFormats[at];
    }
    quint32 aux(quint32 slot) const { return m_aux.at(slot); }
    double num(quint32 slot) const { return m_nums ? m_nums[slot] : 0.0; }
    const char *texts() const { return m_texts; }
    quint32 placeBase() const { return m_placeBase; }
    void prefetch(quint32 slot) const
    {
        m_kinds.prefetch(slot);
        m_formats.prefetch(slot);
        m_aux.prefetch(slot);
        if (m_nums) {
            __builtin_prefetch(m_nums + slot);
        }
    }

private:
    // A PackedArray's elements as read in place.
    class Packed {
    public:
        Packed() = default;
        explicit Packed(const PackedArray &a)
            : m_bytes(a.bytes()), m_uniform(a.uniformValue()), m_width(quint8(a.width()))
        {
        }
        quint32 at(quint32 i) const { return PackedArray::read(m_bytes, m_width, m_uniform, i); }
        void prefetch(quint32 i) const
        {
            if (m_width != 0) {
                __builtin_prefetch(m_bytes + size_t(i) * m_width);
            }
        }

    private:
        const quint8 *m_bytes = nullptr;
        quint32 m_uniform = 0;
        quint8 m_width = 0;
    };
    Packed m_kinds;
    Packed m_formats;
    Packed m_aux;
    const double *m_nums = nullptr;
    const quint32 *m_palette = nullptr;
    const char *m_texts = nullptr;
    quint32 m_placeBase = 0;
    quint32 m_fewFormats[4] = {};
};

// Builds chunks from cells given in row order: the loader, the sort and the splitting of chunks
// make their chunks through it. Texts repeated within a chunk are stored once.
class ChunkBuilder {
public:
    using Pool = std::shared_ptr<const TextPool>;
    // Starts a chunk covering `span` rows; `dense`: with a slot for every row. With `pool`, the
    // chunk keeps its texts in that shared buffer (Chunk::pool): its texts are given by their
    // places there (addPlaced(), addCell() from a chunk of the same pool, gather() with places),
    // never by their bytes. `textBytes`: about the bytes the chunk's texts take in the 8-bit form
    // (0: not known). The text buffer is made that large at once, and when the texts fill it the
    // chunk takes the buffer over instead of a copy.
    void start(int span, bool dense, Pool pool = nullptr, size_t textBytes = 0);
    // Adds the cell of row offset `offset`, after the offsets added before.
    void addEmpty(int offset, quint32 format) { slot(offset, Kind::Empty, format); }
    void addNumber(int offset, quint32 format, double v)
    {
        const int s = slot(offset, Kind::Number, format);
        setNum(s, v);
    }
    void addFormula(int offset, quint32 format, quint32 templ, double value, Kind kind)
    {
        const int s = slot(offset, kind, format);
        m_aux[size_t(s)] = templ;
        m_anyAux = true;
        setNum(s, value);
        ++m_formulas;
    }
    // A text already in the 8-bit form; `kind` Text or TextNumber (with its value).
    void addText(int offset, quint32 format, const TextRef &text, Kind kind, double value)
    {
        const quint32 at = appendText(text);
        const int s = slot(offset, kind, format);
        m_aux[size_t(s)] = at;
        m_anyAux = true;
        if (kind == Kind::TextNumber) {
            setNum(s, value);
        }
    }
    // A text of the chunk's pool, at place `place` there.
    void addPlaced(int offset, quint32 format, quint32 place, Kind kind, double value)
    {
        const int s = slot(offset, kind, format);
        m_aux[size_t(s)] = place;
        m_anyAux = true;
        if (kind == Kind::TextNumber) {
            setNum(s, value);
        }
    }
    // A cell as it stands in another chunk (of the same pool, when the chunk made has one).
    void addCell(int offset, const Chunk &from, int slot);
    // The same into a chunk with a pool, from a chunk whose text places there are
    // map[placeBase + place] (placeBase + place without a map).
    void addCellPlaced(int offset, const Chunk &from, int slot, quint32 placeBase, const quint16 *map);
    // Fills a dense chunk just started: row offset i (i < count) takes the cell in slot fromSlot[i]
    // of the chunk from[i] views, none where from[i] is null. Every row's cells are asked for
    // before any is read, and then read field by field (kinds and formats, then numbers and
    // places, then texts, whose bytes are asked for first too), so that the reads of many rows are
    // under way at once: gathering rows from all over a column waits on memory, not on work.
    // With a pool, the texts are not read: row i's text place is map[from[i]->placeBase() + its
    // place in its chunk] (without the map, that sum).
    void gather(const ChunkView *const *from, const quint32 *fromSlot, int count,
                const quint16 *map = nullptr);
    int cells() const { return m_cells; }
    // The bytes the texts added so far take in the chunk's own buffer.
    size_t textBytes() const { return m_arena.size(); }
    std::shared_ptr<Chunk> finish();
    // The same, the texts added to `pool` instead of a buffer of the chunk's
    // own; as finish() when the pool has no room.
    std::shared_ptr<Chunk> finishInto(const std::shared_ptr<TextPool> &pool);

private:
    int slot(int offset, Kind kind, quint32 format)
    {
        int s = offset;
        if (!m_dense) {
            s = int(m_offsets.size());
            m_offsets.push_back(quint16(offset));
            m_kinds.push_back(0);
            m_formats.push_back(0);
            m_aux.push_back(0);
            m_nums.push_back(0);
        }
        m_kinds[size_t(s)] = quint8(kind);
        m_formats[size_t(s)] = format;
        ++m_cells;
        m_data += kind != Kind::Empty ? 1 : 0;
        return s;
    }
    void setNum(int slot, double v)
    {
        m_nums[size_t(slot)] = v;
        m_anyNumber = true;
    }
    // Appends a text's header and bytes; its place, or the place of the same text stored before.
    quint32 appendText(const TextRef &text);
    char *grow(size_t n)
    {
        const size_t used = m_arena.size();
        if (used + n > m_arena.capacity()) {
            m_arena.reserve(std::max({m_arena.capacity() * 2, used + n + 4096, used == 0 ? m_textBytes : 0}));
        }
        m_arena.resize(used + n);
        return m_arena.data() + used;
    }

    int m_span = 0;
    bool m_dense = false;
    int m_cells = 0;
    quint32 m_data = 0;
    quint32 m_formulas = 0;
    bool m_anyNumber = false;
    bool m_anyAux = false;
    std::vector<quint16> m_offsets;
    std::vector<quint8> m_kinds;
    std::vector<quint32> m_formats;
    std::vector<quint32> m_aux;
    std::vector<double> m_nums;
    // The texts, as the chunk's buffer will hold them.
    std::vector<char> m_arena;
    size_t m_textBytes = 0;
    // Texts seen in this chunk, by hash: their place in m_arena (+1; 0 is free) in the low half,
    // bits of their hash in the high half.
    std::vector<quint64> m_seen;
    std::vector<quint32> m_filled; // the entries of m_seen in use
    int m_texts = 0;
    int m_repeats = 0;
    bool m_interning = true;
    Pool m_pool;
};

// Whether `cells` cells spread over `rows` rows fill their chunks enough that chunks with a slot
// for every row cost no more than lists: then a sheet being built makes them so at once. Their
// memory stays in proportion to the cells.
inline bool isDense(qint64 cells, qint64 rows)
{
    return cells * kChunkRows >= rows * kSparseCells;
}

// A bit for each row of a chunk, shared by the copies of a sheet until one of them changes its own
// (a copy of a sheet costs no copy of the bits).
class StaleBits {
public:
    bool empty() const { return !m_words; }
    bool test(int offset) const
    {
        return m_words && ((*m_words)[size_t(offset) >> 6] >> (offset & 63) & 1) != 0;
    }
    void reset(int offset)
    {
        if (test(offset)) {
            writable()[size_t(offset) >> 6] &= ~(quint64(1) << (offset & 63));
        }
    }
    // `span`: the rows the bits are for.
    void set(int offset, int span)
    {
        if (!m_words) {
            m_words = std::make_shared<std::vector<quint64>>(words(span), 0);
        } else if (test(offset)) {
            return;
        }
        writable()[size_t(offset) >> 6] |= quint64(1) << (offset & 63);
    }
    void clear() { m_words.reset(); }
    // Every bit set, in `all`: the bits of `span` rows made once for many chunks (see allSet()).
    void setAll(std::shared_ptr<std::vector<quint64>> all) { m_words = std::move(all); }
    // The words of `span` rows with every bit set.
    static std::shared_ptr<std::vector<quint64>> allSet(int span)
    {
        return std::make_shared<std::vector<quint64>>(words(span), ~quint64(0));
    }

private:
    static size_t words(int span) { return (size_t(span) + 63) / 64; }
    std::vector<quint64> &writable()
    {
        if (m_words.use_count() > 1) {
            m_words = std::make_shared<std::vector<quint64>>(*m_words);
        }
        return *m_words;
    }
    std::shared_ptr<std::vector<quint64>> m_words;
};

struct Column {
    struct Entry {
        int first = 0; // the chunk covers rows first .. first + span - 1
        int span = 0;
        std::shared_ptr<Chunk> chunk;
        // Bit i: row first + i holds a formula whose value is out of date. Empty when none is.
        StaleBits stale;

        int end() const { return first + span; }
        bool isStale(int offset) const { return stale.test(offset); }
        void clearStale(int offset) { stale.reset(offset); }
        void markStale(int offset) { stale.set(offset, span); }
    };
    // The chunks that exist, by ascending rows, none overlapping; none is null.
    std::vector<Entry> chunks;
    // The first row whose content changed, or that moved, since the last sort by this column.
    int changedFrom = 0;

    // The position in `chunks` of the chunk covering `row`; -1 when none does.
    int position(int row) const
    {
        const size_t n = chunks.size();
        if (n == 0) {
            return -1;
        }
        // Chunks made in one go start at every kChunkRows rows: try that one and its neighbours.
        const size_t guess = std::min(size_t(row) >> kChunkShift, n - 1);
        for (size_t p = guess > 0 ? guess - 1 : 0; p <= guess + 1 && p < n; ++p) {
            if (chunks[p].first <= row && row < chunks[p].end()) {
                return int(p);
            }
        }
        const size_t p = lowerBound(row);
        return p < n && chunks[p].first <= row ? int(p) : -1;
    }
    // The position of the first chunk ending after `row` (covering it or lying below it).
    size_t lowerBound(int row) const;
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

struct SheetData;

// The rows the last sort left in order, by which keys: a record added to a sorted list is then
// sorted in by looking at it alone. Valid while the keys' columns have not changed inside the rows
// (Column::changedFrom).
struct SortedRows {
    std::vector<SortKey> keys;
    int row1 = -1;
    int row2 = -1;

    bool valid(const std::vector<SortKey> &keys, int row1) const;
    void remember(SheetData &d, const std::vector<SortKey> &keys, int row1, int row2);
    void forget() { row1 = -1; }
};

// The sums of ranges computed since the sheet's values last changed: formula after formula read
// one by one (a total in every row of a list, each computed as its row is shown or printed) then
// sums a range once, not once for every formula that reads it. A sum is remembered only when
// every value it added was up to date.
struct KnownSums {
    struct Total {
        double v = 0;
        bool err = false;
    };
    // Ranges of more than one column, by their corners (DependencyIndex::pack).
    QHash<std::pair<quint64, quint64>, Total> ranges;
    // Sums down one column, by the column and the top row, and then by the bottom row: a sum goes
    // on from the longest one above its bottom (running totals each add only their own rows).
    QHash<quint64, std::map<int, Total>> columns;
    void clear()
    {
        ranges.clear();
        columns.clear();
    }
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
    // Blocks whose contents changed: the formulas they reach are brought up to date at the next
    // read.
    std::vector<CellRange> changed;
    // Formulas marked out of date by changes (DependencyIndex::pack), computed at the next read.
    std::vector<quint64> marked;
    // Some formula values may be out of date (Column::Entry::stale).
    bool anyStale = false;
    // Null until a recalculation builds it, and again after changes it does not follow.
    std::shared_ptr<DependencyIndex> deps;
    quint64 evaluations = 0; // formulas computed so far
    quint64 cellsSummed = 0; // stored cells that sums of ranges have read so far
    // Forgotten whenever a value may change: an edit (contentChanged), a move, a load, a resize
    // (invalidateValues).
    KnownSums knownSums;
    SortedRows sorted;

    bool valid(int col, int row) const { return col >= 0 && col <= maxCols && row >= 0 && row <= maxRows; }
    const Column::Entry *entry(int col, int row) const
    {
        const Column &column = columns[size_t(col)];
        const int p = column.position(row);
        return p < 0 ? nullptr : &column.chunks[size_t(p)];
    }
    const Chunk *chunk(int col, int row) const
    {
        const Column::Entry *e = entry(col, row);
        return e ? e->chunk.get() : nullptr;
    }
    Cell cell(int col, int row) const
    {
        const Column::Entry *e = entry(col, row);
        const int slot = e ? e->chunk->find(row - e->first) : -1;
        return slot < 0 ? Cell{} : e->chunk->cell(slot);
    }
    Kind kindAt(int col, int row) const
    {
        const Column::Entry *e = entry(col, row);
        const int slot = e ? e->chunk->find(row - e->first) : -1;
        return slot < 0 ? Kind::Empty : e->chunk->kind(slot);
    }
    TextRef textOf(int col, int row) const;
    const Format &formatOf(int col, int row) const { return formats.at(cell(col, row).format()); }

    // The chunk list entry of (col, row) with its chunk ready for writing: made (`dense`: with a
    // slot for every row), and copied when shared.
    Column::Entry &writableEntry(int col, int row, bool dense = false);

    // Replaces the content of a cell, keeping its format. `text` (for text kinds) must not point
    // into this sheet's own buffers.
    void putContent(int col, int row, Kind kind, double num, quint32 aux, QStringView text);
    void putFormat(int col, int row, quint32 format);
    // Both at once: a cell as it stood elsewhere (`text` its text for text kinds).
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
    // Stores a cell where the sheet holds nothing (rows just emptied). The dependency index is not
    // kept. `dense`: the chunks it makes get a slot for every row at once (see isDense()).
    void putNew(int col, int row, Kind kind, double num, quint32 aux, QStringView text, quint32 format,
                bool dense = false);
    // Stores a cell as it stood elsewhere, its text (for text kinds) in the 8-bit form, replacing
    // what (col, row) held.
    void putStored(int col, int row, const Cell &c, const TextRef &text);
    // Empties rows row1..row2 of columns col1..col2: contents, and formats with `formatsToo`.
    void clearBlock(const CellRange &block, bool formatsToo);
    // Gives every cell of `block` the format map(its format). `map` is asked once per distinct
    // format, in the order the cells are met (column by column, row by row).
    template <typename Map> void mapFormats(const CellRange &block, Map map);
    // The same over several blocks, column by column, `map` asked once per distinct format over
    // all of them.
    template <typename Map> void mapFormats(const std::vector<CellRange> &blocks, Map map);
    // Rows row1..row2 of column `c` mapped through `mapped`, which records in `remap`.
    // `at`: where in the column's chunks to look first; on return, where the rows ended.
    template <typename Mapped>
    void mapColumnFormats(int c, int row1, int row2, std::vector<quint32> &remap, Mapped &mapped, size_t *at);

    void resize(int cols, int rows);
    // Rows from `row` on move down `count` rows in column `col`; what passes maxRows is dropped.
    void insertRows(int col, int row, int count);
    // Rows row..row+count-1 of column `col` go; the rows below move up.
    void removeRows(int col, int row, int count);
    // Rows row1..row2 of column `col` take the cells of rows row1 + order[i] (i = 0..): a
    // permutation of the rows, applied by building the column's chunks anew. Their texts stay
    // where they are: the new chunks share one buffer of them (Chunk::pool), made once from the old
    // chunks' buffers (few distinct texts: each once) and kept as it is by later sorts.
    void permuteRows(int col, int row1, int row2, const RowList &order);
    // Moves the cell of row `from` to row `to` in column `col`, the rows between shifting by one.
    void moveRow(int col, int from, int to);
    bool rowsHoldData(int col1, int col2, int row1, int row2) const;
    // The last row of rows row1..row2 of columns col1..col2 that stores anything (a content or a
    // format of its own); -1 when none does.
    int lastStoredRow(int col1, int col2, int row1, int row2) const;
    // Calls f(col) for every column of col1..col2 that has chunks, in ascending order.
    template <typename F> void forUsedColumns(int col1, int col2, F f) const;
    // Calls f(row, chunk, chunk position, slot) for every slot stored in rows row1..row2 of a
    // column, by ascending rows, while f returns true; false when f stopped it.
    template <typename F> bool forSlots(int col, int row1, int row2, F f) const;
    // Only reads a column noted before, so that builders of several columns on threads may call it.
    void noteColumnUsed(int col)
    {
        quint64 &word = usedColumns[size_t(col) >> 6];
        const quint64 bit = quint64(1) << (col & 63);
        if ((word & bit) == 0) {
            word |= bit;
        }
    }
    void noteChanged(int col, int row)
    {
        int &from = columns[size_t(col)].changedFrom;
        from = std::min(from, row);
    }
    void rebuildUsedColumns();

    int lastDataRow() const;
    int lastDataCol() const;

    QString displayText(int col, int row) const;
    QString numberText(const Format &f, double value) const;

    // Values need computing again: all of them after a move or load, or those that can read
    // `block` after its contents changed.
    void invalidateAll();
    // Every formula value out of date, the formulas themselves where they were (rows or columns
    // without formulas moved, the sheet grew).
    void invalidateValues();
    // Formula cells of rows `row` on moved down `count` rows (up, for a negative count, those of
    // rows row .. row - count - 1 gone): the dependency index follows them.
    void shiftDependencies(int row, int count);
    // The contents of `block` changed. With `reached` given, values kept up to date, the
    // dependency index made and a block of few rows, the formulas the change reaches are marked out
    // of date now (they are computed when read), added to `reached` as DependencyIndex::pack(col,
    // row), and true is returned; else they are found at the next read.
    bool contentChanged(const CellRange &block, std::vector<quint64> *reached = nullptr);
    // Changes whose formulas are not brought up to date yet.
    bool pending() const { return !changed.empty() || !marked.empty(); }
    // Computes every formula.
    void recalc();
    // Brings up to date the formulas that read what changed.
    void update();
    // Makes the dependency index when the sheet has formulas and none yet.
    void ensureDeps();
    void ensureCalculated()
    {
        if (pending() && autoCalc) {
            update();
        }
    }
    // Computes the value of the formula in (col, row), and what it reads, when it is out of date.
    void settle(int col, int row);
    // The same for every formula of rows row1..row2 of column `col`.
    void settleColumn(int col, int row1, int row2);
    // Whether (col, row) holds a formula whose value is out of date.
    bool isStale(int col, int row) const
    {
        if (!anyStale) {
            return false;
        }
        const Column::Entry *e = entry(col, row);
        return e && e->isStale(row - e->first);
    }

private:
    void releaseContent(Chunk &ch, int slot);
    void setContent(Chunk &ch, int slot, Kind kind, double num, quint32 aux, QStringView text);
    void setStoredContent(Chunk &ch, int slot, Kind kind, double num, quint32 aux, const TextRef &text);
    void formulaMoved(int col, int row, const quint32 *before, const quint32 *after);
    DependencyIndex &writableDeps();
    void buildDeps();
    Chunk &writable(Column::Entry &e);
    // Drops what passed maxRows in column `col`.
    void truncate(int col);
    // Splits the chunk at position p of column `col` before row `row` (inside it).
    void split(int col, size_t p, int row);
    void mapChunkFormats(Column::Entry &e, int row1, int row2, const std::vector<quint32> &remap);
    // Rows row1..row2 of column `col`, which no chunk covers, get empty cells of `format`.
    void fillFormat(int col, int row1, int row2, quint32 format);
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
    for (size_t p = column.lowerBound(row1); p < column.chunks.size() && column.chunks[p].first <= row2;
         ++p) {
        const Column::Entry &e = column.chunks[p];
        const Chunk &ch = *e.chunk;
        for (int s = ch.lowerBound(row1 - e.first); s < ch.slotCount(); ++s) {
            const int row = e.first + ch.offsetOf(s);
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

template <typename Map> void SheetData::mapFormats(const CellRange &b, Map map)
{
    mapFormats(std::vector<CellRange>{b}, map);
}

template <typename Map> void SheetData::mapFormats(const std::vector<CellRange> &blocks, Map map)
{
    // remap[old] is the new format of cells holding `old` (~0u: not asked yet).
    std::vector<quint32> remap;
    const auto mapped = [&](quint32 old) {
        if (old >= remap.size()) {
            remap.resize(std::max<size_t>(old + 1, formats.size()), ~0u);
        }
        if (remap[old] == ~0u) {
            const quint32 to = map(old);
            if (old >= remap.size()) {
                remap.resize(size_t(old) + 1, ~0u);
            }
            remap[old] = to;
        }
        return remap[old];
    };
    if (blocks.empty()) {
        return;
    }
    int col1 = blocks.front().col1;
    int col2 = blocks.front().col2;
    for (const CellRange &b : blocks) {
        col1 = std::min(col1, b.col1);
        col2 = std::max(col2, b.col2);
    }
    // Column by column, each column's blocks in turn: a column's chunks are met while they are
    // at hand.
    for (int c = col1; c <= col2; ++c) {
        size_t at = 0;
        for (const CellRange &b : blocks) {
            if (c >= b.col1 && c <= b.col2) {
                mapColumnFormats(c, b.row1, b.row2, remap, mapped, &at);
            }
        }
    }
}

template <typename Mapped>
void SheetData::mapColumnFormats(int c, int row1, int row2, std::vector<quint32> &remap, Mapped &mapped,
                                 size_t *at)
{
    Column &column = columns[size_t(c)];
    int row = row1; // rows before it are done
    // Blocks given by ascending rows start where the one before ended: no search.
    size_t p = *at;
    if (p > column.chunks.size() || (p < column.chunks.size() && column.chunks[p].end() <= row) ||
        (p > 0 && column.chunks[p - 1].end() > row)) {
        p = column.lowerBound(row);
    }
    while (row <= row2) {
        const bool inChunk = p < column.chunks.size() && column.chunks[p].first <= row;
        if (!inChunk) {
            // Rows no chunk covers hold the default format.
            const int gapEnd = p < column.chunks.size() ? std::min(column.chunks[p].first - 1, row2) : row2;
            if (mapped(0) != 0) {
                fillFormat(c, row, gapEnd, remap[0]);
                p = column.lowerBound(gapEnd + 1);
            }
            row = gapEnd + 1;
            continue;
        }
        Column::Entry &e = column.chunks[p];
        const int last = std::min(e.end() - 1, row2);
        const Chunk &ch = *e.chunk;
        // Ask in the order the rows meet the formats; a sparse chunk's rows without a slot
        // hold the default format.
        if (ch.palette.size() == 1 && ch.formats.isUniform() && (ch.dense || ch.slotCount() == e.span)) {
            mapped(ch.palette[0]);
        } else {
            int s = ch.lowerBound(row - e.first);
            for (int r = row; r <= last;) {
                if (s < ch.slotCount() && e.first + ch.offsetOf(s) == r) {
                    mapped(ch.format(s));
                    ++s;
                    ++r;
                } else {
                    mapped(0);
                    r = s < ch.slotCount() ? std::min(last + 1, e.first + ch.offsetOf(s)) : last + 1;
                }
            }
        }
        mapChunkFormats(e, row, last, remap);
        if (last == e.end() - 1) {
            ++p;
        }
        row = last + 1;
    }
    *at = p;
}

} // namespace spread::detail
