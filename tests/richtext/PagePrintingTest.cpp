#include "components/richtext/PagePrinting.h"
#include "components/richtext/LetterPages.h"
#include "components/richtext/RichTextControl.h"
#include "tests/richtext/RtfTestSupport.h"
#include "tests/support/PdfReader.h"
#include "tests/support/TestProgram.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

using namespace Qt::StringLiterals;
using richtext::RichTextControl;

namespace {

// The pixels of an image that are ink rather than paper.
int inked(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            dark += qGray(image.pixel(x, y)) < 128;
        }
    }
    return dark;
}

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

    // Loads a fixture into `letter` and prints it whole with a text area of the given size an inch
    // from the printable area's corner; the job printed, or "" when it did not load or print.
    QString printFixture(RichTextControl &letter, const QString &fixture, int textWidth, int textHeight)
    {
        letter.setDocFileName(rtftest::fixturePath(fixture));
        letter.setLoadFileAction(1);
        block.TextLeft = 1440;
        block.TextTop = 1440;
        block.TextWidth = textWidth;
        block.TextHeight = textHeight;
        if (letter.LoadFileAction() != RichTextControl::FileOk ||
            !richtext::printPages(letter, block, u"Letter"_s)) {
            return {};
        }
        return printedJobs().constLast();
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
    EXPECT_EQ(testsupport::pdfPageCount(printedJobs().constLast()), pages);
    EXPECT_TRUE(testsupport::pdfText(printedJobs().constLast()).contains(u"Line 150 of"_s));
}

