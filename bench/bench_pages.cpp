// A form of n lines laid out as an invoice is: letterhead, address, order table, heading, then 10
// lines on the first page and 26 on each further page with a header and a footer, totals and
// closing lines on the last.
#include "bench/BenchSupport.h"
#include "components/files/FileWriting.h"
#include "components/pages/PageBuilder.h"
#include "components/pages/PageFile.h"
#include "components/pages/PagePrinting.h"
#include "components/printing/PrintService.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<const pages::PageDocument> layForm(int lines)
{
    pages::PageBuilder b;
    b.NewDocument();
    b.setFontBold(true);
    b.setFontSize(18);
    int y = 0;
    const int l18 = b.LineHeight();
    b.TextAt(2160, y, u"Northwind Office Supply"_s);
    b.setFontSize(28);
    b.TextAt(7920, y, u"INVOICE"_s);
    b.setFontBold(false);
    b.setFontSize(12);
    b.TextAt(7920, 900, u"INVOICE NO: 1042"_s);
    b.TextAt(7920, 1260, u"Date: Dec/14/2026"_s);
    y += qRound(1.5 * l18);
    b.TextAt(2160, y, u"12 Harbour Road"_s);
    const int l12 = b.LineHeight();
    for (const QString &s : {u"Halifax, NS, B3H 1A1"_s, u"Phone: 902-555-0100  Fax: 902-555-0101"_s}) {
        y += qRound(1.5 * l12);
        b.TextAt(2160, y, s);
    }
    y += 8 * l12;
    b.TextAt(250, y, u"TO: "_s);
    b.TextAt(970, y, u"Contoso Ltd"_s);
    b.TextAt(5040, y, u"SHIP TO: "_s);
    b.setCurrentX(6480);
    b.setCurrentY(y);
    b.setParagraphText(u"1 Main St\r\nSpringfield\r\nIL\r\nUSA, 62701\r\n"_s);
    const auto table = [&b](int x, int ty, const QString &widths, std::vector<QStringList> rows) {
        b.setCurrentX(x);
        b.setCurrentY(ty);
        b.setFontSize(10);
        b.setColumnWidths(widths);
        b.setTableRows(std::move(rows));
    };
    y += 1700;
    table(250, y, u"1700|1700|1700|1700|1700|1700|"_s,
          {{u"SALESPERSON"_s, u"P.O. NUMBER"_s, u"DATE SHIPPED"_s, u"SHIPPED VIA"_s, u"F.O.B. POINT"_s,
            u"TERMS"_s},
           {u"Pat"_s, u"PO-77"_s, u"Dec/14/2026"_s, u"Courier"_s, u"Halifax"_s, u"Net 30"_s}});
    y += 1000;
    table(250, y, u"1700|5130|1700|1700|"_s,
          {{u"QUANTITY"_s, u"DESCRIPTION"_s, u"UNIT PRICE"_s, u"AMOUNT"_s}});
    const auto lineRows = [](int first, int last) {
        std::vector<QStringList> rows;
        for (int i = first; i <= last; ++i) {
            rows.push_back({QString::number(i), u"Stapler, heavy duty, part A-%1"_s.arg(i), u"12.50"_s,
                            u"%1.00"_s.arg(i * 12)});
        }
        return rows;
    };
    y += 380;
    table(250, y, u"1700|5130|1700|1700|"_s, lineRows(1, std::min(lines, 10)));
    const int pages = lines <= 10 ? 1 : 2 + (lines - 11) / 26;
    for (int p = 2; p <= pages; ++p) {
        b.setPageFooter(u"||Page %1 of %2"_s.arg(p - 1).arg(pages));
        b.NewPage();
        b.setFontBold(true);
        b.setPageHeader(u"||INVOICE CONTINUED"_s);
        b.setFontBold(false);
        y = 720;
        const int first = 11 + (p - 2) * 26;
        table(250, y, u"1700|5130|1700|1700|"_s, lineRows(first, std::min(lines, first + 25)));
    }
    y += b.TableHeight();
    table(8780, y, u"1700|"_s, {{u"1,000.00"_s}, {u"70.00"_s}, {u"80.00"_s}, {u"15.00"_s}, {u"1,165.00"_s}});
    for (int r = 0; r < 5; ++r) {
        b.TextAt(7920, y + 400 * r, u"SUBTOTAL"_s);
    }
    b.TextAt(250, y + 2400, u"Make all checks payable to: Northwind Office Supply"_s);
    b.TextAt(250, y + 2800, u"If you have any questions concerning this invoice, call: Pat, 902-555-0100"_s);
    b.TextAt(3000, y + 3200, u"THANK YOU FOR YOUR BUSINESS!"_s);
    if (pages > 1) {
        b.setPageFooter(u"||Page %1 of %1"_s.arg(pages));
    }
    b.EndDocument();
    return b.document();
}

