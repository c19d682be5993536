/*
 * Stores arrays of 32-bit values in as few bytes per value as they need, plus texts in a compact
 * 8-bit form. Width 0 means that every element equals m_uniform and no bytes are kept. insert
 * widens the array when a value needs more bytes, and squeeze narrows it or makes it uniform
 * again. Texts are kept as plain bytes when they are ASCII. Otherwise each UTF-16 code unit,
 * surrogates included, is encoded alone in 1 to 3 bytes. TextRef reads them back, the encode
 * functions write them, and appendTextHeader writes a length header before a text in an arena.
 */
#include "components/spread/Packed.h"

#include <QtEndian>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spread::detail {

// Moving *this into `old` leaves the fresh zeroed bytes to fill. Each value is copied at the new
// width through old.at().
void PackedArray::widen(int width)
{
    ChunkVector<quint8> bytes(size_t(m_size) * size_t(width));
    const PackedArray old = std::move(*this);
    m_bytes = std::move(bytes);
    m_size = old.m_size;
    m_uniform = old.m_uniform;
    m_width = quint8(width);
    for (quint32 i = 0; i < m_size; ++i) {
        store(i, old.at(i));
    }
}

void PackedArray::insert(quint32 at, quint32 count, quint32 v)
{
    if (count == 0) {
        return;
    }
    // Stays uniform while every value matches. An empty array simply takes `v` as its one value.
    if (m_width == 0 && (v == m_uniform || m_size == 0)) {
        m_uniform = v;
        m_size += count;
        return;
    }
    if (widthFor(v) > m_width) {
        widen(widthFor(v));
    }
    const auto w = size_t(m_width);
    // Opens count * width zero bytes at the insertion point, then writes `v` into each new slot.
    m_bytes.insert(m_bytes.begin() + qsizetype(at * w), size_t(count) * w, quint8(0));
    m_size += count;
    for (quint32 i = at; i < at + count; ++i) {
        store(i, v);
    }
}

void PackedArray::erase(quint32 at, quint32 count)
{
    // `count` is clamped so the erase stops at the array's end. A uniform array only shrinks its
    // size.
    count = std::min(count, m_size - at);
    if (m_width != 0) {
        const auto w = size_t(m_width);
        m_bytes.erase(m_bytes.begin() + qsizetype(at * w), m_bytes.begin() + qsizetype((at + count) * w));
    }
    m_size -= count;
}

// One pass finds whether all values are equal and which is largest. Equal values go back to one
// uniform value, and otherwise the array takes the width that the largest value needs.
void PackedArray::squeeze()
{
    if (m_width == 0 || m_size == 0) {
        return;
    }
    const quint32 first = at(0);
    quint32 largest = 0;
    bool same = true;
    for (quint32 i = 0; i < m_size; ++i) {
        const quint32 v = at(i);
        same = same && v == first;
        largest = std::max(largest, v);
    }
    if (same) {
        fill(first);
        return;
    }
    const int width = widthFor(largest);
    if (width < m_width) {
        PackedArray narrow;
        narrow.m_size = m_size;
        narrow.m_width = quint8(width);
        narrow.m_bytes.resize(size_t(m_size) * size_t(width));
        for (quint32 i = 0; i < m_size; ++i) {
            narrow.store(i, at(i));
        }
        *this = std::move(narrow);
    } else {
        // Already at its narrowest, so only spare capacity left by erases and inserts is released.
        m_bytes.shrink_to_fit();
    }
}

// --- Texts ---

