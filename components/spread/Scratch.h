#pragma once

// Working memory of one large step (a sort's packed keys): taken from the system as a whole and
// given back whole when the step ends. The allocator would keep it afterwards, resident and split
// among its heaps, making the program larger after the step than before it.

#include <QtGlobal>

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace spread::detail {

// The pages of `bytes` bytes, zero-filled; released with releasePages().
void *takePages(size_t bytes);
void releasePages(void *pages, size_t bytes);
// Gives back the pages of pages..pages + bytes past the first `keep` bytes.
void releasePagesAfter(void *pages, size_t keep, size_t bytes);

// Asks for large pages under the part of bytes..bytes + size made of whole large pages, where the
// system gives them on request: a buffer of hundreds of megabytes filled at once then faults once
// per 2 MB instead of once per 4 KB. For memory not touched yet (a vector just reserved).
void preferLargePages(void *bytes, size_t size);

// Gives the pages of the memory freed so far back to the system. Memory a large step frees (a
// column's old chunks after a sort built its new ones) would otherwise stay resident while the
// allocator hands out other, untouched pages: the program grows by what it no longer uses.
void returnFreedPages();

template <typename T> class ScratchArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ScratchArray() = default;
    // `count` elements, every byte zero.
    explicit ScratchArray(size_t count)
        : m_data(static_cast<T *>(takePages(count * sizeof(T)))), m_size(count)
    {
    }
    ~ScratchArray() { releasePages(m_data, m_size * sizeof(T)); }
    ScratchArray(ScratchArray &&o) noexcept
        : m_data(std::exchange(o.m_data, nullptr)), m_size(std::exchange(o.m_size, 0))
    {
    }
    ScratchArray &operator=(ScratchArray &&o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        return *this;
    }

    // The same memory as `count` elements of U (no more bytes than this array has), holding what
    // was written there; the pages past them are given back, and this array is left empty.
    template <typename U> ScratchArray<U> reuseAs(size_t count) &&
    {
        static_assert(alignof(U) <= alignof(T));
        const size_t bytes = std::exchange(m_size, 0) * sizeof(T);
        releasePagesAfter(m_data, count * sizeof(U), bytes);
        ScratchArray<U> reused;
        reused.m_data = reinterpret_cast<U *>(std::exchange(m_data, nullptr));
        reused.m_size = count;
        return reused;
    }

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }

private:
    template <typename> friend class ScratchArray;

    T *m_data = nullptr;
    size_t m_size = 0;
};

// Row numbers below 2^24 (any row of a sheet), three bytes each: the order a sort moves the cells
// of every column by, standing beside each column while that is built anew.
class RowList {
public:
    RowList() = default;
    explicit RowList(size_t count) : m_bytes(count * 3), m_size(count) {}
    // The rows written (write()) at the start of `bytes`, `count` of them.
    RowList(ScratchArray<unsigned char> &&bytes, size_t count) : m_bytes(std::move(bytes)), m_size(count) {}

    static void write(unsigned char *bytes, size_t i, quint32 row)
    {
        bytes[i * 3] = static_cast<unsigned char>(row);
        bytes[i * 3 + 1] = static_cast<unsigned char>(row >> 8);
        bytes[i * 3 + 2] = static_cast<unsigned char>(row >> 16);
    }
    void set(size_t i, quint32 row) { write(m_bytes.data(), i, row); }
    quint32 operator[](size_t i) const
    {
        const unsigned char *b = m_bytes.data() + i * 3;
        return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16;
    }
    size_t size() const { return m_size; }

private:
    ScratchArray<unsigned char> m_bytes;
    size_t m_size = 0;
};

} // namespace spread::detail
