#include "components/spread/Scratch.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace spread::detail {

namespace {

constexpr size_t kLargePagesFrom = size_t(4) << 20;

} // namespace

void *takePages(size_t bytes)
{
    if (bytes == 0) {
        return nullptr;
    }
    void *pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
#if defined(MADV_HUGEPAGE)
    // Large pages where the system gives them on request: a step's arrays are filled at once and
    // read all over, one fault and one address to keep per 2 MB instead of per 4 KB.
    if (bytes >= kLargePagesFrom) {
        ::madvise(pages, bytes, MADV_HUGEPAGE);
    }
#endif
    return pages;
}

void releasePages(void *pages, size_t bytes)
{
    if (pages) {
        ::munmap(pages, bytes);
    }
}

void releasePagesAfter(void *pages, size_t keep, size_t bytes)
{
    const auto page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t from = (keep + page - 1) / page * page;
    if (pages && from < bytes) {
        ::munmap(static_cast<char *>(pages) + from, bytes - from);
    }
}

void preferLargePages(void *bytes, size_t size)
{
#if defined(MADV_HUGEPAGE)
    constexpr size_t kLargePage = size_t(2) << 20;
    const size_t skip = (kLargePage - reinterpret_cast<uintptr_t>(bytes) % kLargePage) % kLargePage;
    if (size >= kLargePagesFrom && size - skip >= kLargePage) {
        ::madvise(static_cast<char *>(bytes) + skip, (size - skip) & ~(kLargePage - 1), MADV_HUGEPAGE);
    }
#else
    (void)bytes;
    (void)size;
#endif
}

void returnFreedPages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace spread::detail
