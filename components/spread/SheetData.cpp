#include "components/spread/SheetData.h"

#include "components/basic/Numbers.h"
#include "components/spread/CellText.h"
#include "components/spread/Scratch.h"

#include <QSet>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace spread::detail {

namespace {

// Changed blocks kept one by one; beyond this many, every formula is taken as out of date.
constexpr size_t kMaxChangedBlocks = 4096;
// Changes of at most this many rows have the formulas they reach marked out of date at once.
constexpr int kRowsMarkedAtOnce = 1024;
// Formula cells written one by one into the dependency index; beyond this many it is built anew.
constexpr int kMaxIndexEdits = 256;
// A palette this long is cleared of the formats no slot uses before it grows further.
constexpr size_t kPaletteTidyAt = 64;
// Rows inserted inside a chunk in place when no more than this many; more split it.
constexpr int kInsertInPlace = 64;

} // namespace

size_t qHash(const Format &f, size_t seed)
{
    seed = qHashMulti(seed, quint8(f.type), quint8(f.align), f.back, f.text.charSet, f.text.charCase,
                      f.text.multiLine, f.text.password, f.text.maxLength);
    seed = qHashMulti(seed, f.flt.decimals, f.flt.minimum, f.flt.maximum, f.flt.showCurrency,
                      f.flt.currencyChar, f.flt.decimalChar, f.flt.thousandsChar, f.flt.showThousands);
    return qHashMulti(seed, f.integer.minimum, f.integer.maximum);
}

quint32 FormatTable::intern(const Format &f)
{
    const auto it = m_index.constFind(f);
    if (it != m_index.constEnd()) {
        return it.value();
    }
    const auto i = quint32(m_list.size());
    m_list.push_back(f);
    m_index.insert(f, i);
    return i;
}

quint32 FormulaTable::intern(std::shared_ptr<FormulaTemplate> t)
{
    const auto it = m_index.constFind(t->key);
    if (it != m_index.constEnd()) {
        return it.value();
    }
    const auto i = quint32(m_list.size());
    m_index.insert(t->key, i);
    m_list.push_back(std::move(t));
    return i;
}

// --- Chunks ---

int Chunk::lowerBound(int offset) const
{
    if (offset <= 0) {
        return 0;
    }
    if (dense) {
        return std::min(offset, slotCount());
    }
    return int(std::lower_bound(offsets.begin(), offsets.end(), quint32(offset),
                                [](quint16 a, quint32 b) { return a < b; }) -
               offsets.begin());
}

int Chunk::slotFor(int offset, int span)
{
    if (dense) {
        return offset;
    }
    const auto it = std::lower_bound(offsets.begin(), offsets.end(), quint16(offset));
    const auto slot = quint32(it - offsets.begin());
    if (it != offsets.end() && *it == offset) {
        return int(slot);
    }
    if (offsets.size() < size_t(kSparseCells)) {
        offsets.insert(it, quint16(offset));
        kinds.insert(slot, 1, 0);
        const auto zero = quint32(std::find(palette.begin(), palette.end(), 0u) - palette.begin());
        if (zero == palette.size()) {
            palette.push_back(0);
        }
        formats.insert(slot, 1, zero);
        aux.insert(slot, 1, 0);
        if (!nums.empty()) {
            nums.insert(nums.begin() + qsizetype(slot), 0.0);
        }
        return int(slot);
    }
    // Full enough that a slot for every row costs less than the list.
    const auto n = size_t(span);
    std::vector<quint32> k(n, 0);
    std::vector<quint32> f(n, 0);
    std::vector<quint32> a(n, 0);
    ChunkVector<double> v(nums.empty() ? 0 : n, 0.0);
    auto zero = quint32(std::find(palette.begin(), palette.end(), 0u) - palette.begin());
    if (zero == palette.size()) {
        palette.push_back(0);
    }
    std::fill(f.begin(), f.end(), zero);
    for (size_t i = 0; i < offsets.size(); ++i) {
        const quint16 at = offsets[i];
        k[at] = kinds.at(quint32(i));
        f[at] = formats.at(quint32(i));
        a[at] = aux.at(quint32(i));
        if (!v.empty()) {
            v[at] = nums[i];
        }
    }
    kinds.assign(k.data(), quint32(n));
    formats.assign(f.data(), quint32(n));
    aux.assign(a.data(), quint32(n));
    nums = std::move(v);
    offsets = {};
    dense = true;
    return offset;
}

void Chunk::setFormat(int slot, quint32 format)
{
    auto it = std::find(palette.begin(), palette.end(), format);
    if (it == palette.end() && palette.size() >= kPaletteTidyAt) {
        compactPalette();
        it = std::find(palette.begin(), palette.end(), format);
    }
    if (it == palette.end()) {
        palette.push_back(format);
        it = palette.end() - 1;
    }
    formats.set(quint32(slot), quint32(it - palette.begin()));
}

void Chunk::setNum(int slot, double v)
{
    if (nums.empty()) {
        if (v == 0) {
            return;
        }
        nums.assign(size_t(slotCount()), 0.0);
    }
    nums[size_t(slot)] = v;
}

// --- Shared texts ---

