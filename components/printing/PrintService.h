#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

namespace printing {

// Where print jobs go. A job goes to the system's default printer; on a system without a printer
// it is written as a PDF file into the fallback folder and the user is told where. Tests capture
// every job as a PDF file in a folder of their own.
class PrintService final {
public:
    static PrintService &instance();

    // The folder for PDF files when the system has no printer ("Printed" in the program folder).
    void setFallbackFolder(const QString &folder);
    QString fallbackFolder() const { return m_fallbackFolder; }

    // Tests: every job becomes a PDF in `folder` (empty switches capturing off).
    void setCaptureFolder(const QString &folder);
    bool capturing() const { return !m_captureFolder.isEmpty(); }
    QStringList capturedJobs() const { return m_captured; }
    void clearCapturedJobs() { m_captured.clear(); }

    bool hasSystemPrinter() const;

    // A printer ready for a job named `jobName`: the default printer, or a PDF file.
    std::unique_ptr<QPrinter> newPrinter(const QString &jobName);

    // To be called when the job's painter has ended. A job written to a PDF because there is no
    // printer is reported to the user; a captured job is recorded.
    void jobFinished(QPrinter &printer);

private:
    PrintService() = default;
    QString uniquePdfPath(const QString &folder, const QString &jobName) const;

    QString m_fallbackFolder;
    QString m_captureFolder;
    QStringList m_captured;
};

} // namespace printing
