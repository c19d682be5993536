/*
 * Routes print jobs to the default printer or to PDF files, and writes every PDF through a new
 * file beside its target. printerForDialog picks a free PDF path and reserves it in m_offered;
 * beginJob points the printer at a file beside that target and records the job in m_pdfJobs;
 * jobFinished checks that file and commits it over the target, while discardJob deletes it
 * instead. Both find the job by the printer's current output file name, so they must follow
 * beginJob on the same printer. Run objects count nested runs in m_runs so that fallback PDFs
 * written during them are reported in one message box.
 */
#include "components/printing/PrintService.h"

#include "components/files/FileWriting.h"
#include "components/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace printing {

namespace {

// A PDF file ends with its end-of-file marker; a writer stopped by a full disk leaves none.
bool isCompletePdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 tail = 1024;
    // Reads only the last 1024 bytes; a shorter file is read from its start.
    file.seek(std::max<qint64>(0, file.size() - tail));
    // Trimming lets the marker be followed by line ends or spaces.
    return file.read(tail).trimmed().endsWith("%%EOF");
}

// The most PDF files a notice names one by one.
constexpr qsizetype kMostNamed = 10;

} // namespace

PrintService &PrintService::instance()
{
    // Built on first use and shared by every caller, including Run.
    static PrintService service;
    return service;
}

PrintService::Run::Run()
{
    ++instance().m_runs;
}

PrintService::Run::~Run()
{
    PrintService &service = instance();
    // Only the outermost run reports; the list is emptied before the box is shown, so a failing
    // box cannot leave the files to be reported again later.
    if (--service.m_runs == 0 && !service.m_writtenInRun.isEmpty()) {
        const QStringList written = std::exchange(service.m_writtenInRun, {});
        try {
            tellWrittenForWantOfAPrinter(written);
        } catch (...) {
            // A box that cannot be shown leaves the files where they are; nothing else depends on it.
        }
    }
}

