// The settings store as the windows use it, on a settings file that already holds 60 values:
//   BM_SaveSettings/N  a window's Save: N values stored by one command (14 for Print Options),
//                      written to the disk, flushed and put in place;
//   BM_LoadSettings/N  a window's load: N values read back.

#include "bench/BenchProgram.h"
#include "shell/common/AppContext.h"
#include "shell/common/Registry.h"
#include "shell/common/SettingsCommand.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

Registry &prepare()
{
    AppContext::instance().reset();
    benchsupport::startContext(u"Varnol"_s);
    static Registry reg;
    reg.Appname = u"Varnol"_s;
    for (int s = 0; s < 6; ++s) {
        SettingsCommand command;
        reg.Section = u"Section%1"_s.arg(s);
        for (int k = 0; k < 10; ++k) {
            reg.Key = u"Key%1"_s.arg(k);
            reg.Setting = u"/home/sales/Varnol/value %1 of the store"_s.arg(k);
            reg.RegSave();
        }
    }
    reg.Section = u"frmPrintOptions"_s;
    return reg;
}

void BM_SaveSettings(benchmark::State &state)
{
    Registry &reg = prepare();
    int round = 0;
    for (auto _ : state) {
        SettingsCommand command;
        for (int k = 0; k < state.range(0); ++k) {
            reg.Key = u"Option%1"_s.arg(k);
            reg.Setting = u"True %1"_s.arg(round);
            reg.RegSave();
        }
        if (!command.commit()) {
            state.SkipWithError("the settings could not be written");
        }
        ++round;
    }
}

void BM_LoadSettings(benchmark::State &state)
{
    Registry &reg = prepare();
    for (auto _ : state) {
        for (int k = 0; k < state.range(0); ++k) {
            reg.Key = u"Option%1"_s.arg(k);
            reg.RegGet();
            benchmark::DoNotOptimize(reg.Setting);
        }
    }
}

} // namespace

BENCHMARK(BM_SaveSettings)->Arg(14)->Arg(140)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSettings)->Arg(14)->Arg(140)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
