#include "components/reports/Report.h"
#include "components/basic/BasicError.h"
#include "components/pages/PageView.h"
#include "components/reports/ReportExport.h"
#include "components/reports/ReportFile.h"
#include "components/reports/ReportViewer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PdfReader.h"
#include "tests/support/TestProgram.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

reports::ReportDefinition salesDefinition()
{
    using reports::ColumnKind;
    reports::ReportDefinition d;
    d.title = u"Sales Report for Acme"_s;
    d.subtitle = u"Sales from Feb/01/1999 to Mar/07/1999"_s;
    d.columns = {{u"Dates"_s, u"Dates"_s, 1300, ColumnKind::Date, false},
                 {u"Company"_s, u"Company"_s, 2500, ColumnKind::Text, false},
                 {u"Qty"_s, u"Qty"_s, 800, ColumnKind::Number, true},
                 {u"SubTotal"_s, u"SubTotal"_s, 1500, ColumnKind::Amount, true}};
    d.groupColumn = 0;
    return d;
}

// `perDay` rows on each of `days` days from Feb/01/1999.
std::shared_ptr<reports::ReportRows> salesRows(int days, int perDay)
{
    auto rows = std::make_shared<reports::ReportRows>(4);
    for (int day = 0; day < days; ++day) {
        for (int i = 0; i < perDay; ++i) {
            rows->append({u"Feb/%1/1999"_s.arg(day + 1, 2, 10, QChar(u'0')), u"Client, \"%1\""_s.arg(i),
                          QString::number(i + 1), u"1,%1.25"_s.arg(i, 3, 10, QChar(u'0'))});
        }
    }
    return rows;
}

class ReportTest : public testsupport::ProgramTest {};

// Groups with their headings and totals run on over pages that repeat the headings; the totals
// add up the amounts exactly; a report without rows is its title and headings alone.
TEST_F(ReportTest, RowsAreGroupedTotalledAndPaged)
{
    const reports::Report report(salesDefinition(), salesRows(3, 30), u"Dec/14/2026"_s);
    // 90 rows, 3 group headings, 3 group totals and the grand total.
    const qsizetype lines = 90 + 3 + 3 + 1;
    const int expected =
        1 + int((lines - report.linesOnFirstPage() + report.linesPerPage() - 1) / report.linesPerPage());
    ASSERT_EQ(report.pageCount(), expected);
    ASSERT_GE(expected, 2);

    const QStringList first = pages::pageText(report.page(0)).split(u'\n');
    EXPECT_EQ(first.at(0), u"Printed Dec/14/2026\t\tSales Report for Acme"_s);
    EXPECT_EQ(first.at(1), u"Sales Report for Acme"_s);
    EXPECT_EQ(first.at(3), u"Dates\tCompany\tQty\tSubTotal"_s);
    EXPECT_EQ(first.at(4), u"Feb/01/1999"_s);
    EXPECT_EQ(first.at(5), u"Feb/01/1999\tClient, \"0\"\t1\t1,000.25"_s);
    EXPECT_EQ(first.last(), u"\t\tPage 1 of %1"_s.arg(expected));

    const QString all = [&report] {
        QString text;
        for (int p = 0; p < report.pageCount(); ++p) {
            text += pages::pageText(report.page(p)) + u'\n';
        }
        return text;
    }();
    // Each day: quantities 1..30 (465) and amounts 1,000.25 + ... + 1,029.25 (30,442.50).
    EXPECT_EQ(all.count(u"Total (30)\t\t465\t30,442.50"_s), 3);
    EXPECT_TRUE(all.contains(u"Grand total (90)\t\t1395\t91,327.50"_s));
    EXPECT_EQ(all.count(u"Dates\tCompany\tQty\tSubTotal"_s), expected) << "headings on every page";

    const reports::Report empty(salesDefinition(), std::make_shared<reports::ReportRows>(4),
                                u"Dec/14/2026"_s);
    EXPECT_EQ(empty.pageCount(), 1);
    const QStringList lonely = pages::pageText(empty.page(0)).split(u'\n');
    EXPECT_EQ(lonely.size(), 5) << pages::pageText(empty.page(0)).toStdString();
    EXPECT_EQ(lonely.at(3), u"Dates\tCompany\tQty\tSubTotal"_s);
}

