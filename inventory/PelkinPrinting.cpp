#include "inventory/PelkinPrinting.h"

#include "components/basic/BasicError.h"
#include "components/printing/PrintService.h"
#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"

#include <QPrinter>

using namespace Qt::StringLiterals;

namespace pelkin {

QString generalDate(const QDateTime &when)
{
    return when.toString(u"M/d/yyyy h:mm:ss AP"_s);
}

void setPrintSettings(vaSpread &grid, const QString &header, bool color)
{
    grid.setPrintHeader(header);
    grid.setPrintFooter(u"/c  /r Page # /p/n "_s);
    grid.setPrintGridLines(true);
    grid.setPrintColumnHeaders(true);
    grid.setPrintColor(color);
    grid.setPrintBorder(true);
    grid.setPrintMarginTop(1080);
    grid.setPrintMarginBottom(1080);
    grid.setPrintMarginLeft(720);
    grid.setPrintMarginRight(720);
    grid.setPrintAbortText(u"Printing - Click Cancel to quit"_s);
    grid.setPrintJobName(u" "_s);
    grid.setPrintRange(0);
    grid.setPrintRowHeaders(false);
    grid.setPrintShadows(false);
    grid.setPrintUsedAreaOnly(true);
}

void printGrid(vaSpread &grid, const QString &errorTitle)
{
    // The dialog shows the printer the job prints on: the PDF file it names (on a computer without
    // a printer) is the file written, and a path the user types there is where the file goes.
    printing::PrintService &service = printing::PrintService::instance();
    const std::unique_ptr<QPrinter> printer = service.printerForDialog(grid.PrintJobName());
    ui::PrintDialogRequest request;
    request.allowPageRange = false;
    request.printer = printer.get();
    if (!ui::dialogs().printDialog(request).accepted) {
        service.discardJob(*printer);
        return;
    }
    grid.setPrinterDC(printer.get());
    try {
        grid.setAction(vaSpread::ActionAutoPrint);
    } catch (const basic::BasicError &e) {
        ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical, errorTitle);
    }
}

} // namespace pelkin
