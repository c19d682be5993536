#include "components/richtext/PagePrinting.h"
#include "components/richtext/RichTextControl.h"
#include "tests/support/PdfReader.h"
#include "tests/support/TestProgram.h"

#include <QPainter>
#include <QPrinter>

using namespace Qt::StringLiterals;
using richtext::RichTextControl;

namespace {

class PagePrintingTest : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        QStringList lines;
        for (int i = 1; i <= 150; ++i) {
            lines << u"Line %1 of the letter"_s.arg(i);
        }
        control.setText(lines.join(u"\r\n"_s));
        block.TextLeft = 720;
        block.TextTop = 720;
        block.TextWidth = 9000;
        block.TextHeight = 6000;
    }

    RichTextControl control;
    richtext::PrintBlock block;
};

TEST_F(PagePrintingTest, PrintsThePageRangeAndReportsTheLastPage)
{
    const int pages = richtext::pageCount(control, block.TextWidth, block.TextHeight);
    ASSERT_GE(pages, 3);
    block.FirstPage = 1;
    block.LastPage = 2;
    ASSERT_TRUE(richtext::printPages(control, block, u"Letter"_s));
    EXPECT_EQ(block.DocLastPage, pages - 1);
    const QStringList jobs = printedJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(testsupport::pdfPageCount(jobs[0]), 2);
    const QString text = testsupport::pdfText(jobs[0]);
    EXPECT_FALSE(text.contains(u"Line 1 of"_s));
    EXPECT_TRUE(text.contains(u"Line 50 of"_s) || text.contains(u"Line 40 of"_s));

    // To the end of the document.
    block.FirstPage = 0;
    block.LastPage = -1;
    ASSERT_TRUE(richtext::printPages(control, block, u"Letter"_s));
    EXPECT_EQ(testsupport::pdfPageCount(printedJobs().last()), pages);
    EXPECT_TRUE(testsupport::pdfText(printedJobs().last()).contains(u"Line 150 of"_s));
}

TEST_F(PagePrintingTest, PreviewPageAndRefusedStarts)
{
    const QImage first = richtext::pageImage(control, block, 0, QSize(600, 500));
    const QImage beyond = richtext::pageImage(control, block, 99, QSize(600, 500));
    auto inked = [](const QImage &image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                dark += qGray(image.pixel(x, y)) < 128;
            }
        }
        return dark;
    };
    EXPECT_GT(inked(first), 100);
    EXPECT_EQ(inked(beyond), 0);
    // The text area starts at (TextLeft, TextTop): nothing is drawn above or left of it.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 600; ++x) {
            ASSERT_EQ(first.pixel(x, y), qRgb(255, 255, 255));
        }
    }

    QPainter idle;
    EXPECT_NE(richtext::ATX_PRINT_START(nullptr, &idle, 1, 1), 0);
    EXPECT_NE(richtext::ATX_PRINT(control, block, 0, 100, 0, 100, 0, -1, 0), 0);
    richtext::ATX_PRINT_FINISH();

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(18, 36, 18, 36), QPageLayout::Point);
    richtext::PageGeometry geometry;
    richtext::ATX_GETPAGE_EXTPARAM(printer, geometry);
    EXPECT_EQ(geometry.PaperWidth, 12240);
    EXPECT_EQ(geometry.PaperHeight, 15840);
    EXPECT_EQ(geometry.OffsetLeft, 360);
    EXPECT_EQ(geometry.OffsetTop, 720);
    EXPECT_EQ(geometry.PrintableWidth, 12240 - 720);
    EXPECT_EQ(geometry.PrintableHeight, 15840 - 1440);
}

} // namespace
