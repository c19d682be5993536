#include "components/spread/SheetFile.h"

#include "components/basic/Checkpoints.h"
#include "components/files/FileReading.h"
#include "components/files/FileWriting.h"
#include "components/spread/ChunkMemory.h"
#include "components/spread/SheetData.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace spread::detail {

namespace {

constexpr char kMagic[8] = {'V', 'N', 'S', 'H', 'E', 'E', 'T', '\x1A'};
constexpr qsizetype kHeaderSize = 24;
constexpr qsizetype kTrailerSize = 8;
constexpr quint32 kMaxFormats = 1000000;
constexpr quint32 kMaxFormulas = 1000000;
constexpr qsizetype kFormatRecordSize = 1 + 1 + 4 + 4 + 4 + 1 + 1 + 4 + 4 + 8 + 8 + 1 + 2 + 2 + 2 + 1 + 8 + 8;
// Bytes a write encodes before handing them over, and a read takes from the file at once.
constexpr qsizetype kBatchBytes = 8 << 20;
// Windows a read holds at most while their chunks are decoded. The walk over the cells holds
// three at most while it waits for the next one (its window, the one its batch of chunks not yet
// handed over reads from, and the block it copies from); the rest are read ahead, or read by
// threads that never wait for the walk.
constexpr int kWindowsInFlight = 8;
// The bytes a read takes from the file at once, and the size from which files are read and
// written on several threads (ReadSizes: the fuzz target makes them small).
std::atomic<qint64> g_windowBytes{ReadSizes{}.windowBytes};
std::atomic<qint64> g_threadedBytes{ReadSizes{}.threadedBytes};
// How often a long read or write reports how far it is.
constexpr qint64 kProgressStep = 8 << 20;

enum FileKind : quint8 { FormatOnly = 0, NumberCell = 1, TextCell = 2, FormulaCell = 3 };

inline quint64 checksumStep(quint64 h, quint64 w)
{
    return std::rotl(h ^ w, 31) * 0x9E3779B97F4A7C15ULL;
}

// The checksum of docs/sheet-file-format.md, fed the body piece by piece.
class Checksum {
public:
    void feed(const char *p, qsizetype n)
    {
        m_total += n;
        if (m_pending > 0) {
            const qsizetype take = std::min<qsizetype>(8 - m_pending, n);
            std::memcpy(m_tail + m_pending, p, size_t(take));
            m_pending += int(take);
            p += take;
            n -= take;
            if (m_pending < 8) {
                return;
            }
            quint64 w;
            std::memcpy(&w, m_tail, 8);
            m_h = checksumStep(m_h, qFromLittleEndian(w));
            m_pending = 0;
        }
        quint64 h = m_h;
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            h = checksumStep(h, qFromLittleEndian(w));
        }
        m_h = h;
        m_pending = int(n - i);
        std::memcpy(m_tail, p + i, size_t(m_pending));
    }
    quint64 finish() const
    {
        quint64 tail = 0;
        for (int k = 0; k < m_pending; ++k) {
            tail |= quint64(quint8(m_tail[k])) << (8 * k);
        }
        quint64 h = checksumStep(m_h, tail);
        h = checksumStep(h, quint64(m_total));
        return h ^ (h >> 29);
    }

private:
    quint64 m_h = 0x243F6A8885A308D3ULL;
    qint64 m_total = 0;
    char m_tail[8] = {};
    int m_pending = 0;
};

int varintSize(quint32 v)
{
    return v < (1u << 7) ? 1 : v < (1u << 14) ? 2 : v < (1u << 21) ? 3 : v < (1u << 28) ? 4 : 5;
}

