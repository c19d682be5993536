// The quote worksheet in the running program (offscreen), on price lists of 100,000 and 1,000,000
// records made up by the inventory fixture:
//   BM_FileOpen           File Open >> of the list in a new quote window: load, header row and the
//                         part-number index;
//   BM_BuildIndex         the part-number index of the list shown, built anew (File Open >> less the
//                         load and the window);
//   BM_FindSpecific       Find of one part number, the row made the master grid's active cell;
//   BM_PatternSearch      the matches of a three-character pattern over the whole index;
//   BM_PasteSelection     Paste Selection of a selected master row into the quote;
//   BM_FirstUpdateReturns the first Update after File Open, until the window answers again;
//   BM_UpdateReturns      Update with ten quote windows on the list, until the window answers
//                         again (the write goes on in the background);
//   BM_UpdateTenWindows   the same until the write has ended and all ten show what was written;
//   BM_TenWindowsResident ten quote windows opened on the list; the counter "resident_MB" is the
//                         program's resident size with them open, "one_window_MB" with the first
//                         only (run it alone: earlier benchmarks leave their memory to the process).
// The answers of the dialogs come from a small script, as in the tests.

#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "components/spread/widget/vaSpread.h"
#include "frame/QuoteWindows.h"
#include "frame/VarnolStart.h"
#include "frame/frmMain.h"
#include "quote/QuoteFile.h"
#include "quote/QuoteWindowTable.h"
#include "quote/frmVDoc.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"
#include "shell/rules/PartNumberIndex.h"
#include "tests/support/InventoryFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <map>

using namespace Qt::StringLiterals;
using namespace benchsupport;

namespace {

BenchDialogs &script()
{
    static BenchDialogs d;
    return d;
}

// The price list of `records` records, written once per size.
QString priceList(int records)
{
    static std::map<int, QString> made;
    auto it = made.find(records);
    if (it == made.end()) {
        QDir().mkpath(workDir().filePath(u"program"_s));
        const QString path = workDir().filePath(u"program/Stock%1.VSF"_s.arg(records));
        if (!testsupport::writeInventoryFile(path, records)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        }
        // Making the list is no part of the program: the heap it used goes back to the system, so
        // that the resident sizes measured are the program's (some 200 MB at 1,000,000 records).
        malloc_trim(0);
        it = made.emplace(records, path).first;
    }
    return it->second;
}

void startProgram()
{
    AppContext::instance().reset();
    startContext(u"Varnol"_s);
    script().answer = ui::Answer::OK;
    ui::setDialogs(&script());
    Module1::Main();
    settle();
}

void endProgram()
{
    Module1::Shutdown();
    settle();
}

frmVDoc *window(int n)
{
    return Module2::ChildForm(n);
}

// The program with quote window 1 holding the price list of `records` records.
void startWithList(int records)
{
    startProgram();
    script().openPath = priceList(records);
    window(1)->cmdFileOpen_Click();
    settle();
}

void BM_FileOpen(benchmark::State &state)
{
    const QString path = priceList(int(state.range(0)));
    startProgram();
    script().openPath = path;
    for (auto _ : state) {
        state.PauseTiming();
        // A window that holds nothing: the one before is closed, so the list is read anew.
        for (frmVDoc *w : QuoteWindowTable::instance().openWindows()) {
            w->quote().setChanged(false);
            w->close();
        }
        settle();
        const int n = Module2::NewChildForm();
        state.ResumeTiming();
        window(n)->cmdFileOpen_Click();
        benchmark::DoNotOptimize(window(n)->partNumberIndex());
    }
    endProgram();
}
BENCHMARK(BM_FileOpen)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);

void BM_BuildIndex(benchmark::State &state)
{
    startWithList(int(state.range(0)));
    const spread::Sheet &master = *window(1)->vaSpread1()->sheet();
    for (auto _ : state) {
        PartNumberIndex index;
        benchmark::DoNotOptimize(index.build(master, 2));
        state.PauseTiming();
        index.clear();
        state.ResumeTiming();
    }
    endProgram();
}
BENCHMARK(BM_BuildIndex)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);

void BM_FindSpecific(benchmark::State &state)
{
    startWithList(int(state.range(0)));
    const spread::Sheet &master = *window(1)->vaSpread1()->sheet();
    const QString part = master.text(2, master.lastDataRow() / 3);
    for (auto _ : state) {
        script().inputs = {u"1"_s, part};
        window(1)->cmdFind_Click();
    }
    if (window(1)->vaSpread1()->ActiveRow() != master.lastDataRow() / 3) {
        state.SkipWithError("the part was not found");
    }
    endProgram();
}
BENCHMARK(BM_FindSpecific)->Apply(benchsupport::priceListSizes)->Unit(benchmark::kMicrosecond);

