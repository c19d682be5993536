#include "components/printing/PrintService.h"
#include "tests/support/PdfReader.h"
#include "tests/support/TestProgram.h"

#include <QPainter>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace {

class PrintServiceTest : public testsupport::ProgramTest {};

TEST_F(PrintServiceTest, JobsAreCapturedAsReadablePdfs)
{
    auto &service = printing::PrintService::instance();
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
    EXPECT_EQ(testsupport::pdfPageCount(jobs.at(0)), 2);
    EXPECT_TRUE(testsupport::pdfText(jobs.at(0), 2).contains(u"Second page"_s));
    EXPECT_FALSE(testsupport::pdfText(jobs.at(0), 1).contains(u"Second page"_s));
}

} // namespace
