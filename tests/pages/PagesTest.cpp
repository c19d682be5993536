#include "components/pages/GridPages.h"
#include "components/pages/PageBuilder.h"
#include "components/pages/PageView.h"
#include "components/pages/ViewPro.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPicture>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Rows = std::vector<QStringList>;

TEST(TableText, RowsAndCellsAreSplitByTheirEndings)
{
    const struct {
        QString text;
        Rows rows;
    } cases[] = {
        {u""_s, {}},
        {u"QUANTITY|DESCRIPTION|UNIT PRICE|AMOUNT|"_s,
         {{u"QUANTITY"_s, u"DESCRIPTION"_s, u"UNIT PRICE"_s, u"AMOUNT"_s}}},
        {u"A|B|;C|D|;"_s, {{u"A"_s, u"B"_s}, {u"C"_s, u"D"_s}}},
        {u"A|B|;C|D|"_s, {{u"A"_s, u"B"_s}, {u"C"_s, u"D"_s}}}, // a last row without ";"
        {u"1||;"_s, {{u"1"_s, u""_s}}},                         // an empty cell keeps its place
        {u"R&D; West|2|;"_s, {{u"R&D; West"_s, u"2"_s}}},       // ";" inside a cell is text
        {u"A|tail"_s, {{u"A"_s, u"tail"_s}}},                   // text after the last "|" is a cell
    };
    for (const auto &c : cases) {
        EXPECT_EQ(pages::splitTableText(c.text), c.rows) << c.text.toStdString();
    }
}

// The layout operations: pages in order, headers and footers on the page being laid out in the
// type of that moment, tables as high as their rows, nothing counted before the end.
TEST(PageBuilder, LaysOutPagesWithTheirBlocks)
{
    pages::PageBuilder b;
    b.NewDocument();
    b.setFontSize(12);
    b.TextAt(2160, 0, u"Acme Supply"_s);
    const int l12 = b.LineHeight();
    EXPECT_GT(l12, 200);
    EXPECT_LT(l12, 400);
    b.setCurrentX(6480);
    b.setCurrentY(1000);
    b.setParagraphText(u"1 Main St\r\nSpringfield\r\n"_s);
    b.setFontSize(10);
    b.setColumnWidths(u"1700|5130|1700|1700|"_s);
    b.setCurrentX(250);
    b.setCurrentY(2000);
    b.setTableText(u"1|Widget|2.00|2.00|;2|Gadget|3.00|6.00|;"_s);
    EXPECT_EQ(b.TableHeight(), 800);
    b.setPageFooter(u"||Page 1 of 2"_s);
    b.NewPage();
    b.setFontBold(true);
    b.setPageHeader(u"||INVOICE CONTINUED"_s);
    b.setFontBold(false);
    b.setTableText(u""_s);
    EXPECT_EQ(b.TableHeight(), 0);
    EXPECT_EQ(b.PageCount(), 0) << "nothing is counted before the end";
    EXPECT_EQ(b.document(), nullptr);
    b.EndDocument();

    const auto doc = b.document();
    ASSERT_TRUE(doc);
    ASSERT_EQ(b.PageCount(), 2);
    const pages::Page one = doc->page(0);
    const pages::Page two = doc->page(1);
    EXPECT_EQ(one.footer.right, u"Page 1 of 2"_s);
    EXPECT_TRUE(one.header.isEmpty());
    EXPECT_EQ(two.header.right, u"INVOICE CONTINUED"_s);
    EXPECT_TRUE(two.header.style.bold);
    ASSERT_EQ(one.texts.size(), 3u);
    EXPECT_EQ(one.texts[1].y, 1000);
    EXPECT_EQ(one.texts[2].y, 1000 + l12) << "paragraph lines stand one line apart";
    EXPECT_EQ(one.tables.at(0).widths, (std::vector<int>{1700, 5130, 1700, 1700}));
    EXPECT_EQ(pages::pageText(one).split(u'\n').at(3), u"1\tWidget\t2.00\t2.00"_s);

    // A new document replaces the finished one without changing it under whoever shows it.
    b.NewDocument();
    EXPECT_EQ(b.document(), nullptr);
    EXPECT_EQ(doc->pageCount(), 2);
}

// Cells given one by one keep every character, so that an invoice line may hold "|" and ";".
TEST(PageBuilder, CellsGivenOneByOneKeepTheirDelimiters)
{
    pages::PageBuilder b;
    b.setColumnWidths(std::vector<int>{1700, 5130});
    b.setTableRows({{u"2"_s, u"Cable | 3m; grey"_s}});
    b.EndDocument();
    EXPECT_EQ(b.document()->page(0).tables.at(0).rows, (Rows{{u"2"_s, u"Cable | 3m; grey"_s}}));
}