inline char *putVarint(char *p, quint32 v)
{
    while (v >= 0x80) {
        *p++ = char((v & 0x7F) | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
    return p;
}

template <typename T> inline char *putFixed(char *p, T v)
{
    const T le = qToLittleEndian(v);
    std::memcpy(p, &le, sizeof le);
    return p + sizeof le;
}

// Appends to a growing buffer: the file's first sections.
class Writer {
public:
    void bytes(const void *p, qsizetype n) { m_out.append(static_cast<const char *>(p), n); }
    template <typename T> void fixed(T v)
    {
        const T le = qToLittleEndian(v);
        bytes(&le, sizeof le);
    }
    void u8(quint8 v) { m_out.append(char(v)); }
    void f64(double v) { fixed(std::bit_cast<quint64>(v)); }
    void varint(quint32 v)
    {
        char buf[5];
        bytes(buf, putVarint(buf, v) - buf);
    }
    void text(QStringView s)
    {
        varint(quint32(s.size()));
        for (QChar c : s) {
            fixed(quint16(c.unicode()));
        }
    }
    QByteArray &out() { return m_out; }

private:
    QByteArray m_out;
};

void writeFormat(Writer &w, const Format &f)
{
    w.u8(quint8(f.type));
    w.u8(quint8(f.align));
    w.fixed(quint32(f.back));
    w.fixed(qint32(f.text.charSet));
    w.fixed(qint32(f.text.charCase));
    w.u8(f.text.multiLine);
    w.u8(f.text.password);
    w.fixed(qint32(f.text.maxLength));
    w.fixed(qint32(f.flt.decimals));
    w.f64(f.flt.minimum);
    w.f64(f.flt.maximum);
    w.u8(f.flt.showCurrency);
    w.fixed(quint16(f.flt.currencyChar.unicode()));
    w.fixed(quint16(f.flt.decimalChar.unicode()));
    w.fixed(quint16(f.flt.thousandsChar.unicode()));
    w.u8(f.flt.showThousands);
    w.fixed(qint64(f.integer.minimum));
    w.fixed(qint64(f.integer.maximum));
}

QString shown(const QString &name)
{
    return QDir::toNativeSeparators(name);
}

// --- Writing ---

// The file of a sheet, planned: every chunk's cells sized first, so that chunks are encoded on
// several threads straight into their places.
class Encoder {
public:
    explicit Encoder(const SheetData &d);

    qint64 fileSize() const { return m_size; }
    // Hands the file's bytes to `sink` in order; false as soon as the sink refuses them.
    bool write(const std::function<bool(const char *, qsizetype)> &sink, const FileProgress &progress,
               quint64 *checksum);

private:
    // The cells of one chunk, with the column's count before them when they are its first.
    struct Unit {
        int col = 0;
        const Column::Entry *entry = nullptr;
        quint32 count = 0; // stored cells
        qint64 size = 0;   // bytes, all told
        int firstRow = -1; // of the stored cells
        int lastRow = -1;
        int previousRow = -1;    // the column's row before the first stored cell
        quint32 columnCount = 0; // > 0: the column's number and count come first
    };
    void sizeUnit(Unit &u) const;
    void encodeUnit(const Unit &u, char *out) const;

    QByteArray m_head;
    std::vector<Unit> m_units;
    std::vector<quint32> m_fileIndex; // by template index: its place in the file's formula list
    qint64 m_size = 0;
};

Encoder::Encoder(const SheetData &d)
{
    Writer w;
    w.bytes(kMagic, 8);
    w.fixed(quint32(1)); // the version, settled below
    w.fixed(quint32(0));
    w.fixed(quint64(0)); // the body's length, settled below
    w.fixed(quint32(d.maxCols));
    w.fixed(quint32(d.maxRows));

    // The row-header column is always written: its default differs from the other columns'.
    const auto written = [&d](size_t c) { return c == 0 || !(d.colInfo[c] == ColumnInfo{}); };
    quint32 infoCount = 0;
    for (size_t c = 0; c < d.colInfo.size(); ++c) {
        infoCount += written(c) ? 1 : 0;
    }
    w.varint(infoCount);
    for (size_t c = 0; c < d.colInfo.size(); ++c) {
        if (written(c)) {
            w.varint(quint32(c));
            w.f64(d.colInfo[c].width);
            w.u8(d.colInfo[c].hidden);
        }
    }

    w.varint(d.formats.size());
    for (quint32 i = 0; i < d.formats.size(); ++i) {
        writeFormat(w, d.formats.at(i));
    }

    // Formula templates in use, numbered in the order their first cells come, column by column.
    struct Anchor {
        quint32 id;
        int col;
        int row;
    };
    std::vector<Anchor> anchors;
    m_fileIndex.assign(d.formulas.size(), ~0u);
    d.forUsedColumns(0, d.maxCols, [&](int c) {
        for (const Column::Entry &e : d.columns[size_t(c)].chunks) {
            const Chunk &ch = *e.chunk;
            if (ch.formulas == 0) {
                continue;
            }
            const bool oneTemplate = ch.aux.isUniform();
            for (int s = 0; s < ch.slotCount(); ++s) {
                if (isFormula(ch.kind(s)) && m_fileIndex[ch.auxOf(s)] == ~0u) {
                    m_fileIndex[ch.auxOf(s)] = quint32(anchors.size());
                    anchors.push_back({ch.auxOf(s), c, e.first + ch.offsetOf(s)});
                    if (oneTemplate) {
                        break;
                    }
                }
            }
        }
    });
    w.varint(quint32(anchors.size()));
    quint32 version = 1;
    for (const Anchor &a : anchors) {
        w.varint(quint32(a.col));
        w.varint(quint32(a.row));
        const QString text = d.formulas.at(a.id).textAt(a.col, a.row);
        if (text.size() > kMaxFormulaLength) {
            version = 2;
        }
        w.text(text);
    }

    // Every chunk sized on its own, then the columns' counts and the steps between chunks.
    d.forUsedColumns(0, d.maxCols, [&](int c) {
        for (const Column::Entry &e : d.columns[size_t(c)].chunks) {
            m_units.push_back(Unit{c, &e});
        }
    });
    qint64 slotTotal = 0;
    for (const Unit &u : m_units) {
        slotTotal += u.entry->chunk->slotCount();
    }
    parallelFor(m_units.size(), slotTotal * 3, [this](size_t a, size_t b) {
        for (size_t i = a; i < b; ++i) {
            sizeUnit(m_units[i]);
        }
    });
    quint32 columnsWritten = 0;
    for (size_t i = 0; i < m_units.size();) {
        size_t j = i;
        quint32 count = 0;
        while (j < m_units.size() && m_units[j].col == m_units[i].col) {
            count += m_units[j++].count;
        }
        if (count > 0) {
            ++columnsWritten;
            int previous = -1;
            bool first = true;
            for (size_t k = i; k < j; ++k) {
                Unit &u = m_units[k];
                if (u.count == 0) {
                    continue;
                }
                if (first) {
                    u.columnCount = count;
                    u.size += varintSize(quint32(u.col)) + varintSize(count);
                    first = false;
                }
                u.previousRow = previous;
                u.size += varintSize(quint32(u.firstRow - previous - 1));
                previous = u.lastRow;
            }
        }
        i = j;
    }
    std::erase_if(m_units, [](const Unit &u) { return u.count == 0; });
    w.varint(columnsWritten);

    m_head = std::move(w.out());
    m_size = m_head.size() + kTrailerSize;
    for (const Unit &u : m_units) {
        m_size += u.size;
    }
    qToLittleEndian<quint32>(version, m_head.data() + 8);
    qToLittleEndian<quint64>(quint64(m_size - kHeaderSize - kTrailerSize), m_head.data() + 16);
}

// Calls f(slot, row, kind, format) for every cell a chunk stores: a content or a format of its own.
template <typename F> void forStoredCells(const Column::Entry &e, F f)
{
    const Chunk &ch = *e.chunk;
    for (int s = 0; s < ch.slotCount(); ++s) {
        const Kind kind = ch.kind(s);
        const quint32 format = ch.format(s);
        if (kind != Kind::Empty || format != 0) {
            f(s, e.first + ch.offsetOf(s), kind, format);
        }
    }
}

// The bytes of a unit's cells; the step of the first one is added once the column is known.
void Encoder::sizeUnit(Unit &u) const
{
    const Chunk &ch = *u.entry->chunk;
    qint64 size = 0;
    int previous = -1;
    forStoredCells(*u.entry, [&](int s, int row, Kind kind, quint32 format) {
        if (previous >= 0) {
            size += varintSize(quint32(row - previous - 1));
        } else {
            u.firstRow = row;
        }
        previous = row;
        ++u.count;
        size += 1 + varintSize(format);
        switch (kind) {
        case Kind::Empty: break;
        case Kind::Number: size += 8; break;
        case Kind::Text:
        case Kind::TextNumber: {
            const qsizetype units = ch.text(s).units();
            size += varintSize(quint32(units)) + 2 * units;
            break;
        }
        case Kind::Formula:
        case Kind::FormulaError: size += varintSize(m_fileIndex[ch.auxOf(s)]); break;
        }
    });
    u.lastRow = previous;
    u.size = size;
}

void Encoder::encodeUnit(const Unit &u, char *p) const
{
    if (u.columnCount > 0) {
        p = putVarint(p, quint32(u.col));
        p = putVarint(p, u.columnCount);
    }
    const Chunk &ch = *u.entry->chunk;
    int previous = u.previousRow;
    forStoredCells(*u.entry, [&](int s, int row, Kind kind, quint32 format) {
        p = putVarint(p, quint32(row - previous - 1));
        previous = row;
        switch (kind) {
        case Kind::Empty:
            *p++ = char(FormatOnly);
            p = putVarint(p, format);
            break;
        case Kind::Number:
            *p++ = char(NumberCell);
            p = putVarint(p, format);
            p = putFixed(p, std::bit_cast<quint64>(ch.num(s)));
            break;
        case Kind::Text:
        case Kind::TextNumber: {
            *p++ = char(TextCell);
            p = putVarint(p, format);
            const TextRef t = ch.text(s);
            const qsizetype units = t.units();
            p = putVarint(p, quint32(units));
            t.writeUtf16Le(p);
            p += 2 * units;
            break;
        }
        case Kind::Formula:
        case Kind::FormulaError:
            *p++ = char(FormulaCell);
            p = putVarint(p, format);
            p = putVarint(p, m_fileIndex[ch.auxOf(s)]);
            break;
        }
    });
}

// Memory a write encodes into, in pages the system may make large: a buffer of megabytes, new at
// every write, then costs a few page faults rather than one for every 4 KB.
class WriteBuffer {
public:
    WriteBuffer() = default;
    WriteBuffer(const WriteBuffer &) = delete;
    WriteBuffer &operator=(const WriteBuffer &) = delete;
    ~WriteBuffer() { release(); }

    // At least `size` bytes; what it held before is gone when it grows.
    char *reserve(qint64 size)
    {
        if (size <= m_capacity) {
            return m_bytes;
        }
        release();
        constexpr size_t kLargePage = size_t(2) << 20;
        const size_t wanted = (size_t(size) + kLargePage - 1) & ~(kLargePage - 1);
        m_mapped = wanted + kLargePage; // room to start on a large page
        void *p = size < qint64(kLargePage)
                      ? MAP_FAILED
                      : ::mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) { // a small write, or no room to map: the heap serves
            m_mapped = 0;
            m_heap = std::make_unique_for_overwrite<char[]>(size_t(size));
            m_bytes = m_heap.get();
            m_capacity = size;
            return m_bytes;
        }
        m_base = static_cast<char *>(p);
        const size_t past = reinterpret_cast<quintptr>(p) & (kLargePage - 1);
        m_bytes = m_base + (past == 0 ? 0 : kLargePage - past);
        ::madvise(m_bytes, wanted, MADV_HUGEPAGE); // a hint: small pages serve as well
        m_capacity = qint64(wanted);
        return m_bytes;
    }

private:
    void release()
    {
        if (m_base != nullptr) {
            ::munmap(m_base, m_mapped);
        }
        m_base = nullptr;
        m_heap.reset();
        m_bytes = nullptr;
        m_capacity = 0;
    }
    char *m_base = nullptr;
    size_t m_mapped = 0;
    std::unique_ptr<char[]> m_heap;
    char *m_bytes = nullptr;
    qint64 m_capacity = 0;
};

bool Encoder::write(const std::function<bool(const char *, qsizetype)> &sink, const FileProgress &progress,
                    quint64 *checksum)
{
    Checksum sum;
    qint64 written = 0;
    qint64 reported = 0;
    const auto hand = [&](const char *p, qsizetype n) {
        // The checksum covers the body: what follows the header.
        const qint64 skip = std::clamp<qint64>(kHeaderSize - written, 0, n);
        sum.feed(p + skip, n - skip);
        written += n;
        if (progress && written - reported >= kProgressStep) {
            reported = written;
            progress(written, m_size);
        }
        return sink(p, n);
    };
    if (!hand(m_head.constData(), m_head.size())) {
        return false;
    }
    // Batches of units: one is encoded on the worker threads while the one before is handed over.
    // Two buffers, reused in turn; not cleared, as every byte is written before it is handed over.
    WriteBuffer buffers[2];
    struct Batch {
        size_t from = 0;
        size_t to = 0;
        char *bytes = nullptr;
        qint64 size = 0;
    };
    int turn = 0;
    const auto nextBatch = [&](size_t from) {
        Batch b;
        b.from = from;
        b.to = from;
        while (b.to < m_units.size() && (b.size == 0 || b.size + m_units[b.to].size <= kBatchBytes)) {
            b.size += m_units[b.to++].size;
        }
        WriteBuffer &buffer = buffers[turn];
        turn = 1 - turn;
        b.bytes = b.size == 0 ? nullptr : buffer.reserve(std::max(b.size, std::min(kBatchBytes, m_size)));
        return b;
    };
    const auto encode = [this](Batch *b) {
        std::vector<qint64> at(b->to - b->from + 1, 0);
        for (size_t i = b->from; i < b->to; ++i) {
            at[i - b->from + 1] = at[i - b->from] + m_units[i].size;
        }
        parallelFor(b->to - b->from, b->size, [&](size_t x, size_t y) {
            for (size_t i = x; i < y; ++i) {
                encodeUnit(m_units[b->from + i], b->bytes + at[i]);
            }
        });
    };
    const bool threaded = m_size >= g_threadedBytes.load();
    Batch current = nextBatch(0);
    encode(&current);
    bool ok = true;
    while (current.from < current.to) {
        Batch next = nextBatch(current.to);
        std::future<void> encoding;
        if (threaded && next.from < next.to) {
            try {
                encoding = std::async(std::launch::async, encode, &next);
            } catch (const std::system_error &) {
                encode(&next); // no thread to be had: this one encodes
            }
        } else if (next.from < next.to) {
            encode(&next);
        }
        ok = ok && hand(current.bytes, qsizetype(current.size));
        if (encoding.valid()) {
            encoding.get();
        }
        if (!ok) {
            return false;
        }
        current = next;
    }
    char trailer[kTrailerSize];
    *checksum = sum.finish();
    putFixed(trailer, *checksum);
    return hand(trailer, kTrailerSize);
}

// --- Reading ---

// Reads `n` bytes at `at` of the file `fd` into `to`: true when all came. `error` gets the system's
// error number, or 0 when the file ended first (it changed under us).
bool readFully(int fd, char *to, qint64 n, qint64 at, int *error)
{
    qint64 got = 0;
    while (got < n) {
        const ssize_t k = ::pread(fd, to + got, size_t(n - got), off_t(at + got));
        if (k < 0 && errno == EINTR) {
            continue;
        }
        if (k <= 0) {
            *error = k < 0 ? errno : 0;
            return false;
        }
        got += k;
    }
    return true;
}

// Items handed from one thread to another, in order. take() waits for one; it gives none once the
// queue is closed and empty. A hand-over wakes one waiting taker, and a taker that leaves items
// behind wakes the next: the threads woken are those that find work, not every thread waiting
// (waking them all costs the thread that hands over a wake-up for each, and most of them find
// the queue empty again).
template <typename T> class Handover {
public:
    void put(T item)
    {
        {
            std::lock_guard lock(m_mutex);
            m_items.push_back(std::move(item));
        }
        m_wake.notify_one();
    }
    void putAll(std::vector<T> &items)
    {
        {
            std::lock_guard lock(m_mutex);
            for (T &item : items) {
                m_items.push_back(std::move(item));
            }
        }
        items.clear();
        m_wake.notify_one();
    }
    bool take(T *item)
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return !m_items.empty() || m_closed; });
        if (m_items.empty()) {
            return false;
        }
        *item = std::move(m_items.front());
        m_items.pop_front();
        const bool more = !m_items.empty();
        lock.unlock();
        if (more) {
            m_wake.notify_one();
        }
        return true;
    }
    void close()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_wake.notify_all();
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_items.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<T> m_items;
    bool m_closed = false;
};