namespace {

// A pool filled in place is made writable this much at a time.
constexpr size_t kPoolStep = size_t(16) << 20;
// Places are four bytes: a pool holds no more.
constexpr size_t kMostPoolBytes = size_t(0xFFFF0000);

std::atomic<size_t> g_poolPages{0};

size_t wholePages(size_t bytes)
{
    const auto page = size_t(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

} // namespace

std::shared_ptr<TextPool> TextPool::reserve(size_t capacity)
{
    capacity = wholePages(std::min(std::max<size_t>(capacity, 1), kMostPoolBytes));
    // Address space only: no memory is taken until texts added make pages writable.
    void *pages = ::mmap(nullptr, capacity, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED) {
        return nullptr;
    }
    preferLargePages(pages, capacity);
    std::shared_ptr<TextPool> pool(new TextPool());
    pool->m_pages = static_cast<char *>(pages);
    pool->m_mapped = capacity;
    return pool;
}

TextPool::~TextPool()
{
    if (m_pages) {
        ::munmap(m_pages, m_mapped);
        g_poolPages -= m_counted;
    }
}

bool TextPool::add(const std::vector<char> &texts, size_t *at)
{
    const size_t bytes = texts.size();
    {
        const std::lock_guard lock(m_adding);
        if (!m_pages || bytes > m_mapped - m_used) {
            return false;
        }
        if (m_used + bytes > m_writable) {
            const size_t writable = std::min(m_mapped, wholePages(m_used + bytes) + kPoolStep);
            if (::mprotect(m_pages + m_writable, writable - m_writable, PROT_READ | PROT_WRITE) != 0) {
                return false;
            }
            m_writable = writable;
        }
        *at = m_used;
        m_used += bytes;
    }
    // Copied beside the other threads' copies: each into bytes of its own.
    std::memcpy(m_pages + *at, texts.data(), bytes);
    return true;
}

void TextPool::close()
{
    const std::lock_guard lock(m_adding);
    if (!m_pages) {
        return;
    }
    const size_t keep = wholePages(m_used);
    if (keep < m_mapped) {
        ::munmap(m_pages + keep, m_mapped - keep);
        m_mapped = keep;
        m_writable = std::min(m_writable, keep);
    }
    g_poolPages += m_mapped - m_counted;
    m_counted = m_mapped;
}

size_t TextPool::pagesInUse()
{
    return g_poolPages.load();
}

bool Chunk::moveTextsInto(const std::shared_ptr<TextPool> &into)
{
    size_t at = 0;
    if (pool || arena.empty() || !into->add(arena, &at)) {
        return false;
    }
    for (int s = 0; s < slotCount(); ++s) {
        if (isText(kind(s))) {
            aux.set(quint32(s), auxOf(s) + quint32(at));
        }
    }
    arena = {};
    garbage = 0;
    pool = into;
    return true;
}

void Chunk::compactPalette()
{
    std::vector<quint32> used(palette.size(), 0);
    for (quint32 s = 0; s < formats.size(); ++s) {
        used[formats.at(s)] = 1;
    }
    std::vector<quint32> fresh;
    std::vector<quint32> to(palette.size(), 0);
    for (size_t i = 0; i < palette.size(); ++i) {
        if (!used[i]) {
            continue;
        }
        const auto at = std::find(fresh.begin(), fresh.end(), palette[i]);
        to[i] = quint32(at - fresh.begin());
        if (at == fresh.end()) {
            fresh.push_back(palette[i]);
        }
    }
    if (fresh.empty()) {
        fresh.push_back(0);
    }
    std::vector<quint32> idx(formats.size());
    for (quint32 s = 0; s < formats.size(); ++s) {
        idx[s] = to[formats.at(s)];
    }
    formats.assign(idx.data(), quint32(idx.size()));
    palette = std::move(fresh);
}

void Chunk::insertRows(int offset, int count)
{
    if (!dense) {
        for (quint16 &o : offsets) {
            if (o >= offset) {
                o = quint16(o + count);
            }
        }
        return;
    }
    auto zero = quint32(std::find(palette.begin(), palette.end(), 0u) - palette.begin());
    if (zero == palette.size()) {
        palette.push_back(0);
    }
    const auto at = quint32(offset);
    kinds.insert(at, quint32(count), 0);
    formats.insert(at, quint32(count), zero);
    aux.insert(at, quint32(count), 0);
    if (!nums.empty()) {
        nums.insert(nums.begin() + offset, size_t(count), 0.0);
    }
}

void Chunk::removeRows(int offset, int count)
{
    const int first = lowerBound(offset);
    const int last = lowerBound(offset + count); // slots first..last-1 go
    for (int s = first; s < last; ++s) {
        const Kind k = kind(s);
        if (k == Kind::Empty) {
            continue;
        }
        --data;
        if (isFormula(k)) {
            --formulas;
        } else if (isText(k)) {
            garbage += storedTextSize(text(s));
        }
    }
    const auto at = quint32(first);
    const auto n = quint32(last - first);
    kinds.erase(at, n);
    formats.erase(at, n);
    aux.erase(at, n);
    if (!nums.empty()) {
        nums.erase(nums.begin() + first, nums.begin() + last);
    }
    if (!dense) {
        offsets.erase(offsets.begin() + first, offsets.begin() + last);
        for (size_t i = size_t(first); i < offsets.size(); ++i) {
            offsets[i] = quint16(offsets[i] - count);
        }
    }
}

void Chunk::compact()
{
    std::vector<char> fresh;
    fresh.reserve(arena.size() - std::min<size_t>(garbage, arena.size()));
    QHash<QByteArrayView, quint32> seen;
    for (int s = 0; s < slotCount(); ++s) {
        if (!isText(kind(s))) {
            continue;
        }
        const TextRef t = text(s);
        const QByteArrayView key(t.data, t.size);
        const auto it = seen.constFind(key);
        if (it != seen.constEnd()) {
            aux.set(quint32(s), it.value());
            continue;
        }
        const auto at = quint32(fresh.size());
        appendTextHeader(fresh, t.size, t.ascii);
        fresh.insert(fresh.end(), t.data, t.data + t.size);
        aux.set(quint32(s), at);
        seen.insert(key, at); // the view points into the old buffer, which stays until the end
    }
    arena = std::move(fresh);
    pool.reset();
    garbage = 0;
}

// --- Building chunks ---

void ChunkBuilder::start(int span, bool dense, Pool pool, size_t textBytes)
{
    m_pool = std::move(pool);
    m_textBytes = textBytes;
    m_span = span;
    m_dense = dense;
    m_cells = 0;
    m_data = 0;
    m_formulas = 0;
    m_offsets.clear();
    if (dense) {
        // Slots no cell is given to are empty; the arrays of the chunk before are cleared only as
        // far as it used them.
        m_kinds.assign(size_t(span), 0);
        m_formats.assign(size_t(span), 0);
        if (m_anyAux || m_aux.size() < size_t(span)) {
            m_aux.assign(size_t(span), 0);
        }
        if (m_anyNumber || m_nums.size() < size_t(span)) {
            m_nums.assign(size_t(span), 0.0);
        }
    } else {
        m_kinds.clear();
        m_formats.clear();
        m_aux.clear();
        m_nums.clear();
    }
    m_anyNumber = false;
    m_anyAux = false;
    m_arena.clear();
    if (m_seen.empty()) {
        m_seen.assign(2048, 0);
    }
    for (const quint32 probe : m_filled) {
        m_seen[probe] = 0;
    }
    m_filled.clear();
    m_texts = 0;
    m_repeats = 0;
    m_interning = true;
}

namespace {

// A text's hash, its header (length and ASCII flag) and bytes alike: equal texts hash alike.
inline quint64 textHash(quint32 header, const char *p, quint32 n)
{
    quint64 h = (0x9E3779B97F4A7C15ULL ^ header) * 0xFF51AFD7ED558CCDULL;
    quint32 i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
    }
    quint64 tail = 0;
    for (int shift = 0; i < n; ++i, shift += 8) {
        tail |= quint64(quint8(p[i])) << shift;
    }
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 29);
}

// Whether `n` bytes at a and b are equal; short texts (most of a sheet's) without a call.
inline bool sameBytes(const char *a, const char *b, quint32 n)
{
    if (n > 16) {
        return std::memcmp(a, b, n) == 0;
    }
    for (quint32 i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

quint32 ChunkBuilder::appendText(const TextRef &text)
{
    const quint32 header = (text.size << 1) | (text.ascii ? 1 : 0);
    const int headerBytes = varintBytes(header);
    // The text is looked for before it is copied: a repeated one costs no copy. Each entry of
    // m_seen holds a place (+1) and, above it, bits of its text's hash, so that most entries of
    // other texts are passed over without reading their bytes.
    size_t probe = 0;
    quint32 tag = 0;
    const bool interning = m_interning;
    if (interning) {
        const quint64 h = textHash(header, text.data, text.size);
        tag = quint32(h >> 32);
        const size_t mask = m_seen.size() - 1;
        for (probe = size_t(h) & mask;; probe = (probe + 1) & mask) {
            const quint64 entry = m_seen[probe];
            if (entry == 0) {
                break;
            }
            if (quint32(entry >> 32) != tag) {
                continue;
            }
            const auto at = quint32(entry) - 1;
            const TextRef stored = readTextAt(m_arena.data(), at);
            if (stored.size == text.size && stored.ascii == text.ascii &&
                sameBytes(stored.data, text.data, text.size)) {
                ++m_repeats;
                return at;
            }
        }
    }
    const auto headerAt = quint32(m_arena.size());
    char *p = grow(size_t(headerBytes) + text.size);
    quint32 v = header;
    while (v >= 0x80) {
        *p++ = char((v & 0x7F) | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
    if (text.size > 0) {
        std::memcpy(p, text.data, text.size);
    }
    if (interning) {
        if (m_texts < int(m_seen.size() / 2)) {
            m_seen[probe] = (quint64(tag) << 32) | (headerAt + 1);
            m_filled.push_back(quint32(probe));
            ++m_texts;
        }
        // Columns of different texts (part numbers, descriptions) are not worth the search.
        if (m_texts + m_repeats == 128 && m_repeats < 64) {
            m_interning = false;
        }
    }
    return headerAt;
}

void ChunkBuilder::addCell(int offset, const Chunk &from, int slot)
{
    const Cell c = from.cell(slot);
    switch (c.kind()) {
    case Kind::Empty: addEmpty(offset, c.format()); break;
    case Kind::Number: addNumber(offset, c.format(), c.num); break;
    case Kind::Text:
    case Kind::TextNumber:
        if (m_pool) {
            Q_ASSERT(from.pool == m_pool);
            addPlaced(offset, c.format(), c.aux, c.kind(), c.num);
        } else {
            addText(offset, c.format(), from.text(slot), c.kind(), c.num);
        }
        break;
    case Kind::Formula:
    case Kind::FormulaError: addFormula(offset, c.format(), c.aux, c.num, c.kind()); break;
    }
}

void ChunkBuilder::addCellPlaced(int offset, const Chunk &from, int slot, quint32 placeBase,
                                 const quint16 *map)
{
    const Cell c = from.cell(slot);
    if (!isText(c.kind())) {
        addCell(offset, from, slot);
        return;
    }
    const quint32 place = placeBase + c.aux;
    addPlaced(offset, c.format(), map ? map[place] : place, c.kind(), c.num);
}

void ChunkBuilder::gather(const ChunkView *const *from, const quint32 *fromSlot, int count,
                          const quint16 *map)
{
    for (int i = 0; i < count; ++i) {
        if (const ChunkView *v = from[i]) {
            v->prefetch(fromSlot[i]);
        }
    }
    for (int i = 0; i < count; ++i) {
        if (const ChunkView *v = from[i]) {
            m_kinds[size_t(i)] = quint8(v->kind(fromSlot[i]));
            m_formats[size_t(i)] = v->format(fromSlot[i]);
        }
    }
    bool anyText = false;
    for (int i = 0; i < count; ++i) {
        const ChunkView *v = from[i];
        const auto k = Kind(m_kinds[size_t(i)]);
        if (!v || (k == Kind::Empty && m_formats[size_t(i)] == 0)) {
            continue; // nothing stored
        }
        ++m_cells;
        if (k == Kind::Empty) {
            continue;
        }
        ++m_data;
        if (k != Kind::Number) {
            quint32 aux = v->aux(fromSlot[i]); // a text's place in its chunk, or a formula's template
            if (m_pool && isText(k)) {
                aux += v->placeBase();
                aux = map ? map[aux] : aux;
            }
            m_aux[size_t(i)] = aux;
            m_anyAux = true;
        }
        if (k != Kind::Text) {
            m_nums[size_t(i)] = v->num(fromSlot[i]);
            m_anyNumber = true;
        }
        m_formulas += isFormula(k) ? 1 : 0;
        anyText = anyText || isText(k);
    }
    if (!anyText || m_pool) {
        return; // texts in a pool have their places already
    }
    const auto textAt = [&](int i) {
        return isText(Kind(m_kinds[size_t(i)])) ? from[i]->texts() + m_aux[size_t(i)] : nullptr;
    };
    for (int i = 0; i < count; ++i) {
        if (const char *at = textAt(i)) {
            __builtin_prefetch(at);
        }
    }
    for (int i = 0; i < count; ++i) {
        if (const char *at = textAt(i)) {
            m_aux[size_t(i)] = appendText(readTextAt(at, 0));
        }
    }
}

std::shared_ptr<Chunk> ChunkBuilder::finishInto(const std::shared_ptr<TextPool> &pool)
{
    size_t at = 0;
    if (m_pool || m_cells == 0 || m_arena.empty() || !pool->add(m_arena, &at)) {
        return finish();
    }
    const size_t n = m_dense ? size_t(m_span) : m_offsets.size();
    for (size_t i = 0; i < n; ++i) {
        if (isText(Kind(m_kinds[i]))) {
            m_aux[i] += quint32(at);
        }
    }
    m_pool = pool;
    return finish();
}

std::shared_ptr<Chunk> ChunkBuilder::finish()
{
    if (m_cells == 0) {
        return nullptr;
    }
    auto ch = makeChunk();
    ch->dense = m_dense;
    const auto n = quint32(m_dense ? size_t(m_span) : m_offsets.size());
    if (!m_dense) {
        ch->offsets = m_offsets;
    }
    ch->kinds.assign(m_kinds.data(), n);
    // The formats as a palette: most chunks use one or two.
    ch->palette.clear();
    for (quint32 i = 0; i < n; ++i) {
        const quint32 f = m_formats[i];
        quint32 p = 0;
        while (p < ch->palette.size() && ch->palette[p] != f) {
            ++p;
        }
        if (p == ch->palette.size()) {
            if (p >= kPaletteTidyAt * 4) {
                // Many formats: a map finds them faster than the list.
                QHash<quint32, quint32> index;
                for (quint32 k = 0; k < ch->palette.size(); ++k) {
                    index.insert(ch->palette[k], k);
                }
                for (quint32 k = i; k < n; ++k) {
                    auto it = index.find(m_formats[k]);
                    if (it == index.end()) {
                        it = index.insert(m_formats[k], quint32(ch->palette.size()));
                        ch->palette.push_back(m_formats[k]);
                    }
                    m_formats[k] = it.value();
                }
                break;
            }
            ch->palette.push_back(f);
        }
        m_formats[i] = p;
    }
    ch->formats.assign(m_formats.data(), n);
    ch->aux.assign(m_aux.data(), n);
    if (m_anyNumber) {
        ch->nums.assign(m_nums.begin(), m_nums.begin() + n);
    }
    if (m_pool) {
        ch->pool = m_pool;
    } else if (m_textBytes > 0 && m_arena.capacity() - m_arena.size() <= m_arena.size() / 8) {
        // The texts fill the buffer made for them: the chunk keeps it as it is.
        ch->arena = std::move(m_arena);
        m_arena = {};
    } else {
        ch->arena.assign(m_arena.begin(), m_arena.end());
    }
    ch->data = m_data;
    ch->formulas = m_formulas;
    return ch;
}

size_t Column::lowerBound(int row) const
{
    const auto it = std::lower_bound(chunks.begin(), chunks.end(), row,
                                     [](const Entry &e, int r) { return e.end() <= r; });
    return size_t(it - chunks.begin());
}

void DependencyIndex::addTemplate(quint32 id, const FormulaTemplate &t)
{
    if (id >= listed.size()) {
        listed.resize(size_t(id) + 1);
    }
    if (listed[id]) {
        return;
    }
    listed[id] = true;
    for (const FormulaTemplate::Read &r : t.reads) {
        reads.push_back({id, t.refs[r.first], t.refs[r.last]});
    }
}

// --- Cells ---

TextRef SheetData::textOf(int col, int row) const
{
    const Column::Entry *e = entry(col, row);
    if (!e) {
        return {};
    }
    const int slot = e->chunk->find(row - e->first);
    return slot >= 0 && isText(e->chunk->kind(slot)) ? e->chunk->text(slot) : TextRef{};
}

Chunk &SheetData::writable(Column::Entry &e)
{
    if (e.chunk.use_count() > 1) {
        e.chunk = makeChunk(*e.chunk);
    } else {
        // A copy on another thread (a file being written) has let go of it: what it read is done.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *e.chunk;
}

Column::Entry &SheetData::writableEntry(int col, int row, bool dense)
{
    Column &column = columns[size_t(col)];
    int p = column.position(row);
    if (p < 0) {
        const size_t at = column.lowerBound(row);
        // The new chunk covers the rows of `row`'s block of kChunkRows that no other chunk covers.
        int first = row & ~kChunkMask;
        int end = first + kChunkRows;
        if (at > 0) {
            first = std::max(first, column.chunks[at - 1].end());
        }
        if (at < column.chunks.size()) {
            end = std::min(end, column.chunks[at].first);
        }
        end = std::max(std::min(end, maxRows + 1), row + 1);
        Column::Entry e;
        e.first = first;
        e.span = end - first;
        e.chunk = makeChunk();
        if (dense) {
            e.chunk->dense = true;
            e.chunk->kinds = PackedArray(quint32(e.span), 0);
            e.chunk->formats = PackedArray(quint32(e.span), 0);
            e.chunk->aux = PackedArray(quint32(e.span), 0);
        }
        column.chunks.insert(column.chunks.begin() + qsizetype(at), std::move(e));
        noteColumnUsed(col);
        p = int(at);
    }
    Column::Entry &e = column.chunks[size_t(p)];
    writable(e);
    return e;
}

void SheetData::releaseContent(Chunk &ch, int slot)
{
    const Kind old = ch.kind(slot);
    if (old == Kind::Empty) {
        return;
    }
    if (isText(old)) {
        ch.garbage += storedTextSize(ch.text(slot));
    }
    if (isFormula(old)) {
        --ch.formulas;
        --formulaCount;
    }
    --ch.data;
    ch.kinds.set(quint32(slot), 0);
    ch.aux.set(quint32(slot), 0);
    ch.setNum(slot, 0);
}

void SheetData::setContent(Chunk &ch, int slot, Kind kind, double num, quint32 aux, QStringView text)
{
    if (!isText(kind)) {
        setStoredContent(ch, slot, kind, num, aux, {});
        return;
    }
    const auto len = std::min<qsizetype>(text.size(), kMaxTextLength);
    thread_local std::vector<char> bytes;
    bytes.resize(size_t(maxText8Size(len)));
    const qsizetype size = encodeText8(text.utf16(), len, bytes.data());
    setStoredContent(ch, slot, kind, num, aux,
                     TextRef{bytes.data(), quint32(size), isAscii(text.utf16(), len)});
}

void SheetData::setStoredContent(Chunk &ch, int slot, Kind kind, double num, quint32 aux, const TextRef &text)
{
    ch.kinds.set(quint32(slot), quint32(kind));
    ch.setNum(slot, num);
    ++ch.data;
    if (isFormula(kind)) {
        ch.aux.set(quint32(slot), aux);
        ++ch.formulas;
        ++formulaCount;
    } else if (isText(kind)) {
        if (ch.pool || (ch.garbage > 4096 && size_t(ch.garbage) * 2 > ch.arena.size()) ||
            ch.arena.size() + text.size > quint32(0x7FFFFFF0)) {
            ch.compact();
        }
        ch.aux.set(quint32(slot), quint32(ch.arena.size()));
        appendTextHeader(ch.arena, text.size, text.ascii);
        ch.arena.insert(ch.arena.end(), text.data, text.data + text.size);
    } else {
        ch.aux.set(quint32(slot), aux);
    }
}

void SheetData::putContent(int col, int row, Kind kind, double num, quint32 aux, QStringView text)
{
    const Cell current = cell(col, row);
    if (kind == Kind::Empty && current.kind() == Kind::Empty) {
        return;
    }
    const bool wasFormula = isFormula(current.kind());
    const quint32 oldTemplate = current.aux;
    Column::Entry &e = writableEntry(col, row);
    Chunk &ch = *e.chunk;
    const int slot = ch.slotFor(row - e.first, e.span);
    releaseContent(ch, slot);
    e.clearStale(row - e.first);
    noteChanged(col, row);
    if (kind != Kind::Empty) {
        setContent(ch, slot, kind, num, aux, text);
    }
    if (deps && (wasFormula || isFormula(kind)) && !(wasFormula && isFormula(kind) && oldTemplate == aux)) {
        formulaMoved(col, row, wasFormula ? &oldTemplate : nullptr, isFormula(kind) ? &aux : nullptr);
    }
}

DependencyIndex &SheetData::writableDeps()
{
    if (deps.use_count() > 1) {
        deps = std::make_shared<DependencyIndex>(*deps);
    }
    return *deps;
}

// Keeps the dependency index in step with a formula written or removed at (col, row).
void SheetData::formulaMoved(int col, int row, const quint32 *before, const quint32 *after)
{
    DependencyIndex &ix = writableDeps();
    if (++ix.edits > kMaxIndexEdits) {
        deps.reset(); // many changes: building it anew costs less
        return;
    }
    const quint64 at = DependencyIndex::pack(col, row);
    if (before) {
        auto &cells = ix.cellsOf[*before];
        const auto it = std::lower_bound(cells.begin(), cells.end(), at);
        if (it != cells.end() && *it == at) {
            cells.erase(it);
        }
    }
    if (after) {
        if (*after >= ix.cellsOf.size()) {
            ix.cellsOf.resize(size_t(*after) + 1);
        }
        auto &cells = ix.cellsOf[*after];
        cells.insert(std::lower_bound(cells.begin(), cells.end(), at), at);
        ix.addTemplate(*after, formulas.at(*after));
    }
}

void SheetData::putFormat(int col, int row, quint32 format)
{
    if (cell(col, row).format() == format) {
        return;
    }
    Column::Entry &e = writableEntry(col, row);
    const int slot = e.chunk->slotFor(row - e.first, e.span);
    e.chunk->setFormat(slot, format);
}

void SheetData::putCell(int col, int row, const Cell &src, QStringView text)
{
    putContent(col, row, src.kind(), src.num, src.aux, text);
    putFormat(col, row, src.format());
}

void SheetData::putText(int col, int row, QStringView text)
{
    double v = 0;
    const Kind kind = textKind(text, &v);
    putContent(col, row, kind, v, 0, text);
}

void SheetData::putNew(int col, int row, Kind kind, double num, quint32 aux, QStringView text, quint32 format,
                       bool dense)
{
    Column::Entry &e = writableEntry(col, row, dense);
    Chunk &ch = *e.chunk;
    const int slot = ch.slotFor(row - e.first, e.span);
    ch.setFormat(slot, format);
    e.clearStale(row - e.first);
    noteChanged(col, row);
    if (kind != Kind::Empty) {
        setContent(ch, slot, kind, num, aux, text);
    }
}

void SheetData::putStored(int col, int row, const Cell &c, const TextRef &text)
{
    Column::Entry &e = writableEntry(col, row);
    Chunk &ch = *e.chunk;
    const int slot = ch.slotFor(row - e.first, e.span);
    releaseContent(ch, slot);
    ch.setFormat(slot, c.format());
    e.clearStale(row - e.first);
    noteChanged(col, row);
    if (c.kind() != Kind::Empty) {
        setStoredContent(ch, slot, c.kind(), c.num, c.aux, text);
    }
}

namespace {

// Whether a chunk holds nothing at all: no content, and only the default format.
bool blank(const Chunk &ch)
{
    return ch.data == 0 &&
           std::all_of(ch.palette.begin(), ch.palette.end(), [](quint32 f) { return f == 0; });
}

} // namespace

void SheetData::clearBlock(const CellRange &b, bool formatsToo)
{
    forUsedColumns(b.col1, b.col2, [&](int c) {
        Column &column = columns[size_t(c)];
        bool dropped = false;
        for (size_t p = column.lowerBound(b.row1);
             p < column.chunks.size() && column.chunks[p].first <= b.row2; ++p) {
            Column::Entry &e = column.chunks[p];
            if (formatsToo && e.first >= b.row1 && e.end() - 1 <= b.row2) {
                // Wholly inside: the chunk goes.
                if (const quint32 n = e.chunk->formulas) {
                    formulaCount -= n;
                    deps.reset();
                }
                noteChanged(c, e.first);
                e.chunk.reset();
                dropped = true;
                continue;
            }
            Chunk *w = nullptr;
            for (int s = e.chunk->lowerBound(b.row1 - e.first); s < e.chunk->slotCount(); ++s) {
                const int row = e.first + e.chunk->offsetOf(s);
                if (row > b.row2) {
                    break;
                }
                const Kind k = e.chunk->kind(s);
                if (k != Kind::Empty) {
                    noteChanged(c, row);
                    w = w ? w : &writable(e);
                    const quint32 templ = w->auxOf(s);
                    releaseContent(*w, s);
                    e.clearStale(row - e.first);
                    if (deps && isFormula(k)) {
                        formulaMoved(c, row, &templ, nullptr);
                    }
                }
                if (formatsToo && e.chunk->format(s) != 0) {
                    w = w ? w : &writable(e);
                    w->setFormat(s, 0);
                }
            }
            if (w && blank(*w)) {
                e.chunk.reset();
                dropped = true;
            }
        }
        if (dropped) {
            std::erase_if(column.chunks, [](const Column::Entry &e) { return !e.chunk; });
        }
    });
}

void SheetData::mapChunkFormats(Column::Entry &e, int row1, int row2, const std::vector<quint32> &remap)
{
    const auto to = [&remap](quint32 f) { return f < remap.size() && remap[f] != ~0u ? remap[f] : f; };
    const Chunk &ro = *e.chunk;
    const bool whole = row1 <= e.first && row2 >= e.end() - 1;
    if (whole) {
        std::vector<quint32> palette = ro.palette;
        std::transform(palette.begin(), palette.end(), palette.begin(), to);
        if (palette != ro.palette) {
            writable(e).palette = std::move(palette);
        }
    } else {
        for (int s = ro.lowerBound(row1 - e.first); s < e.chunk->slotCount(); ++s) {
            if (e.first + e.chunk->offsetOf(s) > row2) {
                break;
            }
            const quint32 f = e.chunk->format(s);
            if (to(f) != f) {
                writable(e).setFormat(s, to(f));
            }
        }
    }
    // The rows a sparse chunk stores nothing for hold the default format. (Once the chunk keeps
    // every row, those rows are its slots of the default format: the ones mapped above hold
    // to(0) already.)
    if (!e.chunk->dense && to(0) != 0) {
        for (int r = std::max(row1, e.first); r <= std::min(row2, e.end() - 1); ++r) {
            Chunk &w = writable(e);
            int slot = w.find(r - e.first);
            if (slot < 0) {
                slot = w.slotFor(r - e.first, e.span);
            }
            if (w.format(slot) == 0) {
                w.setFormat(slot, to(0));
            }
        }
    }
}

void SheetData::fillFormat(int col, int row1, int row2, quint32 format)
{
    Column &column = columns[size_t(col)];
    size_t at = column.lowerBound(row1);
    for (int r = row1; r <= row2;) {
        const int end = std::min((r & ~kChunkMask) + kChunkRows, row2 + 1);
        Column::Entry e;
        e.first = r;
        e.span = end - r;
        e.chunk = makeChunk();
        e.chunk->dense = true;
        e.chunk->kinds = PackedArray(quint32(e.span), 0);
        e.chunk->palette = {format};
        e.chunk->formats = PackedArray(quint32(e.span), 0);
        e.chunk->aux = PackedArray(quint32(e.span), 0);
        column.chunks.insert(column.chunks.begin() + qsizetype(at++), std::move(e));
        r = end;
    }
    noteColumnUsed(col);
}

void SheetData::resize(int cols, int rows)
{
    cols = std::clamp(cols, 0, kMaxSheetCols);
    rows = std::clamp(rows, 0, kMaxSheetRows);
    if (rows < maxRows && !columns.empty()) {
        clearBlock(CellRange{0, rows + 1, maxCols, maxRows}, true);
    }
    for (size_t c = size_t(cols) + 1; c < columns.size(); ++c) {
        for (const auto &e : columns[c].chunks) {
            formulaCount -= e.chunk->formulas;
        }
    }
    columns.resize(size_t(cols) + 1);
    const bool fresh = colInfo.empty();
    colInfo.resize(size_t(cols) + 1);
    if (fresh) {
        colInfo[0].width = kDefaultRowHeaderWidth;
    }
    const bool fewerColumns = cols < maxCols;
    maxCols = cols;
    maxRows = rows;
    rebuildUsedColumns();
    if (fewerColumns) {
        deps.reset();
    }
    invalidateValues();
}

void SheetData::rebuildUsedColumns()
{
    usedColumns.assign((size_t(maxCols) + 64) / 64, 0);
    for (int c = 0; c <= maxCols && size_t(c) < columns.size(); ++c) {
        if (!columns[size_t(c)].chunks.empty()) {
            noteColumnUsed(c);
        }
    }
}

// --- Moving rows ---

void SheetData::split(int col, size_t p, int row)
{
    Column &column = columns[size_t(col)];
    const Column::Entry old = std::move(column.chunks[p]);
    const Chunk &ch = *old.chunk;
    const int cut = row - old.first;
    ChunkBuilder builder;
    std::vector<Column::Entry> parts;
    for (const auto &[from, to] : {std::pair{0, cut}, std::pair{cut, old.span}}) {
        builder.start(to - from, ch.dense, ch.pool); // texts in a pool stay there
        for (int s = ch.lowerBound(from); s < ch.slotCount() && ch.offsetOf(s) < to; ++s) {
            builder.addCell(ch.offsetOf(s) - from, ch, s);
        }
        if (auto made = builder.finish()) {
            Column::Entry e;
            e.first = old.first + from;
            e.span = to - from;
            e.chunk = std::move(made);
            parts.push_back(std::move(e));
        }
    }
    column.chunks.erase(column.chunks.begin() + qsizetype(p));
    column.chunks.insert(column.chunks.begin() + qsizetype(p), std::make_move_iterator(parts.begin()),
                         std::make_move_iterator(parts.end()));
}

void SheetData::truncate(int col)
{
    Column &column = columns[size_t(col)];
    while (!column.chunks.empty() && column.chunks.back().first > maxRows) {
        formulaCount -= column.chunks.back().chunk->formulas;
        column.chunks.pop_back();
    }
    if (!column.chunks.empty() && column.chunks.back().end() > maxRows + 1) {
        Column::Entry &e = column.chunks.back();
        const int keep = maxRows + 1 - e.first;
        Chunk &ch = writable(e);
        const quint32 before = ch.formulas;
        ch.removeRows(keep, e.span - keep);
        formulaCount -= before - ch.formulas;
        e.span = keep;
        e.stale.clear();
    }
}

void SheetData::insertRows(int col, int row, int count)
{
    noteChanged(col, row);
    Column &column = columns[size_t(col)];
    size_t p = column.lowerBound(row);
    if (p < column.chunks.size() && column.chunks[p].first < row) {
        Column::Entry &e = column.chunks[p];
        if (count <= kInsertInPlace && e.span + count <= kMaxChunkSpan) {
            writable(e).insertRows(row - e.first, count);
            e.span += count;
            e.stale.clear();
        } else {
            split(col, p, row);
        }
        p = column.lowerBound(row);
        if (p < column.chunks.size() && column.chunks[p].first < row) {
            ++p; // the chunk that grew keeps its first row
        }
    }
    for (; p < column.chunks.size(); ++p) {
        column.chunks[p].first += count;
    }
    truncate(col);
}

void SheetData::removeRows(int col, int row, int count)
{
    noteChanged(col, row);
    Column &column = columns[size_t(col)];
    const int end = row + count;
    bool dropped = false;
    for (size_t p = column.lowerBound(row); p < column.chunks.size(); ++p) {
        Column::Entry &e = column.chunks[p];
        if (e.first >= end) {
            e.first -= count;
            continue;
        }
        const int a = std::max(row, e.first);
        const int b = std::min(end, e.end());
        if (a == e.first && b == e.end()) {
            formulaCount -= e.chunk->formulas;
            e.chunk.reset();
            dropped = true;
            continue;
        }
        Chunk &ch = writable(e);
        const quint32 before = ch.formulas;
        ch.removeRows(a - e.first, b - a);
        formulaCount -= before - ch.formulas;
        e.span -= b - a;
        e.first = std::min(e.first, row);
        e.stale.clear();
    }
    if (dropped) {
        std::erase_if(column.chunks, [](const Column::Entry &e) { return !e.chunk; });
    }
}

void SheetData::moveRow(int col, int from, int to)
{
    if (from == to) {
        return;
    }
    const Cell c = cell(col, from);
    std::string bytes;
    TextRef text;
    if (isText(c.kind())) {
        const TextRef t = textOf(col, from);
        bytes.assign(t.data, t.size);
        text = TextRef{bytes.data(), t.size, t.ascii};
    }
    removeRows(col, from, 1);
    insertRows(col, to, 1);
    if (isStored(c)) {
        putStored(col, to, c, text);
    }
}

namespace {

// Where the texts of the chunks a permutation makes are kept.
struct TextPlan {
    ChunkBuilder::Pool pool;   // null: each new chunk copies its texts into a buffer of its own
    std::vector<quint32> base; // by source chunk: what its text places move by in `pool`
    std::vector<quint16> map;  // when not empty: a place moved by its base -> its place in `pool`
};

// Texts each kept once, while they fit in places of two bytes.
class PoolInterner {
public:
    // The place of `t`, stored when it is new; false when the pool is full.
    bool place(const TextRef &t, quint32 *at)
    {
        const quint32 header = (t.size << 1) | (t.ascii ? 1 : 0);
        const quint64 h = textHash(header, t.data, t.size);
        const size_t mask = m_table.size() - 1;
        size_t probe = size_t(h) & mask;
        for (; m_table[probe] != 0; probe = (probe + 1) & mask) {
            const quint32 stored = m_table[probe] - 1;
            const TextRef s = readTextAt(m_bytes.data(), stored);
            if (s.size == t.size && s.ascii == t.ascii && sameBytes(s.data, t.data, t.size)) {
                *at = stored;
                return true;
            }
        }
        if (m_count >= kMostTexts || m_bytes.size() + storedTextSize(t) > 0x10000) {
            return false;
        }
        *at = quint32(m_bytes.size());
        appendTextHeader(m_bytes, t.size, t.ascii);
        m_bytes.insert(m_bytes.end(), t.data, t.data + t.size);
        m_table[probe] = *at + 1;
        ++m_count;
        return true;
    }
    std::vector<char> take() { return std::move(m_bytes); }

private:
    static constexpr int kMostTexts = 4096;
    std::vector<char> m_bytes;
    std::vector<quint32> m_table = std::vector<quint32>(size_t(kMostTexts) * 2, 0); // place + 1
    int m_count = 0;
};

// The pool the chunks made from `source` (covering `rows` rows) share: the one the source chunks
// share already, or one made of their buffers (the shared one first, its places kept, then the
// buffers of chunks written to since, which keep texts of their own); none when they share
// different ones or hold no text.
// `copyShared`: a shared buffer may be copied into the new one (the rows hold most of its texts).
TextPlan planTexts(const std::vector<Column::Entry> &source, qint64 rows, bool copyShared)
{
    TextPlan plan;
    const ChunkBuilder::Pool *shared = nullptr;
    size_t own = 0;
    bool anyOwn = false;
    for (const Column::Entry &e : source) {
        const Chunk &ch = *e.chunk;
        if (ch.pool) {
            if (shared && *shared != ch.pool) {
                return {};
            }
            shared = &ch.pool;
        } else if (!ch.arena.empty()) {
            anyOwn = true;
            own += ch.arena.size();
        }
    }
    if (shared && !anyOwn) {
        plan.pool = *shared; // kept as it is: the places do not change
        plan.base.assign(source.size(), 0);
        return plan;
    }
    const size_t sharedBytes = shared ? (*shared)->size() : 0;
    if (!anyOwn || (shared && !copyShared) || sharedBytes + own > size_t(0xFFFFFFF0)) {
        return {};
    }
    plan.base.resize(source.size());
    // Few distinct texts (a product line, a vendor) are kept once each: their places take a byte
    // or two. The map of places costs two bytes per byte of the old buffers, tried only where that
    // is no more than what the new chunks' places cost.
    if (!shared && own <= size_t(rows) * 2) {
        PoolInterner interner;
        plan.map.resize(own);
        bool fits = true;
        size_t base = 0;
        for (size_t i = 0; i < source.size() && fits; ++i) {
            plan.base[i] = quint32(base);
            const std::vector<char> &arena = source[i].chunk->arena;
            for (size_t at = 0; at < arena.size();) {
                const TextRef t = readTextAt(arena.data(), quint32(at));
                quint32 place = 0;
                if (!interner.place(t, &place)) {
                    fits = false;
                    break;
                }
                plan.map[base + at] = quint16(place);
                at += storedTextSize(t);
            }
            base += arena.size();
        }
        if (fits) {
            plan.pool = std::make_shared<const TextPool>(interner.take());
            return plan;
        }
        plan.map = {};
    }
    // Else the buffers one after the other, copied on the threads in pieces of at most a few
    // megabytes: the shared one (its chunks' places stay), then each chunk's own.
    struct Piece {
        const char *from;
        size_t to;
        size_t size;
    };
    constexpr size_t kPieceBytes = size_t(4) << 20;
    std::vector<Piece> pieces;
    for (size_t at = 0; at < sharedBytes; at += kPieceBytes) {
        pieces.push_back(Piece{(*shared)->data() + at, at, std::min(kPieceBytes, sharedBytes - at)});
    }
    size_t base = sharedBytes;
    for (size_t i = 0; i < source.size(); ++i) {
        const Chunk &ch = *source[i].chunk;
        plan.base[i] = ch.pool ? 0 : quint32(base);
        if (!ch.pool && !ch.arena.empty()) {
            pieces.push_back(Piece{ch.arena.data(), base, ch.arena.size()});
            base += ch.arena.size();
        }
    }
    std::vector<char> bytes;
    bytes.reserve(base);
    preferLargePages(bytes.data(), base);
    bytes.resize(base);
    parallelFor(pieces.size(), qint64(base / 8), [&](size_t p0, size_t p1) {
        for (size_t p = p0; p < p1; ++p) {
            std::memcpy(bytes.data() + pieces[p].to, pieces[p].from, pieces[p].size);
        }
    });
    plan.pool = std::make_shared<const TextPool>(std::move(bytes));
    return plan;
}

} // namespace

void SheetData::permuteRows(int col, int row1, int row2, const RowList &order)
{
    noteChanged(col, row1);
    Column &column = columns[size_t(col)];
    size_t p = column.lowerBound(row1);
    if (p < column.chunks.size() && column.chunks[p].first < row1) {
        split(col, p, row1);
    }
    p = column.lowerBound(row2 + 1);
    if (p < column.chunks.size() && column.chunks[p].first <= row2) {
        split(col, p, row2 + 1);
    }
    const size_t from = column.lowerBound(row1);
    const size_t to = column.lowerBound(row2 + 1);
    if (from == to) {
        return; // nothing stored: nothing moves
    }
    // The chunks of the rows are the source of the new ones.
    std::vector<Column::Entry> source(std::make_move_iterator(column.chunks.begin() + qsizetype(from)),
                                      std::make_move_iterator(column.chunks.begin() + qsizetype(to)));
    column.chunks.erase(column.chunks.begin() + qsizetype(from), column.chunks.begin() + qsizetype(to));
    qint64 slotTotal = 0;
    for (const Column::Entry &e : source) {
        slotTotal += e.chunk->slotCount();
    }
    const bool dense = isDense(slotTotal, qint64(row2) - row1 + 1);
    // A buffer the moved chunks share is copied into the new one only when the other chunks of the
    // column that use it cover few rows (the row of titles above a list): else the copy would cost
    // far more than the rows' own texts.
    const ChunkBuilder::Pool *oldPool = nullptr;
    for (const Column::Entry &e : source) {
        if (e.chunk->pool) {
            oldPool = &e.chunk->pool;
            break;
        }
    }
    qint64 rowsBesides = 0;
    for (const Column::Entry &e : column.chunks) {
        rowsBesides += oldPool && e.chunk->pool == *oldPool ? e.span : 0;
    }
    const qint64 rows = qint64(row2) - row1 + 1;
    const TextPlan texts = planTexts(source, rows, rowsBesides <= rows / 8);
    const ChunkBuilder::Pool replaced = oldPool && texts.pool != *oldPool ? *oldPool : nullptr;
    if (texts.pool) {
        // The old buffers' texts are in the pool: a chunk no copy of the sheet shares gives its
        // buffer back now, for the new chunks to be made in.
        for (Column::Entry &e : source) {
            if (e.chunk.use_count() == 1) {
                e.chunk->arena = {};
            }
        }
    }
    const quint16 *placeMap = texts.map.empty() ? nullptr : texts.map.data();
    // What finding a row's slot needs of each source chunk, side by side: the rows are taken in
    // random order, and reading each chunk where it stands would touch a page of its own per row
    // (thousands of chunks in a large column, more than the processor keeps addresses of).
    struct Source {
        int first;
        int end;
        int denseSlots; // the slots of a dense chunk; -1 for a sparse one
        const Chunk *chunk;
        ChunkView view;
    };
    std::vector<Source> sources(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        const Chunk *ch = source[i].chunk.get();
        sources[i] = Source{source[i].first, source[i].end(), ch->dense ? ch->slotCount() : -1, ch,
                            ChunkView(*ch, texts.pool ? texts.base[i] : 0)};
    }
    // Where to look for a row: the first source chunk ending after the start of its block.
    std::vector<quint32> start(size_t(rows >> kChunkShift) + 1);
    for (size_t k = 0, i = 0; k < start.size(); ++k) {
        const int r = row1 + int(k << kChunkShift);
        while (i < sources.size() && sources[i].end <= r) {
            ++i;
        }
        start[k] = quint32(i);
    }
    // The new chunks follow the grid of kChunkRows rows.
    std::vector<std::pair<int, int>> blocks;
    for (int r = row1; r <= row2;) {
        const int end = std::min((r & ~kChunkMask) + kChunkRows, row2 + 1);
        blocks.emplace_back(r, end);
        r = end;
    }
    std::vector<std::shared_ptr<Chunk>> made(blocks.size());
    // The new chunks' arrays take memory of their own, whichever thread builds them: when the old
    // chunks go, their memory is whole and free for the next column.
    const MemoryGroups group(1);
    parallelFor(blocks.size(), qint64(rows) * 4, [&](size_t b0, size_t b1) {
        const MemoryGroups::Use use(group, 0);
        ChunkBuilder builder;
        // Where each row of a new chunk comes from: a chunk (null: none holds the row) and a slot.
        std::vector<const Source *> from(static_cast<size_t>(kChunkRows));
        std::vector<const ChunkView *> views(static_cast<size_t>(kChunkRows));
        std::vector<quint32> fromSlot(static_cast<size_t>(kChunkRows));
        for (size_t b = b0; b < b1; ++b) {
            const auto [first, end] = blocks[b];
            builder.start(end - first, dense, texts.pool);
            for (int r = first; r < end; ++r) {
                const int src = row1 + int(order[size_t(r - row1)]);
                size_t i = start[size_t(src - row1) >> kChunkShift];
                while (i < sources.size() && sources[i].end <= src) {
                    ++i;
                }
                const Source *e = i < sources.size() && sources[i].first <= src ? &sources[i] : nullptr;
                int slot = -1;
                if (e) {
                    const int offset = src - e->first;
                    slot =
                        e->denseSlots >= 0 ? (offset < e->denseSlots ? offset : -1) : e->chunk->find(offset);
                }
                from[size_t(r - first)] = slot >= 0 ? e : nullptr;
                views[size_t(r - first)] = slot >= 0 ? &e->view : nullptr;
                fromSlot[size_t(r - first)] = quint32(std::max(slot, 0));
            }
            if (dense) {
                builder.gather(views.data(), fromSlot.data(), end - first, placeMap);
            } else {
                for (int k = 0; k < end - first; ++k) {
                    const Source *e = from[size_t(k)];
                    const int s = int(fromSlot[size_t(k)]);
                    if (!e || !e->chunk->stored(s)) {
                        continue;
                    }
                    if (texts.pool) {
                        builder.addCellPlaced(k, *e->chunk, s, e->view.placeBase(), placeMap);
                    } else {
                        builder.addCell(k, *e->chunk, s);
                    }
                }
            }
            made[b] = builder.finish();
        }
    });
    std::vector<Column::Entry> fresh;
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (made[b]) {
            Column::Entry e;
            e.first = blocks[b].first;
            e.span = blocks[b].second - blocks[b].first;
            e.chunk = std::move(made[b]);
            fresh.push_back(std::move(e));
        }
    }
    source.clear(); // the old cells go before the column takes the new ones
    // The other chunks of the column take their few texts out of a buffer the moved ones left, so
    // that it can go.
    if (replaced) {
        for (Column::Entry &e : column.chunks) {
            if (e.chunk->pool == replaced) {
                writable(e).compact();
            }
        }
    }
    column.chunks.insert(column.chunks.begin() + qsizetype(from), std::make_move_iterator(fresh.begin()),
                         std::make_move_iterator(fresh.end()));
}

bool SheetData::rowsHoldData(int col1, int col2, int row1, int row2) const
{
    bool found = false;
    forUsedColumns(col1, col2, [&](int c) {
        found = found || !forSlots(c, row1, std::min(row2, maxRows), [](int, const Chunk &ch, int, int s) {
                    return ch.kind(s) == Kind::Empty;
                });
    });
    return found;
}

int SheetData::lastStoredRow(int col1, int col2, int row1, int row2) const
{
    row1 = std::max(row1, 0);
    row2 = std::min(row2, maxRows);
    int last = -1;
    forUsedColumns(col1, col2, [&](int c) {
        const Column &column = columns[size_t(c)];
        const size_t firstPos = column.lowerBound(std::max(row1, last + 1));
        for (size_t p = column.lowerBound(row2 + 1) + 1; p-- > firstPos;) {
            if (p >= column.chunks.size()) {
                continue;
            }
            const Column::Entry &e = column.chunks[p];
            const Chunk &ch = *e.chunk;
            for (int s = ch.lowerBound(row2 - e.first + 1); s-- > 0;) {
                const int row = e.first + ch.offsetOf(s);
                if (row < row1 || row <= last) {
                    break;
                }
                if (ch.stored(s)) {
                    last = row;
                    return;
                }
            }
        }
    });
    return last;
}

int SheetData::lastDataRow() const
{
    int last = 0;
    forUsedColumns(1, maxCols, [&](int c) {
        const auto &chunks = columns[size_t(c)].chunks;
        for (size_t p = chunks.size(); p-- > 0;) {
            const Column::Entry &e = chunks[p];
            const Chunk &ch = *e.chunk;
            if (e.end() - 1 <= last) {
                return;
            }
            if (ch.data == 0) {
                continue;
            }
            for (int s = ch.slotCount(); s-- > 0;) {
                const int row = e.first + ch.offsetOf(s);
                if (row <= last || row < 1) {
                    break;
                }
                if (row <= maxRows && ch.kind(s) != Kind::Empty) {
                    last = row;
                    return;
                }
            }
        }
    });
    return last;
}

int SheetData::lastDataCol() const
{
    for (int c = maxCols; c >= 1; --c) {
        if (!columns[size_t(c)].chunks.empty() && rowsHoldData(c, c, 1, maxRows)) {
            return c;
        }
    }
    return 0;
}

QString SheetData::numberText(const Format &f, double value) const
{
    switch (f.type) {
    case CellType::Float: return floatText(value, f.flt);
    case CellType::Integer: return integerText(value);
    case CellType::Text: break;
    }
    return plainNumberText(value);
}

QString SheetData::displayText(int col, int row) const
{
    const Cell c = cell(col, row);
    switch (c.kind()) {
    case Kind::Empty: return {};
    case Kind::Text: return textOf(col, row).toString();
    case Kind::TextNumber: {
        const Format &f = formats.at(c.format());
        return f.type == CellType::Text ? textOf(col, row).toString() : numberText(f, c.num);
    }
    case Kind::Number:
    case Kind::Formula: return numberText(formats.at(c.format()), c.num);
    case Kind::FormulaError: return kFormulaError;
    }
    return {};
}

// --- Recalculation ---

void SheetData::invalidateAll()
{
    deps.reset();
    invalidateValues();
}

void SheetData::shiftDependencies(int row, int count)
{
    if (!deps || count == 0) {
        return;
    }
    DependencyIndex &ix = writableDeps();
    for (std::vector<quint64> &cells : ix.cellsOf) {
        // Every column moves alike, so each column's cells stay in row order.
        size_t out = 0;
        for (const quint64 at : cells) {
            const int r = int(quint32(at));
            if (r < row) {
                cells[out++] = at;
            } else if (count > 0 || r >= row - count) {
                cells[out++] = DependencyIndex::pack(int(at >> 32), r + count);
            } // else its row was deleted
        }
        cells.resize(out);
    }
}

void SheetData::invalidateValues()
{
    knownSums.clear();
    changed.clear();
    marked.clear();
    anyStale = false;
    // Chunks of one span share their bits until one of them changes.
    std::shared_ptr<std::vector<quint64>> all;
    int allSpan = -1;
    for (Column &column : columns) {
        for (Column::Entry &e : column.chunks) {
            if (e.chunk->formulas > 0) {
                if (e.span != allSpan) {
                    all = StaleBits::allSet(e.span);
                    allSpan = e.span;
                }
                e.stale.setAll(all);
                anyStale = true;
            } else {
                e.stale.clear();
            }
        }
    }
}

void SheetData::ensureDeps()
{
    if (formulaCount > 0 && !deps) {
        buildDeps();
    }
}

void SheetData::buildDeps()
{
    // Calls run(col, row, count, id) for runs of formula cells of one template, column by column,
    // row by row. A chunk whose cells are all formulas of one template (a price list's retail
    // prices) is one run.
    const auto forFormulaRuns = [this](auto run) {
        forUsedColumns(0, maxCols, [&](int c) {
            for (const Column::Entry &e : columns[size_t(c)].chunks) {
                const Chunk &ch = *e.chunk;
                if (ch.formulas == 0) {
                    continue;
                }
                if (ch.dense && ch.kinds.isUniform() && isFormula(Kind(ch.kinds.uniformValue())) &&
                    ch.aux.isUniform()) {
                    run(c, e.first, ch.slotCount(), ch.aux.uniformValue());
                    continue;
                }
                for (int s = 0; s < ch.slotCount(); ++s) {
                    if (isFormula(ch.kind(s))) {
                        run(c, e.first + ch.offsetOf(s), 1, ch.auxOf(s));
                    }
                }
            }
        });
    };
    // Counted first, so that each template's list is made once at its size: a million formulas
    // cost two passes, not a list copied as it grows.
    std::vector<size_t> counts(formulas.size(), 0);
    forFormulaRuns([&counts](int, int, int n, quint32 id) { counts[id] += size_t(n); });
    auto ix = std::make_shared<DependencyIndex>();
    ix->cellsOf.resize(formulas.size());
    for (size_t id = 0; id < counts.size(); ++id) {
        ix->cellsOf[id].reserve(counts[id]);
    }
    forFormulaRuns([&ix](int c, int row, int n, quint32 id) {
        std::vector<quint64> &cells = ix->cellsOf[id];
        for (int i = 0; i < n; ++i) {
            cells.push_back(DependencyIndex::pack(c, row + i));
        }
    });
    for (quint32 id = 0; id < ix->cellsOf.size(); ++id) {
        if (!ix->cellsOf[id].empty()) {
            ix->addTemplate(id, formulas.at(id));
        }
    }
    deps = std::move(ix);
}

namespace {

using Value = KnownSums::Total;

// Ranges at least this large are summed once per recalculation, however many formulas read them.
constexpr qint64 kRememberedRangeArea = 64;

// The places x (columns or rows) from which a read running from `a` to `b` along one axis covers
// some of w1..w2. An absolute end is the number itself, a relative one an offset from x.
bool readerSpan(int a, bool aAbs, int b, bool bAbs, int w1, int w2, int size, int *lo, int *hi)
{
    int l = 0;
    int h = size;
    if (aAbs && bAbs) {
        if (a > b || b < w1 || a > w2) {
            return false;
        }
    } else if (!aAbs && !bAbs) {
        if (a > b) {
            return false; // runs backwards from everywhere
        }
        l = w1 - b;
        h = w2 - a;
    } else if (aAbs) {
        if (a > w2) {
            return false;
        }
        l = std::max(w1, a) - b;
    } else {
        if (b < w1) {
            return false;
        }
        h = std::min(w2, b) - a;
    }
    *lo = std::max(l, 0);
    *hi = std::min(h, size);
    return *lo <= *hi;
}

// Computes formulas that are out of date, each after the formulas it reads: one formula and what
// it reads (settle), or every one of the sheet (runAll); markReached marks out of date what changed
// blocks reach, to be settled. A formula that reads itself through a chain of formulas (a cycle), divides
// by zero, overflows or reads outside the sheet gets the error value; formulas reading an error
// value get it too. The order is kept on an explicit stack, so long chains of formulas need no
// deep recursion.
class Recalc {
public:
    explicit Recalc(SheetData &d) : m_d(d) {}

    void runAll()
    {
        m_d.forUsedColumns(0, m_d.maxCols, [&](int c) {
            const auto &chunks = m_d.columns[size_t(c)].chunks;
            for (size_t p = 0; p < chunks.size(); ++p) {
                if (chunks[p].stale.empty()) {
                    continue;
                }
                const Chunk *ch = chunks[p].chunk.get();
                for (int s = 0; ch->formulas > 0 && s < ch->slotCount(); ++s) {
                    const int off = ch->offsetOf(s);
                    if (chunks[p].isStale(off) && isFormula(ch->kind(s))) {
                        settle(c, chunks[p].first + off);
                        ch = chunks[p].chunk.get(); // a store may have copied it
                    }
                }
            }
        });
        for (Column &column : m_d.columns) {
            for (Column::Entry &e : column.chunks) {
                e.stale.clear();
            }
        }
        m_d.anyStale = false;
    }

    // Marks out of date the formulas inside `blocks` and every formula reading them, directly or
    // through other formulas; `order` gets each one it marks, a formula before those reading it.
    // A formula already out of date is passed over: what reads it is out of date too.
    void markReached(const std::vector<CellRange> &blocks, std::vector<quint64> *order)
    {
        auto mark = [&](quint64 at) {
            const int c = int(at >> 32);
            const int r = int(quint32(at));
            Column &column = m_d.columns[size_t(c)];
            const int p = column.position(r);
            if (p < 0) {
                return;
            }
            Column::Entry &e = column.chunks[size_t(p)];
            // A formula out of date already has every formula reading it out of date too.
            if (!e.isStale(r - e.first)) {
                e.markStale(r - e.first);
                m_d.anyStale = true;
                order->push_back(at);
            }
        };
        for (const CellRange &b : blocks) {
            formulasIn(b, mark);
            dependents(b, mark);
        }
        for (size_t i = 0; i < order->size(); ++i) {
            const int c = int((*order)[i] >> 32);
            const int r = int(quint32((*order)[i]));
            dependents(CellRange{c, r, c, r}, mark);
        }
    }

    void settle(int col, int row)
    {
        m_stack.push_back({col, row});
        while (!m_stack.empty()) {
            const auto [c, r] = m_stack.back();
            const quint64 at = DependencyIndex::pack(c, r);
            Column &column = m_d.columns[size_t(c)];
            const int pos = column.position(r);
            Column::Entry *e = pos < 0 ? nullptr : &column.chunks[size_t(pos)];
            const int slot = e ? e->chunk->find(r - e->first) : -1;
            if (slot < 0 || !e->isStale(r - e->first) || !isFormula(e->chunk->kind(slot))) {
                if (e) {
                    e->clearStale(r - e->first);
                }
                if (!m_running.isEmpty()) {
                    m_running.remove(at);
                }
                m_stack.pop_back();
                continue;
            }
            const size_t before = m_stack.size();
            m_current = at;
            const Value v = evaluate(c, r, e->chunk->auxOf(slot));
            m_current = ~quint64(0);
            if (m_stack.size() > before && !m_readError) {
                m_running.insert(at);
                continue; // formulas it reads come first; then it is evaluated again
            }
            store(*e, slot, v);
            e->clearStale(r - e->first);
            if (!m_running.isEmpty()) {
                m_running.remove(at);
            }
            if (m_stack.size() == before) {
                m_stack.pop_back();
            } // else what it put on the stack is computed next; its own entry is passed over
        }
    }

private:
    // Calls mark() for every formula cell inside `b`.
    template <typename Mark> void formulasIn(const CellRange &b, Mark mark) const
    {
        if (b.col1 == b.col2 && b.row1 == b.row2) {
            if (isFormula(m_d.kindAt(b.col1, b.row1))) {
                mark(DependencyIndex::pack(b.col1, b.row1));
            }
            return;
        }
        m_d.forUsedColumns(b.col1, b.col2, [&](int c) {
            m_d.forSlots(c, b.row1, b.row2, [&](int row, const Chunk &ch, int, int s) {
                if (isFormula(ch.kind(s))) {
                    mark(DependencyIndex::pack(c, row));
                }
                return true;
            });
        });
    }

    // Calls mark() for every formula cell that reads a cell of `b`.
    template <typename Mark> void dependents(const CellRange &b, Mark mark)
    {
        const DependencyIndex &ix = *m_d.deps;
        for (size_t i = 0; i < ix.reads.size(); ++i) {
            const DependencyIndex::Read &read = ix.reads[i];
            CellRange span;
            if (!readerSpan(read.first.col, read.first.colAbs, read.last.col, read.last.colAbs, b.col1,
                            b.col2, m_d.maxCols, &span.col1, &span.col2) ||
                !readerSpan(read.first.row, read.first.rowAbs, read.last.row, read.last.rowAbs, b.row1,
                            b.row2, m_d.maxRows, &span.row1, &span.row2) ||
                alreadyMarked(i, span)) {
                continue;
            }
            const auto &cells = ix.cellsOf[read.id];
            auto it =
                std::lower_bound(cells.begin(), cells.end(), DependencyIndex::pack(span.col1, span.row1));
            while (it != cells.end()) {
                const int c = int(*it >> 32);
                const int r = int(quint32(*it));
                if (c > span.col2) {
                    break;
                }
                if (r < span.row1) {
                    it = std::lower_bound(it, cells.end(), DependencyIndex::pack(c, span.row1));
                } else if (r > span.row2) {
                    it = std::lower_bound(it, cells.end(), DependencyIndex::pack(c + 1, span.row1));
                } else {
                    mark(*it);
                    ++it;
                }
            }
        }
    }

    // Whether the cells of read `read` inside `span` were all marked by an earlier search of the
    // same read; if not, `span` is remembered as searched. Many formulas reading one large range
    // (every cell of the range reaches all of them), or running totals, are then searched once,
    // not once for every cell that changes.
    bool alreadyMarked(size_t read, const CellRange &span)
    {
        const auto within = [](const CellRange &a, const CellRange &b) {
            return a.col1 >= b.col1 && a.col2 <= b.col2 && a.row1 >= b.row1 && a.row2 <= b.row2;
        };
        // Searches of one column are kept by column, wider ones by read.
        const quint64 key = (quint64(read) << 32) | quint32(span.col1 == span.col2 ? span.col1 : -1);
        const auto it = m_searched.find(key);
        if (it == m_searched.end()) {
            m_searched.insert(key, span);
            return false;
        }
        if (within(span, it.value())) {
            return true;
        }
        const auto area = [](const CellRange &a) {
            return qint64(a.col2 - a.col1 + 1) * qint64(a.row2 - a.row1 + 1);
        };
        if (area(span) > area(it.value())) {
            it.value() = span;
        }
        return false;
    }

    void store(Column::Entry &e, int slot, Value v)
    {
        const Kind kind = v.err ? Kind::FormulaError : Kind::Formula;
        const double num = v.err ? 0 : v.v;
        const Chunk &cur = *e.chunk;
        if (cur.kind(slot) == kind && std::bit_cast<quint64>(cur.num(slot)) == std::bit_cast<quint64>(num)) {
            return; // unchanged: a chunk shared with a copy of the sheet stays shared
        }
        if (e.chunk.use_count() > 1) {
            e.chunk = makeChunk(*e.chunk);
        } else {
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        e.chunk->kinds.set(quint32(slot), quint32(kind));
        e.chunk->setNum(slot, num);
    }

    // A cell's value for a formula. A formula not computed yet goes on the stack and reads as 0
    // for now: the formula reading it is evaluated again once it is done.
    Value readCell(int col, int row, Kind kind, double num, bool stale)
    {
        switch (kind) {
        case Kind::Empty:
        case Kind::Text: return {};
        case Kind::Number:
        case Kind::TextNumber: return {num, false};
        case Kind::Formula:
        case Kind::FormulaError: break;
        }
        if (!stale) {
            return {num, kind == Kind::FormulaError};
        }
        const quint64 at = DependencyIndex::pack(col, row);
        if (at == m_current || m_running.contains(at)) {
            return {0, true}; // it reads itself
        }
        m_stack.push_back({col, row});
        return {};
    }

    Value read(int col, int row)
    {
        if (!m_d.valid(col, row)) {
            return {0, true};
        }
        const Column &column = m_d.columns[size_t(col)];
        const int pos = column.position(row);
        if (pos < 0) {
            return {};
        }
        const Column::Entry &e = column.chunks[size_t(pos)];
        const Chunk &ch = *e.chunk;
        const int slot = ch.find(row - e.first);
        if (slot < 0) {
            return {};
        }
        const Kind kind = ch.kind(slot);
        return readCell(col, row, kind, ch.num(slot), isFormula(kind) && e.isStale(row - e.first));
    }

    // Visits only the cells the range holds: columns with chunks, chunks inside it, stored slots.
    Value sumRange(const FormulaRef &a, const FormulaRef &b, int col, int row)
    {
        const int c1 = a.colAt(col);
        const int r1 = a.rowAt(row);
        const int c2 = b.colAt(col);
        const int r2 = b.rowAt(row);
        if (c1 > c2 || r1 > r2) {
            return {}; // a range that runs backwards holds no cells
        }
        if (!m_d.valid(c1, r1) || !m_d.valid(c2, r2)) {
            return {0, true};
        }
        const std::pair<quint64, quint64> key{DependencyIndex::pack(c1, r1), DependencyIndex::pack(c2, r2)};
        KnownSums &known = m_d.knownSums;
        const bool remember = qint64(c2 - c1 + 1) * qint64(r2 - r1 + 1) >= kRememberedRangeArea;
        Value total;
        int from = r1; // rows from..r2 are still to be summed
        if (c1 == c2) {
            // A sum down one column goes on from the longest sum known from the same top row that
            // ends within it, adding the same cells in the same order: running totals
            // ("sum(R1C:R[-1]C)") each cost what they add, not what they hold, in whatever order
            // they are read.
            const auto sums = known.columns.constFind(DependencyIndex::pack(c1, r1));
            if (sums != known.columns.constEnd()) {
                auto it = sums->upper_bound(r2);
                if (it != sums->begin()) {
                    --it;
                    total = it->second;
                    from = it->first + 1;
                }
            }
            if (total.err || from > r2) {
                return total;
            }
        } else if (remember) {
            if (const auto it = known.ranges.constFind(key); it != known.ranges.constEnd()) {
                return it.value();
            }
        }
        const size_t stackBefore = m_stack.size();
        m_d.forUsedColumns(c1, c2, [&](int c) {
            if (total.err) {
                return;
            }
            const auto &chunks = m_d.columns[size_t(c)].chunks;
            m_d.forSlots(c, from, r2, [&](int r, const Chunk &ch, int pos, int s) {
                const Kind kind = ch.kind(s);
                if (kind == Kind::Empty) {
                    return true;
                }
                ++m_d.cellsSummed;
                const Column::Entry &e = chunks[size_t(pos)];
                const Value v = readCell(c, r, kind, ch.num(s), isFormula(kind) && e.isStale(r - e.first));
                if (v.err) {
                    total.err = true; // the sum is an error whatever else the range holds
                    return false;
                }
                total.v += v.v;
                return true;
            });
        });
        if (m_stack.size() != stackBefore) {
            // Formulas it reads are not computed yet: nothing to remember. They go on the stack in
            // reverse, so that they are computed top down: running totals then extend one sum.
            std::reverse(m_stack.begin() + qsizetype(stackBefore), m_stack.end());
            return total;
        }
        if (c1 == c2) {
            known.columns[DependencyIndex::pack(c1, r1)].emplace(r2, total);
        } else if (remember) {
            known.ranges.insert(key, total);
        }
        return total;
    }

    // The formula's value. An error read from a cell ends the evaluation at once (m_readError):
    // nothing else the formula reads can change that.
    Value evaluate(int col, int row, quint32 id)
    {
        ++m_d.evaluations;
        m_readError = false;
        const FormulaTemplate &t = m_d.formulas.at(id);
        m_values.resize(size_t(std::max(t.maxStack, 1)));
        Value *sp = m_values.data(); // next free slot
        for (const FormulaOp &op : t.code) {
            switch (op.code) {
            case FormulaOp::Number: *sp++ = {t.numbers[op.arg], false}; break;
            case FormulaOp::Ref:
            case FormulaOp::Range: {
                const FormulaRef &ref = t.refs[op.arg];
                const Value v = op.code == FormulaOp::Ref ? read(ref.colAt(col), ref.rowAt(row))
                                                          : sumRange(ref, t.refs[op.arg + 1], col, row);
                if (v.err) {
                    m_readError = true;
                    return v;
                }
                *sp++ = v;
                break;
            }
            case FormulaOp::Neg: sp[-1].v = -sp[-1].v; break;
            case FormulaOp::Add:
            case FormulaOp::Sub:
            case FormulaOp::Mul:
            case FormulaOp::Div: {
                const Value b = *--sp;
                Value &a = sp[-1];
                a.err = a.err || b.err;
                if (op.code == FormulaOp::Add) {
                    a.v += b.v;
                } else if (op.code == FormulaOp::Sub) {
                    a.v -= b.v;
                } else if (op.code == FormulaOp::Mul) {
                    a.v *= b.v;
                } else if (b.v == 0) {
                    a.err = true;
                } else {
                    a.v /= b.v;
                }
                break;
            }
            case FormulaOp::Round: {
                // As a cell showing that many decimals shows the value: 0 to 15, a whole number.
                const Value decimals = *--sp;
                Value &a = sp[-1];
                a.err = a.err || decimals.err || !(decimals.v >= 0 && decimals.v <= 15) ||
                        decimals.v != std::floor(decimals.v);
                if (!a.err) {
                    a.v = basic::roundShown(a.v, int(decimals.v));
                }
                break;
            }
            case FormulaOp::Sum: {
                Value total;
                for (quint32 i = 0; i < op.arg; ++i) {
                    const Value v = *--sp;
                    total.v += v.v;
                    total.err = total.err || v.err;
                }
                *sp++ = total;
                break;
            }
            }
        }
        Value result = m_values[0];
        if (!std::isfinite(result.v)) {
            result = {0, true};
        }
        return result;
    }

    SheetData &m_d;
    QSet<quint64> m_running; // formulas on the stack that wait for what they read
    quint64 m_current = ~quint64(0);
    QHash<quint64, CellRange> m_searched; // see alreadyMarked()
    std::vector<std::pair<int, int>> m_stack;
    std::vector<Value> m_values;
    bool m_readError = false;
};

} // namespace

void SheetData::recalc()
{
    changed.clear();
    marked.clear();
    if (formulaCount == 0) {
        return;
    }
    invalidateAll();
    Recalc(*this).runAll();
}

bool SheetData::contentChanged(const CellRange &block, std::vector<quint64> *reached)
{
    knownSums.clear();
    if (formulaCount == 0) {
        return false; // a formula written later is itself a change
    }
    if (reached && autoCalc && deps && block.row2 - block.row1 < kRowsMarkedAtOnce) {
        // An edit: what it reaches is marked now, and computed when read. (Without the index, as
        // after a sort, it is made at the next read, not at each of many edits.)
        if (!changed.empty()) {
            std::vector<CellRange> earlier;
            earlier.swap(changed);
            Recalc(*this).markReached(earlier, &marked);
        }
        const size_t from = marked.size();
        Recalc(*this).markReached({block}, &marked);
        reached->insert(reached->end(), marked.begin() + qsizetype(from), marked.end());
        return true;
    }
    if (changed.size() >= kMaxChangedBlocks) {
        invalidateAll();
        return false;
    }
    changed.push_back(block);
    return false;
}

void SheetData::update()
{
    std::vector<CellRange> blocks;
    blocks.swap(changed);
    std::vector<quint64> cells;
    cells.swap(marked);
    if (formulaCount == 0 || (blocks.empty() && cells.empty())) {
        return;
    }
    Recalc pass(*this);
    if (!blocks.empty()) {
        if (!deps) {
            buildDeps();
        }
        pass.markReached(blocks, &cells);
    }
    for (const quint64 at : cells) {
        const int c = int(at >> 32);
        const int r = int(quint32(at));
        if (valid(c, r)) { // the sheet may have grown smaller since
            pass.settle(c, r);
        }
    }
}

void SheetData::settle(int col, int row)
{
    if (autoCalc && isStale(col, row)) {
        Recalc(*this).settle(col, row);
    }
}

void SheetData::settleColumn(int col, int row1, int row2)
{
    if (!autoCalc || !anyStale) {
        return;
    }
    Recalc recalc(*this);
    const Column &column = columns[size_t(col)];
    for (size_t p = column.lowerBound(row1); p < column.chunks.size() && column.chunks[p].first <= row2;
         ++p) {
        if (column.chunks[p].stale.empty()) {
            continue;
        }
        const int first = column.chunks[p].first;
        const int last = std::min(column.chunks[p].end() - 1, row2);
        for (int r = std::max(row1, first); r <= last; ++r) {
            if (column.chunks[p].isStale(r - first)) {
                recalc.settle(col, r);
            }
        }
    }
}

} // namespace spread::detail