TEST(PageDocument, NumbersStandRightAndTextLeftInAutomaticColumns)
{
    for (const QString &n : {u"1,234.56"_s, u"-7"_s, u"$12.00"_s, u"(4.50)"_s, u"15%"_s}) {
        EXPECT_TRUE(pages::looksNumeric(n)) << n.toStdString();
    }
    for (const QString &t : {u"Widget"_s, u"12 boxes"_s, u""_s, u"A-100"_s}) {
        EXPECT_FALSE(pages::looksNumeric(t)) << t.toStdString();
    }
}

// Darkest pixel in a band of rows of an image, as a rough "is something drawn there".
bool inkIn(const QImage &image, QRect area)
{
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                return true;
            }
        }
    }
    return false;
}

// A table without lines, drawn alone at 72 dpi (a twentieth of a twip a pixel) from the page's
// top-left corner on a white image of `size`.
QImage drawnTable(pages::TableItem table, QSize size)
{
    table.gridLines = false;
    table.border = false;
    pages::Page page;
    page.tables.push_back(std::move(table));
    pages::PageSetup setup;
    setup.marginLeft = setup.marginTop = 0;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(0.05, 0.05);
    pages::drawPage(painter, setup, page);
    return image;
}

// Where cells put their text, drawn at 72 dpi on columns of 100 pixels: a number ends at its
// cell's right, centred text stands in the middle, left-set text too long for its cell runs on over
// the empty cells after it and is cut before a cell that holds text; a tab keeps its cell.
TEST(PageDocument, CellsSetTheirTextAndCutWhatDoesNotFit)
{
    pages::TableItem table;
    table.widths = {2000, 2000, 2000};
    table.aligns = {pages::Align::Auto, pages::Align::Centre, pages::Align::Auto};
    table.rows = {{u"12.50"_s, u""_s, u""_s},
                  {u""_s, u"Mid"_s, u""_s},
                  {u"A long description that runs far on"_s, u""_s, u""_s},
                  {u"Another description cut short"_s, u"Hi"_s, u""_s},
                  {u"Tab\there"_s, u""_s, u"7"_s}};
    const QImage image = drawnTable(table, {300, 100});
    const auto row = [](int r, int left, int right) { return QRect(left, r * 20 + 1, right - left, 18); };
    EXPECT_TRUE(inkIn(image, row(0, 70, 97)));
    EXPECT_FALSE(inkIn(image, row(0, 0, 60)));
    EXPECT_TRUE(inkIn(image, row(1, 140, 160)));
    EXPECT_FALSE(inkIn(image, row(1, 100, 125)));
    EXPECT_FALSE(inkIn(image, row(1, 175, 200)));
    EXPECT_TRUE(inkIn(image, row(2, 100, 190)));
    EXPECT_TRUE(inkIn(image, row(3, 0, 90)));
    EXPECT_FALSE(inkIn(image, row(3, 100, 135)));
    EXPECT_TRUE(inkIn(image, row(4, 0, 30)));
    EXPECT_FALSE(inkIn(image, row(4, 100, 190)));
    EXPECT_TRUE(inkIn(image, row(4, 270, 298)));
}

// Rows named bold are drawn bold, however often a table names them; rows it names that it does not
// have change nothing.
TEST(PageDocument, BoldRowsAreDrawnBoldOnce)
{
    const auto drawn = [](std::vector<int> boldRows) {
        pages::TableItem table;
        table.widths = {4000};
        table.rows = {{u"Subtotal"_s}, {u"Total"_s}, {u"Paid"_s}};
        table.boldRows = std::move(boldRows);
        return drawnTable(table, {200, 60});
    };
    const QImage second = drawn({1});
    EXPECT_NE(second, drawn({}));
    EXPECT_NE(second, drawn({2}));
    EXPECT_EQ(second, drawn({1, 1, 7, -3, 1000000}));
}

// A table may run far past its page's foot (a held invoice of a million rows on one page): what
// stands off the paper is not drawn, so a page costs what the paper shows, on the screen or in a
// printed file.
TEST(PageDocument, WhatStandsOffThePaperIsNotDrawn)
{
    const pages::PageSetup setup;
    const auto drawn = [&setup](int rows) {
        pages::Page page;
        pages::TableItem table;
        table.widths = {2000, 2000};
        table.rowHeight = 300;
        for (int r = 0; r < rows; ++r) {
            table.rows.push_back({u"Item %1"_s.arg(r), u"%1.00"_s.arg(r)});
        }
        page.tables.push_back(std::move(table));
        for (int r = 0; r < rows; ++r) {
            page.texts.push_back({0, 300 * r, u"Line %1"_s.arg(r), {}});
        }
        QPicture picture;
        QPainter painter(&picture);
        pages::drawPage(painter, setup, page);
        painter.end();
        return picture.size();
    };
    // The rows that stand on the paper, and some past it, drawn as few rows are.
    const int onPaper = setup.paperHeight / 300 + 1;
    EXPECT_LT(drawn(20000), drawn(onPaper) + drawn(onPaper) / 10);
    EXPECT_GT(drawn(onPaper), drawn(onPaper / 2));
}