namespace {

// The code unit that starts at p; `len` gets its byte count.
inline char16_t decodeUnit(const quint8 *p, int *len)
{
    // A lead byte below 0x80 is one byte, one below 0xE0 starts two, and any other starts three.
    // 0xC3 0xA9 gives ((0x03) << 6) | 0x29 = 0xE9, "é".
    const quint8 b = p[0];
    if (b < 0x80) {
        *len = 1;
        return b;
    }
    if (b < 0xE0) {
        *len = 2;
        return char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
    }
    *len = 3;
    return char16_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
}

// Inverse of decodeUnit. U+00E9 is below 0x800 and gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 =
// 0xA9.
inline qsizetype encodeUnit(char16_t u, char *out)
{
    if (u < 0x80) {
        out[0] = char(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = char(0xC0 | (u >> 6));
        out[1] = char(0x80 | (u & 0x3F));
        return 2;
    }
    out[0] = char(0xE0 | (u >> 12));
    out[1] = char(0x80 | ((u >> 6) & 0x3F));
    out[2] = char(0x80 | (u & 0x3F));
    return 3;
}

} // namespace

// Every code unit has exactly one byte that is not a continuation byte (10xxxxxx), so counting
// those counts the units.
qsizetype TextRef::units() const
{
    if (ascii) {
        return size;
    }
    qsizetype n = 0;
    for (quint32 i = 0; i < size; ++i) {
        n += (quint8(data[i]) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

QString TextRef::toString() const
{
    if (ascii) {
        // ASCII bytes read the same as Latin-1.
        return QString::fromLatin1(data, qsizetype(size));
    }
    // The string is allocated at its exact length once, then filled unit by unit.
    QString out(units(), Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(out.data());
    const auto *p = reinterpret_cast<const quint8 *>(data);
    const quint8 *end = p + size;
    while (p < end) {
        int len = 0;
        *dst++ = decodeUnit(p, &len);
        p += len;
    }
    return out;
}

// The first up to eight bytes are packed big-endian and padded with zeros ("AB" gives
// 0x4142000000000000). Comparing two keys as integers orders the texts by their first eight bytes.
quint64 TextRef::prefixKey() const
{
    quint64 key = 0;
    const quint32 n = std::min<quint32>(size, 8);
    for (quint32 i = 0; i < n; ++i) {
        key |= quint64(quint8(data[i])) << (56 - 8 * i);
    }
    return key;
}

// `out` needs 2 * units() bytes.
void TextRef::writeUtf16Le(char *out) const
{
    const auto *p = reinterpret_cast<const quint8 *>(data);
    if (ascii) {
        quint32 i = 0;
#if defined(__SSE2__)
        // Interleaves eight ASCII bytes with zero bytes, giving sixteen bytes of UTF-16LE. The
        // loop below writes what is left.
        for (; i + 8 <= size; i += 8) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + size_t(2) * i),
                             _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
        }
#endif
        for (; i < size; ++i) {
            out[size_t(2) * i] = char(p[i]);
            out[size_t(2) * i + 1] = 0;
        }
        return;
    }
    const quint8 *end = p + size;
    while (p < end) {
        int len = 0;
        const char16_t u = decodeUnit(p, &len);
        out[0] = char(u & 0xFF);
        out[1] = char(u >> 8);
        out += 2;
        p += len;
    }
}

// ORs every unit together, so the result is below 0x80 only if each unit is. An empty text counts
// as ASCII.
bool isAscii(const char16_t *units, qsizetype n)
{
    char16_t any = 0;
    for (qsizetype i = 0; i < n; ++i) {
        any |= units[i];
    }
    return any < 0x80;
}

// `out` needs up to three bytes per unit. Returns how many bytes were written.
qsizetype encodeText8(const char16_t *units, qsizetype n, char *out)
{
    char *start = out;
    for (qsizetype i = 0; i < n; ++i) {
        out += encodeUnit(units[i], out);
    }
    return out - start;
}

qsizetype encodeText8FromLe(const char *bytes, qsizetype n, char *out, bool *ascii)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight ASCII code units at a time.
    const __m128i high = _mm_set1_epi16(qint16(0xFF80));
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 2 * i));
        // Masking each 16-bit unit with 0xFF80 leaves zero only below 0x80. The pack then keeps
        // the low bytes of the eight units.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128())) != 0xFFFF) {
            break;
        }
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(units, units));
    }
#endif
    // Four ASCII code units at a time: each a byte below 0x80 followed by a zero byte.
    for (; i + 4 <= n; i += 4) {
        quint64 w;
        std::memcpy(&w, bytes + 2 * i, 8);
        w = qFromLittleEndian(w);
        // Any bit set under the mask means some unit of the four is 0x80 or above, so the slower
        // loop takes over from here.
        if (w & 0xFF80FF80FF80FF80ULL) {
            break;
        }
        out[i] = char(w);
        out[i + 1] = char(w >> 16);
        out[i + 2] = char(w >> 32);
        out[i + 3] = char(w >> 48);
    }
    qsizetype written = i;
    // Units handled by the fast loops were all ASCII, so the tail alone decides `*ascii`.
    bool plain = true;
    for (; i < n; ++i) {
        const auto u = char16_t(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8));
        plain = plain && u < 0x80;
        written += encodeUnit(u, out + written);
    }
    *ascii = plain;
    return written;
}

// Writes size << 1 | ascii seven bits at a time, lowest first, with the high bit set while more
// follow. Size 100 in ASCII gives 201, written as 0xC9 0x01, and the function returns 2.
int appendTextHeader(std::vector<char> &arena, quint32 size, bool ascii)
{
    quint32 header = (size << 1) | (ascii ? 1 : 0);
    int n = 0;
    do {
        quint8 b = header & 0x7F;
        header >>= 7;
        if (header) {
            b |= 0x80;
        }
        arena.push_back(char(b));
        ++n;
    } while (header);
    return n;
}

} // namespace spread::detail