// A window of the file's body in memory: the whole body of a file read at once, or one window of
// a file read piece by piece.
struct Window {
    std::unique_ptr<char[]> buffer; // null when the bytes are someone else's
    size_t capacity = 0;
    const char *data = nullptr;
    qsizetype size = 0;
    qint64 start = 0; // the body offset of data[0]
};
using WindowRef = std::shared_ptr<const Window>;

// Window buffers a read leaves for the next: memory the process has touched already costs far less
// to fill than fresh pages. At most a read's own pool is kept, of buffers of the usual sizes.
class SpareWindows {
public:
    static SpareWindows &instance()
    {
        static SpareWindows spares;
        return spares;
    }
    std::unique_ptr<Window> take()
    {
        std::lock_guard lock(m_mutex);
        if (m_windows.empty()) {
            return std::make_unique<Window>();
        }
        std::unique_ptr<Window> w = std::move(m_windows.back());
        m_windows.pop_back();
        return w;
    }
    void give(std::vector<std::unique_ptr<Window>> &windows, size_t largest)
    {
        std::lock_guard lock(m_mutex);
        for (std::unique_ptr<Window> &w : windows) {
            if (w->capacity <= largest && m_windows.size() < size_t(kWindowsInFlight)) {
                m_windows.push_back(std::move(w));
            }
        }
        windows.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Window>> m_windows;
};

// The body's bytes, as windows that overlap where a chunk's cells cross from one into the next.
class BodyStream {
public:
    // The whole body in memory.
    BodyStream(const char *body, qint64 size) : m_size(size), m_parallel(size >= g_threadedBytes.load())
    {
        auto w = std::make_shared<Window>();
        w->data = body;
        w->size = qsizetype(size);
        m_window = std::move(w);
        m_read = size;
    }
    // A body of `size` bytes at `offset` of the open file `fd`.
    BodyStream(int fd, qint64 offset, qint64 size)
        : m_fd(fd), m_offset(offset), m_size(size), m_threaded(size >= g_threadedBytes.load())
    {
        auto w = std::make_shared<Window>();
        m_window = w;
    }
    ~BodyStream()
    {
        m_window.reset(); // back to the pool while the pool is there
        if (m_reader.joinable()) {
            m_stopReading = true;
            {
                std::lock_guard lock(m_poolMutex); // wakes a reader waiting for a window
            }
            m_poolFree.notify_all();
            m_reader.join();
            m_ready.clear();
        }
        SpareWindows::instance().give(m_pool, size_t(kHeadroom + kKeptWindowBytes));
    }

    const WindowRef &window() const { return m_window; }
    qint64 size() const { return m_size; }
    // Whether the body is large enough to be decoded on several threads (decided once: a read
    // on its threads always decodes on threads too).
    bool parallel() const { return m_parallel; }
    qint64 read() const { return m_read; }
    bool failed() const { return m_failed; }
    int error() const { return m_error; }

    // Makes at least `n` bytes from body offset `at` lie in the window, keeping the window's bytes
    // from `keep` on. False when the body ends first or the file cannot be read.
    bool ensure(qint64 at, qint64 n, qint64 keep)
    {
        const Window &w = *m_window;
        if (at + n <= w.start + w.size) {
            return true;
        }
        if (at + n > m_size || m_fd < 0 || m_failed) {
            return false;
        }
        return refill(at + n, keep);
    }

