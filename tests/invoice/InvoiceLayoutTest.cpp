// The invoice laid out on pages: where its parts stand, how its lines fall on pages, its totals'
// captions, and the printed PDF of invoices of one, two, three and more pages, read back by text.

#include "invoice/InvoiceLayout.h"
#include "components/pages/PageBuilder.h"
#include "components/pages/PagePrinting.h"
#include "tests/support/PdfReader.h"
#include "tests/support/TestProgram.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Lays invoices out with invoicelayout::GetForm and checks the pages it produces: which item lines
// each page holds, where the first page's texts stand, which captions the total amounts get, and
// what a printed PDF reads back as. invoiceOf builds one fixed invoice whose descriptions and
// order number contain '|' and ';'. laidOut renders that invoice with the fixed date kToday, so
// the first page always shows "Date: Dec/14/2026". linesOn recovers line numbers from a page's
// text, so each page can be compared with invoicelayout::linesPerPage. The print test calls
// startAs before printPages, then reads the job back through printedJobs.
const QDate kToday(2026, 12, 14);

// Line i gets quantity i, the description "Line i | part; kit" and 2.00 in both price columns. The
// four default totals match the one-tax shape: subtotal, tax, shipping and total due. A laborCosts
// of 0 keeps the LABOR caption out.
Invoice invoiceOf(int lines, QStringList totals = {u"20.00"_s, u"1.40"_s, u"0.00"_s, u"$21.40"_s},
                  int laborCosts = 0)
{
    Invoice invoice;
    invoice.YourCompanyName = u"Varnol Supply Co."_s;
    invoice.YourStreetAddress = u"400 King St."_s;
    invoice.YourCity = u"Waterloo"_s;
    invoice.YourProvState = u"ON"_s;
    invoice.YourPCZip = u"N2L 3G1"_s;
    invoice.PhoneNum = u"519-555-0100"_s;
    invoice.FaxNum = u"519-555-0101"_s;
    invoice.ClientCompanyName = u"Baker & Sons"_s;
    invoice.ClientStreet = u"12 Mill Road, Unit 4"_s;
    invoice.ClientCity = u"Guelph"_s;
    invoice.ClientProvState = u"ON"_s;
    invoice.ClientCountry = u"Canada"_s;
    invoice.ClientPCZip = u"N1H 2X3"_s;
    invoice.InvoiceNumber = u"1042"_s;
    invoice.SalesPerson = u"Cy Vendor"_s;
    // The '|' and ';' must come through as plain text; the order table check below relies on this.
    invoice.PurchaseOrderNum = u"PO|7;7"_s;
    invoice.DateShipped = u"Dec/15/2026"_s;
    invoice.ShipVia = u"Courier"_s;
    invoice.FOBPoint = u"Guelph"_s;
    invoice.Terms = u"30 Days"_s;
    invoice.LaborCosts = laborCosts;
    // With lines == 0 HoldA stays empty, and the invoice is still laid out as a single page.
    for (int i = 1; i <= lines; ++i) {
        invoice.HoldA.push_back({QString::number(i), u"Line %1 | part; kit"_s.arg(i), u"2.00"_s, u"2.00"_s,
                                 u"P-%1"_s.arg(i), u"1.00"_s});
    }
    invoice.HoldB = std::move(totals);
    return invoice;
}

// The first test treats a null document as a failed layout, so callers assert on it before using
// it.
std::shared_ptr<const pages::PageDocument> laidOut(const Invoice &invoice)
{
    pages::PageBuilder form;
    invoicelayout::GetForm(invoice, form, kToday);
    return form.document();
}

// The line numbers ("Line 7 ...") that stand on a page.
QList<int> linesOn(const pages::Page &page)
{
    QList<int> found;
    // The pattern is static, so it is compiled once. The pipe is escaped so that it matches
    // literally, and only item descriptions from invoiceOf match, never headings. Numbers come
    // back in the order of the page's text.
    static const QRegularExpression re(u"Line (\\d+) \\| part; kit"_s);
    auto it = re.globalMatch(pages::pageText(page));
    while (it.hasNext()) {
        found.append(it.next().captured(1).toInt());
    }
    return found;
}

