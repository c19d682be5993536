/*
 * Builds quote grids the way the quote window does. The target is cleared, then inventory headers
 * and item rows are written, then the quoterows commands add the Qty column at 19 and the SubTotal
 * column at 20, drop the leading column and add summary rows under the items. check turns any
 * outcome other than Done into std::logic_error, so a fixture that cannot be built stops the test
 * rather than leaving a half-built grid. taxes turns the percent texts of QuoteCharges into the
 * named GST and PST settings.
 */
#include "tests/support/QuoteFixture.h"

#include "components/basic/Numbers.h"
#include "quote/QuoteRows.h"
#include "shell/rules/InventoryLayout.h"
#include "shell/rules/QuoteLayout.h"
#include "shell/rules/TaxRules.h"

#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

quoterows::Taxes taxes(const QuoteCharges &charges, bool second, bool taxOnTax)
{
    quoterows::Taxes t;
    t.name1 = u"GST"_s;
    t.percent1 = charges.tax1Percent;
    t.rate1 = taxrules::rateFraction(t.percent1);
    t.name2 = u"PST"_s;
    // Forms without a second tax get the percent "0" and a rate of 0, so tax 2 adds nothing.
    t.percent2 = second ? charges.tax2Percent : u"0"_s;
    t.rate2 = second ? taxrules::rateFraction(t.percent2) : 0;
    t.taxOnTax = taxOnTax;
    return t;
}

void check(const quoterows::Result &result)
{
    if (result.outcome != quoterows::Outcome::Done) {
        throw std::logic_error("the quote fixture could not build its quote: outcome " +
                               std::to_string(int(result.outcome)));
    }
}

} // namespace

std::unique_ptr<spread::Sheet> makeQuote(const QList<QuoteItem> &items, QuoteTotals totals,
                                         const QString &source, const QuoteCharges &charges)
{
    // The sheet gets 26 columns and 100 rows beyond the items, the same sizes fillQuote makes sure
    // of.
    auto sheet = std::make_unique<spread::Sheet>(26, 100 + int(items.size()));
    fillQuote(*sheet, items, totals, source, charges);
    return sheet;
}

void fillQuote(spread::Sheet &target, const QList<QuoteItem> &items, QuoteTotals totals,
               const QString &source, const QuoteCharges &charges)
{
    // A quote grid used before starts again empty, as a new quote window's does.
    target.clear({0, 0, target.maxCols(), target.maxRows()}, true);
    target.setMaxCols(26);
    // Rows are only ever added, never removed, so a bigger window grid keeps its size.
    if (target.maxRows() < 100 + int(items.size())) {
        target.setMaxRows(100 + int(items.size()));
    }
    spread::Sheet *sheet = &target;
    const QStringList &headers = inventory::headerTexts();
    for (int c = 1; c <= inventory::kColumnCount; ++c) {
        sheet->setText(c, 0, headers[c - 1]);
    }
    // Only five inventory columns are filled. A blank description becomes "Item " plus the part,
    // so part "A1" gives "Item A1".
    for (int r = 1; r <= int(items.size()); ++r) {
        const QuoteItem &item = items[r - 1];
        sheet->setText(inventory::ProductLine, r, u"Line"_s);
        sheet->setText(inventory::PartNumber, r, item.part);
        sheet->setText(inventory::Description, r,
                       item.description.isEmpty() ? u"Item "_s + item.part : item.description);
        sheet->setText(inventory::Cost, r, item.cost);
        sheet->setText(inventory::RetailPrice, r, item.retailPrice);
    }
    // Quantities are written into column 19 only after addQtyColumn has made it, and the SubTotal
    // column is added after them.
    check(quoterows::addQtyColumn(*sheet, 19));
    for (int r = 1; r <= int(items.size()); ++r) {
        sheet->setText(19, r, items[r - 1].quantity);
    }
    check(quoterows::addSubTotalColumn(*sheet, 20, u"RetailPrice"_s, source));
    // Every column moves left by one here: Qty goes from 19 to 18 and SubTotal from 20 to 19,
    // which are the kQuote column numbers in the header.
    quoterows::dropLeadingColumn(*sheet);
    // This is the first row under the items: with 3 items, the summary starts at row 4.
    const int below = int(items.size()) + 1;
    quoterows::Labor labor;
    labor.hours = charges.laborHours;
    labor.rateText = charges.laborRate;
    // The amount comes from the hours and the leading number of the rate text. With the defaults,
    // that is 2.5 hours and "40".
    labor.amount = quotelayout::laborAmount(charges.laborHours, basic::leadingNumber(charges.laborRate));
    switch (totals) {
    case QuoteTotals::Total: check(quoterows::addTotalRow(*sheet, below)); break;
    case QuoteTotals::OneTax:
        check(quoterows::addTaxesAndTotals(*sheet, taxes(charges, false, false), below));
        break;
    case QuoteTotals::TwoTaxes:
        check(quoterows::addTaxesAndTotals(*sheet, taxes(charges, true, false), below));
        break;
    case QuoteTotals::TaxOnTax:
        check(quoterows::addTaxesAndTotals(*sheet, taxes(charges, true, true), below));
        break;
    case QuoteTotals::LaborTaxed:
        // Only LaborTaxed sets taxed. The other labour forms keep the default that Labor has.
        labor.taxed = true;
        check(quoterows::addLaborTaxesAndTotals(*sheet, taxes(charges, false, false), labor, below));
        break;
    case QuoteTotals::LaborUntaxed:
        check(quoterows::addLaborTaxesAndTotals(*sheet, taxes(charges, false, false), labor, below));
        break;
    case QuoteTotals::LaborUntaxedTwoTaxes:
        check(quoterows::addLaborTaxesAndTotals(*sheet, taxes(charges, true, false), labor, below));
        break;
    }
}

} // namespace testsupport