// What a summed cell counts for, whether it was written by us or read from a report file: exact
// hundredths for plain amounts, the nearest for anything else a number reads as, 0 for the rest.
// A cell holding the rows' own separator keeps its place as a blank.
TEST(ReportValues, CellsCountAsTheNumbersTheyShow)
{
    using reports::ColumnKind;
    const struct {
        const char16_t *cell;
        ColumnKind kind;
        qint64 value;
    } cases[] = {
        {u"1,234.50", ColumnKind::Amount, 123450},
        {u" -7.5 ", ColumnKind::Amount, -750},
        {u".05", ColumnKind::Amount, 5},
        {u"12.", ColumnKind::Amount, 1200},
        {u"1.005", ColumnKind::Amount, 100},
        {u"2.5e2", ColumnKind::Amount, 25000},
        {u"12.7", ColumnKind::Number, 13},
        {u"+40", ColumnKind::Number, 40},
        {u"-", ColumnKind::Amount, 0},
        {u"(4.50)", ColumnKind::Amount, 0},
        {u"\u0661\u0662", ColumnKind::Number, 0},
        {u"9999999999999999999", ColumnKind::Number, 0},
        {u"12", ColumnKind::Text, 0},
        {u"inf", ColumnKind::Amount, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(reports::cellValue(QStringView(c.cell), c.kind), c.value)
            << QString::fromUtf16(c.cell).toStdString();
    }
    reports::ReportRows rows(3);
    rows.append({u"a\x1f"
                 u"b"_s,
                 u"12"_s});
    EXPECT_EQ(rows.row(0), (QStringList{u"a b"_s, u"12"_s, QString()}));

    // Totals of huge amounts stop at the largest one they can hold.
    auto huge = std::make_shared<reports::ReportRows>(4);
    for (int i = 0; i < 100; ++i) {
        huge->append({u"Feb/01/1999"_s, u"Acme"_s, u"1"_s, u"999,999,999,999,999.99"_s});
    }
    const reports::Report report(salesDefinition(), huge, u"Dec/14/2026"_s);
    EXPECT_TRUE(pages::pageText(report.page(report.pageCount() - 1))
                    .contains(u"Grand total (100)\t\t100\t92,233,720,368,547,758.07"_s));
}

// Rows at hand behind a store that counts what is read from it, and fails on request.
class CountingSource final : public reports::ReportSource {
public:
    explicit CountingSource(const std::shared_ptr<const reports::ReportRows> &rows)
        : m_rows(rows), m_atHand(rows)
    {
    }
    int columnCount() const override { return m_rows->columnCount(); }
    qsizetype rowCount() const override { return m_rows->size(); }
    std::vector<std::pair<qsizetype, qsizetype>> groups(int column) const override
    {
        return reports::RowsAtHand(m_rows).groups(column);
    }
    std::shared_ptr<const reports::ReportRows> read(qsizetype first, qsizetype count) const override
    {
        if (failing) {
            throw basic::BasicError(3044, u"The disk is gone."_s);
        }
        auto part = m_atHand.read(first, count);
        rowsRead += part->size();
        return part;
    }

    mutable qsizetype rowsRead = 0;
    bool failing = false;

private:
    std::shared_ptr<const reports::ReportRows> m_rows;
    reports::RowsAtHand m_atHand;
};

// A report read page by page from a store reads only the rows of the page shown (and a group's
// rows for its total), yet shows every page as the same rows at hand do. A page whose rows cannot
// be read says so, and a PDF export with such a page fails with the reason and writes no file.
TEST_F(ReportTest, PagesReadOnlyTheirRowsAndShowTheSame)
{
    const auto rows = salesRows(4, 70);
    const reports::Report atHand(salesDefinition(), rows, u"Dec/14/2026"_s);
    auto source = std::make_shared<CountingSource>(rows);
    const reports::Report paged(salesDefinition(), std::shared_ptr<const reports::ReportSource>(source),
                                u"Dec/14/2026"_s);
    ASSERT_GT(paged.pageCount(), 6);
    EXPECT_EQ(paged.pageCount(), atHand.pageCount());
    EXPECT_EQ(source->rowsRead, 0) << "the groups are known without reading the rows";
    EXPECT_EQ(pages::pageText(paged.page(0)), pages::pageText(atHand.page(0)));
    EXPECT_LE(source->rowsRead, paged.linesOnFirstPage());
    // The second page ends the first day: its rows, and that day's rows for its total.
    source->rowsRead = 0;
    EXPECT_EQ(pages::pageText(paged.page(1)), pages::pageText(atHand.page(1)));
    EXPECT_LE(source->rowsRead, paged.linesPerPage() + 1 + 70);
    for (int p = 0; p < paged.pageCount(); ++p) {
        EXPECT_EQ(pages::pageText(paged.page(p)), pages::pageText(atHand.page(p))) << "page " << p + 1;
    }
    EXPECT_EQ(paged.allRows()->size(), 280);
    EXPECT_TRUE(paged.readFailure().isEmpty());

    source->failing = true;
    const reports::Report broken(salesDefinition(), std::shared_ptr<const reports::ReportSource>(source),
                                 u"Dec/14/2026"_s);
    EXPECT_TRUE(pages::pageText(broken.page(2)).contains(u"The rows of this page could not be read."_s));
    EXPECT_EQ(broken.readFailure(), u"The disk is gone."_s);
    const QString pdf = programPath(u"broken.pdf"_s);
    const pages::PrintResult result = reports::exportPdf(broken, pdf);
    EXPECT_FALSE(result.printed());
    EXPECT_EQ(result.reason, u"The disk is gone."_s);
    EXPECT_FALSE(QFile::exists(pdf));
    QString reason;
    EXPECT_FALSE(reports::exportCsv(broken, programPath(u"broken.csv"_s), &reason));
    EXPECT_EQ(reason, u"The disk is gone."_s);
    EXPECT_FALSE(QFile::exists(programPath(u"broken.csv"_s)));
}

// A saved report comes back with its definition and rows; damaged and foreign files are refused
// with a reason at every length, and a full disk leaves the old file.
TEST_F(ReportTest, ReportFilesKeepTheReportAndRefuseDamage)
{
    const reports::Report report(salesDefinition(), salesRows(2, 3), u"Dec/14/2026"_s);
    const QString path = programPath(u"Data/sales.rpt"_s);
    QDir().mkpath(programPath(u"Data"_s));
    QString reason;
    ASSERT_TRUE(reports::saveReportFile(report, path, &reason)) << reason.toStdString();
    const auto loaded = reports::loadReportFile(path, &reason);
    ASSERT_TRUE(loaded) << reason.toStdString();
    EXPECT_EQ(loaded->definition, report.definition());
    EXPECT_EQ(*loaded->rows, *report.allRows());
    EXPECT_EQ(loaded->madeOn, u"Dec/14/2026"_s);

    const QByteArray good = reports::encodeReport(report);
    for (qsizetype n = 0; n < good.size(); ++n) {
        ASSERT_FALSE(reports::decodeReport(good.first(n), &reason)) << n;
    }
    EXPECT_FALSE(reports::decodeReport(QByteArray(good + "!"), &reason));
    EXPECT_EQ(reason, u"It is damaged: something follows its end"_s);
    QByteArray newer = good;
    newer[8] = 9;
    EXPECT_FALSE(reports::decodeReport(newer, &reason));
    EXPECT_EQ(reason, u"It was written by a newer version of Varnol"_s);
    EXPECT_FALSE(reports::loadReportFile(testsupport::sourceFolder() + u"/README.md"_s, &reason));
    EXPECT_EQ(reason, u"It is not a Varnol report file"_s);

    testsupport::runWithFileSizeLimit(good.size() / 2, [&] {
        const reports::Report bigger(salesDefinition(), salesRows(4, 10), u"Dec/15/2026"_s);
        QString why;
        EXPECT_FALSE(reports::saveReportFile(bigger, path, &why));
        EXPECT_EQ(why, u"File too large"_s);
    });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), good);
}

