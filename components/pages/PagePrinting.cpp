/*
 * Prints a range of pages from a PageSource, or writes that range to a PDF. The public calls clamp
 * the 1-based range, set the printer's paper with preparePrinter, and paint through paintRange.
 * paintRange scales twips to printer dots and asks the source for one page at a time. runJob then
 * has PrintService finish the job, or discard it unless every page printed. paintPages leaves the
 * job's start and end to its caller, while printPagesOn and writePdf start the job with beginJob
 * first.
 */
#include "components/pages/PagePrinting.h"

#include "components/printing/PrintService.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace pages {

void preparePrinter(QPrinter &printer, const PageSetup &setup)
{
    const bool landscape = setup.landscape();
    // The page size is always given short side first, and the orientation carries landscape.
    // FuzzyMatch lets a size close to a standard paper take that paper's name.
    const double shortSide = std::min(setup.paperWidth, setup.paperHeight) / double(TwipsPerInch);
    const double longSide = std::max(setup.paperWidth, setup.paperHeight) / double(TwipsPerInch);
    const QPageSize size(QSizeF(shortSide, longSide), QPageSize::Inch, {}, QPageSize::FuzzyMatch);
    // Full page with zero margins puts the painter's origin at the paper's corner, where the twip
    // coordinates of drawPage start.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

namespace {

// The PDF writer takes two buffers of ten megabytes for every page it finishes and gives them back
// at once. With the allocator's sliding limits each page then maps that memory afresh from the
// system and hands it back, which doubles the time of a long print. Buffers of up to 32 MB come
// from the heap, and the heap keeps up to 64 MB of free memory, for the rest of the run.
void keepPageBuffers()
{
#if defined(__GLIBC__)
    // The allocator limits are set once per process, on the first print.
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

// Paints the range on a printer whose job has been started; false when stopped or failed.
PrintResult paintRange(QPrinter &printer, const PageSource &source, int first, int last,
                       const PrintProgress &progress)
{
    PrintResult result;
    keepPageBuffers();
    QPainter painter;
    if (!painter.begin(&printer)) {
        result.reason = u"The printer could not start the job"_s;
        return result;
    }
    // Printer dots per twip. A twip is 1/1440 inch, so a 600-dpi printer gives 600/1440, about
    // 0.42.
    const double scale = printer.resolution() / double(TwipsPerInch);
    const PageSetup setup = source.setup();
    const int total = last - first + 1;
    for (int p = first; p <= last; ++p) {
        // Only pages after the first need newPage; begin has already opened the first one.
        if (p > first && !printer.newPage()) {
            painter.end();
            result.reason = u"The printer could not start a new page"_s;
            return result;
        }
        // save and restore keep each page's scale from stacking on the last one.
        painter.save();
        painter.scale(scale, scale);
        // Pages are numbered from 1 here but indexed from 0 in the source.
        drawPage(painter, setup, source.page(p - 1));
        painter.restore();
        // Progress is told after each page. Printing pages 3 to 5, page 4 reports (2, 3). Only a
        // native job is aborted here; runJob discards any job that did not print.
        if (progress && !progress(p - first + 1, total)) {
            if (printer.outputFormat() == QPrinter::NativeFormat) {
                printer.abort();
            }
            painter.end();
            result.status = PrintResult::Status::Cancelled;
            return result;
        }
    }
    if (!painter.end()) {
        result.reason = u"The printer could not finish the job"_s;
        return result;
    }
    result.status = PrintResult::Status::Printed;
    return result;
}

// A negative last, or one past the end, becomes the page count; first is raised to 1. The range is
// empty when first passes last. With no pages, last becomes 0 and first 1, so it fails.
bool clampRange(const PageSource &source, int &first, int &last)
{
    const int count = source.pageCount();
    if (last < 0 || last > count) {
        last = count;
    }
    first = std::max(first, 1);
    return first <= last;
}

PrintResult runJob(QPrinter &printer, const PageSource &source, int first, int last,
                   const PrintProgress &progress)
{
    auto &service = printing::PrintService::instance();
    PrintResult result = paintRange(printer, source, first, last, progress);
    // A cancelled or failed paint is discarded, so a stopped job leaves nothing behind.
    if (result.status != PrintResult::Status::Printed) {
        service.discardJob(printer);
        return result;
    }
    if (!service.jobFinished(printer)) {
        // The printing service has told the user why.
        result.status = PrintResult::Status::Failed;
    }
    return result;
}

} // namespace

PrintResult paintPages(QPrinter &printer, const PageSource &source, int first, int last,
                       const PrintProgress &progress)
{
    if (!clampRange(source, first, last)) {
        return {PrintResult::Status::Failed, u"There are no pages to print"_s};
    }
    preparePrinter(printer, source.setup());
    return paintRange(printer, source, first, last, progress);
}

PrintResult printPages(const PageSource &source, const QString &jobName, int first, int last,
                       const PrintProgress &progress)
{
    if (!clampRange(source, first, last)) {
        return {PrintResult::Status::Failed, u"There are no pages to print"_s};
    }
    auto printer = printing::PrintService::instance().newPrinter(jobName);
    if (!printer) {
        return {PrintResult::Status::Failed, u"The folder for printed files cannot be written"_s};
    }
    preparePrinter(*printer, source.setup());
    return runJob(*printer, source, first, last, progress);
}

PrintResult printPagesOn(QPrinter &printer, const PageSource &source, int first, int last,
                         const PrintProgress &progress)
{
    auto &service = printing::PrintService::instance();
    if (!clampRange(source, first, last)) {
        // The job is discarded even when there is nothing to print, so that the dialog's printer
        // is always ended.
        service.discardJob(printer);
        return {PrintResult::Status::Failed, u"There are no pages to print"_s};
    }
    preparePrinter(printer, source.setup());
    if (!service.beginJob(printer)) {
        service.discardJob(printer);
        return {PrintResult::Status::Failed,
                u"No file can be written in the folder of "_s + printer.outputFileName()};
    }
    return runJob(printer, source, first, last, progress);
}

PrintResult writePdf(const PageSource &source, const QString &path, const QString &title, int first, int last,
                     const PrintProgress &progress)
{
    if (!clampRange(source, first, last)) {
        return {PrintResult::Status::Failed, u"There are no pages to write"_s};
    }
    // HighResolution gives the PDF the printer's full resolution, which the twip scale in
    // paintRange follows.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setDocName(title);
    printer.setCreator(u"Varnol"_s);
    printer.setOutputFileName(path);
    preparePrinter(printer, source.setup());
    if (!printing::PrintService::instance().beginJob(printer)) {
        return {PrintResult::Status::Failed, u"No file can be written in the folder of "_s + path};
    }
    return runJob(printer, source, first, last, progress);
}

} // namespace pages