    // The checksum of the whole body, once every byte has been read.
    quint64 checksum()
    {
        if (m_fd < 0) {
            Checksum sum;
            sum.feed(m_window->data, m_window->size);
            return sum.finish();
        }
        if (m_reader.joinable()) {
            m_reader.join(); // it has read the last block: it sums no more
        }
        return m_sum.finish();
    }

private:
    bool refill(qint64 needEnd, qint64 keep)
    {
        if (m_threaded && startReading()) {
            return refillAhead(needEnd, keep);
        }
        const Window &old = *m_window;
        keep = std::clamp(keep, old.start, old.start + old.size);
        const qint64 carry = old.start + old.size - keep;
        const qint64 wanted = std::max<qint64>(needEnd - keep, carry + m_windowBytes);
        const qint64 fresh = std::min(wanted - carry, m_size - m_read);
        auto w = acquire(size_t(carry + fresh));
        if (carry > 0) {
            std::memcpy(w->buffer.get(), old.data + (keep - old.start), size_t(carry));
        }
        if (!readFully(m_fd, w->buffer.get() + carry, fresh, m_offset + m_read, &m_error)) {
            m_failed = true; // the file changed under us or the disk failed
            return false;
        }
        w->data = w->buffer.get();
        w->size = qsizetype(carry + fresh);
        w->start = keep;
        WindowRef ref = std::move(w);
        m_sum.feed(ref->data + carry, qsizetype(fresh));
        m_read += fresh;
        m_window = std::move(ref);
        return needEnd <= m_window->start + m_window->size;
    }

    // Starts the thread that reads ahead, at the first refill; false when the system cannot start
    // it (no memory for its stack): the body is then read on this thread, as a small one is.
    bool startReading()
    {
        if (!m_reader.joinable()) {
            try {
                m_reader = std::thread([this] { readAhead(); });
            } catch (const std::system_error &) {
                m_threaded = false;
                return false;
            }
        }
        return true;
    }

    // The file read ahead on a thread of its own, a block at a time, each into a window buffer
    // with room before it for the bytes the walk still needs from the window before. A failure
    // of its work (memory that could not be had) is thrown in the walk, where it takes the next
    // block.
    void readAhead()
    {
        try {
            readBlocks();
        } catch (...) {
            m_readFailure = std::current_exception();
            m_ready.close();
        }
    }
    void readBlocks()
    {
        for (qint64 at = 0; at < m_size;) {
            basic::checkpoint("sheet.block");
            const qint64 n = std::min<qint64>(m_windowBytes, m_size - at);
            std::shared_ptr<Window> w = acquire(size_t(kHeadroom + n));
            if (!w) {
                return; // stopped
            }
            int error = 0;
            const bool read = readFully(m_fd, w->buffer.get() + kHeadroom, n, m_offset + at, &error);
            if (read) {
                m_sum.feed(w->buffer.get() + kHeadroom, n); // while the bytes are in the cache
            }
            m_ready.put(read ? Block{w, n, 0} : Block{nullptr, 0, error});
            if (!read) {
                return; // the file changed under us or the disk failed
            }
            at += n;
        }
    }

    struct Block {
        std::shared_ptr<Window> window; // null: the read failed
        qint64 size = 0;
        int error = 0;
    };

    Block nextBlock()
    {
        Block b;
        if (!m_ready.take(&b)) {
            std::rethrow_exception(m_readFailure); // the reading thread's work failed
        }
        return b;
    }

    bool refillAhead(qint64 needEnd, qint64 keep)
    {
        const WindowRef old = m_window;
        keep = std::clamp(keep, old->start, old->start + old->size);
        const qint64 carry = old->start + old->size - keep;
        Block b = nextBlock();
        if (!b.window) {
            m_error = b.error;
            m_failed = true;
            return false;
        }
        std::shared_ptr<Window> w = b.window;
        qint64 have = carry + b.size;
        if (carry <= kHeadroom && needEnd - keep <= have) {
            // The usual case: the bytes still needed go just before the block.
            char *data = w->buffer.get() + kHeadroom - carry;
            if (carry > 0) {
                std::memcpy(data, old->data + (keep - old->start), size_t(carry));
            }
            w->data = data;
            w->size = qsizetype(have);
            w->start = keep;
            WindowRef ref = std::move(w);
            m_read += b.size;
            m_window = std::move(ref);
            return true;
        }
        // A long run of bytes (a chunk of long texts): one window of its own holds them all, each
        // byte copied once.
        const qint64 wanted = std::min(std::max(needEnd - keep, have), m_size - keep);
        // Whole blocks are taken until `wanted` bytes are there: the last one may reach a block
        // further, never past the end of the body.
        const qint64 room = std::min(wanted + m_windowBytes, m_size - keep);
        auto big = std::make_shared<Window>();
        big->buffer.reset(new char[size_t(room)]);
        big->capacity = size_t(room);
        if (carry > 0) {
            std::memcpy(big->buffer.get(), old->data + (keep - old->start), size_t(carry));
        }
        qint64 filled = carry;
        for (;;) {
            std::memcpy(big->buffer.get() + filled, b.window->buffer.get() + kHeadroom, size_t(b.size));
            filled += b.size;
            m_read += b.size;
            b = Block{};
            if (filled >= wanted || m_read >= m_size) {
                break;
            }
            b = nextBlock();
            if (!b.window) {
                m_error = b.error;
                m_failed = true;
                return false;
            }
        }
        big->data = big->buffer.get();
        big->size = qsizetype(filled);
        big->start = keep;
        WindowRef ref = std::move(big);
        m_window = std::move(ref);
        return needEnd <= m_window->start + m_window->size;
    }

    // A window buffer: one of kWindowsInFlight, reused once the chunks and the checksum that read
    // it are done with it (the read waits for one otherwise). Null once the read stops.
    std::shared_ptr<Window> acquire(size_t size)
    {
        std::unique_lock lock(m_poolMutex);
        m_poolFree.wait(lock, [this] { return m_inFlight < kWindowsInFlight || stopReading(); });
        if (stopReading()) {
            return nullptr;
        }
        ++m_inFlight;
        Window *w = nullptr;
        if (!m_pool.empty()) {
            w = m_pool.back().release();
            m_pool.pop_back();
        }
        lock.unlock();
        if (!w) {
            w = SpareWindows::instance().take().release();
        }
        if (w->capacity < size) {
            w->capacity = std::max<size_t>(size, size_t(m_windowBytes));
            w->buffer.reset(new char[w->capacity]); // not cleared: it is read into at once
        }
        return std::shared_ptr<Window>(w, [this](Window *done) {
            {
                std::lock_guard relock(m_poolMutex);
                m_pool.emplace_back(done);
                --m_inFlight;
            }
            m_poolFree.notify_one();
        });
    }

    bool stopReading() const { return m_stopReading; }

    // Room for the bytes a chunk carries from one window into the next (an inventory's chunks
    // take up to some 60 KB; longer runs take the long way, a window of their own).
    static constexpr qint64 kHeadroom = 256 << 10;
    // Window buffers up to this size (and the headroom) are kept for the next read.
    static constexpr qint64 kKeptWindowBytes = 1 << 20;

    int m_fd = -1;
    qint64 m_offset = 0;
    qint64 m_size = 0;
    qint64 m_read = 0;
    const qint64 m_windowBytes = g_windowBytes.load();
    bool m_threaded = false;
    bool m_parallel = m_threaded;
    bool m_failed = false;
    int m_error = 0;
    WindowRef m_window;
    Checksum m_sum;

    std::mutex m_poolMutex;
    std::condition_variable m_poolFree;
    std::vector<std::unique_ptr<Window>> m_pool;
    int m_inFlight = 0;

    std::thread m_reader;
    Handover<Block> m_ready; // closed when the reading thread's work fails
    std::exception_ptr m_readFailure;
    std::atomic<bool> m_stopReading{false};
};

// Reads little-endian values at a body offset of a stream, window by window. Any failure (the
// body ends, a value is out of range) leaves it failed for good.
class Cursor {
public:
    explicit Cursor(BodyStream &s) : m_s(s) {}

