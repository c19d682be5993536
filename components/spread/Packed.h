#pragma once

// The compact forms the cell store keeps its cells in.
//
// PackedArray: a vector of unsigned numbers that takes as few bytes per element as its largest
// element needs (1, 2 or 4), and none at all while every element is the same: a column of one
// format, one kind of content or one formula costs nothing per cell.
//
// Texts are kept in an 8-bit form: every UTF-16 code unit of the text as UTF-8 writes a code point
// of its value (1 byte below 0x80, 2 below 0x800, else 3). Plain ASCII text takes a byte per
// character, any sequence of code units (unpaired surrogates included) comes back exactly, and
// comparing two texts byte by byte orders them as comparing their code units does.

#include "components/spread/ChunkMemory.h"

#include <QString>
#include <QtGlobal>

#include <cstring>
#include <vector>

namespace spread::detail {

class PackedArray {
public:
    PackedArray() = default;
    PackedArray(quint32 size, quint32 value) : m_size(size), m_uniform(value) {}

    quint32 size() const { return m_size; }
    // Bytes per element: 0 while every element equals uniformValue().
    int width() const { return m_width; }
    bool isUniform() const { return m_width == 0; }
    quint32 uniformValue() const { return m_uniform; }

    quint32 at(quint32 i) const { return read(m_bytes.data(), m_width, m_uniform, i); }
    // Element i of elements `width` bytes wide at `bytes`; `uniform` when the width is 0.
    static quint32 read(const quint8 *bytes, int width, quint32 uniform, quint32 i)
    {
        switch (width) {
        case 0: return uniform;
        case 1: return bytes[i];
        case 2: {
            quint16 v;
            std::memcpy(&v, bytes + size_t(i) * 2, 2);
            return v;
        }
        default: {
            quint32 v;
            std::memcpy(&v, bytes + size_t(i) * 4, 4);
            return v;
        }
        }
    }
    void set(quint32 i, quint32 v)
    {
        if (m_width == 0 && v == m_uniform) {
            return;
        }
        if (widthFor(v) > m_width) {
            widen(widthFor(v));
        }
        store(i, v);
    }
    // Asks the processor to fetch element i (nothing while the array is uniform).
    void prefetch(quint32 i) const
    {
        if (m_width != 0) {
            __builtin_prefetch(m_bytes.data() + size_t(i) * m_width);
        }
    }
    // Every element `v`.
    void fill(quint32 v)
    {
        m_bytes = {};
        m_width = 0;
        m_uniform = v;
    }
    void insert(quint32 at, quint32 count, quint32 v);
    void erase(quint32 at, quint32 count);
    void resize(quint32 size, quint32 v)
    {
        if (size > m_size) {
            insert(m_size, size - m_size, v);
        } else if (size < m_size) {
            erase(size, m_size - size);
        }
    }
    // Takes the least width the elements need (none when they are all equal).
    void squeeze();
    // Builds the array from `values` with the least width they need.
    template <typename T> void assign(const T *values, quint32 count);
    size_t memory() const { return m_bytes.capacity(); }
    // The elements' bytes, width() each (none while the array is uniform).
    const quint8 *bytes() const { return m_bytes.data(); }

private:
    static int widthFor(quint32 v) { return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : 4; }
    void store(quint32 i, quint32 v)
    {
        switch (m_width) {
        case 1: m_bytes[i] = quint8(v); break;
        case 2: {
            const auto x = quint16(v);
            std::memcpy(m_bytes.data() + size_t(i) * 2, &x, 2);
            break;
        }
        default: std::memcpy(m_bytes.data() + size_t(i) * 4, &v, 4); break;
        }
    }
    void widen(int width);