TEST_F(PagePrintingTest, PreviewPageAndRefusedStarts)
{
    const QImage first = richtext::pageImage(control, block, 0, QSize(600, 500));
    const QImage beyond = richtext::pageImage(control, block, 99, QSize(600, 500));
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

TEST_F(PagePrintingTest, ThePreviewFollowsEveryChangeOfTheLetter)
{
    // The preview keeps the laid-out pages between pages; any change of the letter, its format or
    // the text area lays them out anew.
    auto preview = [this] {
        block.Preview = -1;
        block.FirstPage = 0;
        QImage image(600, 500, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        EXPECT_EQ(richtext::ATX_PRINT_START(nullptr, &painter, 1, 1), 0);
        EXPECT_EQ(richtext::ATX_PRINT(control, block, block.TextTop, block.TextHeight, block.TextLeft,
                                      block.TextWidth, 0, -1, 0),
                  0);
        richtext::ATX_PRINT_FINISH();
        return image;
    };
    const QImage before = preview();
    const int lastBefore = block.DocLastPage;
    EXPECT_EQ(preview(), before);

    QTextCursor cursor(control.document());
    cursor.insertText(QStringList(60, u"An added line"_s).join(u'\n') + u'\n');
    const QImage added = preview();
    EXPECT_GT(block.DocLastPage, lastBefore);
    EXPECT_NE(added, before);

    cursor.select(QTextCursor::Document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    const QImage bolder = preview();
    EXPECT_NE(bolder, added);

    block.TextWidth = 1200; // "An added line" no longer fits on a line
    EXPECT_NE(preview(), bolder);
    EXPECT_GT(block.DocLastPage, lastBefore + 1);
}

TEST_F(PagePrintingTest, HeadersAndFootersArePrintedAndPreviewedOnTheirPages)
{
    // A letterhead on the first page, a running header and page numbers on the others.
    RichTextControl letter;
    const QString job = printFixture(letter, u"rtf/letterhead-lo.rtf"_s, 9000, 12000);
    ASSERT_FALSE(job.isEmpty());
    ASSERT_EQ(testsupport::pdfPageCount(job), 2);
    const QString first = testsupport::pdfText(job, 1);
    for (const QString &text :
         {u"Northwind Supply"_s, u"12 Harbour Road"_s, u"Registered in England"_s, u"Dear Ms Jones"_s}) {
        EXPECT_TRUE(first.contains(text)) << text.toStdString() << "\n" << first.toStdString();
    }
    EXPECT_FALSE(first.contains(u"Quotation 1042"_s));
    const QString second = testsupport::pdfText(job, 2);
    for (const QString &text : {u"Northwind Supply - Quotation 1042"_s, u"Page 2 of 2"_s, u"Second page"_s}) {
        EXPECT_TRUE(second.contains(text)) << text.toStdString() << "\n" << second.toStdString();
    }
    EXPECT_FALSE(second.contains(u"Registered"_s));

    // The preview draws the same: each page's header in the band above its text, and no other.
    const QSize printable(9000 / 15 + 192, 12000 / 15 + 192);
    const QImage pages[] = {richtext::pageImage(letter, block, 0, printable),
                            richtext::pageImage(letter, block, 1, printable)};
    auto headerBand = [](const QImage &page) { return page.copy(0, 0, page.width(), 1440 / 15); };
    EXPECT_GT(inked(headerBand(pages[0])), 50);
    EXPECT_GT(inked(headerBand(pages[1])), 50);
    EXPECT_NE(headerBand(pages[0]), headerBand(pages[1]));
}

// The rows of an image where a rule runs across the text area (ink over nine tenths of `width`
// pixels from `left`): the top of each rule, rules of adjacent rows counted once.
std::vector<int> rules(const QImage &image, int left, int width)
{
    std::vector<int> found;
    bool inRule = false;
    for (int y = 0; y < image.height(); ++y) {
        int ink = 0;
        for (int x = left; x < left + width; ++x) {
            ink += qGray(image.pixel(x, y)) < 160;
        }
        const bool rule = ink * 10 >= width * 9;
        if (rule && !inRule) {
            found.push_back(y);
        }
        inRule = rule;
    }
    return found;
}

TEST_F(PagePrintingTest, TablesAndPageNumbersPrintAsTheLetterHasThem)
{
    // Two tables with a blank paragraph between them, the first with a thick top border; a table
    // wider than the text; page numbers in the header (PAGE and NUMPAGES without a stored result)
    // and in the footer (\chpgn).
    RichTextControl letter;
    const QString job = printFixture(letter, u"rtf/print-tables.rtf"_s, 9360, 12960);
    ASSERT_FALSE(job.isEmpty());
    const QString text = testsupport::pdfText(job).simplified();
    for (const QString &shown : {u"Quotation 1042, page 1 of 1"_s, u"Left Middle Rightmost"_s}) {
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_TRUE(text.endsWith(u"End. -1-"_s) || text.endsWith(u"End. - 1 -"_s)) << text.toStdString();

    // The preview draws the printer's page: the rules across the text are the tables' borders.
    const QImage page = richtext::pageImage(letter, block, 0, QSize(12240 / 15, 15840 / 15));
    const int left = 1440 / 15;
    const int width = 9360 / 15;
    const std::vector<int> found = rules(page, left + 2, width - 4);
    // The first table's top, its rows' bottoms, the second table's top and bottom, the wide
    // table's top and bottom.
    ASSERT_EQ(found.size(), 7u);
    EXPECT_LT(found[0], 1440 / 15 + 40); // under "Prices:"
    EXPECT_EQ(qGray(page.pixel(left + width / 2, found[0] + 1)), 0) << "the thick top border";
    EXPECT_GE(found[3] - found[2], 14) << "the blank paragraph between the tables keeps its line";
    // A border along the table's edge: drawn where it crosses rows from `top` to `bottom` at x or
    // the pixel left of it.
    auto drawnDown = [&](int x, int top, int bottom) {
        int inked = 0;
        for (int y = top + 2; y < bottom - 1; ++y) {
            inked += qGray(page.pixel(x, y)) < 160 || qGray(page.pixel(x - 1, y)) < 160;
        }
        return inked >= bottom - top - 4;
    };
    // The first table's left border, its outer half in the margin; the wide table's right border,
    // at the text's right edge.
    EXPECT_TRUE(drawnDown(left, found[0], found[2]));
    EXPECT_TRUE(drawnDown(left + width - 1, found[5], found[6]));
}

TEST_F(PagePrintingTest, ATableThatStartsAPageKeepsItsWholeTopBorderThere)
{
    // Three rows, each with a top border of 30 twips (two pixels on a preview page), after enough
    // lines that the table moves to the second page as a whole for one count of lines or another.
    QByteArray row = "\\trowd";
    for (const char *right : {"4680", "9360"}) {
        row += QByteArray("\\clbrdrt\\brdrs\\brdrw30\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10") +
               "\\clbrdrr\\brdrs\\brdrw10\\cellx" + right;
    }
    row += "\\pard\\intbl Item\\cell 1\\cell\\row\n";
    const int left = 1440 / 15;
    const int width = 9360 / 15;
    auto thickness = [&](const QImage &page, int top) {
        int rows = 0;
        while (qGray(page.pixel(left + width / 2, top + rows)) < 160) {
            ++rows;
        }
        return rows;
    };
    block.TextLeft = 1440;
    block.TextTop = 1440;
    block.TextWidth = 9360;
    block.TextHeight = 12960;
    int startsPage = 0;
    for (int lines = 38; lines <= 52; ++lines) {
        QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\pard\\fs24 ";
        for (int i = 0; i < lines; ++i) {
            rtf += "Line\\par\n";
        }
        rtf += row + row + row + "\\pard End.\\par}";
        ASSERT_TRUE(control.setRtf(rtf));
        const QSize printable(12240 / 15, 15840 / 15);
        const std::vector<int> second =
            rules(richtext::pageImage(control, block, 1, printable), left + 2, width - 4);
        if (second.size() != 4) {
            continue; // the table does not start the second page
        }
        ++startsPage;
        SCOPED_TRACE(lines);
        const QImage page = richtext::pageImage(control, block, 1, printable);
        EXPECT_EQ(thickness(page, second[0]), thickness(page, second[1]));
        EXPECT_EQ(rules(richtext::pageImage(control, block, 0, printable), left + 2, width - 4).size(), 0u)
            << "half of the border on the page before";
    }
    EXPECT_GE(startsPage, 1);
}

TEST_F(PagePrintingTest, ALongTablesLastRowOnAPageIsAsHighAsItsText)
{
    // Sixty bordered rows of one line each run over two pages; on each page the rules between the
    // rows stand a row apart, down to the last row's bottom.
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\pard\\fs24 Prices:\\par\n";
    for (int r = 1; r <= 60; ++r) {
        rtf += "\\trowd";
        for (const char *right : {"4680", "9360"}) {
            rtf += QByteArray("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10") +
                   "\\clbrdrr\\brdrs\\brdrw10\\cellx" + right;
        }
        rtf += "\\pard\\intbl Item " + QByteArray::number(r) + "\\cell 1.00\\cell\\row\n";
    }
    rtf += "\\pard End.\\par}";
    ASSERT_TRUE(control.setRtf(rtf));
    block.TextLeft = 1440;
    block.TextTop = 1440;
    block.TextWidth = 9360;
    block.TextHeight = 12960;
    const QSize printable(12240 / 15, 15840 / 15);
    const int left = 1440 / 15;
    const int width = 9360 / 15;
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const std::vector<int> found =
            rules(richtext::pageImage(control, block, page, printable), left + 2, width - 4);
        ASSERT_GE(found.size(), 10u);
        if (page == 1) {
            EXPECT_LT(found[0], 1440 / 15 + 8) << "the page's first row, with its top border";
        }
        const int row = found[2] - found[1];
        for (size_t i = 2; i < found.size(); ++i) {
            EXPECT_NEAR(found[i] - found[i - 1], row, 2) << "rule " << i << " of " << found.size();
        }
    }
}

TEST_F(PagePrintingTest, PageNumbersInTheTextShowThePageTheyStandOn)
{
    control.setSelectionStart(0);
    ASSERT_TRUE(
        control.InsertRtf(u"Page {\\field{\\*\\fldinst PAGE}} of {\\field{\\*\\fldinst NUMPAGES}}\\par "_s));
    control.setSelectionStart(int(control.Text().size()));
    ASSERT_TRUE(
        control.InsertRtf(u"\\par Page {\\field{\\*\\fldinst PAGE}} of {\\field{\\*\\fldinst NUMPAGES}}"_s));
    const int pages = richtext::pageCount(control, block.TextWidth, block.TextHeight);
    ASSERT_GE(pages, 3);
    ASSERT_TRUE(richtext::printPages(control, block, u"Letter"_s));
    const QString job = printedJobs().constLast();
    EXPECT_TRUE(testsupport::pdfText(job, 1).contains(u"Page 1 of %1"_s.arg(pages)));
    EXPECT_TRUE(testsupport::pdfText(job, pages).contains(u"Page %1 of %1"_s.arg(pages)));
    // The letter itself keeps its fields.
    EXPECT_TRUE(control.Text().startsWith(u"Page 1 of 1\r\n"_s));
}

TEST(LetterPages, EachPageShowsTheHeaderTheLetterGivesIt)
{
    QTextDocument body;
    QTextCursor cursor(&body);
    for (int i = 0; i < 200; ++i) {
        cursor.insertText(u"A line of the letter\n"_s);
    }
    auto partsOf = [](const QStringList &names) {
        std::vector<richtext::RtfPart> parts;
        for (const QString &name : names) {
            richtext::RtfPart part;
            part.destination = name.toLatin1();
            part.content = std::make_shared<QTextDocument>(name);
            parts.push_back(part);
        }
        return parts;
    };
    const struct {
        bool titlePage;
        bool facingPages;
        QStringList parts;
        QString pages; // the header of pages 1 to 4
    } cases[] = {
        {false, false, {u"header"_s}, u"header header header header"_s},
        {true, false, {u"header"_s, u"headerf"_s}, u"headerf header header header"_s},
        {true, false, {u"header"_s}, u"- header header header"_s},
        {false, false, {u"headerf"_s, u"headerr"_s}, u"headerr headerr headerr headerr"_s},
        {false, true, {u"headerl"_s, u"headerr"_s}, u"headerr headerl headerr headerl"_s},
        {false, true, {u"header"_s, u"headerl"_s}, u"header headerl header headerl"_s},
        {true, true, {u"headerf"_s, u"headerl"_s, u"headerr"_s}, u"headerf headerl headerr headerl"_s},
    };
    richtext::LetterPages::Area area;
    area.width = 9000;
    area.height = 4000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parts.join(u' ').toStdString());
        richtext::PageSetup setup;
        setup.titlePage = c.titlePage;
        setup.facingPages = c.facingPages;
        const richtext::LetterPages pages(body, setup, partsOf(c.parts), area);
        ASSERT_GE(pages.pageCount(), 4);
        QStringList shown;
        for (int page = 0; page < 4; ++page) {
            const QTextDocument *header = pages.header(page);
            shown << (header ? header->toPlainText() : u"-"_s);
        }
        EXPECT_EQ(shown.join(u' '), c.pages);
    }

    // A header taller than the room above the text moves every page's text down below it.
    const richtext::LetterPages plain(body, {}, {}, area);
    EXPECT_EQ(plain.bodyTop(), 0);
    std::vector<richtext::RtfPart> letterhead = partsOf({u"header"_s});
    letterhead[0].content->setPlainText(QStringList(12, u"Letterhead"_s).join(u'\n'));
    const richtext::LetterPages pushed(body, {}, letterhead, area);
    EXPECT_GT(pushed.bodyTop(), 0);
    EXPECT_EQ(pushed.bodyBottom(), area.height);
    EXPECT_GT(pushed.pageCount(), plain.pageCount());
}

} // namespace
