// Spreadsheet engine on an inventory of 100,000 records with the retail-price formula in every row
// (and 1,000,000, ten times that; 10,000,000 with VARNOL_BENCH_TEN_TIMES set). BM_PlainRead and
// BM_PlainWriteWithFsync are the disk's own limit for the bytes of the saved list. Counters: rss_MB is the
// process's resident size with the loaded sheet, sheet_MB what loading it added, clone_MB what a second
// window's copy of it adds, peak_over_sheet_MB how far above the sheet's own memory a sort went
// (BM_Sort).
// The check that a list did not change on disk since it was read, on its own: BM_StampOfFile what a
// load adds (one stat and the checksum the file ends with), BM_StillAsRead what a save asks before
// it replaces the file, BM_GuardedSave a whole save with the check and its lock beside
// BM_SaveInventory's plain one.

#include "bench/BenchSupport.h"
#include "components/spread/Sheet.h"
#include "components/spread/SheetFileStamp.h"
#include "tests/support/InventoryFixture.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using benchsupport::peakResidentSinceResetMB;
using benchsupport::resetPeakResident;
using benchsupport::residentMB;
using benchsupport::wallAndProcessCpu;
using benchsupport::workDir;

namespace {

// The inventory file of `records` rows, written once.
QString inventoryFile(int records)
{
    static std::map<int, QString> files;
    auto it = files.find(records);
    if (it == files.end()) {
        const QString path = workDir().filePath(u"Inventory%1.VSF"_s.arg(records));
        // Written by a child process: the generator builds the list cell by cell, and the memory
        // that leaves free in the heap would stay in the measured process, where the program's
        // own allocations wander over it.
        const pid_t child = fork();
        if (child == 0) {
            QString error;
            const bool written = testsupport::writeInventoryFile(path, records, 1, &error);
            if (!written) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
            }
            std::fflush(stderr);
            _exit(written ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::abort();
        }
        it = files.emplace(records, path).first;
    }
    return it->second;
}

std::unique_ptr<spread::Sheet> loadInventory(int records)
{
    auto sheet = std::make_unique<spread::Sheet>();
    if (!sheet->loadFromFile(inventoryFile(records))) {
        std::abort();
    }
    return sheet;
}

void BM_LoadInventory(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString path = inventoryFile(records);
    for (auto _ : state) {
        auto sheet = std::make_unique<spread::Sheet>();
        benchmark::DoNotOptimize(sheet->loadFromFile(path));
        state.PauseTiming();
        sheet.reset();
        state.ResumeTiming();
    }
    malloc_trim(0);
    const double before = residentMB();
    auto sheet = loadInventory(records);
    const double after = residentMB();
    state.counters["rss_MB"] = after;
    state.counters["sheet_MB"] = after - before;
    state.counters["file_MB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
    if (sheet->lastDataRow() != records) {
        state.SkipWithError("the loaded inventory is incomplete");
    }
}

void BM_SaveInventory(benchmark::State &state)
{
    const auto sheet = loadInventory(int(state.range(0)));
    const QString path = workDir().filePath(u"Saved.VSF"_s);
    for (auto _ : state) {
        benchmark::DoNotOptimize(sheet->saveToFile(path));
    }
}

void BM_StampOfFile(benchmark::State &state)
{
    const QString path = inventoryFile(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(spread::SheetFileStamp::of(path));
    }
}

void BM_StillAsRead(benchmark::State &state)
{
    const QString path = inventoryFile(int(state.range(0)));
    const spread::SheetFileStamp read = spread::SheetFileStamp::of(path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(read.stillDescribes(path));
    }
}

void BM_GuardedSave(benchmark::State &state)
{
    const auto sheet = loadInventory(int(state.range(0)));
    const QString path = workDir().filePath(u"Guarded.VSF"_s);
    spread::SheetFileStamp stamp;
    if (spread::saveSheetUnlessChanged(*sheet, path, nullptr, &stamp) != spread::GuardedSave::Saved) {
        std::abort();
    }
    for (auto _ : state) {
        const spread::SheetFileStamp read = stamp;
        if (spread::saveSheetUnlessChanged(*sheet, path, &read, &stamp) != spread::GuardedSave::Saved) {
            state.SkipWithError("the guarded save did not write");
            break;
        }
    }
}

void BM_Recalc(benchmark::State &state)
{
    const auto sheet = loadInventory(int(state.range(0)));
    for (auto _ : state) {
        sheet->recalcAll();
    }
    state.counters["formulas"] = double(sheet->lastDataRow());
}

// The list sorted by part number, then back the other way: every row moves each time. The sheet
// itself is sorted (no copy shares its cells), as the price-list editor sorts its grid.
// peak_over_sheet_MB: the process's highest resident size over every sort of the run (at least
// two) above its resident size with the loaded sheet, the allocator's free pages given back to
// the system before: the sort's key arrays and new columns, and whatever memory an earlier sort
// left resident. left_over_sheet_MB: what the sorts leave resident above the sheet.
void BM_Sort(benchmark::State &state)
{
    const auto sheet = loadInventory(int(state.range(0)));
    const spread::CellRange block{1, 1, 17, sheet->lastDataRow()};
    (void)sheet->text(18, 1);
    malloc_trim(0);
    const double before = residentMB();
    const bool peakKnown = resetPeakResident();
    bool ascending = false;
    for (auto _ : state) {
        ascending = !ascending;
        sheet->sortRows(block, {spread::SortKey{2, ascending}}); // by part number
    }
    // A second sort starts from what the first left resident: the peak covers at least two, however
    // few the timing ran.
    if (state.iterations() < 2) {
        sheet->sortRows(block, {spread::SortKey{2, !ascending}});
    }
    if (peakKnown) {
        state.counters["peak_over_sheet_MB"] = peakResidentSinceResetMB() - before;
    }
    state.counters["left_over_sheet_MB"] = residentMB() - before;
}

// A record added at the end of a list sorted by product line, then sorted in: the sort looks at
// the new row and moves it, not the whole list.
void BM_SortAfterAppend(benchmark::State &state)
{
    const auto sheet = loadInventory(int(state.range(0)));
    const spread::CellRange block{1, 1, 17, sheet->maxRows()};
    const std::vector<spread::SortKey> byLine{spread::SortKey{1, true}};
    sheet->sortRows(block, byLine);
    const char16_t *lines[] = {u"Bath", u"Appliances", u"Plumbing", u"Lighting"};
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int row = sheet->lastDataRow() + 1;
        if (row > sheet->maxRows()) {
            sheet->setMaxRows(row + 50);
        }
        state.ResumeTiming();
        sheet->setText(1, row, QString::fromUtf16(lines[n % 4]));
        sheet->setText(2, row, u"NEW-"_s + QString::number(++n));
        sheet->setText(8, row, u"12.50"_s);
        sheet->sortRows(block, byLine);
        benchmark::DoNotOptimize(sheet->text(18, 1));
    }
}

// A sale or an edit of the record window: 50 writes, each followed by reading a retail price.
// `column` 10 is InStock, which no formula reads; column 8 is Cost, which the row's price reads.
void writesThenReads(benchmark::State &state, int column)
{
    const auto sheet = loadInventory(int(state.range(0)));
    const int records = sheet->lastDataRow();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < 50; ++i) {
            const int row = 1 + int((qint64(i) * 7919 + round) % records);
            sheet->setText(column, row, QString::number(round % 7 + i));
            benchmark::DoNotOptimize(sheet->text(18, row));
        }
    }
}

