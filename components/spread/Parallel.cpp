#include "components/spread/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace spread::detail {

namespace {

// Below this cost a thread costs more than it saves.
constexpr qint64 kCostPerThread = 200000;

// The workers share one heap besides the calling thread's. Each thread would otherwise get a heap
// of its own: a column built anew on the workers takes memory in some heaps while its old cells
// are freed into others, and the program's resident size grows by tens of megabytes over a
// million-row sort (a figure the heaps keep, not cells). The threads allocate little (a few
// blocks per thousand cells), so they hardly wait for the shared heap. A limit set for the
// process (MALLOC_ARENA_MAX) stands.
void shareHeaps()
{
#if defined(__GLIBC__)
    static const bool once = [] {
        if (std::getenv("MALLOC_ARENA_MAX") == nullptr) {
            mallopt(M_ARENA_MAX, 2);
        }
        return true;
    }();
    (void)once;
#endif
}

} // namespace

int workerThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return int(std::clamp(n, 1u, 8u));
}

void parallelFor(size_t count, qint64 cost, const std::function<void(size_t, size_t)> &f, int mostThreads)
{
    if (count == 0) {
        return;
    }
    const int most = mostThreads > 0 ? std::min(mostThreads, workerThreads()) : workerThreads();
    const auto threads =
        size_t(std::clamp<qint64>(cost / kCostPerThread, 1, std::min<qint64>(most, qint64(count))));
    if (threads <= 1) {
        f(0, count);
        return;
    }
    shareHeaps();
    // More parts than threads, taken in turn, so that uneven parts even out.
    const size_t parts = std::min(count, threads * 4);
    std::atomic<size_t> next{0};
    // The first failure of any thread is kept: the others take no further part, and it is thrown
    // here once all have stopped.
    std::exception_ptr failure;
    std::mutex failing;
    const auto run = [&] {
        try {
            for (size_t part = next++; part < parts; part = next++) {
                f(part * count / parts, (part + 1) * count / parts);
            }
        } catch (...) {
            next = parts;
            const std::lock_guard lock(failing);
            if (!failure) {
                failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) {
        // A thread the system cannot start (no memory for its stack) leaves its parts to the others.
        try {
            pool.emplace_back(run);
        } catch (const std::system_error &) {
            break;
        } catch (const std::bad_alloc &) {
            break;
        }
    }
    run();
    for (std::thread &t : pool) {
        t.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace spread::detail
