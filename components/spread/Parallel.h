#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>

namespace spread::detail {

// Runs f(begin, end) over parts of 0..count on several threads, each part on one thread, and
// returns when all are done. Work of little `cost` (roughly its simple steps) runs on this thread
// alone: threads pay only for large work. `mostThreads` (when above 0) caps the threads.
void parallelFor(size_t count, qint64 cost, const std::function<void(size_t begin, size_t end)> &f,
                 int mostThreads = 0);

// Threads large work is spread over.
int workerThreads();

} // namespace spread::detail
