#include "components/spread/ChunkMemory.h"

#include "components/spread/Scratch.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#define VARNOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define VARNOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define VARNOL_POISON(p, n) ((void)(p), (void)(n))
#define VARNOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace spread::detail {

namespace {

constexpr size_t kSlabBytes = size_t(256) << 10;
// The slab's own record stands before its blocks.
constexpr size_t kHeader = 64;
// The sizes of the blocks: a chunk's record (its cells' arrays and counts, with the count of its
// owners, 272 bytes), and its arrays: 1 to 8 bytes a row over its 1,024 rows, or over a sparse
// chunk's few cells. An array takes the smallest block that holds it.
constexpr std::array<size_t, 7> kBlockSizes{288, 384, 512, 1024, 2048, 4096, 8192};
constexpr int kClasses = int(kBlockSizes.size());
// A group takes slabs of its own once it has taken this much from the shared ones: a column of a
// few cells (a sheet may have thousands) would hold a slab for a block or two.
constexpr size_t kOwnSlabsFrom = size_t(64) << 10;
// Free slabs kept for the next arrays: at least this, or an eighth of what is in use.
constexpr size_t kKeepFree = size_t(8) << 20;

// The class of an array of `bytes` bytes; -1 when the system allocator takes it.
int classOf(size_t bytes)
{
    if (bytes <= 256 || bytes > kBlockSizes.back()) {
        return -1;
    }
    int c = 0;
    while (kBlockSizes[size_t(c)] < bytes) {
        ++c;
    }
    return c;
}

constexpr size_t blockSize(int cls)
{
    return kBlockSizes[size_t(cls)];
}

struct Slab {
    Slab *prev = nullptr; // in its class's list of slabs with room
    Slab *next = nullptr;
    char *free = nullptr; // blocks given back, each holding the next one's address
    quint32 bump = 0;     // where the blocks never given out start
    quint32 used = 0;     // blocks given out
    quint64 owner = 0;    // the group taking its blocks from it alone (0: none)
    int cls = -1;         // -1: free, no class
    bool listed = false;  // in its class's list
};
static_assert(sizeof(Slab) <= kHeader);

thread_local quint64 tGroup = 0;
std::atomic<quint64> nextGroup{1};

// The start of the slab `p` lies in.
template <typename T> T *slabStart(T *p)
{
    return p - reinterpret_cast<uintptr_t>(p) % kSlabBytes;
}

Slab *slabOf(void *p)
{
    return reinterpret_cast<Slab *>(slabStart(static_cast<char *>(p)));
}

// Address space for kRegionSlabs slabs; null when the system gives none. Taken a region at a time: every
// mapping stops the threads' page faults for a moment. `largePages`: asks for pages of 2 MB where the system
// gives them on request, one fault per 2 MB instead of per 4 KB while a large list is read or sorted; not for
// the first region, where a program of small sheets would hold a large page for a few arrays.
constexpr size_t kRegionSlabs = 128;

char *mapRegion(bool largePages)
{
    // At a multiple of 2 MB, which kSlabBytes divides: the system's large pages start there.
    constexpr size_t kAlign = size_t(2) << 20;
    static_assert(kAlign % kSlabBytes == 0);
    const size_t bytes = kSlabBytes * kRegionSlabs;
    void *wide = ::mmap(nullptr, bytes + kAlign, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (wide == MAP_FAILED) {
        return nullptr;
    }
    char *const start = static_cast<char *>(wide);
    const size_t skip = (kAlign - reinterpret_cast<uintptr_t>(start) % kAlign) % kAlign;
    char *const aligned = start + skip;
    if (skip > 0) {
        ::munmap(start, skip);
    }
    ::munmap(aligned + bytes, kAlign - skip);
    if (largePages) {
        preferLargePages(aligned, bytes);
    }
    return aligned;
}

class Heap {
public:
    void *allocate(int cls)
    {
        const size_t size = blockSize(cls);
        char *p = nullptr;
        {
            std::lock_guard lock(m_mutex);
            Slab *s = nullptr;
            Group *group = tGroup != 0 ? &m_current[tGroup] : nullptr;
            if (group && group->made < kOwnSlabsFrom) {
                group->made += size; // a small group shares slabs with every other
                group = nullptr;
            }
            if (group) {
                Slab *&slot = group->slabs[size_t(cls)];
                if (!slot || !hasRoom(*slot)) {
                    if (slot) {
                        slot->owner = 0; // full: it takes blocks back as any slab
                    }
                    slot = freshSlab(cls, tGroup);
                }
                s = slot;
            } else {
                s = m_room[size_t(cls)];
                if (!s) {
                    s = freshSlab(cls, 0);
                    link(s);
                }
            }
            if (s->free) {
                p = s->free;
                VARNOL_UNPOISON(p, size);
                s->free = *reinterpret_cast<char **>(p);
            } else {
                p = reinterpret_cast<char *>(s) + s->bump;
                s->bump += quint32(size);
            }
            ++s->used;
            if (s->listed && !hasRoom(*s)) {
                unlink(s);
            }
            m_inUse += size;
        }
        VARNOL_UNPOISON(p, size);
        return p;
    }

    void deallocate(void *block, int cls)
    {
        const size_t size = blockSize(cls);
        auto *p = static_cast<char *>(block);
        Slab *s = slabOf(p);
        std::vector<Slab *> unmap; // no memory taken unless a slab goes
        {
            std::lock_guard lock(m_mutex);
            *reinterpret_cast<char **>(p) = s->free;
            s->free = p;
            VARNOL_POISON(p, size);
            --s->used;
            m_inUse -= size;
            if (s->owner == 0) {
                settle(s, &unmap);
            }
        }
        unmapAll(unmap);
    }

    // The groups first..first + count - 1 end: their slabs take any array.
    void endGroups(quint64 first, int count)
    {
        std::vector<Slab *> unmap; // no memory taken unless a slab goes
        {
            std::lock_guard lock(m_mutex);
            auto it = m_current.lower_bound(first);
            while (it != m_current.end() && it->first < first + quint64(count)) {
                // A slab the group left room in is offered to others only once a block of it is
                // freed: blocks of other columns placed there would keep the slab when the
                // group's cells go.
                for (Slab *s : it->second.slabs) {
                    if (s) {
                        s->owner = 0;
                        if (s->used == 0) {
                            settle(s, &unmap);
                        }
                    }
                }
                it = m_current.erase(it);
            }
        }
        unmapAll(unmap);
    }

    void trim()
    {
        std::vector<Slab *> unmap; // no memory taken unless a slab goes
        {
            std::lock_guard lock(m_mutex);
            unmap.assign(m_free.begin(), m_free.end());
            m_free.clear();
            m_held -= unmap.size() * kSlabBytes;
        }
        unmapAll(unmap);
    }

    // A child process forked while another thread allocates finds the heap unlocked and whole.
    void lockForFork() { m_mutex.lock(); }
    void unlockAfterFork() { m_mutex.unlock(); }

    chunkmemory::Stats stats()
    {
        std::lock_guard lock(m_mutex);
        return chunkmemory::Stats{m_inUse, m_held, m_peakHeld};
    }

    void resetPeak()
    {
        std::lock_guard lock(m_mutex);
        m_peakHeld = m_held;
    }

private:
    static bool hasRoom(const Slab &s) { return s.free || s.bump + blockSize(s.cls) <= kSlabBytes; }

    // A slab that no group owns, after a block of it was given back: listed while it has room,
    // free when it holds no block, and given back to the system when more is free than is kept.
    void settle(Slab *s, std::vector<Slab *> *unmap)
    {
        if (s->used == 0) {
            if (s->listed) {
                unlink(s);
            }
            s->cls = -1;
            VARNOL_POISON(reinterpret_cast<char *>(s) + kHeader, kSlabBytes - kHeader);
            m_free.push_back(s);
            const size_t keep = std::max(kKeepFree, m_inUse / 8);
            while (m_free.size() * kSlabBytes > keep) {
                unmap->push_back(m_free.front()); // the longest free: its pages are the coldest
                m_free.pop_front();
                m_held -= kSlabBytes;
            }
        } else if (!s->listed && hasRoom(*s)) {
            link(s);
        }
    }

    Slab *freshSlab(int cls, quint64 owner)
    {
        Slab *s = nullptr;
        if (!m_free.empty()) {
            s = m_free.back(); // the latest free: its pages are likely still in the caches
            m_free.pop_back();
        } else {
            if (m_unused == 0) {
                m_region = mapRegion(m_regions > 0);
                if (!m_region) {
                    throw std::bad_alloc();
                }
                m_unused = kRegionSlabs;
                ++m_regions;
            }
            char *memory = m_region;
            m_region += kSlabBytes;
            --m_unused;
            s = new (memory) Slab;
            VARNOL_POISON(memory + kHeader, kSlabBytes - kHeader);
            m_held += kSlabBytes;
            m_peakHeld = std::max(m_peakHeld, m_held);
        }
        s->prev = s->next = nullptr;
        s->free = nullptr;
        s->bump = quint32(kHeader);
        s->used = 0;
        s->owner = owner;
        s->cls = cls;
        s->listed = false;
        return s;
    }

    void link(Slab *s)
    {
        Slab *&head = m_room[size_t(s->cls)];
        s->prev = nullptr;
        s->next = head;
        if (head) {
            head->prev = s;
        }
        head = s;
        s->listed = true;
    }

    void unlink(Slab *s)
    {
        Slab *&head = m_room[size_t(s->cls)];
        (s->prev ? s->prev->next : head) = s->next;
        if (s->next) {
            s->next->prev = s->prev;
        }
        s->prev = s->next = nullptr;
        s->listed = false;
    }

    static void unmapAll(const std::vector<Slab *> &slabs)
    {
        for (Slab *s : slabs) {
            VARNOL_UNPOISON(s, kSlabBytes);
            ::munmap(s, kSlabBytes);
        }
    }

    std::mutex m_mutex;
    std::array<Slab *, kClasses> m_room{};
    std::deque<Slab *> m_free;
    char *m_region = nullptr; // the slabs of the latest region not yet taken
    size_t m_unused = 0;
    int m_regions = 0; // mapped so far
    struct Group {
        size_t made = 0;                      // bytes of the blocks it took from shared slabs
        std::array<Slab *, kClasses> slabs{}; // the slab of its own it takes each size from
    };
    std::map<quint64, Group> m_current;
    size_t m_inUse = 0;
    size_t m_held = 0;
    size_t m_peakHeld = 0;
};

// Never destroyed: arrays of objects destroyed at exit are freed into it after any destructor
// of its own would have run.
Heap &heap()
{
    static Heap *const h = [] {
        auto *made = new Heap;
        ::pthread_atfork([] { heap().lockForFork(); }, [] { heap().unlockAfterFork(); },
                         [] { heap().unlockAfterFork(); });
        return made;
    }();
    return *h;
}

} // namespace

namespace chunkmemory {

void *allocate(size_t bytes)
{
    const int cls = classOf(bytes);
    return cls < 0 ? ::operator new(bytes) : heap().allocate(cls);
}

void deallocate(void *p, size_t bytes) noexcept
{
    const int cls = classOf(bytes);
    if (cls < 0) {
        ::operator delete(p);
    } else {
        heap().deallocate(p, cls);
    }
}

const void *slabOf(const void *block)
{
    return slabStart(static_cast<const char *>(block));
}

void trim()
{
    heap().trim();
}

Stats stats()
{
    return heap().stats();
}

void resetPeak()
{
    heap().resetPeak();
}

} // namespace chunkmemory

MemoryGroups::MemoryGroups(int count)
    : m_first(nextGroup.fetch_add(quint64(std::max(count, 0)))), m_count(count)
{
}

MemoryGroups::~MemoryGroups()
{
    heap().endGroups(m_first, m_count);
}

MemoryGroups::Use::Use(const MemoryGroups &groups, int index) : m_previous(tGroup)
{
    tGroup = index >= 0 && index < groups.m_count ? groups.m_first + quint64(index) : 0;
}

MemoryGroups::Use::~Use()
{
    tGroup = m_previous;
}

} // namespace spread::detail