    ChunkVector<quint8> m_bytes;
    quint32 m_size = 0;
    quint32 m_uniform = 0;
    quint8 m_width = 0;
};

template <typename T> void PackedArray::assign(const T *values, quint32 count)
{
    m_bytes = {};
    m_size = count;
    m_width = 0;
    m_uniform = count > 0 ? quint32(values[0]) : 0;
    T any = 0;
    T all = T(~T(0));
    for (quint32 i = 0; i < count; ++i) {
        any |= values[i];
        all &= values[i];
    }
    if (any == all) {
        return; // every value the same
    }
    const auto largest = quint32(any); // has every bit any value has: as wide as the widest
    m_width = quint8(widthFor(largest));
    m_bytes.resize(size_t(count) * m_width);
    switch (m_width) {
    case 1:
        for (quint32 i = 0; i < count; ++i) {
            m_bytes[i] = quint8(values[i]);
        }
        break;
    case 2:
        for (quint32 i = 0; i < count; ++i) {
            const auto x = quint16(values[i]);
            std::memcpy(m_bytes.data() + size_t(i) * 2, &x, 2);
        }
        break;
    default:
        for (quint32 i = 0; i < count; ++i) {
            const auto x = quint32(values[i]);
            std::memcpy(m_bytes.data() + size_t(i) * 4, &x, 4);
        }
        break;
    }
}

// --- Texts in their 8-bit form ---

// A stored text: its bytes in the 8-bit form, and whether they are all ASCII (then each byte is
// one character).
struct TextRef {
    const char *data = nullptr;
    quint32 size = 0;
    bool ascii = true;

    bool isEmpty() const { return size == 0; }
    // Its length in UTF-16 code units.
    qsizetype units() const;
    QString toString() const;
    // Orders as the texts' code units do; 0 when equal.
    int compare(const TextRef &o) const
    {
        if (data == o.data && size == o.size) {
            return 0; // the same stored text
        }
        const int c = std::memcmp(data, o.data, std::min(size, o.size));
        return c != 0 ? c : (size < o.size ? -1 : (size > o.size ? 1 : 0));
    }
    // The first eight bytes as a number that orders as the texts do (shorter texts padded with 0).
    quint64 prefixKey() const;
    // Writes the text as UTF-16 little-endian code units at `out` (units() * 2 bytes).
    void writeUtf16Le(char *out) const;
};

// The most bytes a text of `units` code units takes in the 8-bit form.
inline qsizetype maxText8Size(qsizetype units)
{
    return units * 3;
}
// Whether every one of `n` code units is ASCII.
bool isAscii(const char16_t *units, qsizetype n);
// Writes `n` code units in the 8-bit form at `out`; returns the bytes written.
qsizetype encodeText8(const char16_t *units, qsizetype n, char *out);
// The same for `n` UTF-16 little-endian code units read from bytes at any alignment; `ascii` is
// set to whether they were all ASCII.
qsizetype encodeText8FromLe(const char *bytes, qsizetype n, char *out, bool *ascii);

// In a chunk's text buffer a text is its header (a LEB128 number: the byte count times two, plus
// one when every byte is ASCII) followed by its bytes.
inline TextRef readTextAt(const char *arena, quint32 offset)
{
    const auto *p = reinterpret_cast<const quint8 *>(arena + offset);
    quint32 header = 0;
    int shift = 0;
    while (*p & 0x80) {
        header |= quint32(*p++ & 0x7F) << shift;
        shift += 7;
    }
    header |= quint32(*p++) << shift;
    return TextRef{reinterpret_cast<const char *>(p), header >> 1, (header & 1) != 0};
}
// The bytes of a LEB128 number.
inline int varintBytes(quint32 v)
{
    return v < (1u << 7) ? 1 : v < (1u << 14) ? 2 : v < (1u << 21) ? 3 : v < (1u << 28) ? 4 : 5;
}
// Appends a text header for `size` bytes; returns the bytes it took.
int appendTextHeader(std::vector<char> &arena, quint32 size, bool ascii);
// The bytes a text's header and bytes take in the buffer.
inline quint32 storedTextSize(const TextRef &t)
{
    const quint32 header = (t.size << 1) | 1;
    return t.size + (header < 0x80 ? 1 : header < 0x4000 ? 2 : header < 0x200000 ? 3 : 4);
}

} // namespace spread::detail
