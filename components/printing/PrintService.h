#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

namespace printing {

// Where print jobs go. A job goes to the system's default printer; on a system without a printer
// it is written as a PDF file into the fallback folder and the user is told where. Tests capture
// every job as a PDF file in a folder of their own.
//
// Every PDF file, ours or one the user chose, is written as the shared writer writes files: into
// a new file beside it first, put in place only once it is complete, so that a full disk never
// leaves half a document or spoils a file that was there; a failure is told with the system's
// reason.
class PrintService final {
public:
    static PrintService &instance();

    // While a run of printouts lasts (a Print All of many invoices), the jobs that go to PDF files
    // for want of a printer are told together, once, when it ends, not one by one. Runs may nest:
    // the outermost tells.
    class Run {
    public:
        Run();
        ~Run();
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;
    };

    // The folder for PDF files when the system has no printer ("Printed" in the program folder).
    void setFallbackFolder(const QString &folder);
    QString fallbackFolder() const { return m_fallbackFolder; }

    // Tests: every job becomes a PDF in `folder` (empty switches capturing off).
    void setCaptureFolder(const QString &folder);
    bool capturing() const { return !m_captureFolder.isEmpty(); }
    QStringList capturedJobs() const { return m_captured; }
    void clearCapturedJobs() { m_captured.clear(); }

    bool hasSystemPrinter() const;

    // A printer ready for a job named `jobName`: the default printer, or a PDF file. Null when
    // the PDF file cannot be started (its folder cannot be written).
    std::unique_ptr<QPrinter> newPrinter(const QString &jobName);

    // A printer for a job named `jobName` that a print dialog is to show first: it goes where
    // newPrinter's would (the default printer, or the PDF file it would write, whose path the
    // dialog then shows), but its job has not started, so the user may still send it elsewhere.
    // Print on it (beginJob) or hand it to discardJob when the dialog was cancelled.
    std::unique_ptr<QPrinter> printerForDialog(const QString &jobName);

    // To be called before painting on a printer made elsewhere (one the user set up, perhaps to
    // print into a PDF file). False when its PDF file cannot be started.
    bool beginJob(QPrinter &printer);

    // To be called when the job's painter has ended. A PDF file is put in place (the printer's
    // output file name is the file's own again); a job written to a PDF because there is no
    // printer is reported to the user; a captured job is recorded. False when the PDF file could
    // not be written: the user has been told why, and a file that was there is unchanged.
    bool jobFinished(QPrinter &printer);
    // To be called instead when the job stopped before its end (or never began: a cancelled print
    // dialog): its PDF file is dropped.
    void discardJob(QPrinter &printer);

private:
    PrintService() = default;
    QString uniquePdfPath(const QString &folder, const QString &jobName) const;
    // Tells the user that these PDF files were written because there is no printer.
    static void tellWrittenForWantOfAPrinter(const QStringList &paths);

    enum class Kind { Chosen, Fallback, Captured };
    struct PdfJob {
        QString target;
        Kind kind = Kind::Chosen;
    };

    QString m_fallbackFolder;
    QString m_captureFolder;
    QStringList m_captured;
    // PDF jobs under way, by the file their printer writes.
    QHash<QString, PdfJob> m_pdfJobs;
    // PDF files offered in a print dialog and not begun yet, with what kind of job they make.
    QHash<QString, Kind> m_offered;
    // Runs of printouts under way, and the PDF files written for want of a printer during them.
    int m_runs = 0;
    QStringList m_writtenInRun;
};

} // namespace printing
