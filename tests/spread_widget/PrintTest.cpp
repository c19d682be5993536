// Printing a grid with its print settings, captured as PDF.
#include "components/basic/BasicError.h"
#include "components/printing/PrintService.h"
#include "components/spread/widget/SheetPrinter.h"
#include "components/spread/widget/vaSpread.h"
#include "tests/support/PdfReader.h"
#include "tests/support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row of the title table: the title text with its codes, the page number used for /p, and the
// expected lines, each split into a left, centre and right part. Text before any code is the left
// part.
struct TitleCase {
    const char *name;
    const char *text;
    int page;
    std::vector<spread::PrintTitleLine> lines;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrintTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(PrintTitleTest, CodesSplitTheParts)
{
    const TitleCase &c = GetParam();
    // The whole list of lines is compared, so the empty line after a trailing /n must be there,
    // and empty text must give no line at all.
    EXPECT_EQ(spread::expandPrintTitle(QString::fromUtf8(c.text), c.page), c.lines);
}

using L = spread::PrintTitleLine;
// Each case's name field becomes its test name. A slash that is not one of the codes stays text,
// as in 1/2, /x or a path in the centre part. On page 12, "/c  /r Page # /p/n " gives an empty
// centre, then "Page # 12" on the right with /p replaced by the page number, then the empty line
// that the trailing /n starts.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintTitleTest,
    ::testing::Values(
        TitleCase{"HeaderWithDate",
                  "/c Price List /r Dec/14/2026 /n ",
                  1,
                  {L{{}, u"Price List"_s, u"Dec/14/2026"_s}, L{}}},
        TitleCase{"HeaderWithoutDate", "/c Price List /r  /n ", 1, {L{{}, u"Price List"_s, {}}, L{}}},
        TitleCase{"FooterWithPageLabel", "/c  /r Page # /p/n ", 12, {L{{}, {}, u"Page # 12"_s}, L{}}},
        TitleCase{"FooterNumberOnly", "/c  /r  /p/n ", 3, {L{{}, {}, u"3"_s}, L{}}},
        TitleCase{
            "LeftPartAndTwoLines", "Left /n /r Right", 1, {L{u"Left"_s, {}, {}}, L{{}, {}, u"Right"_s}}},
        TitleCase{"SlashAsText", "1/2 /x", 1, {L{u"1/2 /x"_s, {}, {}}}},
        TitleCase{"FilePathIsText",
                  "/c /home/pat/Varnol/Prices.VSF /r Dec/14/2026 /n ",
                  2,
                  {L{{}, u"/home/pat/Varnol/Prices.VSF"_s, u"Dec/14/2026"_s}, L{}}},
        TitleCase{"Empty", "", 1, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Each test prints into a fresh temporary folder. SetUp points the print service's capture folder
// at it, so jobs land there as PDF files. TearDown clears the setting before QTemporaryDir deletes
// the folder.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asserting here stops the test before anything prints when no temporary folder could be
        // made.
        ASSERT_TRUE(dir.isValid());
        printing::PrintService::instance().setCaptureFolder(dir.path());
    }
    void TearDown() override { printing::PrintService::instance().setCaptureFolder({}); }

    // A price list of `items` rows under four headed columns, a fifth column hidden.
    void fillPriceList(int items)
    {
        grid.setMaxCols(8);
        // There are at least 100 rows, and always 50 more than the items (150 items give 200
        // rows), so the sheet reaches past the filled rows.
        grid.setMaxRows(std::max(items + 50, 100));
        const QStringList headers{u"PartNumber"_s, u"Description"_s, u"Cost"_s, u"RetailPrice"_s,
                                  u"Hidden"_s};
        for (int c = 1; c <= headers.size(); ++c) {
            // Headings go in row 0, which the first test expects to see repeated as column headers
            // on every page.
            grid.sheet()->setText(c, 0, headers.at(c - 1));
        }
        grid.setColumnWidth(1, 12);
        grid.setColumnWidth(2, 36);
        grid.setColumnWidth(3, 11);
        grid.setColumnWidth(4, 11);
        // Column 5 holds "secret" in every row; the first test checks that this text never reaches
        // the PDF.
        grid.setColumnHidden(5, true);
        // Columns 3 and 4, with -1 as the row at both ends, form one block, so the float type and
        // its settings apply to Cost and RetailPrice together. Block mode is turned off again
        // afterwards.
        grid.setCol(3);
        grid.setRow(-1);
        grid.setCol2(4);
        grid.setRow2(-1);
        grid.setBlockMode(true);
        grid.setCellType(vaSpread::CellTypeFloat);
        grid.FloatCellSettings(2, u"0"_s, u"9999999.99"_s, false, false);
        grid.setBlockMode(false);
        for (int r = 1; r <= items; ++r) {
            // Part numbers are padded to four digits, P-0001 to P-0150, which is what the tests
            // count with P-\d{4}.
            grid.sheet()->setText(1, r, u"P-%1"_s.arg(r, 4, 10, QLatin1Char('0')));
            grid.sheet()->setText(2, r, u"Item number %1 of the catalogue"_s.arg(r));
            // Cost is 10 + r × 0.25 with two decimals, so row 1 gives 10.25, which the first test
            // looks for on page 1.
            grid.sheet()->setText(3, r, QString::number(10 + r * 0.25, 'f', 2));
            // RetailPrice is 14 + r × 0.4, so row 1 gives 14.40.
            grid.sheet()->setText(4, r, QString::number(14 + r * 0.4, 'f', 2));
            grid.sheet()->setText(5, r, u"secret"_s);
        }
        // These are the header and footer from the title cases, so every page should carry the
        // title, the date text and "Page # n".
        grid.setPrintHeader(u"/c Price List /r Dec/14/2026 /n "_s);
        grid.setPrintFooter(u"/c  /r Page # /p/n "_s);
        grid.setPrintJobName(u" "_s);
    }

    QString lastJob() const
    {
        const QStringList jobs = printing::PrintService::instance().capturedJobs();
        // Returns the newest captured job, or empty when nothing was captured; the tests assert on
        // that before they read a PDF.
        return jobs.isEmpty() ? QString() : jobs.back();
    }

    QTemporaryDir dir;
    vaSpread grid;
};

TEST_F(PrintTest, PriceListPrintsEveryRowOnceWithTitlesOnEveryPage)
{
    fillPriceList(150);
    // Setting the action prints at once, and the job is then read back from the capture folder.
    grid.setAction(vaSpread::ActionAutoPrint);
    const QString pdf = lastJob();
    ASSERT_FALSE(pdf.isEmpty());
    const int pages = testsupport::pdfPageCount(pdf);
    ASSERT_GE(pages, 3);

    int rowsSeen = 0;
    for (int p = 1; p <= pages; ++p) {
        const QString text = testsupport::pdfText(pdf, p);
        EXPECT_TRUE(text.contains(u"Price List"_s)) << p;
        EXPECT_TRUE(text.contains(u"Dec/14/2026"_s)) << p;
        // The footer's /p gives each page its own number, so the second page must read "Page # 2".
        EXPECT_TRUE(text.contains(u"Page # %1"_s.arg(p))) << p;
        EXPECT_TRUE(text.contains(u"RetailPrice"_s)) << "column headers on page " << p;
        EXPECT_FALSE(text.contains(u"secret"_s)) << "hidden columns do not print";
        // Adding up the P-nnnn matches over all pages to exactly 150 shows that no row was lost or
        // printed twice across page breaks.
        rowsSeen += int(text.count(QRegularExpression(u"P-\\d{4}"_s)));
    }
    EXPECT_EQ(rowsSeen, 150);
    EXPECT_TRUE(testsupport::pdfText(pdf, pages).contains(u"P-0150"_s));
    EXPECT_TRUE(testsupport::pdfText(pdf, 1).contains(u"10.25"_s));
}

TEST_F(PrintTest, WideGridContinuesOnFurtherPagesUnlessFitted)
{
    // Three more columns of width 40 push the grid past one page width. ActionPrint must continue
    // them on later pages, with Wide8 on the last page, while ActionAutoPrint must fit the same
    // grid on one page.
    fillPriceList(5);
    for (int c = 6; c <= 8; ++c) {
        grid.sheet()->setText(c, 0, u"Wide%1"_s.arg(c));
        grid.sheet()->setText(c, 1, u"w"_s);
        grid.setColumnWidth(c, 40);
    }
    grid.setAction(vaSpread::ActionPrint);
    const QString plain = lastJob();
    ASSERT_GE(testsupport::pdfPageCount(plain), 2);
    EXPECT_TRUE(testsupport::pdfText(plain, 1).contains(u"PartNumber"_s));
    EXPECT_TRUE(testsupport::pdfText(plain, testsupport::pdfPageCount(plain)).contains(u"Wide8"_s));

    grid.setAction(vaSpread::ActionAutoPrint);
    const QString fitted = lastJob();
    // The second job must be a new file, not the first one read again.
    ASSERT_NE(fitted, plain);
    EXPECT_EQ(testsupport::pdfPageCount(fitted), 1);
    const QString text = testsupport::pdfText(fitted, 1);
    EXPECT_TRUE(text.contains(u"PartNumber"_s) && text.contains(u"Wide8"_s));
}

TEST_F(PrintTest, ColumnHeadersAndUsedAreaFollowTheSettings)
{
    fillPriceList(3);
    grid.setPrintColumnHeaders(false);
    grid.setPrintRowHeaders(true);
    grid.setPrintHeader({});
    grid.setPrintFooter({});
    grid.setAction(vaSpread::ActionPrint);
    const QString text = testsupport::pdfText(lastJob(), 1);
    EXPECT_FALSE(text.contains(u"RetailPrice"_s));
    EXPECT_TRUE(text.contains(u"P-0003"_s));
    // With column headers off and row headers on, a printed row starts with its row number. So "3"
    // must open a line, followed by P-0003.
    EXPECT_TRUE(QRegularExpression(u"(?m)^\\s*3\\s+P-0003"_s).match(text).hasMatch()) << qPrintable(text);
}

TEST_F(PrintTest, PrinterGivenByTheCallerIsUsedOnce)
{
    fillPriceList(2);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"chosen.pdf"_s));
    grid.setPrinterDC(&printer);
    grid.setAction(vaSpread::ActionPrint);
    // A printer given by setPrinterDC serves one print only; afterwards PrinterDC is null again.
    EXPECT_EQ(grid.PrinterDC(), nullptr);
    EXPECT_EQ(testsupport::pdfPageCount(dir.filePath(u"chosen.pdf"_s)), 1);
}

