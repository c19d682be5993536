#pragma once

// The memory of the chunks: their records and their arrays (their numbers, and the kinds, formats
// and text places packed in PackedArray). A large column is thousands of records and arrays of 1 to
// 8 KB, made on the loader's and the sort's worker threads and freed together when a sort builds
// the column anew.
//
// The system allocator keeps memory freed into one thread's heap for that heap: a column freed
// where the loader's threads made it stood unused while the next column, built on other threads,
// took fresh pages, and a sort grew the program by tens of megabytes over a ten-million-row list.
// Here every thread shares one heap of blocks in slabs of 256 KB, and what is made together (a
// column a load or a sort makes) takes slabs of its own: when it goes, its slabs are whole and
// free for blocks of any size, whichever thread asks next.
//
// Arrays of other sizes (a sparse chunk's few cells, a palette, an array above 8 KB) go to the
// system allocator as before.

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace spread::detail {

namespace chunkmemory {

// `bytes` bytes for an array, aligned for any element; throws std::bad_alloc when the system gives
// no memory.
void *allocate(size_t bytes);
// Frees an array allocate() gave with the same `bytes`.
void deallocate(void *p, size_t bytes) noexcept;

// Gives every slab no block uses back to the system. Without it the heap keeps free slabs up to
// an eighth of what is in use (at least 8 MB), for the next column to take.
void trim();

// The slab a block allocate() gave for an array of 257 to 8,192 bytes lies in: arrays made in one
// group share slabs with no other group's.
const void *slabOf(const void *block);

struct Stats {
    size_t inUse = 0;    // bytes of the arrays the heap gave out (their blocks)
    size_t held = 0;     // bytes of the slabs it holds, used or free
    size_t peakHeld = 0; // the highest `held` since resetPeak()
};
Stats stats();
void resetPeak();

} // namespace chunkmemory

// The arrays of one load or one sort, one group per column: allocate() called on a thread inside
// a MemoryGroups::Use takes blocks from the group's own slabs.
class MemoryGroups {
public:
    explicit MemoryGroups(int count);
    // The groups' slabs that have room left go to every array.
    ~MemoryGroups();
    MemoryGroups(const MemoryGroups &) = delete;
    MemoryGroups &operator=(const MemoryGroups &) = delete;

    // While alive, arrays this thread allocates go in group `index`'s slabs (none: `index` < 0).
    class Use {
    public:
        Use(const MemoryGroups &groups, int index);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        quint64 m_previous;
    };

private:
    quint64 m_first;
    int m_count;
};

template <typename T> struct ChunkAllocator {
    using value_type = T;
    ChunkAllocator() = default;
    template <typename U> ChunkAllocator(const ChunkAllocator<U> &) noexcept {}
    T *allocate(size_t n) { return static_cast<T *>(chunkmemory::allocate(n * sizeof(T))); }
    void deallocate(T *p, size_t n) noexcept { chunkmemory::deallocate(p, n * sizeof(T)); }
    friend bool operator==(const ChunkAllocator &, const ChunkAllocator &) { return true; }
};

template <typename T> using ChunkVector = std::vector<T, ChunkAllocator<T>>;

} // namespace spread::detail