void BM_WriteInStockReadPrice(benchmark::State &state)
{
    writesThenReads(state, 10);
}

void BM_WriteCostReadPrice(benchmark::State &state)
{
    writesThenReads(state, 8);
}

void BM_CloneInventory(benchmark::State &state)
{
    const auto sheet = loadInventory(int(state.range(0)));
    malloc_trim(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(sheet->clone());
    }
    const double before = residentMB();
    auto second = sheet->clone();
    state.counters["clone_MB"] = residentMB() - before;
}

// The plain limit of the disk for the same bytes: the saved file of the list read whole, and
// written whole and flushed to the disk, with no sheet in between.
QByteArray savedBytes(int records)
{
    const auto sheet = loadInventory(records);
    const QString path = workDir().filePath(u"Plain.VSF"_s);
    sheet->saveToFile(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_PlainRead(benchmark::State &state)
{
    const qint64 size = savedBytes(int(state.range(0))).size();
    const QString path = workDir().filePath(u"Plain.VSF"_s);
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read");
            break;
        }
        benchmark::DoNotOptimize(file.readAll().size());
    }
    state.counters["file_MB"] = double(size) / (1024.0 * 1024.0);
}

void BM_PlainWriteWithFsync(benchmark::State &state)
{
    const QByteArray bytes = savedBytes(int(state.range(0)));
    const QString path = workDir().filePath(u"PlainWritten.VSF"_s);
    for (auto _ : state) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        qint64 done = 0;
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0) {
                break;
            }
            done += n;
        }
        if (fd < 0 || done != bytes.size() || ::fsync(fd) != 0) {
            state.SkipWithError("cannot write");
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

} // namespace

