#include "components/spread/SortOrder.h"

#include "components/spread/Scratch.h"
#include "components/spread/SheetData.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>

namespace spread::detail {

namespace {

enum Class : quint8 { Numeric = 0, Textual = 1, Blank = 2 };

// Rows out of place at the end of a sorted block up to this many are moved one by one.
constexpr int kMaxMoves = 32;

const char kErrorText[] = "#ERR";

// A key cell reduced to a class and its value.
struct KeyCell {
    quint8 cls = Blank;
    double num = 0;
    TextRef text;
};

KeyCell keyOf(const Chunk &ch, int slot)
{
    KeyCell k;
    switch (ch.kind(slot)) {
    case Kind::Empty: break;
    case Kind::Text:
        k.cls = Textual;
        k.text = ch.text(slot);
        break;
    case Kind::FormulaError:
        k.cls = Textual;
        k.text = TextRef{kErrorText, 4, true};
        break;
    case Kind::Number:
    case Kind::TextNumber:
    case Kind::Formula:
        k.cls = Numeric;
        k.num = ch.num(slot);
        break;
    }
    return k;
}

// Each key cell reduced to a class and its value.
struct KeyColumn {
    bool ascending = true;
    std::vector<quint8> cls;
    std::vector<double> num;
    std::vector<TextRef> text;

    void read(const SheetData &d, int col, int row1, int row2)
    {
        const auto n = size_t(row2) - size_t(row1) + 1;
        cls.assign(n, Blank);
        num.assign(n, 0);
        text.assign(n, TextRef{});
        d.forSlots(col, row1, row2, [&](int row, const Chunk &ch, int, int s) {
            const auto i = size_t(row - row1);
            const KeyCell k = keyOf(ch, s);
            cls[i] = k.cls;
            num[i] = k.num;
            text[i] = k.text;
            return true;
        });
    }

    // Below zero when row x sorts before row y, above when after, 0 when this key ties them.
    int compare(quint32 x, quint32 y) const
    {
        const quint8 a = cls[x];
        const quint8 o = cls[y];
        if (a == Blank || o == Blank) {
            return a == o ? 0 : (o == Blank ? -1 : 1); // empty cells last, whatever the direction
        }
        int cmp = 0;
        if (a != o) {
            cmp = a < o ? -1 : 1;
        } else if (a == Numeric) {
            cmp = num[x] < num[y] ? -1 : (num[y] < num[x] ? 1 : 0);
        } else {
            cmp = text[x].compare(text[y]);
        }
        return ascending ? cmp : -cmp;
    }
};

struct Keys {
    std::vector<KeyColumn> columns;