    bool ok() const { return m_ok; }
    qint64 at() const { return m_at; }
    qint64 left() const { return m_s.size() - m_at; }
    bool fail()
    {
        m_ok = false;
        return false;
    }
    // The bytes from `keep` on stay in the window until a later keep() moves past them.
    void keep(qint64 from) { m_keep = from; }
    // A pointer to the next `n` bytes, which it passes; null on failure.
    const char *take(qint64 n)
    {
        if (!m_ok || !m_s.ensure(m_at, n, std::min(m_keep, m_at))) {
            fail();
            return nullptr;
        }
        const Window &w = *m_s.window();
        const char *p = w.data + (m_at - w.start);
        m_at += n;
        return p;
    }
    bool skip(qint64 n) { return take(n) != nullptr; }
    // The bytes the window holds from here on, without reading more.
    const char *peek(qint64 *available) const
    {
        const Window &w = *m_s.window();
        *available = m_ok ? w.start + w.size - m_at : 0;
        return w.data + (m_at - w.start);
    }
    void advance(qint64 n) { m_at += n; }
    template <typename T> T fixed()
    {
        const char *p = take(sizeof(T));
        if (!p) {
            return T{};
        }
        T v;
        std::memcpy(&v, p, sizeof v);
        return qFromLittleEndian(v);
    }
    quint8 u8() { return fixed<quint8>(); }
    double f64() { return std::bit_cast<double>(fixed<quint64>()); }
    quint32 varint()
    {
        quint32 v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const char *p = take(1);
            if (!p) {
                return 0;
            }
            const auto b = quint8(*p);
            if (shift == 28 && (b & 0x70)) {
                fail(); // more than 32 bits
                return 0;
            }
            v |= quint32(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                return v;
            }
        }
        fail();
        return 0;
    }

private:
    BodyStream &m_s;
    qint64 m_at = 0;
    qint64 m_keep = 0;
    bool m_ok = true;
};

// Reads values from bytes known to be whole (a chunk's cells, checked once already).
class Bytes {
public:
    Bytes(const char *p, const char *end) : m_p(p), m_end(end) {}
    bool ok() const { return m_ok; }
    template <typename T> T fixed()
    {
        if (m_end - m_p < qsizetype(sizeof(T))) {
            m_ok = false;
            return T{};
        }
        T v;
        std::memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
        return qFromLittleEndian(v);
    }
    quint8 u8() { return m_p < m_end ? quint8(*m_p++) : fixed<quint8>(); }
    quint32 varint()
    {
        if (m_p < m_end && quint8(*m_p) < 0x80) {
            return quint8(*m_p++);
        }
        quint32 v = 0;
        for (int shift = 0; shift < 35 && m_p < m_end; shift += 7) {
            const auto b = quint8(*m_p++);
            v |= quint32(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                return v;
            }
        }
        m_ok = false;
        return 0;
    }
    const char *take(qsizetype n)
    {
        if (m_end - m_p < n) {
            m_ok = false;
            return nullptr;
        }
        const char *p = m_p;
        m_p += n;
        return p;
    }

private:
    const char *m_p;
    const char *m_end;
    bool m_ok = true;
};

bool readBool(Cursor &r, bool *out)
{
    const quint8 v = r.u8();
    *out = v == 1;
    return v <= 1;
}

bool readFormat(Cursor &r, Format *f)
{
    const quint8 type = r.u8();
    const quint8 align = r.u8();
    f->type = CellType(type);
    f->align = HAlign(align);
    f->back = r.fixed<quint32>();
    f->text.charSet = r.fixed<qint32>();
    f->text.charCase = r.fixed<qint32>();
    bool ok = readBool(r, &f->text.multiLine);
    ok = readBool(r, &f->text.password) && ok;
    f->text.maxLength = r.fixed<qint32>();
    f->flt.decimals = r.fixed<qint32>();
    f->flt.minimum = r.f64();
    f->flt.maximum = r.f64();
    ok = readBool(r, &f->flt.showCurrency) && ok;
    f->flt.currencyChar = QChar(r.fixed<quint16>());
    f->flt.decimalChar = QChar(r.fixed<quint16>());
    f->flt.thousandsChar = QChar(r.fixed<quint16>());
    ok = readBool(r, &f->flt.showThousands) && ok;
    f->integer.minimum = r.fixed<qint64>();
    f->integer.maximum = r.fixed<qint64>();
    return ok && r.ok() && type >= 1 && type <= 3 && align <= 2 && f->text.maxLength >= 0 &&
           f->flt.decimals >= 0 && f->flt.decimals <= kMaxDecimals && std::isfinite(f->flt.minimum) &&
           std::isfinite(f->flt.maximum);
}

// A LEB128 number read from bytes known to hold at least five; false when it has more than 32 bits.
[[gnu::always_inline]] inline bool rawVarint(const char **p, quint32 *out)
{
    const auto *b = reinterpret_cast<const quint8 *>(*p);
    quint32 v = b[0] & 0x7F;
    int n = 1;
    if (b[0] & 0x80) {
        v |= quint32(b[1] & 0x7F) << 7;
        n = 2;
        if (b[1] & 0x80) {
            v |= quint32(b[2] & 0x7F) << 14;
            n = 3;
            if (b[2] & 0x80) {
                v |= quint32(b[3] & 0x7F) << 21;
                n = 4;
                if (b[3] & 0x80) {
                    if (b[4] & 0xF0) {
                        return false; // more than 32 bits, or longer than five bytes
                    }
                    v |= quint32(b[4]) << 28;
                    n = 5;
                }
            }
        }
    }
    *p += n;
    *out = v;
    return true;
}

enum class SkimStop { Window, Chunk, LongText, Bad };

// The state of a walk over a column's cells that lie wholly in a window.
struct SkimWalk {
    const quint8 *p;     // the next cell
    const quint8 *limit; // cells starting past it may not lie wholly in the window
    const quint8 *end;   // the window's end
    qint64 row;          // the row of the cell before p
    qint64 chunkEnd;     // a cell of this row or later starts another chunk
    quint32 left;        // cells of the column not walked yet
    quint32 formats;     // formats and formulas the file lists
    quint32 formulas;
    qint64 textBytes = 0; // LongText: the bytes of the text that runs past the window
};

// Walks the cells of one chunk: stops before a cell of the next chunk (Chunk), at a cell that may
// run past the window (Window), after a cell whose text runs past it (LongText, p at the text),
// after the column's last cell (Window, left 0), or at a cell that breaks the format (Bad). The
// loop that every cell of a large file passes through on the reading thread: kept tight.
SkimStop skimCells(SkimWalk &w)
{
    const quint8 *p = w.p;
    qint64 row = w.row;
    quint32 left = w.left;
    SkimStop stop = SkimStop::Window;
    while (left > 0 && p <= w.limit) {
        const quint8 *cell = p;
        quint32 step = *p;
        if (step < 0x80) {
            ++p;
        } else if (!rawVarint(reinterpret_cast<const char **>(&p), &step)) {
            stop = SkimStop::Bad;
            break;
        }
        const qint64 cellRow = row + qint64(step) + 1;
        if (cellRow >= w.chunkEnd) {
            p = cell;
            stop = SkimStop::Chunk;
            break;
        }
        row = cellRow;
        const quint8 kind = *p++;
        quint32 format = *p;
        if (format < 0x80) {
            ++p;
        } else if (!rawVarint(reinterpret_cast<const char **>(&p), &format)) {
            stop = SkimStop::Bad;
            break;
        }
        if (format >= w.formats) {
            stop = SkimStop::Bad;
            break;
        }
        --left;
        if (kind == NumberCell) {
            p += 8;
            continue;
        }
        if (kind == FormatOnly) {
            continue;
        }
        quint32 value = *p;
        if (value < 0x80) {
            ++p;
        } else if (!rawVarint(reinterpret_cast<const char **>(&p), &value)) {
            stop = SkimStop::Bad;
            break;
        }
        if (kind == TextCell) {
            if (value == 0 || value > quint32(kMaxTextLength)) {
                stop = SkimStop::Bad;
                break;
            }
            const qint64 bytes = qint64(value) * 2;
            if (bytes > w.end - p) {
                w.textBytes = bytes;
                stop = SkimStop::LongText;
                break;
            }
            p += bytes;
        } else if (kind != FormulaCell || value >= w.formulas) {
            stop = SkimStop::Bad;
            break;
        }
    }
    w.p = p;
    w.row = row;
    w.left = left;
    return stop;
}

// Whether a text that starts with this code unit may read as a number (readNumber's own first
// test, with the default characters, and blanks before it).
inline bool mayBeNumber(char16_t first)
{
    return first >= 0x80 || (first >= u'0' && first <= u'9') || first == u'-' || first == u'+' ||
           first == u'.' || first == u'$' || QChar(first).isSpace();
}