BENCHMARK(BM_PlainRead)->Apply(benchsupport::priceListSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteWithFsync)->Apply(benchsupport::priceListSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadInventory)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);
BENCHMARK(BM_SaveInventory)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);
BENCHMARK(BM_GuardedSave)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);
BENCHMARK(BM_StampOfFile)->Apply(benchsupport::priceListSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StillAsRead)->Apply(benchsupport::priceListSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Recalc)->Apply(benchsupport::priceListSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Apply(benchsupport::priceListSizes)->Apply(wallAndProcessCpu);
BENCHMARK(BM_SortAfterAppend)->Apply(benchsupport::priceListSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteInStockReadPrice)->Apply(benchsupport::priceListSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCostReadPrice)->Apply(benchsupport::priceListSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloneInventory)->Apply(benchsupport::priceListSizes)->Unit(benchmark::kMillisecond);

// A list of N records whose last columns sum a whole column in every row, as a list of them is
// shown or printed after it was opened: column 1 numbers, column 2 a formula of them, column 3
// "sum(R1C1:RNC1)", column 4 "sum(R1C2:RNC2)" (a column of formulas). Each run loads the saved list
// (every value out of date) and reads the texts of columns 3 and 4 row by row.
void BM_ColumnSums(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString path = workDir().filePath(u"Sums%1.VSF"_s.arg(rows));
    {
        spread::Sheet sheet(4, rows);
        for (int r = 1; r <= rows; ++r) {
            sheet.setText(1, r, QString::number(r % 97));
            sheet.setFormula(2, r, u"RC[-1]*2"_s);
            sheet.setFormula(3, r, u"sum(R1C1:R%1C1)"_s.arg(rows));
            sheet.setFormula(4, r, u"sum(R1C2:R%1C2)"_s.arg(rows));
        }
        if (!sheet.saveToFile(path)) {
            state.SkipWithError("save failed");
            return;
        }
    }
    for (auto _ : state) {
        spread::Sheet sheet;
        if (!sheet.loadFromFile(path)) {
            state.SkipWithError("load failed");
            break;
        }
        for (int r = 1; r <= rows; ++r) {
            benchmark::DoNotOptimize(sheet.text(3, r));
            benchmark::DoNotOptimize(sheet.text(4, r));
        }
    }
    state.counters["sum_cells"] = double(rows) * 2;
}
BENCHMARK(BM_ColumnSums)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