// A PDF file the user chose is written where it was chosen, replacing an old one whole, without a
// word about printers: that is said only of a job that went to a PDF for want of a printer.
TEST_F(PrintTest, APdfFileTheUserChoseSaysNothingAboutPrinters)
{
    // Capture is turned off, so the folder listing at the end can hold nothing but the chosen
    // file.
    printing::PrintService::instance().setCaptureFolder({});
    testsupport::ScriptedDialogs dialogs; // any box fails the test
    fillPriceList(2);
    const QString chosen = dir.filePath(u"chosen.pdf"_s);
    QFile old(chosen);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file has 100000 bytes. The page count only succeeds when the new PDF replaced it
    // whole, with no old bytes left after it.
    old.write(QByteArray(100000, 'x'));
    old.close();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(chosen);
    grid.setPrinterDC(&printer);
    grid.setAction(vaSpread::ActionPrint);
    EXPECT_EQ(printer.outputFileName(), chosen);
    EXPECT_EQ(testsupport::pdfPageCount(chosen), 1);
    // Hidden files are listed too, so any temporary file left beside chosen.pdf fails here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"chosen.pdf"_s});
}

TEST_F(PrintTest, PrinterThatCannotPrintRaisesAnError)
{
    fillPriceList(2);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folders on this path do not exist, so the print must raise a BasicError with
    // ErrPrinterError instead of returning quietly.
    printer.setOutputFileName(dir.filePath(u"no/such/folder/out.pdf"_s));
    grid.setPrinterDC(&printer);
    try {
        grid.setAction(vaSpread::ActionAutoPrint);
        // This line is reached only when setAction returned without throwing.
        FAIL() << "no error raised";
    } catch (const basic::BasicError &e) {
        EXPECT_EQ(e.number(), basic::ErrPrinterError);
    }
}

} // namespace

namespace {

// A print cancelled part way leaves no file, no job and no error; it is told page by page.
TEST_F(PrintTest, ACancelledPrintLeavesNoFile)
{
    fillPriceList(400);
    int told = 0;
    // Returning false stops the print. done evidently starts at 1: the calls for 1 and 2 return
    // true and the call for 3 returns false, so told ends at 3. The 400 rows give more than 3
    // pages.
    grid.setPrintProgress([&told](int done, int total) {
        ++told;
        EXPECT_GT(total, 3);
        return done < 3;
    });
    grid.setAction(vaSpread::ActionAutoPrint);
    EXPECT_TRUE(grid.printCancelled());
    EXPECT_EQ(told, 3);
    EXPECT_TRUE(printing::PrintService::instance().capturedJobs().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
