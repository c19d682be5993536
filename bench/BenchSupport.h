#pragma once

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// What every benchmark program shares: a scratch folder, the event loop run dry, and the process's
// memory as the counters report it.
namespace benchsupport {

// A temporary folder for the process's files, removed at its end.
QTemporaryDir &workDir();

// Runs pending events, deferred deletes and paints included.
void settle();

// The process's resident size now, in MiB.
double residentMB();
// The largest resident size the process has had so far, in MiB.
double peakResidentMB();
// Starts measuring the largest resident size anew (the system's high-water mark, reset);
// peakResidentSinceResetMB() reads it. False where the system cannot reset it.
bool resetPeakResident();
double peakResidentSinceResetMB();

// Figures in wall time and the CPU time of the whole process (the threads a load or save runs on
// included), in milliseconds: `->Apply(benchsupport::wallAndProcessCpu)`.
void wallAndProcessCpu(benchmark::internal::Benchmark *b);

// The price-list sizes: 100,000 and 1,000,000 rows; with VARNOL_BENCH_TEN_TIMES set, 10,000,000 too
// (some 3.5 GB of file and several GB of memory: run it alone). `->Apply(benchsupport::priceListSizes)`.
void priceListSizes(benchmark::internal::Benchmark *b);

} // namespace benchsupport