// The control as a user meets it: pages shown one at a time, turned with Page Down and zoomed with
// Ctrl and the wheel; what it draws stands where it was laid.
TEST(ViewPro, ShowsTurnsAndZoomsThePagesItLaidOut)
{
    QWidget window;
    auto *control = new pages::ViewPro(&window);
    control->resize(700, 600);
    window.resize(700, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    control->NewDocument();
    control->setFontSize(28);
    control->setFontBold(true);
    control->TextAt(0, 0, u"INVOICE"_s);
    control->NewPage();
    control->TextAt(0, 7200, u"SECOND"_s);
    control->EndDocument();
    control->setCurrentPage(1);
    EXPECT_TRUE(control->setOutputAction(0).printed());
    pages::PageView *view = control->view();
    EXPECT_EQ(view->currentPage(), 1);

    control->setZoomPercent(50);
    QImage page = view->renderedPage();
    // 50 % of 96 dpi: 48 pixels to the inch; the margin is half an inch.
    EXPECT_TRUE(inkIn(page, QRect(24, 24, 120, 20)));
    EXPECT_FALSE(inkIn(page, QRect(24, 24 + 5 * 48, 200, 40)));

    view->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->currentPage(), 2);
    page = view->renderedPage();
    EXPECT_TRUE(inkIn(page, QRect(24, 24 + 5 * 48, 200, 40)));
    QTest::keyClick(window.windowHandle(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->currentPage(), 1);

    QWheelEvent wheel(QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_EQ(control->ZoomPercent(), 60);
    control->setZoomPercent(1000);
    EXPECT_EQ(control->ZoomPercent(), pages::PageView::MaxZoom);

    // An unfinished document shows nothing and prints nothing.
    control->NewDocument();
    control->TextAt(0, 0, u"half"_s);
    EXPECT_TRUE(control->setOutputAction(0).printed());
    EXPECT_EQ(view->pageCount(), 0);
    EXPECT_FALSE(control->setOutputAction(1).printed());
}

} // namespace

namespace {

// A grid of `rows` rows and `columns` columns of 2000 twips, cells named by row and column.
class NumberedGrid final : public pages::GridSource {
public:
    NumberedGrid(int rows, int columns) : m_rows(rows), m_columns(columns) {}
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns; }
    QString heading(int column) const override { return u"Head%1"_s.arg(column); }
    QString cell(int row, int column) const override { return u"r%1c%2"_s.arg(row).arg(column); }
    int columnWidth(int) const override { return 2000; }

private:
    int m_rows;
    int m_columns;
};

// A grid wider than the page goes on in bands of columns, the pages of the same rows one after the
// other, each with the headings of its columns and the titles; fitting turns the paper instead.
TEST(GridPages, WideGridsSplitIntoReadableBandsWithTheirHeadings)
{
    pages::GridOptions options;
    options.header = u"/c Master Grid /r Dec/14/2026"_s;
    options.footer = u"/r Page # /p"_s;
    const pages::GridPages grid(std::make_shared<NumberedGrid>(100, 7), options);
    // 10800 twips of room: five columns, then two.
    ASSERT_EQ(grid.columnBands(), 2);
    const int rowBands = (100 + grid.rowsPerPage() - 1) / grid.rowsPerPage();
    ASSERT_EQ(grid.pageCount(), 2 * rowBands);
    const QStringList first = pages::pageText(grid.page(0)).split(u'\n');
    const QStringList second = pages::pageText(grid.page(1)).split(u'\n');
    EXPECT_EQ(first.at(0), u"Master Grid\tDec/14/2026"_s);
    EXPECT_EQ(first.at(1), u"Head0\tHead1\tHead2\tHead3\tHead4"_s);
    EXPECT_EQ(first.at(2), u"r0c0\tr0c1\tr0c2\tr0c3\tr0c4"_s);
    EXPECT_EQ(second.at(1), u"Head5\tHead6"_s);
    EXPECT_EQ(second.at(2), u"r0c5\tr0c6"_s) << "the same rows, the next columns";
    EXPECT_EQ(second.last(), u"Page # 2"_s);
    const QStringList third = pages::pageText(grid.page(2)).split(u'\n');
    EXPECT_EQ(third.at(1), u"Head0\tHead1\tHead2\tHead3\tHead4"_s);
    EXPECT_EQ(third.at(2), u"r%1c0\tr%1c1\tr%1c2\tr%1c3\tr%1c4"_s.arg(grid.rowsPerPage()));

    options.fit = true;
    const pages::GridPages fitted(std::make_shared<NumberedGrid>(10, 7), options);
    EXPECT_TRUE(fitted.setup().landscape());
    EXPECT_EQ(fitted.columnBands(), 1);
    EXPECT_EQ(fitted.pageCount(), 1);
}

} // namespace
