#include "quote/QuoteRows.h"

#include "components/spread/Sheet.h"
#include "shell/rules/QuoteLayout.h"
#include "shell/rules/TaxRules.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using spread::CellRange;
using spread::Sheet;

namespace quoterows {

namespace {

using namespace quotelayout;

// The headers the commands look for among the first 25 columns; the tax commands look for the
// amount column among the first 23.
constexpr int kHeaderColumns = 25;
constexpr int kTaxSubTotalColumns = 23;

CellRange wholeColumn(const Sheet &sheet, int col)
{
    return CellRange{col, 1, col, sheet.maxRows()};
}

spread::FloatSettings amountSettings(bool currency)
{
    spread::FloatSettings s;
    s.decimals = 2;
    s.minimum = 0;
    s.maximum = 9999999.99;
    s.showCurrency = currency;
    s.showThousands = false;
    return s;
}

// A number column of whole quantities or of amounts, for every row below the header.
void numberColumn(Sheet &sheet, int col, const spread::FloatSettings &s, spread::HAlign align)
{
    const CellRange block = wholeColumn(sheet, col);
    sheet.setCellType(block, spread::CellType::Float);
    sheet.setFloatSettings(block, s);
    sheet.setHAlign(block, align);
}

void amountCell(Sheet &sheet, int col, int row, bool currency)
{
    sheet.setCellType(col, row, spread::CellType::Float);
    sheet.setFloatSettings(col, row, amountSettings(currency));
    sheet.setHAlign(col, row, spread::HAlign::Right);
}

void textCell(Sheet &sheet, int col, int row, const QString &text)
{
    sheet.setCellType(col, row, spread::CellType::Text);
    sheet.setHAlign(col, row, spread::HAlign::Left);
    sheet.setText(col, row, text);
}

QString n(int value)
{
    return QString::number(value);
}

// The first row, from the header row down, whose amount is empty: the rows above it hold amounts.
int firstEmptyAmountRow(const Sheet &sheet, int subTotal)
{
    const int last = sheet.maxRows();
    for (int r = 0; r <= last; ++r) {
        if (sheet.text(subTotal, r).isEmpty()) {
            return r;
        }
    }
    return last + 1;
}

// The rows from 1 down to the one before the first whose column 1 is empty.
int lastItemRow(const Sheet &sheet)
{
    const int last = sheet.maxRows();
    int r = 1;
    while (r <= last && !sheet.isEmpty(1, r)) {
        ++r;
    }
    return r - 1;
}

// A set of summary rows that would run past the grid's last row makes the grid longer.
void makeRoom(Sheet &sheet, int lastRow)
{
    if (lastRow > sheet.maxRows()) {
        sheet.setMaxRows(lastRow);
    }
}

// A formula whose value is an amount the customer sees: rounded once to cents, as the cell shows
// it, so that the totals below it add up the amounts shown (taxrules::tax() is the same rule).
QString cents(const QString &value)
{
    return u"round("_s + value + u", 2)"_s;
}

void writeLaborRow(Sheet &sheet, int row, int description, int subTotal, const Labor &labor)
{
    sheet.setText(1, row, kLabor);
    textCell(sheet, description, row, laborText(labor.hours, labor.rateText));
    amountCell(sheet, subTotal, row, false);
    sheet.setText(subTotal, row, labor.amount.toString());
    sheet.setText(subTotal + 1, row, basic::singleText(labor.hours));
}

// The tax rows and "S & H" below the "TOTAL COST" row `t`; returns the "S & H" row.
int writeTaxRows(Sheet &sheet, int t, int s, const Taxes &taxes, bool secondTax)
{
    const QString S = n(s);
    int r = t + 1;
    sheet.setText(1, r, taxes.name1);
    textCell(sheet, 2, r, u"@ "_s + taxes.percent1 + u'%');
    amountCell(sheet, s, r, false);
    sheet.setFormula(s, r, cents(u"R[-1]C"_s + S + u" * "_s + taxrules::rateText(taxes.rate1)));
    if (secondTax) {
        ++r;
        sheet.setText(1, r, taxes.name2);
        textCell(sheet, 2, r, u"@ "_s + taxes.percent2 + u'%');
        amountCell(sheet, s, r, false);
        const QString r2 = taxrules::rateText(taxes.rate2);
        const QString base =
            taxes.taxOnTax ? QString(u"(R[-2]C"_s + S + u" + R[-1]C"_s + S + u')') : QString(u"R[-2]C"_s + S);
        sheet.setFormula(s, r, cents(base + u" * "_s + r2));
    }
    ++r;
    sheet.setText(1, r, kShipping);
    amountCell(sheet, s, r, false);
    sheet.setText(s, r, u"0.00"_s);
    return r;
}

void writeTotalCost(Sheet &sheet, int row, int s, int lastSummed)
{
    sheet.setText(1, row, kTotalCost);
    amountCell(sheet, s, row, false);
    sheet.setFormula(s, row, cents(u"sum(R1C"_s + n(s) + u":R"_s + n(lastSummed) + u'C' + n(s) + u')'));
}

// "GRAND TOTAL" in `row`, the sum of the `above` rows over it.
void writeGrandTotal(Sheet &sheet, int row, int s, int above)
{
    sheet.setText(1, row, kGrandTotal);
    amountCell(sheet, s, row, true);
    sheet.setFormula(s, row, u"sum(R[-"_s + n(above) + u"]C"_s + n(s) + u":R[-1]C"_s + n(s) + u')');
}

} // namespace

Result addQtyColumn(Sheet &sheet, int activeCol)
{
    if (sheet.text(1, 0).size() < 2) {
        return {Outcome::NoHeaderRow};
    }
    if (findColumn(sheet, kQty, kHeaderColumns) != 0) {
        return {Outcome::QtyExists};
    }
    bool anyItem = false;
    for (int c = 1; c <= sheet.maxCols() && !anyItem; ++c) {
        anyItem = !sheet.isEmpty(c, 1);
    }
    if (!anyItem) {
        return {Outcome::NoItems};
    }
    const int q = std::max(activeCol, 1);
    sheet.insertColumns(q);
    sheet.setText(q, 0, kQty);
    spread::FloatSettings whole;
    whole.decimals = 0;
    whole.minimum = 1;
    whole.maximum = 9999999;
    whole.showCurrency = false;
    whole.showThousands = false;
    numberColumn(sheet, q, whole, spread::HAlign::Left);
    return {Outcome::Done};
}

Result addSubTotalColumn(Sheet &sheet, int activeCol, const QString &retailPriceHeader,
                         const QString &sourcePath)
{
    if (findColumn(sheet, kSubTotal, kHeaderColumns) != 0) {
        return {Outcome::SubTotalExists};
    }
    const int q = findColumn(sheet, kQty, kTaxSubTotalColumns);
    if (q == 0) {
        return {Outcome::NoQtyColumn};
    }
    const int lastItem = lastItemRow(sheet);
    for (int r = 1; r <= lastItem; ++r) {
        if (sheet.isEmpty(q, r)) {
            return {Outcome::MissingQuantity, q, r};
        }
    }
    const int s = std::max(activeCol, 1);
    // The amount column is the quote's last: the summary rows and the invoice read it there. One
    // inserted at a column that holds data would have that data to its right: the command refuses
    // before it changes anything.
    const int lastRow = sheet.lastDataRow();
    for (int c = s; c <= sheet.maxCols(); ++c) {
        for (int r = 1; r <= lastRow; ++r) {
            if (!sheet.isEmpty(c, r)) {
                return {Outcome::DataRightOfSubTotal};
            }
        }
    }
    sheet.insertColumns(s);
    sheet.setText(s, 0, kSubTotal);
    numberColumn(sheet, s, amountSettings(false), spread::HAlign::Right);
    sheet.setText(s + 1, 0, kHidden);
    sheet.setText(s + 1, 1, sourcePath);
    sheet.setColumnHidden(s + 1, true);
    int p = findColumn(sheet, retailPriceHeader, kHeaderColumns);
    if (p == 0) {
        p = kHeaderColumns + 1;
    }
    numberColumn(sheet, p, amountSettings(false), spread::HAlign::Left);
    // The quantity times the unit price as shown.
    const QString formula = cents(u"RC["_s + n(q - s) + u"]*"_s + cents(u"RC["_s + n(p - s) + u']'));
    for (int r = 1; r <= lastItem; ++r) {
        sheet.setFormula(s, r, formula);
    }
    return {Outcome::Done};
}

namespace {

// How many leading columns the summary commands remove: 1 when the first is "ID" or "ProductLine".
int leadingColumns(const Sheet &sheet)
{
    const QString first = sheet.text(1, 0);
    return first == u"ID"_s || first == u"ProductLine"_s ? 1 : 0;
}

// findColumn on the quote as it stands once its leading column is gone. The summary commands check
// the quote in that shape first and remove the column only when they write their rows, so a
// command that refuses leaves the grid as it was.
int columnAfterDrop(const Sheet &sheet, const QString &header, int lastColumn)
{
    const int shift = leadingColumns(sheet);
    const int c = findColumn(sheet, header, lastColumn + shift);
    return c == 0 ? 0 : c - shift;
}

} // namespace

bool dropLeadingColumn(Sheet &sheet)
{
    if (leadingColumns(sheet) == 0) {
        return false;
    }
    sheet.deleteColumns(1);
    return true;
}

Result addTotalRow(Sheet &sheet, std::optional<int> selectedRow)
{
    if (findRow(sheet, 1, kTotal) != 0) {
        return {Outcome::TotalExists};
    }
    if (!selectedRow) {
        return {Outcome::NoRowSelected};
    }
    if (columnAfterDrop(sheet, kSubTotal, kTaxSubTotalColumns) == 0) {
        return {Outcome::NoSubTotalColumn};
    }
    dropLeadingColumn(sheet);
    const int s = findColumn(sheet, kSubTotal, kTaxSubTotalColumns);
    const int t = std::max(*selectedRow, 1);
    makeRoom(sheet, t);
    const int k = firstEmptyAmountRow(sheet, s);
    sheet.setText(1, t, kTotal);
    amountCell(sheet, s, t, true);
    sheet.setFormula(s, t, u"sum(R1C"_s + n(s) + u":R"_s + n(k - 1) + u'C' + n(s) + u')');
    return {Outcome::Done};
}

Result addTaxesAndTotals(Sheet &sheet, const Taxes &taxes, std::optional<int> selectedRow)
{
    if (findRow(sheet, 1 + leadingColumns(sheet), kTotalCost) != 0) {
        return {Outcome::SetExists};
    }
    if (!selectedRow) {
        return {Outcome::NoRowSelected};
    }
    if (columnAfterDrop(sheet, kSubTotal, kTaxSubTotalColumns) == 0) {
        return {Outcome::NoSubTotalColumn};
    }
    // A rate that is not a number stops the command before it writes anything.
    if (!basic::isNumeric(taxes.percent2)) {
        return {Outcome::BadSecondTaxRate};
    }
    dropLeadingColumn(sheet);
    const int s = findColumn(sheet, kSubTotal, kTaxSubTotalColumns);
    const bool secondTax = taxrules::hasSecondTax(taxes.name2, taxes.percent2);
    const int a = std::max(*selectedRow, 1);
    const SummaryRows rows = summaryRows(a, secondTax, false);
    makeRoom(sheet, rows.grandTotal);
    const int k = firstEmptyAmountRow(sheet, s);
    writeTotalCost(sheet, a, s, k - 1);
    writeTaxRows(sheet, a, s, taxes, secondTax);
    writeGrandTotal(sheet, rows.grandTotal, s, rows.grandTotal - rows.totalCost);
    return {Outcome::Done};
}

Result addLaborTaxesAndTotals(Sheet &sheet, const Taxes &taxes, const Labor &labor,
                              std::optional<int> selectedRow)
{
    if (columnAfterDrop(sheet, kSubTotal, kHeaderColumns) == 0) {
        return {Outcome::NoSubTotalColumn};
    }
    if (findRow(sheet, 1 + leadingColumns(sheet), kTotalCost, kLabor) != 0) {
        return {Outcome::SetExists};
    }
    if (!selectedRow) {
        return {Outcome::NoRowSelected};
    }
    if (!basic::isNumeric(taxes.percent2)) {
        return {Outcome::BadSecondTaxRate};
    }
    dropLeadingColumn(sheet);
    int d = findColumn(sheet, kDescription, kHeaderColumns);
    if (d == 0) {
        d = kHeaderColumns + 1;
    }
    const int s = findColumn(sheet, kSubTotal, kHeaderColumns);
    const int k = firstEmptyAmountRow(sheet, s);
    const bool secondTax = taxrules::hasSecondTax(taxes.name2, taxes.percent2);
    const int a = std::max(*selectedRow, 1);
    if (labor.taxed) {
        // Labour counts as the last item: it stands above the total and is taxed with the items.
        const SummaryRows rows = summaryRows(a + 1, secondTax, false);
        makeRoom(sheet, rows.grandTotal);
        writeLaborRow(sheet, a, d, s, labor);
        writeTotalCost(sheet, rows.totalCost, s, k);
        writeTaxRows(sheet, rows.totalCost, s, taxes, secondTax);
        writeGrandTotal(sheet, rows.grandTotal, s, rows.grandTotal - rows.totalCost);
    } else {
        const SummaryRows rows = summaryRows(a, secondTax, true);
        makeRoom(sheet, rows.grandTotal);
        writeTotalCost(sheet, a, s, k - 1);
        writeTaxRows(sheet, a, s, taxes, secondTax);
        writeLaborRow(sheet, rows.labor, d, s, labor);
        writeGrandTotal(sheet, rows.grandTotal, s, rows.grandTotal - rows.totalCost);
    }
    return {Outcome::Done};
}

} // namespace quoterows