// The cells of one chunk as the file holds them, and where to put them.
struct ChunkTask {
    WindowRef window; // keeps the bytes
    const char *begin = nullptr;
    const char *end = nullptr;
    quint32 cells = 0;
    int col = 0;
    int first = 0; // the chunk covers rows first .. first + span - 1
    int span = 0;
    bool dense = false;
    int previousRow = -1; // the column's row before the first of these cells
    size_t result = 0;
};

// What decoding a chunk needs of the file's first sections.
struct Tables {
    std::vector<quint32> formats;  // file format index -> the sheet's
    std::vector<quint32> formulas; // file formula index -> the sheet's template
};

// A chunk whose texts take more than this many bytes a row keeps them in its column's shared
// buffer: a column of different texts (part numbers, descriptions). A column of a few texts
// repeated (product lines, vendors) keeps each chunk's few in a buffer of its own, where their
// places take a byte or two.
constexpr size_t kSharedTextBytesPerRow = 2;

// The buffers the large text columns of a file being read keep their texts in, one a column,
// filled by the decoding threads: a sort then moves the places of the texts, not their bytes, and
// the column takes no buffer of its own per chunk.
class ColumnTexts {
public:
    // `bodyBytes`: the file's cells take this many bytes; a column's texts take at most one and a
    // half times as many (a character of two bytes there takes at most three here).
    ColumnTexts(int columns, qint64 bodyBytes)
        : m_capacity(size_t(bodyBytes) / 2 * 3 + (size_t(1) << 20)), m_pools(size_t(columns) + 1),
          m_refused(size_t(columns) + 1, false)
    {
    }
    // The pool of column `col`, made when first asked for; null when the system gives no room.
    std::shared_ptr<TextPool> of(int col)
    {
        const std::lock_guard lock(m_making);
        std::shared_ptr<TextPool> &pool = m_pools[size_t(col)];
        if (!pool && !m_refused[size_t(col)] && m_made < kMostPools) {
            pool = TextPool::reserve(m_capacity);
            m_refused[size_t(col)] = !pool;
            m_made += pool ? 1 : 0;
        }
        return pool;
    }
    // Once every chunk is made: the chunks of a column with a pool that keep texts of their own
    // move them there too, so that the column shares one buffer; the pools' spare pages go back.
    void settle(SheetData &d)
    {
        for (size_t col = 0; col < m_pools.size(); ++col) {
            const std::shared_ptr<TextPool> &pool = m_pools[col];
            if (!pool) {
                continue;
            }
            for (Column::Entry &e : d.columns[col].chunks) {
                e.chunk->moveTextsInto(pool);
            }
            pool->close();
        }
    }

private:
    // A list has a few large text columns; a file of thousands takes address space for no more.
    static constexpr int kMostPools = 256;

    size_t m_capacity;
    int m_made = 0;
    std::mutex m_making;
    std::vector<std::shared_ptr<TextPool>> m_pools;
    std::vector<bool> m_refused;
};

// Decodes a chunk's cells; false when they break a rule the walk over the cells did not check.
// With `shared`, a chunk of many texts keeps them in its column's pool there.
bool decodeChunk(const ChunkTask &t, const Tables &tables, ChunkBuilder &builder, ColumnTexts *shared,
                 const MemoryGroups &groups, std::shared_ptr<Chunk> *out)
{
    basic::checkpoint("sheet.chunk");
    const MemoryGroups::Use use(groups, t.col);
    thread_local std::vector<char> text8;
    thread_local std::vector<char16_t> units;
    // A text cell of n ASCII characters takes 2n + 4 bytes of the file when its row, kind, format
    // and length take a byte each, and n + 1 bytes in the chunk (a byte more each for a long
    // text's length): about half the cells' bytes past one of each cell are the chunk's texts.
    const auto cellBytes = size_t(t.end - t.begin);
    const size_t textBytes = cellBytes > size_t(t.cells) ? (cellBytes - size_t(t.cells)) / 2 : 0;
    builder.start(t.span, t.dense, nullptr, textBytes);
    Bytes r(t.begin, t.end);
    qint64 row = t.previousRow;
    for (quint32 i = 0; i < t.cells; ++i) {
        row += qint64(r.varint()) + 1;
        const quint8 kind = r.u8();
        const quint32 fileFormat = r.varint();
        if (!r.ok() || fileFormat >= tables.formats.size()) {
            return false;
        }
        const quint32 format = tables.formats[fileFormat];
        const int offset = int(row - t.first);
        switch (kind) {
        case FormatOnly:
            if (format != 0) {
                builder.addEmpty(offset, format);
            }
            break;
        case NumberCell: {
            const double v = std::bit_cast<double>(r.fixed<quint64>());
            if (!r.ok() || !std::isfinite(v)) {
                return false;
            }
            builder.addNumber(offset, format, v);
            break;
        }
        case TextCell: {
            const quint32 len = r.varint();
            const char *bytes = r.take(qsizetype(len) * 2);
            if (!bytes || len == 0 || len > quint32(kMaxTextLength)) {
                return false;
            }
            text8.resize(size_t(maxText8Size(len)));
            bool ascii = true;
            const qsizetype size = encodeText8FromLe(bytes, len, text8.data(), &ascii);
            Kind textKind = Kind::Text;
            double value = 0;
            const auto first = char16_t(quint8(bytes[0]) | (quint8(bytes[1]) << 8));
            if (mayBeNumber(first)) {
                units.resize(len);
                for (quint32 k = 0; k < len; ++k) {
                    units[k] =
                        char16_t(quint8(bytes[2 * size_t(k)]) | (quint8(bytes[2 * size_t(k) + 1]) << 8));
                }
                textKind = SheetData::textKind(QStringView(units.data(), qsizetype(len)), &value);
            }
            builder.addText(offset, format, TextRef{text8.data(), quint32(size), ascii}, textKind, value);
            break;
        }
        case FormulaCell: {
            const quint32 id = r.varint();
            if (!r.ok() || id >= tables.formulas.size()) {
                return false;
            }
            builder.addFormula(offset, format, tables.formulas[id], 0, Kind::Formula);
            break;
        }
        default: return false;
        }
    }
    if (shared && builder.textBytes() > size_t(t.span) * kSharedTextBytesPerRow) {
        if (const std::shared_ptr<TextPool> pool = shared->of(t.col)) {
            *out = builder.finishInto(pool);
            return true;
        }
    }
    *out = builder.finish();
    return true;
}

// Decodes chunks on worker threads while the reading thread walks on.
class Decoders {
public:
    // `shared`: the column pools of a threaded read (none: each chunk keeps its own texts).
    // `groups`: one per column, for the memory of the column's chunks.
    Decoders(const Tables &tables, int threads, ColumnTexts *shared, const MemoryGroups &groups)
        : m_tables(tables), m_shared(shared), m_groups(groups)
    {
        m_threads.reserve(size_t(threads));
        for (int i = 0; i < threads; ++i) {
            // A thread the system cannot start (no memory for its stack) leaves its share to the
            // others, or to the reading thread when none starts.
            try {
                m_threads.emplace_back([this] { run(); });
            } catch (const std::system_error &) {
                break;
            }
        }
    }
    ~Decoders() { stop(); }

    // A slot for the chunk a task makes.
    size_t newResult()
    {
        std::lock_guard lock(m_mutex);
        m_results.emplace_back();
        return m_results.size() - 1;
    }
    void add(ChunkTask t)
    {
        if (m_threads.empty()) {
            std::shared_ptr<Chunk> made;
            if (!decodeChunk(t, m_tables, m_inline, m_shared, m_groups, &made)) {
                m_damaged = true;
            }
            m_results[t.result] = std::move(made);
            return;
        }
        // Handed over a few at a time: the workers are woken less often. A batch holds the tasks
        // of one window only: tasks not handed over keep their windows from the pool, and the
        // walk must not hold more of them than the reading thread can spare (kWindowsInFlight).
        if (!m_batch.empty() && m_batch.back().window != t.window) {
            submit();
        }
        m_batch.push_back(std::move(t));
        if (m_batch.size() >= 8) {
            submit();
        }
    }
    // Waits for every task; false when a chunk was damaged. The first failure of a worker's work
    // (memory that could not be had) is thrown here, as it is thrown by a chunk decoded on this
    // thread.
    bool finish()
    {
        submit();
        stop();
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
        return !m_damaged;
    }
    std::shared_ptr<Chunk> take(size_t result) { return std::move(m_results[result]); }

private:
    void submit()
    {
        if (!m_batch.empty()) {
            m_tasks.putAll(m_batch);
        }
    }

