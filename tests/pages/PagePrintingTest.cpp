#include "components/pages/PagePrinting.h"
#include "components/pages/PageBuilder.h"
#include "components/pages/ViewPro.h"
#include "tests/support/PdfReader.h"
#include "tests/support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

class PagePrintingTest : public testsupport::ProgramTest {
protected:
    // Pages "Page 1" to "Page n", each with a line of its own and a table row.
    static std::shared_ptr<const pages::PageDocument> numberedPages(int n, const pages::PageSetup &setup = {})
    {
        pages::PageBuilder b(setup);
        b.NewDocument();
        for (int p = 1; p <= n; ++p) {
            if (p > 1) {
                b.NewPage();
            }
            b.setFontSize(12);
            b.TextAt(250, 0, u"Page %1 text"_s.arg(p));
            b.setFontSize(10);
            b.setColumnWidths(u"1700|5130|"_s);
            b.setCurrentX(250);
            b.setCurrentY(1000);
            b.setTableRows({{u"Qty %1"_s.arg(p), u"Cable | 3m; grey"_s}});
            b.setPageFooter(u"||Page %1 of %2"_s.arg(p).arg(n));
        }
        b.EndDocument();
        return b.document();
    }

    static QString pdfPageSize(const QString &pdf)
    {
        QProcess info;
        info.start(u"pdfinfo"_s, {pdf});
        info.waitForFinished();
        for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
            if (line.startsWith(u"Page size:"_s)) {
                return line.mid(10).trimmed();
            }
        }
        return {};
    }
};

// A whole document and a range of it are each one job whose pages read as laid out.
TEST_F(PagePrintingTest, WholeDocumentsAndRangesPrintAsOneJobEach)
{
    const auto doc = numberedPages(3);
    ASSERT_TRUE(pages::printPages(*doc, u"Invoice 1001"_s).printed());
    ASSERT_TRUE(pages::printPages(*doc, u"Invoice 1001"_s, 2, 3).printed());
    const QStringList jobs = printedJobs();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(testsupport::pdfPageCount(jobs[0]), 3);
    const QString third = testsupport::pdfText(jobs[0], 3);
    EXPECT_TRUE(third.contains(u"Page 3 text"_s));
    EXPECT_TRUE(third.contains(u"Cable | 3m; grey"_s));
    EXPECT_TRUE(third.contains(u"Page 3 of 3"_s));
    EXPECT_EQ(testsupport::pdfPageCount(jobs[1]), 2);
    EXPECT_TRUE(testsupport::pdfText(jobs[1], 1).contains(u"Page 2 text"_s));
    EXPECT_EQ(pdfPageSize(jobs[0]), u"612 x 792 pts (letter)"_s);
}

// A job stopped part way leaves no file and no job; a landscape document prints on landscape
// paper into the PDF file chosen, which is put in place only when complete.
TEST_F(PagePrintingTest, AStoppedJobLeavesNothingAndAChosenPdfIsWrittenWhole)
{
    const auto doc = numberedPages(5);
    int told = 0;
    const auto result = pages::printPages(*doc, u"Grid"_s, 1, -1, [&told](int done, int total) {
        EXPECT_EQ(total, 5);
        ++told;
        return done < 2;
    });
    EXPECT_EQ(result.status, pages::PrintResult::Status::Cancelled);
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(printedJobs().isEmpty());
    EXPECT_TRUE(
        QDir(tempDir.filePath(u"printed"_s)).isEmpty(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot));

    pages::PageSetup landscape;
    std::swap(landscape.paperWidth, landscape.paperHeight);
    const QString pdf = programPath(u"report.pdf"_s);
    ASSERT_TRUE(pages::writePdf(*numberedPages(2, landscape), pdf, u"Report"_s).printed());
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 2);
    EXPECT_EQ(pdfPageSize(pdf), u"792 x 612 pts (letter)"_s);

    // Stopping a rewrite of that file leaves it as it was.
    const auto stopped =
        pages::writePdf(*numberedPages(4), pdf, u"Report"_s, 1, -1, [](int, int) { return false; });
    EXPECT_EQ(stopped.status, pages::PrintResult::Status::Cancelled);
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 2);
    EXPECT_EQ(QDir(programFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The control prints its finished document whole or by range, and a saved document loaded back
// prints the same pages.
TEST_F(PagePrintingTest, TheControlPrintsWhatItSavedAndLoadedBack)
{
    pages::ViewPro control;
    control.NewDocument();
    control.TextAt(250, 0, u"first"_s);
    control.NewPage();
    control.TextAt(250, 0, u"second"_s);
    control.EndDocument();
    const QString held = programPath(u"In1.vpr"_s);
    ASSERT_TRUE(control.SaveDocument(held));

    control.NewDocument();
    control.TextAt(0, 0, u"unfinished"_s);
    QString reason;
    EXPECT_FALSE(control.SaveDocument(programPath(u"In2.vpr"_s), &reason));
    EXPECT_EQ(reason, u"The document is not finished"_s);
    EXPECT_FALSE(QFile::exists(programPath(u"In2.vpr"_s)));

    ASSERT_TRUE(control.LoadDocument(held));
    EXPECT_EQ(control.PageCount(), 2);
    ASSERT_TRUE(control.setOutputAction(1).printed());
    ASSERT_TRUE(control.printPages(2, 2).printed());
    const QStringList jobs = printedJobs();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(testsupport::pdfPageCount(jobs[0]), 2);
    EXPECT_TRUE(testsupport::pdfText(jobs[0], 2).contains(u"second"_s));
    EXPECT_EQ(testsupport::pdfPageCount(jobs[1]), 1);
    EXPECT_TRUE(testsupport::pdfText(jobs[1], 1).contains(u"second"_s));

    EXPECT_FALSE(control.LoadDocument(programPath(u"missing.vpr"_s), &reason));
    EXPECT_EQ(control.PageCount(), 2) << "a failed load keeps the document";
}

} // namespace
