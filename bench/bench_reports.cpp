// Sales rows over ten years, from Jan/01/2017, the same every run: a few rows a day for clients and
// parts drawn from fixed lists.
#include "bench/BenchSupport.h"
#include "components/data/Database.h"
#include "components/data/widget/LongTableView.h"
#include "components/pages/PagePrinting.h"
#include "components/reports/ReportExport.h"
#include "components/spread/Sheet.h"
#include "components/spread/widget/SheetPrinter.h"
#include "contacts/SalesHistoryModel.h"
#include "contacts/SalesRecords.h"
#include "shell/documents/ContactDocument.h"
#include "shell/documents/ContactTables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

const QDate FirstDay(2017, 1, 1);
constexpr int Days = 3652;

qint64 rowsAsked()
{
    return qEnvironmentVariableIntValue("VARNOL_BENCH_X10") == 1 ? 10'000'000 : 1'000'000;
}

// A contact database holding `rows` Sales rows, made once and kept in the benchmark data folder.
QString salesDatabase(qint64 rows)
{
    const QString folder = QStringLiteral(VARNOL_BENCH_DATA);
    QDir().mkpath(folder);
    const QString path = folder + u"/Sales%1.mdb"_s.arg(rows);
    if (QFile::exists(path)) {
        return path;
    }
    const QString building = path + u".part"_s;
    QFile::remove(building);
    contactdb::CreateNewDatabase(building, QDate(2026, 12, 14));
    {
        data::Database db;
        db.open(building);
        db.transaction();
        QSqlQuery insert(db.connection());
        insert.prepare(
            u"INSERT INTO Sales (First, Last, Company, Dates, PartSold, Qty, Cost, RetailPrice, SubTotal) "
            u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        static const QStringList firsts{u"Pat"_s, u"Lee"_s, u"Sam"_s, u"Alex"_s, u"Kim"_s, u"Robin"_s};
        static const QStringList lasts{u"Brandt"_s, u"Okafor"_s, u"Nguyen"_s,
                                       u"Silva"_s,  u"Moreau"_s, u"Khan"_s};
        std::mt19937 random(1);
        for (qint64 i = 0; i < rows; ++i) {
            const int client = int(random() % 5000);
            const qint64 price = 10000 * qint64(1 + random() % 500);
            const int qty = 1 + int(random() % 20);
            insert.addBindValue(firsts[client % firsts.size()]);
            insert.addBindValue(QString(lasts[(client / 6) % lasts.size()] + QString::number(client)));
            insert.addBindValue(u"Company %1"_s.arg(client));
            insert.addBindValue(FirstDay.addDays(i * Days / rows).toString(u"yyyy-MM-dd"_s));
            insert.addBindValue(u"P-%1"_s.arg(random() % 100000, 6, 10, QChar(u'0')));
            insert.addBindValue(qty);
            insert.addBindValue(price / 2);
            insert.addBindValue(price);
            insert.addBindValue(price * qty);
            insert.exec();
        }
        db.commit();
    }
    QFile::rename(building, path);
    return path;
}

// The history's first screen: the model opened on the database and the visible rows drawn.
void BM_HistoryFirstScreen(benchmark::State &state)
{
    const QString path = salesDatabase(rowsAsked());
    for (auto _ : state) {
        contacts::SalesHistoryModel model(path);
        data::LongTableView view;
        view.verticalHeader()->setDefaultSectionSize(22);
        view.resize(760, 480);
        view.setSourceModel(&model);
        benchmark::DoNotOptimize(view.grab());
    }
    state.counters["rows"] = double(rowsAsked());
}
BENCHMARK(BM_HistoryFirstScreen)->Unit(benchmark::kMillisecond);

// A scroll to anywhere in the history: the next screen's 22 rows read and drawn.
void BM_HistoryScroll(benchmark::State &state)
{
    const QString path = salesDatabase(rowsAsked());
    contacts::SalesHistoryModel model(path);
    data::LongTableView view;
    view.verticalHeader()->setDefaultSectionSize(22);
    view.resize(760, 480);
    view.setSourceModel(&model);
    std::mt19937 random(2);
    for (auto _ : state) {
        view.scrollToRow(int(random() % quint32(model.rowCount())), QAbstractItemView::PositionAtTop);
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_HistoryScroll)->Unit(benchmark::kMillisecond);

// Counting every row of the history, as the window does in its idle moments after the first screen
// (and at once before a print): the time until the grid's row count is exact.
void BM_HistoryCount(benchmark::State &state)
{
    const QString path = salesDatabase(rowsAsked());
    for (auto _ : state) {
        contacts::SalesHistoryModel model(path);
        model.finishCounting();
        state.counters["rows"] = model.rowCount();
    }
}
BENCHMARK(BM_HistoryCount)->Unit(benchmark::kMillisecond);

// A report for one day, to its first page.
void BM_ReportForOneDate(benchmark::State &state)
{
    const std::shared_ptr<ContactDocument> db = ContactDocument::of(salesDatabase(rowsAsked()));
    const QDate day(2024, 6, 12);
    for (auto _ : state) {
        const reports::Report report = contacts::salesReport(db, day, day, u"Brandt Supply"_s, day);
        benchmark::DoNotOptimize(report.page(0));
        state.counters["rows"] = double(report.rowCount());
    }
}
BENCHMARK(BM_ReportForOneDate)->Unit(benchmark::kMillisecond);

// The sales of 2024 as a report.
reports::Report yearReport(const std::shared_ptr<ContactDocument> &db)
{
    return contacts::salesReport(db, QDate(2024, 1, 1), QDate(2024, 12, 31), u"Brandt Supply"_s,
                                 QDate(2026, 12, 14));
}

// A report over a year, to its first page.
void BM_ReportForAYear(benchmark::State &state)
{
    const std::shared_ptr<ContactDocument> db = ContactDocument::of(salesDatabase(rowsAsked()));
    for (auto _ : state) {
        const reports::Report report = yearReport(db);
        benchmark::DoNotOptimize(report.page(0));
        state.counters["rows"] = double(report.rowCount());
        state.counters["pages"] = report.pageCount();
    }
}
BENCHMARK(BM_ReportForAYear)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same report's last page, with the total of the whole year, after the first.
void BM_ReportForAYearLastPage(benchmark::State &state)
{
    const std::shared_ptr<ContactDocument> db = ContactDocument::of(salesDatabase(rowsAsked()));
    for (auto _ : state) {
        const reports::Report report = yearReport(db);
        benchmark::DoNotOptimize(report.page(0));
        benchmark::DoNotOptimize(report.page(report.pageCount() - 1));
    }
}
BENCHMARK(BM_ReportForAYearLastPage)->Unit(benchmark::kMillisecond)->Iterations(3);

// The last page of a year's report on its own, the report made and its first page shown before
// the clock runs: the total of the year's rows (and of its last days) and the page's rows. The
// year's sum in the sqlite3 command line is its limit:
//   SELECT SUM(Qty), SUM(SubTotal) FROM Sales WHERE Dates >= '2024-01-01' AND Dates < '2025-01-01'
void BM_YearTotal(benchmark::State &state)
{
    const std::shared_ptr<ContactDocument> db = ContactDocument::of(salesDatabase(rowsAsked()));
    for (auto _ : state) {
        state.PauseTiming();
        const reports::Report report = yearReport(db);
        benchmark::DoNotOptimize(report.page(0));
        state.ResumeTiming();
        benchmark::DoNotOptimize(report.page(report.pageCount() - 1));
    }
}
BENCHMARK(BM_YearTotal)->Unit(benchmark::kMillisecond);

// A report of about `range(0)` rows exported as CSV.
void BM_ExportCsv(benchmark::State &state)
{
    const std::shared_ptr<ContactDocument> db = ContactDocument::of(salesDatabase(rowsAsked()));
    const qint64 wanted = state.range(0);
    const int days = int(std::max<qint64>(1, wanted * Days / rowsAsked()));
    const reports::Report report = contacts::salesReport(db, FirstDay, FirstDay.addDays(days - 1),
                                                         u"Brandt Supply"_s, QDate(2026, 12, 14));
    const QString path = benchsupport::workDir().filePath(u"sales.csv"_s);
    for (auto _ : state) {
        if (!reports::exportCsv(report, path)) {
            state.SkipWithError("export failed");
        }
    }
    state.counters["rows"] = double(report.rowCount());
}
BENCHMARK(BM_ExportCsv)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A master grid of `range(0)` items (eight columns) printed to a PDF file: 100,000 items, or a
// million with VARNOL_BENCH_X10=1.
void BM_PrintMasterGrid(benchmark::State &state)
{
    const int items = int(state.range(0));
    spread::Sheet sheet(8, items + 10);
    const QStringList headers{u"PartNumber"_s,  u"Description"_s, u"Category"_s,     u"Cost"_s,
                              u"RetailPrice"_s, u"InStock"_s,     u"ReorderLevel"_s, u"Supplier"_s};
    for (int c = 1; c <= 8; ++c) {
        sheet.setText(c, 0, headers[c - 1]);
    }
    for (int r = 1; r <= items; ++r) {
        sheet.setText(1, r, u"P-%1"_s.arg(r, 7, 10, QChar(u'0')));
        sheet.setText(2, r, u"Item %1 of the catalogue"_s.arg(r));
        sheet.setText(3, r, u"Hardware"_s);
        sheet.setText(4, r, QString::number(10 + r % 100 * 0.25, 'f', 2));
        sheet.setText(5, r, QString::number(14 + r % 100 * 0.4, 'f', 2));
        sheet.setText(6, r, QString::number(r % 40));
        sheet.setText(7, r, u"5"_s);
        sheet.setText(8, r, u"Supplier %1"_s.arg(r % 50));
    }
    spread::PrintOptions options;
    options.header = u"/c Master Grid /r Dec/14/2026 /n "_s;
    options.footer = u"/r Page # /p"_s;
    options.fit = true;
    QFont font;
    font.setPointSize(9);
    const QString pdf = benchsupport::workDir().filePath(u"grid.pdf"_s);
    for (auto _ : state) {
        spread::SheetPrinter printer(sheet, options, font);
        const auto pages = printer.pages();
        int told = 0;
        if (!pages::writePdf(*pages, pdf, u"Master Grid"_s, 1, -1, [&told](int, int) {
                 ++told;
                 return true;
             }).printed()) {
            state.SkipWithError("print failed");
        }
        state.counters["pages"] = pages->pageCount();
    }
}
BENCHMARK(BM_PrintMasterGrid)->Arg(rowsAsked() / 10)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