    // Closes the tasks and waits for the workers: those not taken yet are still decoded.
    void stop()
    {
        m_tasks.close();
        for (std::thread &t : m_threads) {
            t.join();
        }
        m_threads.clear();
    }

    void run()
    {
        ChunkBuilder builder;
        ChunkTask t;
        while (m_tasks.take(&t)) {
            std::shared_ptr<Chunk> made;
            // Once a chunk is damaged or a worker failed, the rest are only let go.
            if (!m_damaged) {
                try {
                    if (!decodeChunk(t, m_tables, builder, m_shared, m_groups, &made)) {
                        m_damaged = true;
                    }
                } catch (...) {
                    const std::lock_guard lock(m_mutex);
                    if (!m_failure) {
                        m_failure = std::current_exception();
                    }
                    m_damaged = true;
                }
            }
            {
                std::lock_guard lock(m_mutex);
                m_results[t.result] = std::move(made);
            }
            t = ChunkTask{}; // its window goes back before the next task comes
        }
    }

    const Tables &m_tables;
    ColumnTexts *m_shared;
    const MemoryGroups &m_groups;
    ChunkBuilder m_inline;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex; // the results
    Handover<ChunkTask> m_tasks;
    std::vector<ChunkTask> m_batch;
    std::deque<std::shared_ptr<Chunk>> m_results;
    std::atomic<bool> m_damaged{false};
    std::exception_ptr m_failure; // the first failure of a worker (under m_mutex)
};

// Reads a body into `d`; false when it breaks a rule of the format (the caller says how).
bool readBody(BodyStream &s, SheetData &d, const FileProgress &progress)
{
    Cursor r(s);
    const auto maxCols = r.fixed<quint32>();
    const auto maxRows = r.fixed<quint32>();
    if (!r.ok() || maxCols > quint32(kMaxSheetCols) || maxRows > quint32(kMaxSheetRows)) {
        return false;
    }
    d.resize(int(maxCols), int(maxRows));

    const quint32 infoCount = r.varint();
    if (!r.ok() || infoCount > maxCols + 1) {
        return false;
    }
    qint64 previousCol = -1;
    for (quint32 i = 0; i < infoCount; ++i) {
        r.keep(r.at());
        const quint32 col = r.varint();
        const double width = r.f64();
        bool hidden = false;
        const bool hiddenOk = readBool(r, &hidden);
        if (!r.ok() || !hiddenOk || col > maxCols || qint64(col) <= previousCol || !std::isfinite(width) ||
            width < 0 || width > kMaxColumnWidth) {
            return false;
        }
        previousCol = col;
        d.colInfo[col] = {width, hidden};
    }

    Tables tables;
    const quint32 formatCount = r.varint();
    if (!r.ok() || formatCount == 0 || formatCount > kMaxFormats ||
        qint64(formatCount) * kFormatRecordSize > r.left()) {
        return false;
    }
    tables.formats.resize(formatCount);
    for (quint32 i = 0; i < formatCount; ++i) {
        r.keep(r.at());
        Format f;
        if (!readFormat(r, &f)) {
            return false;
        }
        tables.formats[i] = d.formats.intern(f);
    }

    std::vector<char16_t> buf;
    const quint32 formulaCount = r.varint();
    if (!r.ok() || formulaCount > kMaxFormulas || formulaCount > quint64(r.left()) / 3) {
        return false;
    }
    tables.formulas.resize(formulaCount);
    for (quint32 i = 0; i < formulaCount; ++i) {
        r.keep(r.at());
        const quint32 col = r.varint();
        const quint32 row = r.varint();
        const quint32 len = r.varint();
        if (!r.ok() || len > quint32(kMaxStoredFormulaLength) || col > maxCols || row > maxRows) {
            return false;
        }
        const char *bytes = r.take(qint64(len) * 2);
        if (!bytes) {
            return false;
        }
        buf.resize(len);
        for (quint32 k = 0; k < len; ++k) {
            buf[k] = char16_t(quint8(bytes[2 * size_t(k)]) | (quint8(bytes[2 * size_t(k) + 1]) << 8));
        }
        auto t = parseFormula(QStringView(buf.data(), qsizetype(buf.size())), int(col), int(row), nullptr,
                              kMaxStoredFormulaLength);
        if (!t) {
            return false;
        }
        tables.formulas[i] = d.formulas.intern(std::move(t));
    }

    const quint32 columnCount = r.varint();
    if (!r.ok() || columnCount > maxCols + 1) {
        return false;
    }
    // A file large enough to be decoded on threads keeps its large text columns in shared pools.
    std::optional<ColumnTexts> shared;
    if (s.parallel()) {
        shared.emplace(int(maxCols), s.size());
    }
    // The chunks of a column take memory of their own: a sort that builds the column anew frees
    // it whole, for the next column to take.
    const MemoryGroups groups(int(maxCols) + 1);
    Decoders decoders(tables, s.parallel() ? std::max(1, workerThreads() - 2) : 0,
                      shared ? &*shared : nullptr, groups);
    // Each column's chunks, in order, with the task that makes each.
    struct Pending {
        int col;
        int first;
        int span;
        size_t result;
    };
    std::vector<Pending> pending;
    qint64 reported = 0;
    previousCol = -1;
    for (quint32 k = 0; k < columnCount; ++k) {
        r.keep(r.at());
        const quint32 col = r.varint();
        const quint32 count = r.varint();
        if (!r.ok() || col > maxCols || qint64(col) <= previousCol || count == 0 || count > maxRows + 1 ||
            qint64(count) * 3 > r.left()) {
            return false;
        }
        previousCol = col;
        const bool dense = isDense(count, qint64(maxRows) + 1);
        // Cells are walked only to find where each chunk's cells lie; the chunks are decoded on
        // the worker threads.
        ChunkTask task;
        qint64 taskStart = r.at();
        int taskEnd = -1; // the first row after the chunk of the task being gathered
        const auto flush = [&](qint64 end) {
            const Window &w = *s.window();
            task.window = s.window();
            task.begin = w.data + (taskStart - w.start);
            task.end = w.data + (end - w.start);
            task.col = int(col);
            task.result = decoders.newResult();
            pending.push_back({int(col), task.first, task.span, task.result});
            decoders.add(std::move(task));
            task = ChunkTask{};
        };
        // A cell of row `row` starts at `offset`: in the task gathered so far, or the first of a
        // new one.
        const auto cellAt = [&](qint64 row, qint64 previousRow, qint64 offset) {
            if (row >= taskEnd) {
                if (task.cells > 0) {
                    flush(offset);
                }
                taskStart = offset;
                task.first = int(row) & ~kChunkMask;
                task.span = std::min(kChunkRows, int(maxRows) + 1 - task.first);
                task.dense = dense;
                task.previousRow = int(previousRow);
                taskEnd = task.first + task.span;
            }
            ++task.cells;
        };
        qint64 row = -1;
        bool chunkStarts = true; // the next cell is the first of a chunk
        for (quint32 i = 0; i < count;) {
            qint64 available = 0;
            const char *start = r.peek(&available);
            if (available >= 32 && !chunkStarts) {
                // Most cells lie wholly in the window: walk them in one tight loop.
                const auto *begin = reinterpret_cast<const quint8 *>(start);
                SkimWalk walk{begin,
                              begin + available - 32,
                              begin + available,
                              row,
                              taskEnd,
                              count - i,
                              formatCount,
                              formulaCount};
                const SkimStop stop = skimCells(walk);
                if (stop == SkimStop::Bad) {
                    return false;
                }
                chunkStarts = stop == SkimStop::Chunk;
                const quint32 walked = (count - i) - walk.left;
                task.cells += walked;
                i += walked;
                row = walk.row;
                r.advance(walk.p - begin);
                if (stop == SkimStop::LongText) {
                    // A text running past the window: read on from the file.
                    r.keep(taskStart);
                    if (!r.skip(walk.textBytes)) {
                        return false;
                    }
                }
            } else {
                const qint64 cellStart = r.at();
                r.keep(task.cells > 0 ? taskStart : cellStart);
                const qint64 previousRow = row;
                row += qint64(r.varint()) + 1;
                const quint8 kind = r.u8();
                const quint32 format = r.varint();
                if (!r.ok() || row > qint64(maxRows) || format >= formatCount) {
                    return false;
                }
                switch (kind) {
                case FormatOnly: break;
                case NumberCell: r.skip(8); break;
                case TextCell: {
                    const quint32 len = r.varint();
                    if (!r.ok() || len == 0 || len > quint32(kMaxTextLength)) {
                        return false;
                    }
                    r.skip(qint64(len) * 2);
                    break;
                }
                case FormulaCell:
                    if (r.varint() >= formulaCount) {
                        return false;
                    }
                    break;
                default: return false;
                }
                if (!r.ok()) {
                    return false;
                }
                cellAt(row, previousRow, cellStart);
                chunkStarts = false;
                ++i;
            }
            r.keep(taskStart);
            if (progress && r.at() - reported >= kProgressStep) {
                reported = r.at();
                progress(reported, s.size());
            }
        }
        flush(r.at());
    }
    if (!r.ok() || r.left() != 0) {
        return false; // nothing may follow the last cell
    }
    if (!decoders.finish()) {
        return false;
    }
    for (const Pending &p : pending) {
        if (std::shared_ptr<Chunk> made = decoders.take(p.result)) {
            Column::Entry e;
            e.first = p.first;
            e.span = p.span;
            e.chunk = std::move(made);
            d.formulaCount += e.chunk->formulas;
            d.columns[size_t(p.col)].chunks.push_back(std::move(e));
        }
    }
    if (shared) {
        shared->settle(d);
    }
    d.rebuildUsedColumns();
    return true;
}