// CSV: a heading row, quoted fields where needed, plain numbers and ISO dates, CR LF lines.
TEST_F(ReportTest, CsvHoldsTheRowsAsSpreadsheetsReadThem)
{
    auto rows = std::make_shared<reports::ReportRows>(4);
    rows->append({u"Mar/07/1999"_s, u"Smith, Jones & \"Co\""_s, u"2"_s, u"1,234.50"_s});
    rows->append({u"Mar/07/1999"_s, u"Line\nbreak"_s, u"10"_s, u"-5.00"_s});
    const reports::Report report(salesDefinition(), rows, u"Dec/14/2026"_s);
    const QByteArray csv = reports::csvText(report);
    EXPECT_EQ(csv, QByteArray("\xef\xbb\xbf"
                              "Dates,Company,Qty,SubTotal\r\n"
                              "1999-03-07,\"Smith, Jones & \"\"Co\"\"\",2,1234.50\r\n"
                              "1999-03-07,\"Line\nbreak\",10,-5.00\r\n"));
}

// Cells of a CSV text: fields separated by commas, quoted fields with doubled quotes inside,
// records ended by a line break outside quotes.
std::vector<QStringList> csvCells(QString text)
{
    if (text.startsWith(QChar(0xfeff))) {
        text.remove(0, 1);
    }
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field.append(u'"');
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field.append(c);
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            row.append(field);
            field.clear();
            rows.push_back(row);
            row.clear();
        } else {
            field.append(c);
        }
    }
    return rows;
}