    // Whether row x sorts before row y by these keys, the row deciding where they tie.
    bool less(quint32 x, quint32 y) const
    {
        for (const KeyColumn &k : columns) {
            if (const int c = k.compare(x, y)) {
                return c < 0;
            }
        }
        return x < y;
    }
};

// A number whose unsigned order is the order of the doubles.
quint64 orderedBits(double v)
{
    const auto bits = std::bit_cast<quint64>(v == 0 ? 0.0 : v);
    return (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
}

// A key cell read where it stands.
KeyCell keyAt(const SheetData &d, int col, int row)
{
    const Column::Entry *e = d.entry(col, row);
    const int slot = e ? e->chunk->find(row - e->first) : -1;
    return slot < 0 ? KeyCell{} : keyOf(*e->chunk, slot);
}

// The bytes of a text a step of its packed key after the first holds.
constexpr quint32 kStepBytes = 7;

// A step of a text's packed key: its bytes from `from` on, kStepBytes of them (0 past its end),
// and then how many bytes it has from there, at most 8. Texts whose bytes before `from` are the
// same order as this step does, or tie; a tie whose count is below 8 means equal texts, and a
// count of 8 means both go on, into the next step.
quint64 textStep(const TextRef &t, quint32 from)
{
    const quint32 left = t.size > from ? t.size - from : 0;
    quint64 key = 0;
    if (left >= 8) {
        std::memcpy(&key, t.data + from, 8);
        key = qFromBigEndian(key) & ~quint64(0xFF);
        return key | 8;
    }
    for (quint32 i = 0; i < kStepBytes; ++i) {
        key = (key << 8) | (i < left ? quint8(t.data[from + i]) : 0u);
    }
    return (key << 8) | left;
}

// How the first bytes of a column's texts pack into a number, the first step of their keys: each
// of the first `places` byte places takes as many bits as telling apart the bytes found there in
// the column's texts, and the end of a text, needs. A text's code at a place is 0 past its end,
// else 1 + how many of the bytes found there are smaller than its own; a last bit tells whether it
// goes on past the places. The numbers of texts order as the texts do; equal numbers whose last
// bit is 0 mean equal texts. Codes and part numbers differ in a few bytes at each place: a dozen
// of their bytes fit where eight would.
struct TextPacking {
    static constexpr int kMostPlaces = 24;
    int places = 0; // 0: packed by textStep() alone
    int shift = 0;  // what the codes are moved up by, so that their first bits are the number's first
    std::array<quint8, kMostPlaces> width{};
    std::array<std::array<quint16, 256>, kMostPlaces> code{};

    // The bytes the first step holds.
    quint32 bytes() const { return places > 0 ? quint32(places) : kStepBytes; }

    quint64 pack(const TextRef &t) const
    {
        if (places == 0) {
            return textStep(t, 0);
        }
        quint64 key = 0;
        const auto n = int(std::min<quint32>(t.size, quint32(places)));
        for (int p = 0; p < places; ++p) {
            key = (key << width[size_t(p)]) | (p < n ? code[size_t(p)][quint8(t.data[p])] : 0u);
        }
        return ((key << 1) | (t.size > quint32(places) ? 1u : 0u)) << shift;
    }

    // Whether texts whose first steps tie on `key` both go on past the step.
    bool goesOn(quint64 key) const { return places > 0 ? ((key >> shift) & 1) != 0 : (key & 0xFF) == 8; }
};

// The byte values found at each of the first places of texts.
using BytesSeen = std::array<std::array<quint64, 4>, TextPacking::kMostPlaces>;

void noteBytes(const TextRef &t, BytesSeen &seen)
{
    const auto n = std::min<quint32>(t.size, quint32(TextPacking::kMostPlaces));
    for (quint32 p = 0; p < n; ++p) {
        const auto b = quint8(t.data[p]);
        seen[p][b >> 6] |= quint64(1) << (b & 63);
    }
}

// The packing of the texts in the buffers the chunks of rows row1..row2 of column `col` keep their
// texts in; none (textStep() alone) when those buffers hold far more than the rows' texts (a few
// rows of a long column sharing one buffer). The buffers are read in the order they lie in, on
// several threads: a buffer shared by many chunks is cut where their first texts start.
TextPacking packingOf(const SheetData &d, int col, int row1, int row2)
{
    struct Piece {
        const char *data;
        size_t from;
        size_t to;
    };
    std::vector<Piece> pieces;
    std::vector<const TextPool *> pools;
    std::vector<std::vector<size_t>> cuts; // by pool
    size_t bytes = 0;
    const Column &column = d.columns[size_t(col)];
    for (size_t p = column.lowerBound(row1); p < column.chunks.size() && column.chunks[p].first <= row2;
         ++p) {
        const Chunk &ch = *column.chunks[p].chunk;
        if (!ch.pool) {
            pieces.push_back(Piece{ch.arena.data(), 0, ch.arena.size()});
            bytes += ch.arena.size();
            continue;
        }
        const auto at = size_t(std::find(pools.begin(), pools.end(), ch.pool.get()) - pools.begin());
        if (at == pools.size()) {
            pools.push_back(ch.pool.get());
            cuts.push_back({0, ch.pool->size()});
            bytes += ch.pool->size();
        }
        for (int s = 0; s < ch.slotCount(); ++s) {
            if (ch.kind(s) == Kind::Text) {
                cuts[at].push_back(ch.auxOf(s));
                break;
            }
        }
    }
    constexpr size_t kBytesPerRow = 64;
    if (bytes > (size_t(row2 - row1) + 1) * kBytesPerRow + 65536) {
        return {};
    }
    for (size_t i = 0; i < pools.size(); ++i) {
        std::vector<size_t> &at = cuts[i];
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
        for (size_t k = 0; k + 1 < at.size(); ++k) {
            pieces.push_back(Piece{pools[i]->data(), at[k], at[k + 1]});
        }
    }
    BytesSeen seen{};
    noteBytes(TextRef{kErrorText, 4, true}, seen);
    std::mutex merging;
    parallelFor(pieces.size(), qint64(bytes), [&](size_t p0, size_t p1) {
        BytesSeen part{};
        for (size_t p = p0; p < p1; ++p) {
            const Piece &piece = pieces[p];
            for (size_t at = piece.from; at < piece.to;) {
                const TextRef t = readTextAt(piece.data, quint32(at));
                noteBytes(t, part);
                at = size_t(t.data - piece.data) + t.size;
            }
        }
        const std::lock_guard lock(merging);
        for (size_t p = 0; p < seen.size(); ++p) {
            for (size_t w = 0; w < 4; ++w) {
                seen[p][w] |= part[p][w];
            }
        }
    });
    TextPacking packing;
    int bits = 1; // the last bit
    for (int p = 0; p < TextPacking::kMostPlaces; ++p) {
        quint16 count = 0;
        for (quint32 b = 0; b < 256; ++b) {
            if ((seen[size_t(p)][b >> 6] >> (b & 63)) & 1) {
                packing.code[size_t(p)][b] = ++count;
            }
        }
        const auto width = quint8(std::bit_width(count));
        if (bits + width > 64) {
            break;
        }
        packing.width[size_t(p)] = width;
        bits += width;
        packing.places = p + 1;
    }
    packing.shift = 64 - bits;
    return packing;
}

// A row with its first key packed into numbers, so that most comparisons look at nothing else: the
// class rank and the row share a word; a number is its value's bits, a text one step of its bytes
// (TextPacking, then textStep()), the next step read where rows tie on this one.
struct Item {
    quint32 keyHigh;
    quint32 keyLow;
    quint32 rowRank; // rank << 30 | row

    static Item of(quint32 row, quint32 rank) { return Item{0, 0, rank << 30 | row}; }
    quint64 key() const { return (quint64(keyHigh) << 32) | keyLow; }
    void setKey(quint64 key)
    {
        keyHigh = quint32(key >> 32);
        keyLow = quint32(key);
    }
    quint32 row() const { return rowRank & ((quint32(1) << 30) - 1); }
    quint32 rank() const { return rowRank >> 30; }
    void setRank(quint32 rank) { rowRank = rank << 30 | row(); }
};
static_assert(sizeof(Item) == 12);
static_assert(kMaxSheetRows < (1 << 30));

// Items order by their class rank, then their packed key, then the rest (further steps of texts,
// further keys, the row).
bool packedLess(const Item &a, const Item &b)
{
    if (a.rank() != b.rank()) {
        return a.rank() < b.rank();
    }
    if (a.key() != b.key()) {
        return a.key() < b.key();
    }
    return a.row() < b.row();
}

bool packedTie(const Item &a, const Item &b)
{
    return a.rank() == b.rank() && a.key() == b.key();
}

// The digits of a row's packed key, most significant first: its class rank, then the eight bytes
// of `key`.
constexpr int kDigits = 9;

inline quint32 digitOf(const Item &it, int d)
{
    if (d == 0) {
        return it.rank();
    }
    if (d <= 4) {
        return (it.keyHigh >> (8 * (4 - d))) & 0xFF;
    }
    return (it.keyLow >> (8 * (8 - d))) & 0xFF;
}

// Blocks of up to this many items are put in order by comparing them.
constexpr size_t kCompareBelow = 2048;

// Steps of a text's key read at most, one after the other; texts that tie on all of them are
// compared whole.
constexpr quint32 kMostSteps = 6;

// Where each value of a digit starts in a block, and where the block ends.
using DigitStarts = std::array<size_t, 257>;

// How many items of items[0..n) have each value of digit d, counted on several threads when
// `threads` asks for it.
std::array<size_t, 256> countDigits(const Item *items, size_t n, int d, bool threads)
{
    const size_t parts = threads ? size_t(workerThreads()) : 1;
    std::vector<std::array<size_t, 256>> counts(parts);
    parallelFor(parts, threads ? qint64(n) : 0, [&](size_t p0, size_t p1) {
        for (size_t p = p0; p < p1; ++p) {
            std::array<size_t, 256> &count = counts[p];
            count.fill(0);
            for (size_t i = p * n / parts, end = (p + 1) * n / parts; i < end; ++i) {
                ++count[digitOf(items[i], d)];
            }
        }
    });
    std::array<size_t, 256> total{};
    for (const auto &count : counts) {
        for (size_t v = 0; v < 256; ++v) {
            total[v] += count[v];
        }
    }
    return total;
}

// Puts items[0..n) in order of digit d, in place, the block of each value at `starts`; false (the
// items untouched) when they all have the same digit.
bool partition(Item *items, size_t n, int d, DigitStarts &starts, bool threads)
{
    const std::array<size_t, 256> count = countDigits(items, n, d, threads);
    if (count[digitOf(items[0], d)] == n) {
        return false;
    }
    starts[0] = 0;
    for (size_t v = 0; v < 256; ++v) {
        starts[v + 1] = starts[v] + count[v];
    }
    std::array<size_t, 256> next;
    std::copy(starts.begin(), starts.end() - 1, next.begin());
    // Each item goes straight to its block, the one there taking its turn.
    for (quint32 v = 0; v < 256; ++v) {
        while (next[v] < starts[v + 1]) {
            Item item = items[next[v]];
            for (quint32 w = digitOf(item, d); w != v; w = digitOf(item, d)) {
                std::swap(item, items[next[w]++]);
            }
            items[next[v]++] = item;
        }
    }
    return true;
}

// The order of rows by their keys: the first packed into items, its texts read again, a step
// further, where rows tie on the step read; further keys read whole.
class RowSorter {
public:
    RowSorter(const SheetData &d, const std::vector<SortKey> &sortKeys, int row1)
        : m_d(d), m_column(sortKeys.front().column), m_ascending(sortKeys.front().ascending), m_row1(row1)
    {
        m_textRank = m_ascending ? 1 : 0;
        for (size_t k = 1; k < sortKeys.size(); ++k) {
            KeyColumn &column = m_further.columns.emplace_back();
            column.ascending = sortKeys[k].ascending;
        }
    }

    Keys &further() { return m_further; }
    quint32 textRank() const { return m_textRank; }
    void setPacking(const TextPacking &packing) { m_packing = packing; }

    // Step `step` of a text's packed key, in the direction of the sort.
    quint64 stepKey(const TextRef &t, quint32 step) const
    {
        const quint64 key =
            step == 0 ? m_packing.pack(t) : textStep(t, m_packing.bytes() + kStepBytes * (step - 1));
        return m_ascending ? key : ~key;
    }

    // Puts items[0..n) in order: split by their digits into blocks small enough to share among
    // the threads, and each block then put in order on a thread of its own. The order of two
    // items is strict (the row decides last), so it does not depend on how the blocks are cut.
    void sort(Item *items, size_t n)
    {
        const size_t threads = size_t(workerThreads());
        const size_t small = std::max(kCompareBelow, n / (threads * 8));
        std::vector<Block> large{Block{0, n, 0, 0}};
        std::vector<Block> blocks;
        // Each round splits every large block by its next digit: a block alone with its digits
        // counted on several threads, several blocks each on a thread of its own.
        while (!large.empty()) {
            std::vector<std::vector<Block>> parts(large.size());
            const bool alone = large.size() == 1;
            parallelFor(large.size(), alone ? 0 : qint64(n) * 4, [&](size_t b0, size_t b1) {
                for (size_t b = b0; b < b1; ++b) {
                    split(items, large[b], alone, parts[b]);
                }
            });
            large.clear();
            for (const std::vector<Block> &part : parts) {
                for (const Block &b : part) {
                    (b.end - b.begin > small && b.digit <= kDigits ? large : blocks).push_back(b);
                }
            }
        }
        // The largest blocks first, so that the threads finish together.
        std::sort(blocks.begin(), blocks.end(),
                  [](const Block &x, const Block &y) { return x.end - x.begin > y.end - y.begin; });
        std::atomic<size_t> next{0};
        parallelFor(threads, qint64(n) * 8, [&](size_t, size_t) {
            for (size_t i = next++; i < blocks.size(); i = next++) {
                radixSort(items + blocks[i].begin, blocks[i].end - blocks[i].begin, blocks[i].digit,
                          blocks[i].step);
            }
        });
    }

private:
    // Items block..end of the whole, their digits before `digit` equal, their packed keys
    // holding step `step` of their texts. A digit past kDigits marks a block put in order.
    struct Block {
        size_t begin;
        size_t end;
        int digit;
        quint32 step;
    };

    // Splits a block by its first digit that differs, into `parts`; when every digit ties, reads
    // the next step of its texts, or leaves it to be put in order. `threads`: on several threads.
    void split(Item *items, const Block &b, bool threads, std::vector<Block> &parts) const
    {
        const size_t size = b.end - b.begin;
        DigitStarts starts;
        int d = b.digit;
        while (d < kDigits && !partition(items + b.begin, size, d, starts, threads)) {
            ++d;
        }
        if (d < kDigits) {
            for (size_t v = 0; v < 256; ++v) {
                if (starts[v + 1] - starts[v] > 1) {
                    parts.push_back(Block{b.begin + starts[v], b.begin + starts[v + 1], d + 1, b.step});
                }
            }
            return;
        }
        if (!goesOn(items[b.begin], b.step)) {
            parts.push_back(Block{b.begin, b.end, kDigits + 1, b.step}); // whole keys tie
            return;
        }
        // Every row of the block ties on this step of its text: the next one is read.
        parallelFor(size, threads ? qint64(size) * 64 : 0,
                    [&](size_t i0, size_t i1) { readStep(items + b.begin + i0, i1 - i0, b.step + 1); });
        parts.push_back(Block{b.begin, b.end, 1, b.step + 1});
    }

    // Whether rows tied with `it` on step `step` of their texts both go on past it.
    bool textGoesOn(const Item &it, quint32 step) const
    {
        const quint64 key = m_ascending ? it.key() : ~it.key();
        return it.rank() == m_textRank && (step == 0 ? m_packing.goesOn(key) : (key & 0xFF) == 8);
    }

    // Whether rows tied with `it` on step `step` of the first key need the next step read.
    bool goesOn(const Item &it, quint32 step) const { return step < kMostSteps && textGoesOn(it, step); }

    // Replaces the packed keys of items[0..n) (texts) with step `step` of their texts. The rows'
    // cells are asked for a few dozen at a time before any is read, so that the reads overlap.
    void readStep(Item *items, size_t n, quint32 step) const
    {
        constexpr size_t kAtOnce = 32;
        std::array<const Chunk *, kAtOnce> chunks{};
        std::array<int, kAtOnce> slotOf{};
        for (size_t i0 = 0; i0 < n; i0 += kAtOnce) {
            const size_t count = std::min(kAtOnce, n - i0);
            for (size_t j = 0; j < count; ++j) {
                const int row = m_row1 + int(items[i0 + j].row());
                const Column::Entry *e = m_d.entry(m_column, row);
                chunks[j] = e->chunk.get();
                slotOf[j] = chunks[j]->find(row - e->first);
                chunks[j]->prefetch(slotOf[j]);
            }
            for (size_t j = 0; j < count; ++j) {
                if (chunks[j]->kind(slotOf[j]) == Kind::Text) {
                    __builtin_prefetch(chunks[j]->texts() + chunks[j]->auxOf(slotOf[j]));
                }
            }
            for (size_t j = 0; j < count; ++j) {
                items[i0 + j].setKey(stepKey(keyOf(*chunks[j], slotOf[j]).text, step));
            }
        }
    }

    // Puts items[0..n) in order, their digits before d being equal (d >= kDigits: every digit),
    // their packed keys holding step `step` of their texts.
    void radixSort(Item *items, size_t n, int d, quint32 step) const
    {
        DigitStarts starts;
        for (;; ++d) {
            if (n <= kCompareBelow || d >= kDigits) {
                std::sort(items, items + n, packedLess);
                settleTies(items, n, step);
                return;
            }
            if (partition(items, n, d, starts, false)) {
                break;
            }
        }
        for (size_t v = 0; v < 256; ++v) {
            if (starts[v + 1] - starts[v] > 1) {
                radixSort(items + starts[v], starts[v + 1] - starts[v], d + 1, step);
            }
        }
    }

    // Puts each run of items[0..n) that ties on its packed keys (in order of rows) in order by
    // what follows: the next step of their texts, then further keys, then the row.
    void settleTies(Item *items, size_t n, quint32 step) const
    {
        for (size_t b = 0; b < n;) {
            size_t e = b + 1;
            while (e < n && packedTie(items[e], items[b])) {
                ++e;
            }
            if (e - b > 1) {
                settle(items + b, e - b, step);
            }
            b = e;
        }
    }

    void settle(Item *items, size_t n, quint32 step) const
    {
        const bool textGoesOn = this->textGoesOn(items[0], step);
        if (textGoesOn && step < kMostSteps) {
            readStep(items, n, step + 1);
            radixSort(items, n, 1, step + 1);
            return;
        }
        if (textGoesOn) {
            // Texts long alike: compared whole.
            std::vector<std::pair<TextRef, quint32>> texts(n);
            for (size_t i = 0; i < n; ++i) {
                texts[i] = {keyAt(m_d, m_column, m_row1 + int(items[i].row())).text, items[i].row()};
            }
            std::sort(texts.begin(), texts.end(), [&](const auto &a, const auto &b) {
                const int c = a.first.compare(b.first);
                if (c != 0) {
                    return m_ascending ? c < 0 : c > 0;
                }
                return m_further.less(a.second, b.second);
            });
            for (size_t i = 0; i < n; ++i) {
                items[i] = Item::of(texts[i].second, items[i].rank());
            }
            return;
        }
        if (!m_further.columns.empty()) {
            std::sort(items, items + n,
                      [&](const Item &a, const Item &b) { return m_further.less(a.row(), b.row()); });
        }
    }

    const SheetData &m_d;
    int m_column;
    bool m_ascending;
    int m_row1;
    quint32 m_textRank = 1;
    TextPacking m_packing;
    Keys m_further;
};

// The order of every row, the first key packed into each row's item (twelve bytes a row), the
// order then written over the items, three bytes a row.
RowList fullOrder(const SheetData &d, const std::vector<SortKey> &sortKeys, int row1, int row2)
{
    const auto n = quint32(row2 - row1 + 1);
    const SortKey firstKey = sortKeys.front();
    RowSorter sorter(d, sortKeys, row1);
    for (size_t k = 1; k < sortKeys.size(); ++k) {
        sorter.further().columns[k - 1].read(d, sortKeys[k].column, row1, row2);
    }
    sorter.setPacking(packingOf(d, firstKey.column, row1, row2));
    ScratchArray<Item> items(n);
    // The keys packed on several threads, each over a run of rows.
    const size_t runs = n >= 65536 ? size_t(workerThreads()) * 4 : 1;
    parallelFor(runs, qint64(n) * 4, [&](size_t r0, size_t r1) {
        const auto from = quint32(r0 * n / runs);
        const auto to = quint32(r1 * n / runs);
        for (quint32 i = from; i < to; ++i) {
            items[i] = Item::of(i, 2); // an empty key cell
        }
        if (from == to) {
            return;
        }
        const Chunk *fetched = nullptr;
        d.forSlots(firstKey.column, row1 + int(from), row1 + int(to) - 1,
                   [&](int row, const Chunk &ch, int, int s) {
                       if (&ch != fetched) {
                           // The texts of a chunk a sort made lie all over their shared buffer: the whole
                           // chunk's are asked for at once, so that their reads overlap.
                           fetched = &ch;
                           for (int k = s; k < ch.slotCount(); ++k) {
                               if (ch.kind(k) == Kind::Text) {
                                   __builtin_prefetch(ch.texts() + ch.auxOf(k));
                               }
                           }
                       }
                       Item &it = items[size_t(row - row1)];
                       const KeyCell k = keyOf(ch, s);
                       if (k.cls == Blank) {
                           return true;
                       }
                       if (k.cls == Textual) {
                           it.setRank(sorter.textRank());
                           it.setKey(sorter.stepKey(k.text, 0));
                       } else {
                           it.setRank(1 - sorter.textRank());
                           const quint64 key = orderedBits(k.num);
                           it.setKey(firstKey.ascending ? key : ~key);
                       }
                       return true;
                   });
    });
    sorter.sort(items.data(), n);
    // The order takes the items' pages, row by row from the first: each row is read before its
    // place is written over.
    auto *order = reinterpret_cast<unsigned char *>(items.data());
    for (size_t i = 0; i < n; ++i) {
        const quint32 row = items[i].row();
        RowList::write(order, i, row);
    }
    return RowList(std::move(items).reuseAs<unsigned char>(size_t(n) * 3), n);
}

int compareCells(const KeyCell &a, const KeyCell &o, bool ascending)
{
    if (a.cls == Blank || o.cls == Blank) {
        return a.cls == o.cls ? 0 : (o.cls == Blank ? -1 : 1);
    }
    int cmp = 0;
    if (a.cls != o.cls) {
        cmp = a.cls < o.cls ? -1 : 1;
    } else if (a.cls == Numeric) {
        cmp = a.num < o.num ? -1 : (o.num < a.num ? 1 : 0);
    } else {
        cmp = a.text.compare(o.text);
    }
    return ascending ? cmp : -cmp;
}

bool lessAt(const SheetData &d, const std::vector<SortKey> &keys, int x, int y)
{
    for (const SortKey &k : keys) {
        if (const int c = compareCells(keyAt(d, k.column, x), keyAt(d, k.column, y), k.ascending)) {
            return c < 0;
        }
    }
    return false;
}

// The first row of from..row2 that sorts before the row above it (by the one key); row2 + 1 when
// none does. Walks the stored cells chunk by chunk; rows without a cell are empty keys.
int firstOutOfOrder(const SheetData &d, const SortKey &key, int from, int row2)
{
    KeyCell previous = keyAt(d, key.column, from - 1);
    int expected = from; // the next row to look at
    int found = row2 + 1;
    const KeyCell blank;
    d.forSlots(key.column, from, row2, [&](int row, const Chunk &ch, int, int s) {
        if (row > expected) {
            if (compareCells(blank, previous, key.ascending) < 0) {
                found = expected;
                return false;
            }
            previous = blank;
        }
        const KeyCell k = keyOf(ch, s);
        if (compareCells(k, previous, key.ascending) < 0) {
            found = row;
            return false;
        }
        previous = k;
        expected = row + 1;
        return true;
    });
    return found;
}

} // namespace

bool SortedRows::valid(const std::vector<SortKey> &k, int first) const
{
    return first == row1 && k.size() == keys.size() &&
           std::equal(k.begin(), k.end(), keys.begin(), [](const SortKey &a, const SortKey &b) {
               return a.column == b.column && a.ascending == b.ascending;
           });
}

void SortedRows::remember(SheetData &d, const std::vector<SortKey> &k, int first, int last)
{
    row1 = -1;
    // Formula values change without their cells changing: a block sorted by them is not kept.
    for (const SortKey &key : k) {
        const Column &column = d.columns[size_t(key.column)];
        for (size_t p = column.lowerBound(first); p < column.chunks.size() && column.chunks[p].first <= last;
             ++p) {
            if (column.chunks[p].chunk->formulas > 0) {
                return;
            }
        }
    }
    for (const SortKey &key : k) {
        d.columns[size_t(key.column)].changedFrom = std::numeric_limits<int>::max();
    }
    keys = k;
    row1 = first;
    row2 = last;
}

// The last row of row1..row2 whose cell in column `col` holds something; row1 - 1 when none does.
int lastKeyRow(const SheetData &d, int col, int row1, int row2)
{
    const Column &column = d.columns[size_t(col)];
    const size_t from = column.lowerBound(row1);
    for (size_t p = std::min(column.lowerBound(row2 + 1) + 1, column.chunks.size()); p-- > from;) {
        const Column::Entry &e = column.chunks[p];
        const Chunk &ch = *e.chunk;
        for (int s = ch.lowerBound(row2 - e.first + 1); s-- > 0;) {
            const int row = e.first + ch.offsetOf(s);
            if (row < row1) {
                return row1 - 1;
            }
            if (ch.kind(s) != Kind::Empty) {
                return row;
            }
        }
    }
    return row1 - 1;
}

SortPlan planSort(SheetData &d, const std::vector<SortKey> &keys, int row1, int row2)
{
    SortPlan plan;
    // Rows at the end whose key cells are all empty sort last in the order they stand: they stay
    // where they are (the empty rows under a list just added to, say).
    int lastKey = row1 - 1;
    for (const SortKey &k : keys) {
        lastKey = std::max(lastKey, lastKeyRow(d, k.column, row1, row2));
    }
    row2 = lastKey;
    plan.row2 = row2;
    if (row2 <= row1) {
        return plan;
    }
    const auto n = quint32(row2 - row1 + 1);
    // Rows the sheet knows to be in order from its last sort by the same keys.
    int known = row1;
    if (d.sorted.valid(keys, row1)) {
        known = std::min(d.sorted.row2, row2);
        for (const SortKey &k : keys) {
            known = std::min(known, d.columns[size_t(k.column)].changedFrom - 1);
        }
        known = std::max(known, row1);
    }
    // The first row out of order.
    int first = row2 + 1;
    if (keys.size() == 1) {
        first = firstOutOfOrder(d, keys.front(), known + 1, row2);
    } else {
        for (int r = known + 1; r <= row2; ++r) {
            if (lessAt(d, keys, r, r - 1)) {
                first = r;
                break;
            }
        }
    }
    if (first > row2) {
        return plan;
    }
    const auto sorted = quint32(first - row1);
    if (n - sorted > quint32(kMaxMoves)) {
        plan.way = SortPlan::Permutation;
        plan.order = fullOrder(d, keys, row1, row2);
        return plan;
    }
    // Only a few rows at the end are out of place: each goes where it belongs among the rows above
    // it, after those it ties with, so the result is the one the whole sort gives.
    const auto less = [&](quint32 a, quint32 b) { return lessAt(d, keys, row1 + int(a), row1 + int(b)); };
    std::vector<quint32> tail;
    for (quint32 i = sorted; i < n; ++i) {
        tail.push_back(i);
    }
    std::stable_sort(tail.begin(), tail.end(), less);
    std::vector<quint32> waiting(tail.size()); // tail rows not moved yet, in their order
    for (quint32 i = sorted; i < n; ++i) {
        waiting[i - sorted] = i;
    }
    plan.way = SortPlan::Moves;
    for (size_t j = 0; j < tail.size(); ++j) {
        quint32 lo = 0;
        quint32 hi = sorted;
        while (lo < hi) {
            const quint32 mid = lo + (hi - lo) / 2;
            if (less(tail[j], mid)) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        const auto at = std::find(waiting.begin(), waiting.end(), tail[j]);
        const int from = int(sorted + j + quint32(at - waiting.begin()));
        waiting.erase(at);
        plan.moves.emplace_back(from, int(lo + j));
    }
    return plan;
}

std::vector<int> orderOfRows(const SheetData &d, const SortKey &key, const std::vector<int> &rows)
{
    const size_t n = rows.size();
    std::vector<KeyCell> keys(n);
    for (size_t i = 0; i < n; ++i) {
        if (rows[i] >= 0 && rows[i] <= d.maxRows) {
            keys[i] = keyAt(d, key.column, rows[i]);
        }
    }
    const auto tie = [](const KeyCell &a, const KeyCell &b) { return compareCells(a, b, true) == 0; };
    // A column of few values (a product line, a category) is ordered by counting: each row joins
    // the group of its value, the groups are put in order, and each group's rows follow one another
    // as they stand.
    constexpr size_t kMostGroups = 64;
    std::vector<size_t> groupFirst; // the first row of each group
    std::vector<quint32> groupOf(n);
    size_t last = 0;
    bool counted = true;
    for (size_t i = 0; i < n && counted; ++i) {
        if (!groupFirst.empty() && tie(keys[i], keys[groupFirst[last]])) {
            groupOf[i] = quint32(last);
            continue;
        }
        size_t g = 0;
        while (g < groupFirst.size() && !tie(keys[i], keys[groupFirst[g]])) {
            ++g;
        }
        if (g == groupFirst.size()) {
            counted = groupFirst.size() < kMostGroups;
            groupFirst.push_back(i);
        }
        groupOf[i] = quint32(g);
        last = g;
    }
    std::vector<int> ordered(n);
    if (!counted) {
        std::vector<quint32> order(n);
        std::iota(order.begin(), order.end(), 0U);
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            return compareCells(keys[a], keys[b], key.ascending) < 0;
        });
        for (size_t i = 0; i < n; ++i) {
            ordered[i] = rows[order[i]];
        }
        return ordered;
    }
    std::vector<quint32> groups(groupFirst.size());
    std::iota(groups.begin(), groups.end(), 0U);
    std::sort(groups.begin(), groups.end(), [&](quint32 a, quint32 b) {
        return compareCells(keys[groupFirst[a]], keys[groupFirst[b]], key.ascending) < 0;
    });
    std::vector<size_t> start(groups.size());
    std::vector<size_t> count(groups.size());
    for (size_t i = 0; i < n; ++i) {
        ++count[groupOf[i]];
    }
    size_t at = 0;
    for (const quint32 g : groups) {
        start[g] = at;
        at += count[g];
    }
    for (size_t i = 0; i < n; ++i) {
        ordered[start[groupOf[i]]++] = rows[i];
    }
    return ordered;
}

} // namespace spread::detail
