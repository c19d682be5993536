#include "components/spread/Parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace spread::detail {

namespace {

// Below this cost a thread costs more than it saves.
constexpr qint64 kCostPerThread = 200000;

} // namespace

int workerThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return int(std::clamp(n, 1u, 8u));
}

void parallelFor(size_t count, qint64 cost, const std::function<void(size_t, size_t)> &f)
{
    if (count == 0) {
        return;
    }
    const auto threads = size_t(
        std::clamp<qint64>(cost / kCostPerThread, 1, std::min<qint64>(workerThreads(), qint64(count))));
    if (threads <= 1) {
        f(0, count);
        return;
    }
    // More parts than threads, taken in turn, so that uneven parts even out.
    const size_t parts = std::min(count, threads * 4);
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (size_t part = next++; part < parts; part = next++) {
            f(part * count / parts, (part + 1) * count / parts);
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) {
        pool.emplace_back(run);
    }
    run();
    for (std::thread &t : pool) {
        t.join();
    }
}

} // namespace spread::detail
