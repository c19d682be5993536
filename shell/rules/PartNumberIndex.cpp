#include "shell/rules/PartNumberIndex.h"

#include "components/spread/Sheet.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// The characters `high` holds: of a byte each, else of 16 bits each; `low` holds three more bytes
// or one more character of 16 bits, and the length.
constexpr size_t kHighBytes = 8;
constexpr size_t kHighUnits = 4;
constexpr quint32 kKeyBytes = kHighBytes + 3;
constexpr quint32 kKeyUnits = kHighUnits + 1;

// An index of this many entries or more is sorted on several threads; a smaller one sorts in a
// few tens of milliseconds on this thread, less than the threads' rounds of waiting for each other
// cost on a busy machine.
constexpr qint64 kParallelFrom = qint64(1) << 18;

size_t threadCount()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// Runs f(i) for every i below `count`, on several threads, each taking the next i in turn.
void onThreads(size_t count, const std::function<void(size_t)> &f)
{
    const size_t threads = std::min<size_t>(threadCount(), count);
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (size_t i = next++; i < count; i = next++) {
            f(i);
        }
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) {
        pool.emplace_back(run);
    }
    run();
    for (std::thread &t : pool) {
        t.join();
    }
}

} // namespace

bool PartNumberIndex::build(const spread::Sheet &sheet, int partColumn)
{
    clear();
    const qint64 last = sheet.lastDataRow();
    if (last < kMinRecords) {
        return false;
    }
    // Read from the column as it is stored: rows that show no part number keep an empty one. The
    // entries and places are written once each, row after row, as the texts come.
    m_entries.reserve(size_t(last));
    m_offsets.reserve(size_t(last) + 1);
    m_text.reserve(size_t(last) * 12);
    // Keys are made of bytes while every character fits in one (nearly always: they are made as
    // the texts are read), else again of 16 bits.
    char16_t seen = 0;
    const auto emptyUpTo = [this](qint64 row) { // rows before `row` without a part number
        for (auto next = qint64(m_entries.size()) + 1; next < row; ++next) {
            m_offsets.push_back(m_text.size());
            Entry &e = m_entries.emplace_back();
            e.row = quint32(next);
        }
    };
    sheet.forEachText(partColumn, 1, int(last), [&](int row, QStringView part) {
        emptyUpTo(row);
        m_offsets.push_back(m_text.size());
        const char16_t *units = part.utf16();
        const size_t length = size_t(part.size());
        for (size_t i = 0; i < length; ++i) {
            seen |= units[i];
        }
        m_text.insert(m_text.end(), units, units + length);
        Entry &e = m_entries.emplace_back();
        e.row = quint32(row);
        makeKey(e, units, length, true);
    });
    emptyUpTo(last + 1);
    m_offsets.push_back(m_text.size());
    const bool bytes = seen <= 0xFF;
    m_keyLength = bytes ? kKeyBytes : kKeyUnits;
    m_lengthMask = bytes ? 0xFF : 0xFFFF;
    if (!bytes) {
        for (Entry &e : m_entries) {
            makeKey(e, m_text.data() + m_offsets[e.row - 1], lengthOf(e.row), false);
        }
    }
    sort();
    m_built = true;
    return true;
}

void PartNumberIndex::makeKey(Entry &e, const char16_t *text, size_t length, bool bytes)
{
    const int bits = bytes ? 8 : 16;
    const size_t inHigh = bytes ? kHighBytes : kHighUnits;
    const size_t inKey = bytes ? kKeyBytes : kKeyUnits;
    const auto at = [&](size_t i) { return i < length ? quint64(text[i]) : 0u; };
    quint64 high = 0;
    for (size_t i = 0; i < inHigh; ++i) {
        high = (high << bits) | at(i);
    }
    quint64 low = 0;
    for (size_t i = inHigh; i < inKey; ++i) {
        low = (low << bits) | at(i);
    }
    // Then the length, one more for any longer text: of two part numbers alike in the characters
    // the key holds (zeros after the shorter one's end included), the shorter one begins the
    // longer one and sorts first.
    low = (low << bits) | std::min<quint64>(length, inKey + 1);
    e.high = high;
    e.low = quint32(low);
}

void PartNumberIndex::clear()
{
    m_entries = {};
    m_offsets = {};
    m_text = {};
    m_built = false;
}

QStringView PartNumberIndex::partNumber(qint64 i) const
{
    return textOf(m_entries[size_t(i - 1)]);
}

qint64 PartNumberIndex::midpoint(qint64 low, qint64 high)
{
    const qint64 sum = low + high;
    qint64 half = sum / 2; // towards zero
    if (sum % 2 != 0) {
        // Exactly halfway between two whole numbers: the even one.
        const qint64 other = sum > 0 ? half + 1 : half - 1;
        half = (half % 2 == 0) ? half : other;
    }
    return half;
}