// The range is inclusive, and first > last gives an empty list. For example, a page of 0 lines
// starting at 11 gives range(11, 10) == {}.
QList<int> range(int first, int last)
{
    QList<int> r;
    for (int i = first; i <= last; ++i) {
        r.append(i);
    }
    return r;
}

TEST(InvoiceLayoutTest, LinesFallOnPagesWithTheTotalsOnTheLast)
{
    // The first page holds up to 10 lines. A later page holds 26, but only 25 if the totals must
    // also fit on it. So 35 lines give 10 + 25, while 36 give 10 + 26 and then a page with no
    // lines for the totals. For 200 lines: 10 + 7 × 26 = 192, leaving 8 for the last page.
    const struct {
        int lines;
        std::vector<int> perPage;
    } cases[] = {{0, {0}},
                 {1, {1}},
                 {10, {10}},
                 {11, {10, 1}},
                 {35, {10, 25}},
                 {36, {10, 26, 0}},
                 {60, {10, 26, 24}},
                 {61, {10, 26, 25}},
                 {62, {10, 26, 26, 0}},
                 {200, {10, 26, 26, 26, 26, 26, 26, 26, 8}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(invoicelayout::linesPerPage(c.lines), c.perPage);
        const auto doc = laidOut(invoiceOf(c.lines));
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->pageCount(), int(c.perPage.size()));
        // next is the first line number expected on page p. The pages must therefore continue each
        // other with no gap or repeat.
        int next = 1;
        for (int p = 0; p < doc->pageCount(); ++p) {
            const pages::Page page = doc->page(p);
            EXPECT_EQ(linesOn(page), range(next, next + c.perPage[size_t(p)] - 1)) << "page " << p + 1;
            next += c.perPage[size_t(p)];
            const QString text = pages::pageText(page);
            const bool last = p == doc->pageCount() - 1;
            // The closing text and the totals belong on the last page only, and the column heading
            // on the first page only.
            EXPECT_EQ(text.contains(u"THANK YOU FOR YOUR BUSINESS!"_s), last);
            EXPECT_EQ(text.contains(u"TOTAL DUE"_s), last);
            EXPECT_EQ(text.contains(u"QUANTITY\tDESCRIPTION\tUNIT PRICE\tAMOUNT"_s), p == 0);
            // A header and footer appear only when there are several pages. The footer reads "Page
            // p of n". The header is empty on the first page and reads "INVOICE CONTINUED" after
            // it.
            if (doc->pageCount() > 1) {
                EXPECT_EQ(page.footer.right, u"Page %1 of %2"_s.arg(p + 1).arg(doc->pageCount()));
                EXPECT_EQ(page.header.right, p == 0 ? QString() : u"INVOICE CONTINUED"_s);
            } else {
                EXPECT_TRUE(page.footer.isEmpty());
                EXPECT_TRUE(page.header.isEmpty());
            }
        }
    }
}