void BM_PatternSearch(benchmark::State &state)
{
    startWithList(int(state.range(0)));
    const PartNumberIndex &index = *window(1)->partNumberIndex();
    const QString pattern = index.partNumber(index.size() / 2).left(3).toString();
    qint64 matches = 0;
    for (auto _ : state) {
        const auto [first, last] = index.PatternSearch(pattern);
        // Every match the user would be offered, read in order.
        for (qint64 x = first; x <= last; ++x) {
            benchmark::DoNotOptimize(index.row(x));
        }
        matches = last - first + 1;
    }
    state.counters["matches"] = double(matches);
    endProgram();
}
BENCHMARK(BM_PatternSearch)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);

void BM_PasteSelection(benchmark::State &state)
{
    startWithList(int(state.range(0)));
    frmVDoc *w = window(1);
    vaSpread *master = w->vaSpread1();
    const int row = master->LastDataRow() / 2;
    for (auto _ : state) {
        state.PauseTiming();
        w->vaSpread2()->sheet()->setText(2, 1, QString()); // the quote's first row is free again
        master->setRow(row);
        master->setRow2(row);
        master->setCol(1);
        master->setCol2(master->MaxCols());
        master->setAction(vaSpread::ActionSelectBlock);
        state.ResumeTiming();
        w->cmdPasteSelection_Click();
    }
    if (w->vaSpread2()->sheet()->text(2, 1) != master->sheet()->text(2, row)) {
        state.SkipWithError("the row was not pasted");
    }
    endProgram();
}
BENCHMARK(BM_PasteSelection)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);

void openTenWindows()
{
    for (int i = 2; i <= ProgramState::MaxChildForms; ++i) {
        Module1::MainForm()->mnuFileNew_Click();
    }
    settle();
}

// Waits as the program's event loop does, asleep until an event comes, until Update can be clicked
// again: the write has ended and the windows show it. (processEvents with a time limit returns at
// once when nothing is pending, so a loop of it would spin a core the write needs.)
void waitForUpdate()
{
    while (!window(1)->cmdUpdate()->isEnabled()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void updateWritten()
{
    window(1)->cmdUpdate_Click();
    waitForUpdate();
}

void BM_FirstUpdateReturns(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        startWithList(int(state.range(0)));
        state.ResumeTiming();
        window(1)->vaSpread1()->sheet()->setText(8, 5, u"12.50"_s);
        window(1)->cmdUpdate_Click();
        state.PauseTiming();
        waitForUpdate();
        endProgram();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstUpdateReturns)
    ->Apply(benchsupport::priceListSizes)
    ->Apply(wallAndProcessCpu)
    ->Iterations(3);

void BM_UpdateReturns(benchmark::State &state)
{
    startWithList(int(state.range(0)));
    openTenWindows();
    for (auto _ : state) {
        window(1)->vaSpread1()->sheet()->setText(8, 5, u"12.50"_s);
        window(1)->cmdUpdate_Click();
        state.PauseTiming();
        waitForUpdate();
        settle(); // what the windows do after the write (showing what was written) is not the click's
        state.ResumeTiming();
    }
    endProgram();
}
BENCHMARK(BM_UpdateReturns)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu)->Iterations(5);

void BM_UpdateTenWindows(benchmark::State &state)
{
    startWithList(int(state.range(0)));
    openTenWindows();
    for (auto _ : state) {
        window(1)->vaSpread1()->sheet()->setText(8, 5, u"12.50"_s);
        updateWritten();
    }
    endProgram();
}
BENCHMARK(BM_UpdateTenWindows)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu)->Iterations(5);

void BM_TenWindowsResident(benchmark::State &state)
{
    double resident = 0;
    double one = 0;
    for (auto _ : state) {
        startWithList(int(state.range(0)));
        Module1::MainForm()->repaint();
        settle();
        one = residentMB();
        openTenWindows();
        Module1::MainForm()->repaint();
        settle();
        resident = residentMB();
        state.PauseTiming();
        endProgram();
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = resident;
    state.counters["one_window_MB"] = one;
}
BENCHMARK(BM_TenWindowsResident)
    ->Apply(benchsupport::priceListSizes)
    ->Apply(wallAndProcessCpu)
    ->Iterations(1);

} // namespace