// Sorts by exchanging rows around the middle entry of each range, the partition steps the index
// has always had (they decide which of two equal part numbers stands first, and so which one a
// search meets). Ranges wait on a list instead of a call stack; a range that keeps splitting badly
// (a list made to defeat the middle entry) is sorted in one go, so no list takes quadratic time.
// The parts of a step are disjoint, so the order they are sorted in, or the thread, does not
// change the result: a large index is sorted by one set of threads sharing a list of ranges,
// each thread splitting a large range and handing its parts back to the list, and sorting a
// small one to the end on its own. No thread waits for the others' ranges of a step, and the
// threads are started once.
void PartNumberIndex::sort()
{
    const qint64 n = size();
    if (n < 2) {
        return;
    }
    const auto sortToTheEnd = [this](const Range &range) {
        std::vector<Range> pending{range};
        while (!pending.empty()) {
            const Range next = pending.back();
            pending.pop_back();
            partition(next, pending);
        }
    };
    if (n < kParallelFrom) {
        sortToTheEnd({1, n, 0});
        return;
    }
    const size_t threads = threadCount();
    // Ranges up to this size are sorted to the end by the thread that takes them: enough of them
    // for every thread to have several.
    const qint64 small = std::max<qint64>(n / qint64(threads * 8), 1);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Range> ranges{{1, n, 0}};
    size_t taken = 0; // ranges being split or sorted: their parts may still come
    onThreads(threads, [&](size_t) {
        std::vector<Range> parts;
        for (;;) {
            Range range{};
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return !ranges.empty() || taken == 0; });
                if (ranges.empty()) {
                    return; // every range is sorted
                }
                range = ranges.back();
                ranges.pop_back();
                ++taken;
            }
            parts.clear();
            if (range.high - range.low + 1 > small) {
                partition(range, parts);
            } else {
                sortToTheEnd(range);
            }
            {
                std::lock_guard lock(mutex);
                ranges.insert(ranges.end(), parts.begin(), parts.end());
                --taken;
            }
            changed.notify_all();
        }
    });
}

void PartNumberIndex::partition(const Range &range, std::vector<Range> &parts)
{
    const auto less = [this](const Entry &a, const Entry &b) { return compare(a, b) < 0; };
    const int depthLimit = 2 * int(std::bit_width(quint64(size()))) + 16;
    const qint64 l = range.low;
    const qint64 r = range.high;
    if (range.depth > depthLimit) {
        std::sort(m_entries.begin() + (l - 1), m_entries.begin() + r, less);
        return;
    }
    const Entry pivot = m_entries[size_t(midpoint(l, r) - 1)];
    qint64 i = l;
    qint64 j = r;
    while (i <= j) {
        while (compare(m_entries[size_t(i - 1)], pivot) < 0 && i < r) {
            ++i;
        }
        while (compare(pivot, m_entries[size_t(j - 1)]) < 0 && j > l) {
            --j;
        }
        if (i <= j) {
            std::swap(m_entries[size_t(i - 1)], m_entries[size_t(j - 1)]);
            ++i;
            --j;
        }
    }
    if (i < r) {
        parts.push_back({i, r, range.depth + 1});
    }
    if (l < j) {
        parts.push_back({l, j, range.depth + 1});
    }
}

qint64 PartNumberIndex::findRow(const spread::Sheet &sheet, int partColumn, const QString &part,
                                const PartNumberIndex *index)
{
    if (index != nullptr && index->isBuilt()) {
        return index->BinarySearch(part);
    }
    if (partColumn < 1) {
        return 0;
    }
    const int last = sheet.lastDataRow();
    for (int r = 1; r <= last; ++r) {
        if (sheet.text(partColumn, r) == part) {
            return r;
        }
    }
    return 0;
}

qint64 PartNumberIndex::BinarySearch(const QString &part) const
{
    return BinarySearch(part, 1, size());
}

qint64 PartNumberIndex::BinarySearch(const QString &part, qint64 low, qint64 high) const
{
    low = std::max<qint64>(low, 1);
    high = std::min(high, size());
    while (low <= high) {
        const qint64 mid = midpoint(low, high);
        const int c = QStringView(part).compare(partNumber(mid));
        if (c == 0) {
            return row(mid);
        }
        if (c > 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return 0;
}

std::pair<qint64, qint64> PartNumberIndex::PatternSearch(const QString &pattern) const
{
    // An entry's prefix (its first k characters) orders as the entries do, so the entries whose
    // prefix equals the pattern stand together: the run from the first prefix not less than the
    // pattern to the last prefix not greater.
    const qsizetype k = pattern.size();
    const auto prefixOf = [this, k](const Entry &e) { return textOf(e).left(k); };
    const auto first = std::partition_point(m_entries.begin(), m_entries.end(),
                                            [&](const Entry &e) { return prefixOf(e).compare(pattern) < 0; });
    const auto end = std::partition_point(first, m_entries.end(),
                                          [&](const Entry &e) { return prefixOf(e).compare(pattern) == 0; });
    return {qint64(first - m_entries.begin()) + 1, qint64(end - m_entries.begin())};
}
