/*
 * Provides the process helpers the benchmark programs share: one scratch folder kept for the life
 * of the process, a flush of pending events, memory figures read from /proc and getrusage on
 * Linux, and Google Benchmark settings for timing and for the price-list sizes.
 */
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace benchsupport {

QTemporaryDir &workDir()
{
    // Made on the first call and removed when static objects are destroyed at exit.
    static QTemporaryDir dir;
    return dir;
}

void settle()
{
    QCoreApplication::processEvents();
    // processEvents alone does not deliver DeferredDelete events, so objects queued with
    // deleteLater are destroyed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double residentMB()
{
    long pages = 0;
    long resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        // The second field of statm is the resident page count; a short read counts as 0.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    // Pages times page size, converted to MiB; for example, 25600 pages of 4096 bytes give 100
    // MiB.
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in KiB on Linux, so one division by 1024 gives MiB.
    return double(usage.ru_maxrss) / 1024.0;
}

bool resetPeakResident()
{
    FILE *f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) {
        return false;
    }
    // Returns false if the file cannot be opened or written, or if closing it reports an error.
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

double peakResidentSinceResetMB()
{
    double kb = 0;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            // VmHWM is given in kB; when the line is absent, 0 is returned.
            if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) {
                break;
            }
        }
        std::fclose(f);
    }
    return kb / 1024.0;
}

void wallAndProcessCpu(benchmark::internal::Benchmark *b)
{
    b->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
}

void priceListSizes(benchmark::internal::Benchmark *b)
{
    b->Arg(100000)->Arg(1000000);
    // Only whether the variable is set is checked, so any value, even an empty one, adds the
    // ten-million size.
    if (qEnvironmentVariableIsSet("VARNOL_BENCH_TEN_TIMES")) {
        b->Arg(10000000);
    }
}

} // namespace benchsupport