TEST(InvoiceLayoutTest, TheFirstPageCarriesTheSenderTheClientAndTheOrder)
{
    const auto doc = laidOut(invoiceOf(2));
    const pages::Page page = doc->page(0);
    // Returns position, point size and boldness of the first text that equals the argument
    // exactly. A missing text yields (-1, -1, 0, false), so the comparison fails instead of
    // crashing.
    const auto at = [&](const QString &text) {
        for (const pages::TextItem &t : page.texts) {
            if (t.text == text) {
                return std::make_tuple(t.x, t.y, t.style.pointSize, t.style.bold);
            }
        }
        return std::make_tuple(-1, -1, 0, false);
    };
    EXPECT_EQ(at(u"Varnol Supply Co."_s), std::make_tuple(2160, 0, 18, true));
    EXPECT_EQ(at(u"INVOICE"_s), std::make_tuple(7920, 0, 28, true));
    EXPECT_EQ(at(u"INVOICE NO: 1042"_s), std::make_tuple(7920, 900, 12, false));
    // The date comes from kToday, not from DateShipped, which is Dec/15/2026.
    EXPECT_EQ(at(u"Date: Dec/14/2026"_s), std::make_tuple(7920, 1260, 12, false));
    EXPECT_EQ(std::get<0>(at(u"Phone: 519-555-0100  Fax: 519-555-0101"_s)), 2160);
    EXPECT_EQ(std::get<0>(at(u"Waterloo, ON, N2L 3G1"_s)), 2160);
    EXPECT_EQ(std::get<3>(at(u"TO: "_s)), true);
    EXPECT_EQ(std::get<0>(at(u"Baker & Sons"_s)), 970);
    EXPECT_EQ(std::get<0>(at(u"SHIP TO: "_s)), 5040);
    EXPECT_EQ(std::get<0>(at(u"Canada, N1H 2X3"_s)), 6480);
    EXPECT_EQ(at(u"Make all checks payable to: Varnol Supply Co."_s) != std::make_tuple(-1, -1, 0, false),
              true);
    EXPECT_NE(std::get<0>(
                  at(u"If you have any questions concerning this invoice, call: Cy Vendor, 519-555-0100"_s)),
              -1);

    // "|" and ";" in a text are text: the order table keeps its six cells.
    const pages::TableItem &order = page.tables.at(0);
    // The order table has two rows, the captions and then the six values.
    ASSERT_EQ(order.rows.size(), 2U);
    EXPECT_EQ(order.rows[1], (QStringList{u"Cy Vendor"_s, u"PO|7;7"_s, u"Dec/15/2026"_s, u"Courier"_s,
                                          u"Guelph"_s, u"30 Days"_s}));
    EXPECT_EQ(page.tables.at(2).rows[0],
              (QStringList{u"1"_s, u"Line 1 | part; kit"_s, u"2.00"_s, u"2.00"_s}));
    // The amounts stand right under the AMOUNT column.
    EXPECT_EQ(page.tables.at(2).x + 1700 + 5130 + 1700, 8780);
    EXPECT_EQ(page.tables.at(3).x, 8780);
}

