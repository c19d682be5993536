// The price-list editor on an inventory of 100,000 records (and 1,000,000, ten times that), each
// command through the code the menu runs, on the offscreen platform:
//   BM_Open            File > Open of the list (the file read, the grid filled);
//   BM_Save            File > Save of the changed list, waited for (as closing the window does);
//   BM_SaveInBackground File > Save from the menu until the window answers again;
//   BM_AddRecord       Save Changes of the record window appending a record: the write, the sort
//                      by product line, the retail formulas and the zero-stock marks;
//   BM_DeleteRecord    "-" on a record in the middle of the list, after its Yes;
//   BM_AllProductLines Select > Items to Order > All ProductLines;
//   BM_ItemsToReorder  Display HighLighted Items For ReOrder, building the list of every record
//                      All ProductLines highlighted;
//   BM_ResidentSize    the program's resident size with the main window showing the list (run it
//                      alone, --benchmark_filter=BM_ResidentSize/100000, for a figure of its own).

#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "components/spread/widget/vaSpread.h"
#include "inventory/PelkinController.h"
#include "inventory/PelkinProgram.h"
#include "inventory/frmHighlightedItems.h"
#include "inventory/frmInvDetail.h"
#include "inventory/frmPelkin.h"
#include "shell/common/AppContext.h"
#include "shell/common/SectionSettings.h"
#include "tests/support/InventoryFixture.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>

using namespace Qt::StringLiterals;
using namespace benchsupport;

namespace {

// Answers Yes to every question and gives `path` to every file dialog.
BenchDialogs &benchDialogs()
{
    static BenchDialogs d;
    return d;
}

void answerFileDialogs(const QString &path)
{
    benchDialogs().openPath = path;
    benchDialogs().savePath = path;
}

void prepareContext()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    startContext(u"Pelkin"_s);
    benchDialogs().answer = ui::Answer::Yes;
    SectionSettings(u"RegMyCatagories"_s, u"MyCatagories"_s).write(u"SS2Item:  1"_s, u"Bath"_s);
    ui::setDialogs(&benchDialogs());
}

// A price list of `records` records in the program folder, written once.
QString listFile(int records)
{
    static std::map<int, QString> files;
    auto &path = files[records];
    if (path.isEmpty()) {
        prepareContext();
        path = AppContext::instance().programPath(u"List"_s + QString::number(records) + u".VSF"_s);
        QString error;
        if (!testsupport::writeInventoryFile(path, records, 1, &error)) {
            qFatal("%s", qPrintable(error));
        }
    }
    return path;
}

// The program with its main window showing the list of `records` records.
PelkinController &startWith(int records)
{
    prepareContext();
    PelkinProgram::Main();
    PelkinController &c = PelkinProgram::MainForm()->controller();
    answerFileDialogs(listFile(records));
    c.mnuFileOpen_Click();
    settle();
    return c;
}

void endProgram()
{
    PelkinProgram::Shutdown();
    settle();
}

void BM_Open(benchmark::State &state)
{
    PelkinController &c = startWith(int(state.range(0)));
    for (auto _ : state) {
        c.mnuFileOpen_Click();
    }
    endProgram();
}
BENCHMARK(BM_Open)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);

void BM_Save(benchmark::State &state)
{
    PelkinController &c = startWith(int(state.range(0)));
    answerFileDialogs(AppContext::instance().programPath(u"Saved.VSF"_s));
    c.mnuFileSaveAs_Click();
    for (auto _ : state) {
        c.GridChanged = true;
        c.mnufileSave_Click();
    }
    endProgram();
}
BENCHMARK(BM_Save)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);

// File > Save from the menu: the time until the window answers again (the write goes on in the
// background; it is waited for outside the measured time). A fixed count of saves: the timer sees
// a millisecond of each, and the benchmark library would run thousands of full saves to fill its
// minimum time with them.
void BM_SaveInBackground(benchmark::State &state)
{
    PelkinController &c = startWith(int(state.range(0)));
    answerFileDialogs(AppContext::instance().programPath(u"Saved.VSF"_s));
    c.mnuFileSaveAs_Click();
    for (auto _ : state) {
        c.GridChanged = true;
        c.saveInBackground();
        state.PauseTiming();
        c.finishSaving();
        state.ResumeTiming();
    }
    endProgram();
}
BENCHMARK(BM_SaveInBackground)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu)->Iterations(5);

void BM_AddRecord(benchmark::State &state)
{
    PelkinController &c = startWith(int(state.range(0)));
    // The list as Pelkin keeps it once a record was added: sorted by product line (the made-up list
    // is not, and its first sort is no part of adding a record).
    c.SS1Sort();
    c.cmdAddRecord_Click();
    frmInvDetail &detail = frmInvDetail::instance();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.AddingRecord = true;
        detail.strCurrentPartNumber.clear();
        QStringList fields(17);
        fields[0] = u"Bath"_s;
        fields[1] = u"NEW-"_s + QString::number(++n);
        fields[7] = u"12.50"_s;
        fields[9] = u"0"_s;
        fields[16] = u"30"_s;
        detail.setFields(fields);
        state.ResumeTiming();
        detail.cmdSave_Click();
    }
    endProgram();
}
BENCHMARK(BM_AddRecord)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);

void BM_DeleteRecord(benchmark::State &state)
{
    const int records = int(state.range(0));
    PelkinController &c = startWith(records);
    for (auto _ : state) {
        c.CurrentRow = records / 2;
        c.cmdDeleteRecord_Click();
    }
    endProgram();
}
BENCHMARK(BM_DeleteRecord)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);

void BM_AllProductLines(benchmark::State &state)
{
    PelkinController &c = startWith(int(state.range(0)));
    for (auto _ : state) {
        c.mnuSelectItemsToOrderAllProductLines_Click();
    }
    endProgram();
}
BENCHMARK(BM_AllProductLines)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);

void BM_ItemsToReorder(benchmark::State &state)
{
    PelkinController &c = startWith(int(state.range(0)));
    c.mnuSelectItemsToOrderAllProductLines_Click();
    int listed = 0;
    for (auto _ : state) {
        c.mnuSelectItemsToOrderDHI_Click();
        state.PauseTiming();
        listed = frmHighlightedItems::instance().SS1()->LastDataRow();
        frmHighlightedItems::instance().close();
        settle();
        state.ResumeTiming();
    }
    state.counters["listed"] = listed;
    endProgram();
}
BENCHMARK(BM_ItemsToReorder)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);

void BM_ResidentSize(benchmark::State &state)
{
    const QString path = listFile(int(state.range(0)));
    malloc_trim(0); // the made-up list's generator is no part of the program
    double megabytes = 0;
    double heap = 0;
    for (auto _ : state) {
        PelkinController &c = startWith(int(state.range(0)));
        answerFileDialogs(path);
        PelkinProgram::MainForm()->repaint();
        settle();
        megabytes = residentMB();
        const struct mallinfo2 info = mallinfo2();
        heap = double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(c.GridChanged);
        endProgram();
    }
    state.counters["resident_MB"] = megabytes;
    state.counters["heap_in_use_MB"] = heap;
}
BENCHMARK(BM_ResidentSize)->Apply(benchsupport::priceListSizes)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