void BM_LayOutForm(benchmark::State &state)
{
    const int lines = int(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(layForm(lines));
    }
}
BENCHMARK(BM_LayOutForm)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

// Page 2 (26 full lines) drawn as the preview shows it: `zoom` percent of a 96-dpi screen.
void BM_DrawPage(benchmark::State &state)
{
    const auto doc = layForm(60);
    const double scale = 96.0 / pages::TwipsPerInch * double(state.range(0)) / 100.0;
    QImage image(qRound(12240 * scale), qRound(15840 * scale), QImage::Format_RGB32);
    const pages::Page page = doc->page(1);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        pages::drawPage(painter, doc->setup(), page);
    }
}
BENCHMARK(BM_DrawPage)->Arg(55)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// Saving `n` held forms of 60 lines as new files, all at once as the closing step writes them, and
// loading them back.
void BM_SaveAndLoadHeldForms(benchmark::State &state)
{
    const int n = int(state.range(0));
    const auto doc = layForm(60);
    const QString folder = benchsupport::workDir().filePath(u"Forms"_s);
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        state.ResumeTiming();
        std::vector<files::NewFile> held;
        for (int i = 1; i <= n; ++i) {
            held.emplace_back(folder + u"/In%1.vpr"_s.arg(i), pages::encodePages(*doc));
        }
        if (!files::writeNewFilesAtomically(held)) {
            state.SkipWithError("save failed");
        }
        for (int i = 1; i <= n; ++i) {
            benchmark::DoNotOptimize(pages::loadPageFile(folder + u"/In%1.vpr"_s.arg(i)));
        }
    }
}
BENCHMARK(BM_SaveAndLoadHeldForms)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same forms saved one after the other, each flushed to the disk before the next is written.
void BM_SaveHeldFormsOneByOne(benchmark::State &state)
{
    const int n = int(state.range(0));
    const auto doc = layForm(60);
    const QString folder = benchsupport::workDir().filePath(u"OneByOne"_s);
    QDir().mkpath(folder);
    for (auto _ : state) {
        for (int i = 1; i <= n; ++i) {
            if (!pages::savePageFile(*doc, folder + u"/In%1.vpr"_s.arg(i))) {
                state.SkipWithError("save failed");
            }
        }
    }
}
BENCHMARK(BM_SaveHeldFormsOneByOne)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the page file `document` saved at `path` as a start prints held invoices: its file opened
// (checked whole, then read page by page), every page printed into a PDF file. peak_over_start_MB:
// how far the process's resident size rose over what it had before the file was read.
void printHeld(benchmark::State &state, const pages::PageDocument &document, const QString &path)
{
    if (!pages::savePageFile(document, path)) {
        state.SkipWithError("save failed");
        return;
    }
    printing::PrintService &service = printing::PrintService::instance();
    service.setCaptureFolder(benchsupport::workDir().filePath(u"printed"_s));
    malloc_trim(0);
    const double before = benchsupport::residentMB();
    benchsupport::resetPeakResident();
    int pageCount = 0;
    for (auto _ : state) {
        const auto held = pages::PageFileSource::open(path);
        if (!held || !pages::printPages(*held, u"Held invoice"_s).printed()) {
            state.SkipWithError("print failed");
            break;
        }
        pageCount = held->pageCount();
    }
    state.counters["peak_over_start_MB"] = benchsupport::peakResidentSinceResetMB() - before;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["pages"] = pageCount;
    service.setCaptureFolder({});
}

// A held invoice of N lines (26 a page).
void BM_PrintHeldInvoice(benchmark::State &state)
{
    const int lines = int(state.range(0));
    printHeld(state, *layForm(lines), benchsupport::workDir().filePath(u"Held%1.vpr"_s.arg(lines)));
}
BENCHMARK(BM_PrintHeldInvoice)->Arg(80000)->Arg(800000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A held file whose one page holds a table of N rows, each 12 twips high, running far past the
// page's foot (as a damaged or made-up file may).
void BM_PrintHeldTallTable(benchmark::State &state)
{
    const int rows = int(state.range(0));
    pages::TableItem table;
    table.widths = {1700, 5130, 1700, 1700};
    table.rowHeight = 12;
    table.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        table.rows.push_back({QString::number(r), u"Stapler, heavy duty, part A-%1"_s.arg(r), u"12.50"_s,
                              u"%1.00"_s.arg(r * 12)});
    }
    pages::PageDocument document;
    document.addPage().tables.push_back(std::move(table));
    printHeld(state, document, benchsupport::workDir().filePath(u"Tall%1.vpr"_s.arg(rows)));
}
BENCHMARK(BM_PrintHeldTallTable)->Arg(80000)->Arg(800000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
