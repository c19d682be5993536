#include "components/printing/PrintService.h"

#include "components/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace printing {

PrintService &PrintService::instance()
{
    static PrintService service;
    return service;
}

void PrintService::setFallbackFolder(const QString &folder)
{
    m_fallbackFolder = folder;
}

void PrintService::setCaptureFolder(const QString &folder)
{
    m_captureFolder = folder;
    m_captured.clear();
}

bool PrintService::hasSystemPrinter() const
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

QString PrintService::uniquePdfPath(const QString &folder, const QString &jobName) const
{
    QString base;
    for (QChar c : jobName) {
        base.append((c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u' ') ? c : u'_');
    }
    base = base.trimmed();
    if (base.isEmpty()) {
        base = u"Print job"_s;
    }
    QDir().mkpath(folder);
    QString path = folder + u'/' + base + u".pdf"_s;
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = folder + u'/' + base + u" ("_s + QString::number(n) + u").pdf"_s;
    }
    return path;
}

std::unique_ptr<QPrinter> PrintService::newPrinter(const QString &jobName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    QString pdfFolder;
    if (capturing()) {
        pdfFolder = m_captureFolder;
    } else if (!hasSystemPrinter()) {
        pdfFolder = m_fallbackFolder.isEmpty() ? QDir::homePath() : m_fallbackFolder;
    }
    if (!pdfFolder.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(uniquePdfPath(pdfFolder, jobName));
        printer->setPageSize(QPageSize(QPageSize::Letter));
    }
    return printer;
}

void PrintService::jobFinished(QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat) {
        return;
    }
    const QString path = printer.outputFileName();
    if (capturing()) {
        m_captured.append(path);
        return;
    }
    if (!QFileInfo::exists(path)) {
        return;
    }
    ui::msgBox(u"No printer is set up on this computer, so the document was saved as a PDF file:\r\n\r\n"_s +
                   QDir::toNativeSeparators(path),
               ui::Buttons::OK, ui::Icon::Information);
}

} // namespace printing