TEST(InvoiceLayoutTest, TotalsCarryTheirCaptionsByShape)
{
    // The captions follow from the number of totals and laborCosts. Four totals get one tax. Five
    // with 0 get two taxes; five with -1 get LABOR; six with -1 get both. A single total is a
    // plain, non-bold TOTAL DUE. Four totals with -1 match no shape and get no captions.
    const struct {
        QStringList totals;
        int laborCosts;
        QStringList captions;
        bool dueBold;
    } cases[] = {
        {{u"1"_s, u"2"_s, u"3"_s, u"$6"_s},
         0,
         {u"SUBTOTAL"_s, u"SALES TAX1"_s, u"SHIPPING & HANDLING"_s, u"TOTAL DUE"_s},
         true},
        {{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"$10"_s},
         0,
         {u"SUBTOTAL"_s, u"SALES TAX1"_s, u"SALES TAX2"_s, u"SHIPPING & HANDLING"_s, u"TOTAL DUE"_s},
         true},
        {{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"$10"_s},
         -1,
         {u"SUBTOTAL"_s, u"SALES TAX1"_s, u"SHIPPING & HANDLING"_s, u"LABOR"_s, u"TOTAL DUE"_s},
         true},
        {{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"$15"_s},
         -1,
         {u"SUBTOTAL"_s, u"SALES TAX1"_s, u"SALES TAX2"_s, u"SHIPPING & HANDLING"_s, u"LABOR"_s,
          u"TOTAL DUE"_s},
         true},
        {{u"25.50"_s}, 0, {u"TOTAL DUE"_s}, false},
        {{u"1"_s, u"2"_s, u"3"_s, u"$6"_s}, -1, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.captions.join(u',').toStdString());
        const auto doc = laidOut(invoiceOf(3, c.totals, c.laborCosts));
        const pages::Page page = doc->page(0);
        // The amounts table is the page's last table and has one row per total.
        const pages::TableItem &amounts = page.tables.back();
        ASSERT_EQ(amounts.rows.size(), size_t(c.totals.size()));
        const int y0 = amounts.y;
        QStringList captions;
        for (const pages::TextItem &t : page.texts) {
            // Only texts within 2400 below the amounts table's top are taken. That is six rows of
            // 400, enough for the largest shape; texts outside the band are ignored.
            if (t.y >= y0 && t.y < y0 + 2400) {
                captions.append(t.text);
                // Level with its amount's row, ending before the amounts column.
                const int r = int(captions.size()) - 1;
                // Caption r must lie wholly within row r, from y0 + 400·r up to y0 + 400·(r + 1),
                // including its line height.
                EXPECT_GE(t.y, y0 + 400 * r);
                EXPECT_LT(t.y + pages::lineHeight(t.style), y0 + 400 * (r + 1));
                // The longer SHIPPING & HANDLING caption may start further left, at 7560; all
                // others start by 7920.
                EXPECT_LE(t.x, t.text == u"SHIPPING & HANDLING"_s ? 7560 : 7920);
                EXPECT_LT(t.x + pages::textWidth(t.text, t.style), 8780);
                EXPECT_EQ(t.style.bold, c.dueBold && t.text == u"TOTAL DUE"_s);
            }
        }
        EXPECT_EQ(captions, c.captions);
    }
}

class InvoicePrintTest : public testsupport::ProgramTest {};

// The printed invoice, read back from its PDF: every page has what belongs to it.
TEST_F(InvoicePrintTest, PdfPagesOfOneTwoAndThreePageInvoices)
{
    startAs(u"Varnol"_s);
    // By the page split above, 3 lines fill one page, 20 fill two (10 + 10) and 50 fill three (10
    // + 26 + 14). The formula for count holds only for such sizes up to 61.
    for (const int lines : {3, 20, 50}) {
        SCOPED_TRACE(lines);
        const auto doc = laidOut(invoiceOf(lines));
        // The PDF read back is the last job the program recorded after printPages reported
        // success.
        ASSERT_TRUE(pages::printPages(*doc, u"Invoice 1042"_s).printed());
        const QString pdf = printedJobs().constLast();
        QFile::remove(u"/tmp/inv%1.pdf"_s.arg(lines));
        const int count = lines <= 10 ? 1 : lines <= 35 ? 2 : 3;
        ASSERT_EQ(testsupport::pdfPageCount(pdf), count);
        const QString first = testsupport::pdfText(pdf, 1);
        EXPECT_TRUE(first.contains(u"INVOICE NO: 1042"_s));
        EXPECT_TRUE(first.contains(u"Baker & Sons"_s));
        EXPECT_TRUE(first.contains(u"Line 1 | part; kit"_s));
        const QString last = testsupport::pdfText(pdf, count);
        EXPECT_TRUE(last.contains(u"THANK YOU FOR YOUR BUSINESS!"_s));
        // $21.40 is invoiceOf's default total due, which must appear on the last page.
        EXPECT_TRUE(last.contains(u"$21.40"_s));
        EXPECT_TRUE(last.contains(u"Line %1 | part; kit"_s.arg(lines)));
        if (count > 1) {
            EXPECT_TRUE(last.contains(u"INVOICE CONTINUED"_s));
            // A single argument fills both %1 markers, so a three-page invoice ends with "Page 3
            // of 3".
            EXPECT_TRUE(last.contains(u"Page %1 of %1"_s.arg(count)));
        }
    }
}

} // namespace
