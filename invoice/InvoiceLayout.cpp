/*
 * Lays an invoice out through a PageBuilder. The letterhead and title go at fixed twip positions,
 * then the client block and the order table. The item lines are split into pages by linesPerPage,
 * and the totals and their captions go under the last page's table. After the letterhead,
 * positions follow a running y, advanced by line heights read from the builder after font changes.
 * The font must therefore be set before LineHeight() is read. Every table goes through the local
 * table() helper, which sets the header rows, position, font and widths again on each call.
 */
#include "invoice/InvoiceLayout.h"

#include "components/basic/Dates.h"
#include "components/basic/Numbers.h"
#include "components/pages/PageBuilder.h"
#include "components/pages/PageDocument.h"

#include <algorithm>

#include <cmath>

using namespace Qt::StringLiterals;

namespace invoicelayout {

namespace {

// Positions, twips.
constexpr int kLeft = 250;
constexpr int kSenderX = 2160;
constexpr int kTitleX = 7920;
constexpr int kClientX = 970;
constexpr int kShipToX = 5040;
constexpr int kAddressX = 6480;
constexpr int kAmountsX = 8780;
constexpr int kShippingCaptionX = 7560;
constexpr int kContinuedTop = 720;
constexpr int kCaptionStep = 400;
constexpr int kCaptionGap = 120;

constexpr int kFirstPageLines = 10;
constexpr int kFullPageLines = 26;

const QString kNl = u"\r\n"_s;

int nearestTwip(double value)
{
    // Rounds half to even: 1.5 times a 275-twip line is 412.5, which gives 412.
    return int(basic::roundHalfEven(value));
}

// A table laid at (x, y) in 10-point type with grid lines; its first `headings` rows are headings.
void table(pages::PageBuilder &form, int x, int y, const std::vector<int> &widths,
           std::vector<QStringList> rows, int headings = 0)
{
    // The header count goes into a copy of the builder's current style, so its other table
    // settings carry over from call to call.
    pages::TableStyle style = form.tableStyle();
    style.headerRows = headings;
    form.setTableStyle(style);
    form.setCurrentX(x);
    form.setCurrentY(y);
    form.setLayoutSetting(1);
    form.setFontSize(10);
    form.setFontBold(false);
    form.setColumnWidths(widths);
    form.setTableSetting(1);
    form.setTableRows(std::move(rows));
}

// The widths of the invoice lines' columns (twips).
const std::vector<int> &lineWidths()
{
    // The widths add up so that the amounts column starts at 250 + 1700 + 5130 + 1700 = 8780,
    // which is kAmountsX.
    static const std::vector<int> widths{1700, 5130, 1700, 1700};
    return widths;
}

std::vector<QStringList> lineRows(const Invoice &invoice, int first, int count)
{
    std::vector<QStringList> rows;
    for (int i = first; i < first + count; ++i) {
        // Callers pass ranges taken from linesPerPage, so the pieces cover the lines in order
        // without overlap.
        const InvoiceLine &line = invoice.HoldA[size_t(i)];
        rows.push_back({line.Quantity, line.Description, line.UnitPrice, line.Amount});
    }
    return rows;
}

// The captions of the totals, top to bottom, by the number of totals and whether one is labour.
QStringList captions(qsizetype count, int laborCosts)
{
    // laborCosts is -1 when one total is labour and 0 otherwise. Any other pairing, such as four
    // totals with labour, reaches the empty list at the end and leaves its amounts without
    // captions.
    if (count == 4 && laborCosts == 0) {
        return {u"SUBTOTAL"_s, u"SALES TAX1"_s, u"SHIPPING & HANDLING"_s, u"TOTAL DUE"_s};
    }
    if (count == 5 && laborCosts == 0) {
        return {u"SUBTOTAL"_s, u"SALES TAX1"_s, u"SALES TAX2"_s, u"SHIPPING & HANDLING"_s, u"TOTAL DUE"_s};
    }
    if (count == 5 && laborCosts == -1) {
        return {u"SUBTOTAL"_s, u"SALES TAX1"_s, u"SHIPPING & HANDLING"_s, u"LABOR"_s, u"TOTAL DUE"_s};
    }
    if (count == 6 && laborCosts == -1) {
        return {u"SUBTOTAL"_s, u"SALES TAX1"_s, u"SALES TAX2"_s, u"SHIPPING & HANDLING"_s,
                u"LABOR"_s,    u"TOTAL DUE"_s};
    }
    if (count == 1 && laborCosts == 0) {
        return {u"TOTAL DUE"_s};
    }
    return {};
}

} // namespace

std::vector<int> linesPerPage(int lines)
{
    if (lines <= kFirstPageLines) {
        // A zero or negative count gives one page with no lines, so pages[0] always exists.
        return {std::max(lines, 0)};
    }
    std::vector<int> pages{kFirstPageLines};
    int left = lines - kFirstPageLines;
    // The last page is kept to at most 25 lines so the totals fit under them. For example, 40
    // lines give {10, 26, 4}, and 35 lines give {10, 25}.
    while (left > kFullPageLines - 1) {
        pages.push_back(kFullPageLines);
        left -= kFullPageLines;
    }
    pages.push_back(left);
    return pages;
}

void GetForm(const Invoice &invoice, pages::PageBuilder &form, const QDate &today)
{
    const QString date = basic::formatMmmDdYyyy(today);
    int y = 0;
    form.NewDocument();

    // Letterhead.
    form.setFontBold(true);
    form.setFontSize(18);
    form.setTextSetting(1);
    // Read while the 18-point type is set, so it spaces the street address below the company name.
    const int l18 = form.LineHeight();
    form.setLayoutSetting(0);
    form.TextAt(kSenderX, y, invoice.YourCompanyName);
    form.setFontBold(true);
    form.setTextSetting(13);
    form.setFontSize(28);
    form.TextAt(kTitleX, y, u"INVOICE"_s);
    form.setFontBold(false);
    form.setFontSize(12);
    form.setTextSetting(1);
    // The number and date stand at fixed heights under the title, whatever y is.
    form.TextAt(kTitleX, 900, u"INVOICE NO: "_s + invoice.InvoiceNumber);
    form.TextAt(kTitleX, 1260, u"Date: "_s + date);
    y = nearestTwip(y + 1.5 * l18);
    form.TextAt(kSenderX, y, invoice.YourStreetAddress);
    // Read after the switch to 12 points, so the remaining letterhead lines are spaced by the
    // 12-point height.
    const int l12 = form.LineHeight();
    y = nearestTwip(y + 1.5 * l12);
    form.TextAt(kSenderX, y,
                invoice.YourCity + u", "_s + invoice.YourProvState + u", "_s + invoice.YourPCZip);
    y = nearestTwip(y + 1.5 * l12);
    form.TextAt(kSenderX, y, u"Phone: "_s + invoice.PhoneNum + u"  "_s + u"Fax: "_s + invoice.FaxNum);
    y += 8 * l12;

    // Address line: the client's company on the bill-to side, its address on the ship-to side.
    form.setFontBold(true);
    form.TextAt(kLeft, y, u"TO: "_s);
    form.setFontBold(false);
    form.TextAt(kClientX, y, invoice.ClientCompanyName);
    form.setFontBold(true);
    form.TextAt(kShipToX, y, u"SHIP TO: "_s);
    form.setFontBold(false);
    form.setCurrentX(kAddressX);
    form.setCurrentY(y);
    form.setParagraphSetting(0);
    // The paragraph flows down from y without moving it; the fixed 1700-twip step below must clear
    // its four lines.
    form.setParagraphText(invoice.ClientStreet + kNl + invoice.ClientCity + kNl + invoice.ClientProvState +
                          kNl + invoice.ClientCountry + u", "_s + invoice.ClientPCZip + kNl);

    // Order table and the heading of the lines.
    y += 1700;
    table(form, kLeft, y, {1700, 1700, 1700, 1700, 1700, 1700},
          {{u"SALESPERSON"_s, u"P.O. NUMBER"_s, u"DATE SHIPPED"_s, u"SHIPPED VIA"_s, u"F.O.B. POINT"_s,
            u"TERMS"_s},
           {invoice.SalesPerson, invoice.PurchaseOrderNum, invoice.DateShipped, invoice.ShipVia,
            invoice.FOBPoint, invoice.Terms}},
          1);
    y += 1000;
    table(form, kLeft, y, lineWidths(), {{u"QUANTITY"_s, u"DESCRIPTION"_s, u"UNIT PRICE"_s, u"AMOUNT"_s}}, 1);

    // The lines, page by page.
    const std::vector<int> pages = linesPerPage(invoice.RowNumber());
    const int pageCount = int(pages.size());
    y += 380;
    table(form, kLeft, y, lineWidths(), lineRows(invoice, 0, pages[0]));
    int next = pages[0];
    // Each later page gets the next run of lines starting at `next`. Its footer is set just before
    // NewPage, numbered with the page just filled.
    for (int p = 1; p < pageCount; ++p) {
        form.setPageFooter(u"||Page "_s + QString::number(p) + u" of "_s + QString::number(pageCount));
        form.NewPage();
        form.setFontBold(true);
        form.setPageHeader(u"||INVOICE CONTINUED"_s);
        form.setFontBold(false);
        y = kContinuedTop;
        table(form, kLeft, y, lineWidths(), lineRows(invoice, next, pages[size_t(p)]));
        next += pages[size_t(p)];
    }

    // Totals: the amounts under the AMOUNT column, their captions beside them.
    y += form.TableHeight();
    const int y0 = y;
    std::vector<QStringList> amounts;
    const qsizetype m = invoice.HoldB.size();
    // Only counts of totals that build produces are laid out; any other count leaves the amounts
    // table empty.
    if (m == 1 || (m >= 4 && m <= 6)) {
        for (const QString &entry : invoice.HoldB) {
            amounts.push_back({entry});
        }
    }
    table(form, kAmountsX, y0, {1700}, amounts);
    // Each caption stands level with its amount and ends just before the amounts column, so that
    // a long one ("SHIPPING & HANDLING") never runs into it.
    const QStringList labels = captions(m, invoice.LaborCosts);
    for (qsizetype r = 0; r < labels.size(); ++r) {
        // The last caption (TOTAL DUE) is bold unless it is the only caption.
        const bool due = r == labels.size() - 1 && labels.size() > 1;
        form.setFontBold(due);
        const pages::TextStyle style{form.FontSize(), due};
        const int start = labels[r] == u"SHIPPING & HANDLING"_s ? kShippingCaptionX : kTitleX;
        // A caption 1500 twips wide starting at 7920 would end at 9420. The min moves it to 8780 −
        // 120 − 1500 = 7160.
        const int x = std::min(start, kAmountsX - kCaptionGap - pages::textWidth(labels[r], style));
        // Centres the caption in its 400-twip row; a line taller than the row has its offset
        // clamped to 0.
        const int middle = (kCaptionStep - pages::lineHeight(style)) / 2;
        form.TextAt(x, y0 + kCaptionStep * int(r) + std::max(0, middle), labels[r]);
        form.setFontBold(false);
    }

    // Closing lines.
    form.setLayoutSetting(0);
    // Offsets from y0 are fixed and clear up to six 400-twip total rows (2400 twips).
    form.TextAt(kLeft, y0 + 2400, u"Make all checks payable to: "_s + invoice.YourCompanyName);
    form.TextAt(kLeft, y0 + 2800,
                u"If you have any questions concerning this invoice, call: "_s + invoice.SalesPerson +
                    u", "_s + invoice.PhoneNum);
    form.setFontBold(true);
    form.TextAt(3000, y0 + 3200, u"THANK YOU FOR YOUR BUSINESS!"_s);
    form.setFontBold(false);

    // Only a multi-page invoice gets a footer on its last page; a single page has none.
    if (pageCount > 1) {
        form.setPageFooter(u"||Page "_s + QString::number(pageCount) + u" of "_s +
                           QString::number(pageCount));
    }
    form.EndDocument();
}

} // namespace invoicelayout