// Checks the 24 bytes before the body and the file's size; "" when they are a sheet file's.
QString checkHeader(const char *header, qint64 fileSize, const QString &name, qint64 *bodySize)
{
    const auto damaged = [&name] {
        return u"The sheet file %1 is damaged or incomplete."_s.arg(shown(name));
    };
    if (fileSize < 8 || std::memcmp(header, kMagic, 8) != 0) {
        return u"%1 is not a sheet file."_s.arg(shown(name));
    }
    if (fileSize > kMaxSheetFileSize) {
        return u"The sheet file %1 is too large."_s.arg(shown(name));
    }
    if (fileSize < kHeaderSize + kTrailerSize) {
        return damaged();
    }
    const auto version = qFromLittleEndian<quint32>(header + 8);
    const auto flags = qFromLittleEndian<quint32>(header + 12);
    const auto length = qFromLittleEndian<quint64>(header + 16);
    if (version < 1 || version > kSheetFileVersion) {
        return u"The sheet file %1 has version %2, which this program cannot read."_s.arg(shown(name))
            .arg(version);
    }
    if (flags != 0 || length != quint64(fileSize - kHeaderSize - kTrailerSize)) {
        return damaged();
    }
    *bodySize = qint64(length);
    return {};
}

bool readStream(BodyStream &s, quint64 expected, const QString &name, SheetData *out, QString *error,
                const FileProgress &progress)
{
    SheetData d;
    const bool parsed = readBody(s, d, progress);
    if (s.failed() && s.error() != 0) {
        if (error) {
            *error = u"The sheet file %1 could not be read: %2"_s.arg(
                shown(name), QString::fromLocal8Bit(std::strerror(s.error())));
        }
        return false;
    }
    // The checksum decides first: a damaged file is refused as damaged, whatever its cells.
    if (s.read() != s.size() || s.checksum() != expected || !parsed) {
        if (error) {
            *error = u"The sheet file %1 is damaged or incomplete."_s.arg(shown(name));
        }
        return false;
    }
    d.invalidateAll();
    *out = std::move(d);
    return true;
}

} // namespace

// Detects damage: every step is a bijection of the running value, so a change of any one word
// always changes the result.
quint64 sheetFileChecksum(const char *data, qsizetype size)
{
    Checksum sum;
    sum.feed(data, size);
    return sum.finish();
}

QByteArray sheetFileBytes(const SheetData &d)
{
    Encoder encoder(d);
    QByteArray out;
    out.reserve(encoder.fileSize());
    quint64 checksum = 0;
    encoder.write(
        [&out](const char *p, qsizetype n) {
            out.append(p, n);
            return true;
        },
        {}, &checksum);
    return out;
}

ReadSizes readSizes()
{
    return {g_windowBytes.load(), g_threadedBytes.load()};
}

void setReadSizes(const ReadSizes &sizes)
{
    g_windowBytes = std::max<qint64>(sizes.windowBytes, 16);
    g_threadedBytes = std::max<qint64>(sizes.threadedBytes, 0);
}

bool readSheetFileBytes(QByteArrayView bytes, const QString &name, SheetData *out, QString *error)
{
    qint64 bodySize = 0;
    char header[kHeaderSize] = {};
    std::memcpy(header, bytes.data(), size_t(std::min<qsizetype>(bytes.size(), kHeaderSize)));
    const QString refusal = checkHeader(header, bytes.size(), name, &bodySize);
    if (!refusal.isEmpty()) {
        if (error) {
            *error = refusal;
        }
        return false;
    }
    BodyStream s(bytes.data() + kHeaderSize, bodySize);
    const auto expected = qFromLittleEndian<quint64>(bytes.data() + kHeaderSize + bodySize);
    return readStream(s, expected, name, out, error, {});
}

void writeSheetFile(const SheetData &d, files::AtomicFileWriter &file, const FileProgress &progress,
                    SheetFileDigest *digest)
{
    Encoder encoder(d);
    quint64 checksum = 0;
    encoder.write([&file](const char *p, qsizetype n) { return file.write(p, n); }, progress, &checksum);
    if (digest) {
        *digest = {encoder.fileSize(), checksum};
    }
}

bool saveSheetFile(const SheetData &d, const QString &path, QString *error, const FileProgress &progress,
                   SheetFileDigest *digest)
{
    const auto failed = [&](const QString &reason) {
        if (error) {
            *error = u"The sheet file %1 could not be written: %2"_s.arg(shown(path), reason);
        }
        return false;
    };
    QString reason;
    files::AtomicFileWriter file;
    if (!file.open(path, &reason)) {
        return failed(reason);
    }
    SheetFileDigest written;
    writeSheetFile(d, file, progress, &written);
    if (!file.commit(&reason)) {
        return failed(reason);
    }
    if (digest) {
        *digest = written;
    }
    return true;
}

bool loadSheetFile(const QString &path, SheetData *out, QString *error, const FileProgress &progress,
                   SheetFileDigest *digest)
{
    QFile file;
    QString reason;
    if (files::openRegularFile(file, path, &reason) != files::ReadStatus::Ok) {
        if (error) {
            *error = u"The sheet file %1 could not be opened: %2"_s.arg(shown(path), reason);
        }
        return false;
    }
    const qint64 size = file.size();
    if (size > kMaxSheetFileSize) {
        if (error) {
            *error = u"The sheet file %1 is too large."_s.arg(shown(path));
        }
        return false;
    }
    const int fd = file.handle();
    char header[kHeaderSize] = {};
    char trailer[kTrailerSize] = {};
    int readError = 0;
    readFully(fd, header, std::min<qint64>(size, kHeaderSize), 0, &readError);
    qint64 bodySize = 0;
    const QString refusal = checkHeader(header, size, path, &bodySize);
    if (!refusal.isEmpty()) {
        if (error) {
            *error = refusal;
        }
        return false;
    }
    if (!readFully(fd, trailer, kTrailerSize, kHeaderSize + bodySize, &readError)) {
        if (error) {
            *error = u"The sheet file %1 is damaged or incomplete."_s.arg(shown(path));
        }
        return false;
    }
    const auto expected = qFromLittleEndian<quint64>(trailer);
    BodyStream s(fd, kHeaderSize, bodySize);
    if (!readStream(s, expected, path, out, error, progress)) {
        return false;
    }
    if (digest) {
        *digest = {size, expected};
    }
    return true;
}

} // namespace spread::detail
