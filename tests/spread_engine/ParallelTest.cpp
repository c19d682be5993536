#include "components/spread/Parallel.h"

#include <gtest/gtest.h>

#include <new>

using namespace spread::detail;

namespace {

// Work that fails on any of the threads (memory that could not be had) fails in the caller once
// every thread has stopped, so that the caller can tell it as a failed step: it never ends the
// process. Each part in turn fails, wherever it runs.
TEST(ParallelTest, WorkThatFailsOnAnyThreadFailsInTheCaller)
{
    if (workerThreads() < 2) {
        GTEST_SKIP() << "large work runs on one thread here";
    }
    constexpr size_t kParts = 32;
    for (size_t failing = 0; failing < kParts; ++failing) {
        const auto work = [&](size_t begin, size_t end) {
            if (begin <= failing && failing < end) {
                throw std::bad_alloc();
            }
        };
        EXPECT_THROW(parallelFor(kParts, qint64(1) << 40, work), std::bad_alloc) << failing;
    }
}

} // namespace
