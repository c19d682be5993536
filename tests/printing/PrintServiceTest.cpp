/*
 * Tests of the print service through its jobs: pages painted during a test are read back as PDF
 * files through printedJobs; without a system printer a job is saved as a PDF in the program's
 * Printed folder and the user is told its path; under a file-size limit the write fails, the user
 * is told, no other file is left behind and an existing file keeps its bytes. Each helper ends the
 * painter before handing the printer to jobFinished, whose result is what the tests check.
 */
#include "components/printing/PrintService.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PdfReader.h"
#include "tests/support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace {

class PrintServiceTest : public testsupport::ProgramTest {
protected:
    // Paints one page of text on `printer` and ends the job.
    static bool paintAndFinish(QPrinter &printer)
    {
        QPainter painter;
        if (!painter.begin(&printer)) {
            return false;
        }
        for (int line = 0; line < 40; ++line) {
            painter.drawText(QPointF(200, 200 + line * 100), u"Line %1 of a page to print"_s.arg(line));
        }
        painter.end();
        return printing::PrintService::instance().jobFinished(printer);
    }
    static bool printPage(const QString &jobName)
    {
        const auto printer = printing::PrintService::instance().newPrinter(jobName);
        // A null printer from newPrinter counts as a failed job, so nothing is painted.
        return printer && paintAndFinish(*printer);
    }
};

TEST_F(PrintServiceTest, JobsAreCapturedAsReadablePdfs)
{
    auto &service = printing::PrintService::instance();
    // Two jobs of one name, holding a "/", must still give two different files.
    for (int job = 0; job < 2; ++job) {
        auto printer = service.newPrinter(u"Quote/Grid"_s);
        QPainter painter;
        ASSERT_TRUE(painter.begin(printer.get()));
        painter.drawText(QPointF(200, 200), u"First page"_s);
        printer->newPage();
        painter.drawText(QPointF(200, 200), u"Second page"_s);
        painter.end();
        service.jobFinished(*printer);
    }
    const QStringList jobs = printedJobs();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_NE(jobs.at(0), jobs.at(1));
    // The page break from newPage must split the text: "Second page" is on page 2 only.
    EXPECT_EQ(testsupport::pdfPageCount(jobs.at(0)), 2);
    EXPECT_TRUE(testsupport::pdfText(jobs.at(0), 2).contains(u"Second page"_s));
    EXPECT_FALSE(testsupport::pdfText(jobs.at(0), 1).contains(u"Second page"_s));
}

// A job sent to a PDF file because there is no printer says where the file is.
TEST_F(PrintServiceTest, AJobWithoutAPrinterSaysWhereItsPdfFileIs)
{
    auto &service = printing::PrintService::instance();
    // The PDF fallback and its message only apply when no system printer exists.
    if (service.hasSystemPrinter()) {
        GTEST_SKIP() << "this computer has a printer";
    }
    // With no capture folder, a job named "Quote" is expected at Printed/Quote.pdf under the
    // program's path.
    service.setCaptureFolder({});
    const QString pdf = programPath(u"Printed/Quote.pdf"_s);
    dialogs.expectMessage(
        u"No printer is set up on this computer, so the document was saved as a PDF file:\r\n\r\n"_s + pdf,
        ui::Buttons::OK, ui::Icon::Information, u"Varnol"_s);
    EXPECT_TRUE(printPage(u"Quote"_s));
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 1);
}

// On a full disk a PDF file is not left half written, an old one stays as it was, and the user is
// told why.
TEST_F(PrintServiceTest, APdfFileOnAFullDiskIsToldAndLeavesNoHalfFile)
{
    auto &service = printing::PrintService::instance();
    service.setCaptureFolder({});
    const QString folder = programPath(u"Printed"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString chosen = folder + u"/chosen.pdf"_s;
    // An old file of known bytes, to show a failed write leaves it untouched.
    QFile old(chosen);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old file");
    old.close();
    const auto failure = [](const QString &path) -> QString {
        return u"The document could not be saved as the PDF file\r\n\r\n"_s + path +
               u"\r\n\r\nFile too large."_s;
    };
    // 4096 bytes is too small for forty lines of text, so each write stops with "File too large".
    testsupport::runWithFileSizeLimit(4096, [&] {
        dialogs.expectMessage(failure(chosen), ui::Buttons::OK, ui::Icon::Critical, u"Varnol"_s);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(chosen);
        ASSERT_TRUE(service.beginJob(printer));
        EXPECT_FALSE(paintAndFinish(printer));
        // Only without a system printer does printPage write to the Printed folder, so only then
        // is its second failure expected.
        if (!service.hasSystemPrinter()) {
            dialogs.expectMessage(failure(folder + u"/Quote.pdf"_s), ui::Buttons::OK, ui::Icon::Critical,
                                  u"Varnol"_s);
            EXPECT_FALSE(printPage(u"Quote"_s));
        }
        dialogs.verify();
    });
    // Hidden files are listed too, so a leftover temporary file would show here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"chosen.pdf"_s});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the old file");
}

} // namespace