// What a spreadsheet program reads from our CSV: LibreOffice opened an export of these rows and
// wrote back what it read (tests/fixtures/csv); every cell is the same text, or the same number.
TEST_F(ReportTest, LibreOfficeReadsTheSameCellsFromOurCsv)
{
    auto rows = std::make_shared<reports::ReportRows>(4);
    rows->append({u"Mar/07/1999"_s, u"Smith, Jones & \"Co\""_s, u"2"_s, u"1,234.50"_s});
    rows->append({u"Mar/07/1999"_s, u"Line\nbreak"_s, u"10"_s, u"-5.00"_s});
    rows->append({u"Dec/14/2026"_s, u"\u00dcn\u00efcode Caf\u00e9"_s, u"1"_s, u"0.25"_s});
    const reports::Report report(salesDefinition(), rows, u"Dec/14/2026"_s);
    const auto ours = csvCells(QString::fromUtf8(reports::csvText(report)));
    QFile fixture(testsupport::sourceFolder() + u"/tests/fixtures/csv/sales-report-libreoffice.csv"_s);
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const auto theirs = csvCells(QString::fromUtf8(fixture.readAll()));
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t r = 0; r < ours.size(); ++r) {
        ASSERT_EQ(ours[r].size(), theirs[r].size()) << r;
        for (qsizetype c = 0; c < ours[r].size(); ++c) {
            bool a = false;
            bool b = false;
            const double x = ours[r][c].toDouble(&a);
            const double y = theirs[r][c].toDouble(&b);
            if (a && b) {
                EXPECT_DOUBLE_EQ(x, y) << r << "," << c;
            } else {
                EXPECT_EQ(ours[r][c], theirs[r][c]) << r << "," << c;
            }
        }
    }
}

// A PDF export holds the report's pages with their text.
TEST_F(ReportTest, PdfExportHoldsEveryPage)
{
    const reports::Report report(salesDefinition(), salesRows(3, 30), u"Dec/14/2026"_s);
    const QString pdf = programPath(u"sales.pdf"_s);
    ASSERT_TRUE(reports::exportPdf(report, pdf).printed());
    EXPECT_EQ(testsupport::pdfPageCount(pdf), report.pageCount());
    EXPECT_TRUE(testsupport::pdfText(pdf, 1).contains(u"Sales Report for Acme"_s));
    EXPECT_TRUE(testsupport::pdfText(pdf, report.pageCount()).contains(u"Grand total (90)"_s));
}

// The viewer's bar turns the pages and zooms; its buttons are enabled only where they lead on.
TEST_F(ReportTest, TheViewerTurnsPagesAndZooms)
{
    reports::ReportViewer viewer;
    viewer.resize(900, 700);
    viewer.show();
    viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    EXPECT_EQ(viewer.pageLabel()->text(), QString());
    auto report = std::make_shared<reports::Report>(salesDefinition(), salesRows(3, 30), u"Dec/14/2026"_s);
    viewer.setReport(report);
    viewer.setFocus();
    const int count = report->pageCount();
    EXPECT_EQ(viewer.pageLabel()->text(), u"Page 1 of %1"_s.arg(count));
    EXPECT_FALSE(viewer.previousButton()->isEnabled());
    QTest::mouseClick(viewer.nextButton(), Qt::LeftButton);
    EXPECT_EQ(viewer.view()->currentPage(), 2);
    QTest::mouseClick(viewer.lastButton(), Qt::LeftButton);
    EXPECT_EQ(viewer.pageLabel()->text(), u"Page %1 of %1"_s.arg(count));
    EXPECT_FALSE(viewer.nextButton()->isEnabled());
    QTest::keyClick(viewer.windowHandle(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(viewer.view()->currentPage(), count - 1);

    EXPECT_EQ(viewer.view()->zoomPercent(), viewer.view()->fitWidthZoom()) << "page width at first";
    viewer.zoomBox()->setCurrentText(u"150%"_s);
    EXPECT_EQ(viewer.view()->zoomPercent(), 150);
    viewer.setReport(nullptr);
    EXPECT_EQ(viewer.pageLabel()->text(), QString());
}

} // namespace