void PrintService::tellWrittenForWantOfAPrinter(const QStringList &paths)
{
    // A single file is named by its full path.
    if (paths.size() == 1) {
        ui::msgBox(
            u"No printer is set up on this computer, so the document was saved as a PDF file:\r\n\r\n"_s +
                QDir::toNativeSeparators(paths.front()),
            ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    const QString folder = QFileInfo(paths.front()).absolutePath();
    // When all files share one folder, the folder is named once and each file by its name alone.
    const bool oneFolder = std::all_of(paths.begin(), paths.end(), [&folder](const QString &path) {
        return QFileInfo(path).absolutePath() == folder;
    });
    QString text = u"No printer is set up on this computer, so the "_s + QString::number(paths.size()) +
                   u" documents were saved as PDF files"_s;
    text += oneFolder ? u" in the folder\r\n\r\n"_s + QDir::toNativeSeparators(folder) + u":"_s : u":"_s;
    text += u"\r\n"_s;
    // Example: 13 paths name the first 10 and end with "and 3 more."
    for (qsizetype i = 0; i < paths.size() && i < kMostNamed; ++i) {
        text += u"\r\n"_s + (oneFolder ? QFileInfo(paths[i]).fileName() : QDir::toNativeSeparators(paths[i]));
    }
    if (paths.size() > kMostNamed) {
        text += u"\r\nand "_s + QString::number(paths.size() - kMostNamed) + u" more."_s;
    }
    ui::msgBox(text, ui::Buttons::OK, ui::Icon::Information);
}

void PrintService::setFallbackFolder(const QString &folder)
{
    m_fallbackFolder = folder;
}

void PrintService::setCaptureFolder(const QString &folder)
{
    m_captureFolder = folder;
    // Jobs captured into an earlier folder are forgotten.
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
        // Any character other than a letter, digit, '-', '_' or space becomes '_', so "Invoice
        // 5/6" gives "Invoice 5_6".
        base.append((c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u' ') ? c : u'_');
    }
    base = base.trimmed();
    // A name that was empty or only spaces still yields a file name.
    if (base.isEmpty()) {
        base = u"Print job"_s;
    }
    QDir().mkpath(folder);
    // A path is taken if it exists, is offered in a dialog not yet begun, or is the target of a
    // job under way, so two open jobs never get the same file.
    const auto taken = [this](const QString &path) {
        if (QFileInfo::exists(path) || m_offered.contains(path)) {
            return true;
        }
        for (const PdfJob &job : m_pdfJobs) {
            if (job.target == path) {
                return true;
            }
        }
        return false;
    };
    QString path = folder + u'/' + base + u".pdf"_s;
    // Tries "Invoice.pdf", then "Invoice (2).pdf", "Invoice (3).pdf" and so on.
    for (int n = 2; taken(path); ++n) {
        path = folder + u'/' + base + u" ("_s + QString::number(n) + u").pdf"_s;
    }
    return path;
}

std::unique_ptr<QPrinter> PrintService::printerForDialog(const QString &jobName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    QString pdfFolder;
    // Capturing wins over the fallback; the kind only matters when a PDF folder is chosen below.
    Kind kind = Kind::Captured;
    if (capturing()) {
        pdfFolder = m_captureFolder;
    } else if (!hasSystemPrinter()) {
        pdfFolder = m_fallbackFolder.isEmpty() ? QDir::homePath() : m_fallbackFolder;
        kind = Kind::Fallback;
    }
    if (!pdfFolder.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(uniquePdfPath(pdfFolder, jobName));
        printer->setPageSize(QPageSize(QPageSize::Letter));
        // Remembered so beginJob keeps this job's kind and uniquePdfPath skips the path.
        m_offered.insert(printer->outputFileName(), kind);
    }
    return printer;
}

std::unique_ptr<QPrinter> PrintService::newPrinter(const QString &jobName)
{
    std::unique_ptr<QPrinter> printer = printerForDialog(jobName);
    // Unlike printerForDialog, the job is begun at once; null when its PDF file cannot be started.
    if (!beginJob(*printer)) {
        return nullptr;
    }
    return printer;
}

bool PrintService::beginJob(QPrinter &printer)
{
    const QString target = printer.outputFileName();
    // A printer without a PDF file, or one whose job has already begun, passes unchanged, so
    // calling beginJob twice is harmless.
    if (printer.outputFormat() != QPrinter::PdfFormat || target.isEmpty() || m_pdfJobs.contains(target)) {
        return true;
    }
    // The file we offered keeps its kind of job; any other is one the user chose.
    const Kind kind = m_offered.contains(target) ? m_offered.take(target) : Kind::Chosen;
    const QString beside = files::newFileBeside(target);
    if (beside.isEmpty()) {
        return false;
    }
    // From here the printer writes the file beside the target; m_pdfJobs is keyed by that file so
    // jobFinished and discardJob find the job.
    printer.setOutputFileName(beside);
    m_pdfJobs.insert(beside, {target, kind});
    return true;
}

bool PrintService::jobFinished(QPrinter &printer)
{
    const QString written = printer.outputFileName();
    if (!m_pdfJobs.contains(written)) {
        // Jobs to a real printer need no finishing.
        return true;
    }
    const PdfJob job = m_pdfJobs.take(written);
    // The printer shows its target again whatever the outcome.
    printer.setOutputFileName(job.target);

    QString reason;
    if (!isCompletePdf(written)) {
        reason = files::whyWritesFail(written);
        if (reason.isEmpty()) {
            reason = u"It could not be written completely"_s;
        }
        // The partial file is removed, leaving any file at the target untouched.
        QFile::remove(written);
    } else if (files::commitFinishedFile(written, job.target, &reason)) {
        if (job.kind == Kind::Captured) {
            m_captured.append(job.target);
        } else if (job.kind == Kind::Fallback) {
            // Only a job that went to a PDF for want of a printer says so; a PDF file the user
            // chose is where the user wanted it.
            if (m_runs > 0) {
                m_writtenInRun.append(job.target);
            } else {
                tellWrittenForWantOfAPrinter({job.target});
            }
        }
        return true;
    }
    // Reached both for an incomplete file and for a commit that failed.
    ui::msgBox(u"The document could not be saved as the PDF file\r\n\r\n"_s +
                   QDir::toNativeSeparators(job.target) + u"\r\n\r\n"_s + reason + u'.',
               ui::Buttons::OK, ui::Icon::Critical);
    return false;
}

void PrintService::discardJob(QPrinter &printer)
{
    // A cancelled dialog's job never began, so only its offered path is released.
    m_offered.remove(printer.outputFileName());
    const auto it = m_pdfJobs.constFind(printer.outputFileName());
    if (it == m_pdfJobs.cend()) {
        return;
    }
    // A begun job's file beside the target is deleted and the printer shows the target again.
    QFile::remove(it.key());
    printer.setOutputFileName(it.value().target);
    m_pdfJobs.erase(it);
}

} // namespace printing
