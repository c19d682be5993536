#include "components/spread/Scratch.h"

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace spread::detail {

void *takePages(size_t bytes)
{
    if (bytes == 0) {
        return nullptr;
    }
    void *pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return pages;
}

void releasePages(void *pages, size_t bytes)
{
    if (pages) {
        ::munmap(pages, bytes);
    }
}

void returnFreedPages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace spread::detail
