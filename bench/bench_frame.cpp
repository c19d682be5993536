// The quoting program's frame on the offscreen platform, in one process as the tests run it:
//   BM_StartToMainWindow  the start routine up to the main window shown and painted, with quote
//                         window 1 (the splash shows but its six seconds are not waited for);
//   BM_OpenQuoteWindow    File > New of one quote window, painted, in a frame already holding
//                         the others (windows 2 to 10 in turn);
//   BM_FrameAndTenWindows the start and ten quote windows.
// Before the benchmarks run, the first start of the process (Qt's own set-up included) is timed
// once and printed as "cold start".

#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "frame/VarnolStart.h"
#include "frame/frmMain.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace benchsupport;

namespace {

// Answers every box at once: the start-up messages of the contacts window among them, so that
// nothing waits for a user.
BenchDialogs &dialogs()
{
    static BenchDialogs d;
    return d;
}

void prepareContext()
{
    AppContext::instance().reset();
    startContext(u"Varnol"_s);
    ui::setDialogs(&dialogs());
}

void startProgram()
{
    Module1::Main();
    Module1::MainForm()->repaint();
    settle();
}

void endProgram()
{
    Module1::Shutdown();
    settle();
}

void BM_StartToMainWindow(benchmark::State &state)
{
    prepareContext();
    for (auto _ : state) {
        startProgram();
        state.PauseTiming();
        endProgram();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond);

void BM_OpenQuoteWindow(benchmark::State &state)
{
    prepareContext();
    startProgram();
    for (auto _ : state) {
        if (Module1::MainForm()->tableFull()) {
            state.PauseTiming();
            endProgram();
            startProgram();
            state.ResumeTiming();
        }
        Module1::MainForm()->mnuFileNew_Click();
        Module1::MainForm()->repaint();
        settle();
    }
    endProgram();
}
BENCHMARK(BM_OpenQuoteWindow)->Unit(benchmark::kMillisecond);

void BM_FrameAndTenWindows(benchmark::State &state)
{
    prepareContext();
    for (auto _ : state) {
        startProgram();
        for (int i = 2; i <= ProgramState::MaxChildForms; ++i) {
            Module1::MainForm()->mnuFileNew_Click();
        }
        Module1::MainForm()->repaint();
        settle();
        state.PauseTiming();
        endProgram();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FrameAndTenWindows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer cold;
    cold.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    prepareContext();
    startProgram();
    std::printf("cold start (process set-up to painted main window): %.1f ms\n",
                double(cold.nsecsElapsed()) / 1e6);
    endProgram();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
