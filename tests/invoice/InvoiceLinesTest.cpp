// The lines and totals of an invoice, built from quotes the quote window's own commands made.

#include "invoice/InvoiceLines.h"
#include "components/basic/BasicError.h"
#include "shell/rules/QuoteLayout.h"
#include "shell/rules/TaxRules.h"
#include "tests/support/QuoteFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::QuoteItem;
using testsupport::QuoteTotals;

namespace {

// Builds quote sheets through testsupport::makeQuote and passes them to invoicelines::build,
// checking the lines, total strings, LaborCosts and remaining back orders it returns. Made keeps
// the quote sheet alive next to the Inputs that point into it. made() fills in shipping, the
// fields read from the quote, and tax and labour preferences that fit each QuoteTotals shape.
// build also takes a back-order table and a callback asked for a new labour price; the tests count
// the calls. Unreadable amounts must throw basic::BasicError with ErrTypeMismatch. amountOf's raw
// value is 10000 per unit, so cents() and sold() scale by 100.
struct Made {
    std::unique_ptr<spread::Sheet> quote;
    invoicelines::Inputs in;
};

// Shipping is written into the quote's shipping row for every shape except Total, which skips that
// step. m.in.quote points at the sheet owned by m.quote, so the Inputs are only valid while that
// Made lives.
Made made(const QList<QuoteItem> &items, QuoteTotals totals, const QString &shipping = u"12.50"_s,
          const testsupport::QuoteCharges &charges = {})
{
    Made m;
    m.quote = testsupport::makeQuote(items, totals, u"/data/Stock.VSF"_s, charges);
    if (totals != QuoteTotals::Total) {
        const int row = quotelayout::findRow(*m.quote, 1, quotelayout::kShipping);
        m.quote->setText(testsupport::kQuoteSubTotalColumn, row, shipping);
    }
    m.in.quote = m.quote.get();
    // Reads the quote's field values using the "PartNumber" and "RetailPrice" names.
    m.in.fields = quotelayout::fieldValues(*m.quote, u"PartNumber"_s, u"RetailPrice"_s);
    TaxAndLabourValues &p = m.in.preferences;
    p.tax1Name = u"GST"_s;
    p.tax1Percent = charges.tax1Percent;
    // Only the three two-tax shapes get a second tax. In every other shape tax2Name is empty and
    // tax2Percent is "0", so rate2 comes from "0".
    const bool second = totals == QuoteTotals::TwoTaxes || totals == QuoteTotals::TaxOnTax ||
                        totals == QuoteTotals::LaborUntaxedTwoTaxes;
    p.tax2Name = second ? u"PST"_s : QString();
    p.tax2Percent = second ? charges.tax2Percent : u"0"_s;
    p.taxOnTax = totals == QuoteTotals::TaxOnTax;
    p.labourTaxed = totals == QuoteTotals::LaborTaxed;
    // The rate now differs from the one the quote was priced with.
    p.labourRate = u"44"_s;
    m.in.rate1 = taxrules::rateFraction(p.tax1Percent);
    m.in.rate2 = taxrules::rateFraction(p.tax2Percent);
    return m;
}

// The numbers of a line sold: its quantity and its unit cost, unit price and amount in cents.
SoldLine sold(qint64 qty, qint64 cost, qint64 price, qint64 amount)
{
    // The arguments are in cents and fromRaw takes units 100 times finer. For example, sold(2,
    // 600, 1000, 2000) is 2 sold at cost 6.00, price 10.00 and amount 20.00.
    return {qty, basic::Currency::fromRaw(cost * 100), basic::Currency::fromRaw(price * 100),
            basic::Currency::fromRaw(amount * 100)};
}

// Gives a subtotal of 2 × 10.00 + 1 × 5.50 = 25.50.
const QList<QuoteItem> kTwoItems{{u"A-1"_s, u"2"_s, u"10.00"_s}, {u"B-2"_s, u"1"_s, u"5.50"_s}};

TEST(InvoiceLinesTest, SevenTotalsShapes)
{
    const struct {
        const char *name;
        QuoteTotals totals;
        QStringList expected;
        int laborCosts;
        int lines;
    } cases[] = {
        {"one tax", QuoteTotals::OneTax, {u"25.50"_s, u"1.79"_s, u"12.50"_s, u"$39.79"_s}, 0, 2},
        {"two taxes",
         QuoteTotals::TwoTaxes,
         {u"25.50"_s, u"1.79"_s, u"2.04"_s, u"12.50"_s, u"$41.83"_s},
         0,
         2},
        {"tax on tax",
         QuoteTotals::TaxOnTax,
         {u"25.50"_s, u"1.79"_s, u"2.18"_s, u"12.50"_s, u"$41.97"_s},
         0,
         2},
        // Taxed labour is a line: the quote's 2.5 hours at 40, taxed with the items.
        {"labour taxed", QuoteTotals::LaborTaxed, {u"125.50"_s, u"8.79"_s, u"12.50"_s, u"$146.79"_s}, 0, 3},
        // Untaxed labour: the hours of the quote at the rate the preferences hold now.
        {"labour untaxed",
         QuoteTotals::LaborUntaxed,
         {u"25.50"_s, u"1.79"_s, u"12.50"_s, u"110.00"_s, u"$149.79"_s},
         -1,
         2},
        {"labour untaxed, two taxes",
         QuoteTotals::LaborUntaxedTwoTaxes,
         {u"25.50"_s, u"1.79"_s, u"2.04"_s, u"12.50"_s, u"110.00"_s, u"$151.83"_s},
         -1,
         2},
        {"one total row", QuoteTotals::Total, {u"25.50"_s}, 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Made m = made(kTwoItems, c.totals);
        int asked = 0;
        const auto result = invoicelines::build(m.in, {}, [&] {
            ++asked;
            return invoicelines::LaborPrice{};
        });
        EXPECT_EQ(result.totals, c.expected);
        EXPECT_EQ(result.LaborCosts, c.laborCosts);
        ASSERT_EQ(int(result.lines.size()), c.lines);
        // When nothing is back-ordered, build never asks the callback for a labour price.
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(result.lines[0], (InvoiceLine{u"2"_s, u"Item A-1"_s, u"10.00"_s, u"20.00"_s, u"A-1"_s,
                                                u"6.00"_s, sold(2, 600, 1000, 2000)}));
        if (c.totals == QuoteTotals::LaborTaxed) {
            EXPECT_EQ(result.lines[2],
                      (InvoiceLine{{}, u"2.5 Hrs. Labor @ $40\\ HOUR"_s, {}, u"100.00"_s, u"LABOR"_s, {}}));
        }
    }
}

// An amount a quote cell or an invoice shows, in cents.
qint64 cents(const QString &shown)
{
    // Returns -1 for text that is not an amount, after first failing the expectation.
    const auto value = invoicelines::amountOf(shown);
    EXPECT_TRUE(value.has_value()) << shown.toStdString();
    return value ? value->raw() / 100 : -1;
}

// Every amount is a whole number of cents computed once: the quote shows each item as its quantity
// times the unit price shown and each total as the sum of the rows shown above it, and the invoice
// shows the same cents, line by line and total by total.
TEST(InvoiceLinesTest, TheQuoteAndTheInvoiceShowTheSameCents)
{
    // The unit prices carry more than two decimals, so each shown amount must be rounded once and
    // then reused.
    const QList<QuoteItem> oddPrices{{u"A-1"_s, u"3"_s, u"4.065"_s},
                                     {u"B-2"_s, u"7"_s, u"19.995"_s},
                                     {u"C-3"_s, u"1"_s, u"0.125"_s},
                                     {u"D-4"_s, u"13"_s, u"2.3349"_s},
                                     {u"E-5"_s, u"2"_s, u"1234.565"_s}};
    const struct {
        const char *name;
        QList<QuoteItem> items;
        QuoteTotals totals;
        testsupport::QuoteCharges charges;
        QString shipping;
        QStringList shown; // the quote's rows from the total cost down, when the case pins them
    } cases[] = {
        {"8.25 % of 4.06",
         {{u"A-1"_s, u"1"_s, u"4.06"_s}},
         QuoteTotals::OneTax,
         {u"8.25"_s},
         u"0.00"_s,
         {u"4.06"_s, u"0.33"_s, u"0.00"_s, u"$4.39"_s}},
        {"5 % and 7 % of 5656.37, labour not taxed",
         {{u"A-1"_s, u"1"_s, u"5656.37"_s}},
         QuoteTotals::LaborUntaxedTwoTaxes,
         {u"5"_s, u"7"_s, 2.5F, u"45"_s},
         u"25.00"_s,
         {u"5656.37"_s, u"282.82"_s, u"395.95"_s, u"25.00"_s, u"112.50"_s, u"$6472.64"_s}},
        {"8.25 %", oddPrices, QuoteTotals::OneTax, {u"8.25"_s}, u"12.50"_s, {}},
        {"8.875 %", oddPrices, QuoteTotals::OneTax, {u"8.875"_s}, u"7.25"_s, {}},
        {"7.5 % and 5 %", oddPrices, QuoteTotals::TwoTaxes, {u"7.5"_s, u"5"_s}, u"0.00"_s, {}},
        {"5 % and 9.975 % on tax", oddPrices, QuoteTotals::TaxOnTax, {u"5"_s, u"9.975"_s}, u"3.10"_s, {}},
        {"8.25 %, labour taxed",
         oddPrices,
         QuoteTotals::LaborTaxed,
         {u"8.25"_s, u"0"_s, 1.3F, u"33.333"_s},
         u"1.00"_s,
         {}},
        {"8.875 % and 9.975 %, labour not taxed",
         oddPrices,
         QuoteTotals::LaborUntaxedTwoTaxes,
         {u"8.875"_s, u"9.975"_s, 0.7F, u"47.125"_s},
         u"0.00"_s,
         {}},
    };
    using testsupport::kQuoteRetailColumn;
    using testsupport::kQuoteSubTotalColumn;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Made m = made(c.items, c.totals, c.shipping, c.charges);
        // Undoes made's rate of 44, so untaxed labour is priced at the quote's own rate and
        // matches the quote's row.
        m.in.preferences.labourRate = c.charges.laborRate;
        const spread::Sheet &quote = *m.quote;
        // There are no back orders, so no labour price is needed and no callback is given.
        const auto result = invoicelines::build(m.in, {}, {});

        // The items: quantity times the unit price shown, the same on the invoice.
        const int items = int(c.items.size());
        for (int r = 1; r <= items; ++r) {
            const QString amount = quote.text(kQuoteSubTotalColumn, r);
            EXPECT_EQ(cents(amount),
                      c.items[r - 1].quantity.toLongLong() * cents(quote.text(kQuoteRetailColumn, r)))
                << "item " << r;
            EXPECT_EQ(result.lines[size_t(r - 1)].Amount, amount) << "item " << r;
        }
        // The quote's rows from the total cost down, and the invoice's totals.
        const int totalCost = quotelayout::findRow(quote, 1, quotelayout::kTotalCost);
        const int grandTotal = quotelayout::findRow(quote, 1, quotelayout::kGrandTotal);
        QStringList shown;
        for (int r = totalCost; r <= grandTotal; ++r) {
            shown.append(quote.text(kQuoteSubTotalColumn, r));
        }
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown.join(u" | "_s), c.shown.join(u" | "_s));
        }
        // Commas are stripped from the invoice's totals only, so the quote's rows must show
        // amounts without thousands separators.
        EXPECT_EQ(result.totals.join(u" | "_s).remove(u','), shown.join(u" | "_s));

        // Each total is the sum of what is shown above it.
        qint64 above = 0;
        // Every row above the total cost must read as an amount, since cents() fails on an empty
        // cell.
        for (int r = 1; r < totalCost; ++r) {
            above += cents(quote.text(kQuoteSubTotalColumn, r));
        }
        EXPECT_EQ(cents(shown.first()), above) << "total cost";
        qint64 rows = 0;
        // The grand total must equal the sum of every shown row before it: the total cost, the
        // taxes, shipping and any labour.
        for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
            rows += cents(shown[i]);
        }
        EXPECT_EQ(cents(shown.last()), rows) << "grand total";
    }
}

TEST(InvoiceLinesTest, BackOrderedItemsAreListedAndTheirRowsUsedUp)
{
    Made m = made({{u"A-1"_s, u"2"_s, u"10.00"_s, u"6.00"_s, u"Pump | 2\" ; brass"_s},
                   {u"B-2"_s, u"1"_s, u"5.50"_s},
                   {u"C-3"_s, u"5"_s, u"10.00"_s, u"7.00"_s},
                   {u"B-2"_s, u"4"_s, u"5.50"_s}},
                  QuoteTotals::OneTax);
    // B-2 with " 0" becomes an unpriced back-order line. C-3 ordered 3 with 2 available is
    // invoiced as 2 × 10.00 = 20.00. Z-9 matches no quote row and is handed back. The second B-2
    // row matches the second B-2 item, so each table row is used only once.
    const BackOrderTable table{{u"B-2"_s, u"1"_s, u" 0"_s, u"5.50"_s, {}},
                               {u"C-3"_s, u"3"_s, u"2"_s, u"10.00"_s, u"Variance"_s},
                               {u"Z-9"_s, u"1"_s, u" 0"_s, u"1.00"_s, {}},
                               {u"B-2"_s, u"4"_s, u" 0"_s, u"5.50"_s, {}}};
    const auto result = invoicelines::build(m.in, table, {});
    const std::vector<InvoiceLine> expected{
        {u"2"_s, u"Pump | 2\" ; brass"_s, u"10.00"_s, u"20.00"_s, u"A-1"_s, u"6.00"_s,
         sold(2, 600, 1000, 2000)},
        {u"1"_s, u"PartNumber: B-2 is on BackOrder."_s, u"5.50"_s, {}, {}, {}},
        {u"2"_s, u"QTY of: 3 PartNumber: C-3 is on BackOrder."_s, u"10.00"_s, u"20.00"_s, u"C-3"_s, u"7.00"_s,
         sold(2, 700, 1000, 2000)},
        {u"4"_s, u"PartNumber: B-2 is on BackOrder."_s, u"5.50"_s, {}, {}, {}},
    };
    EXPECT_EQ(result.lines, expected);
    // The subtotal is 20.00 + 20.00 = 40.00, since the back-ordered B-2 lines add nothing. The
    // total is 40.00 + 2.80 + 12.50 = 55.30.
    EXPECT_EQ(result.totals, (QStringList{u"40.00"_s, u"2.80"_s, u"12.50"_s, u"$55.30"_s}));
    EXPECT_EQ(result.backOrders, (BackOrderTable{{u"Z-9"_s, u"1"_s, u" 0"_s, u"1.00"_s, {}}}));

    // A second invoice of the same quote finds the rows gone: the items are in stock now.
    const auto again = invoicelines::build(m.in, result.backOrders, {});
    EXPECT_EQ(again.lines[1].Amount, u"5.50"_s);
}

TEST(InvoiceLinesTest, LabourIsPricedAgainAfterABackOrderedItem)
{
    // Back-ordering B-2 makes build ask the callback for labour exactly once. Taxed, its 132.00
    // becomes a line priced at 132 / 3 = 44 an hour, giving a subtotal of 20.00 + 132.00 = 152.00.
    // Untaxed, it becomes its own total row: 20.00 + 1.40 + 12.50 + 132.00 = 165.90.
    const BackOrderTable table{{u"B-2"_s, u"1"_s, u" 0"_s, u"5.50"_s, {}}};
    for (const QuoteTotals totals : {QuoteTotals::LaborTaxed, QuoteTotals::LaborUntaxed}) {
        SCOPED_TRACE(totals == QuoteTotals::LaborTaxed ? "taxed" : "untaxed");
        const Made m = made(kTwoItems, totals);
        int asked = 0;
        const auto result = invoicelines::build(m.in, table, [&] {
            ++asked;
            return invoicelines::LaborPrice{basic::Currency::fromDouble(132.0), 3.0F};
        });
        EXPECT_EQ(asked, 1);
        if (totals == QuoteTotals::LaborTaxed) {
            EXPECT_EQ(result.lines[2].Amount, u"132.00"_s);
            EXPECT_EQ(result.lines[2].Description, u"3 Hrs. Labor @ $44\\ HOUR"_s);
            EXPECT_EQ(result.totals, (QStringList{u"152.00"_s, u"10.64"_s, u"12.50"_s, u"$175.14"_s}));
        } else {
            EXPECT_EQ(result.totals,
                      (QStringList{u"20.00"_s, u"1.40"_s, u"12.50"_s, u"132.00"_s, u"$165.90"_s}));
        }
    }
}

TEST(InvoiceLinesTest, TextsThatMustBeAmountsAreRefusedNamingThem)
{
    const struct {
        const char *name;
        QuoteTotals totals;
        std::function<void(Made &)> change;
        BackOrderTable table;
        // says is the part of the error description that must name the text which was refused.
        QString says;
    } cases[] = {
        {"shipping",
         QuoteTotals::OneTax,
         [](Made &m) { Q_UNUSED(m); },
         {},
         u"shipping and handling amount"_s},
        {"labour hours",
         QuoteTotals::LaborUntaxed,
         [](Made &m) {
             const int row = quotelayout::findRow(*m.quote, 1, quotelayout::kLabor);
             // The labour hours are read from the cell right of the subtotal column in the labour
             // row.
             m.quote->setText(testsupport::kQuoteSubTotalColumn + 1, row, u"two"_s);
         },
         {},
         u"the labour hours \"two\""_s},
        {"labour rate",
         QuoteTotals::LaborUntaxed,
         [](Made &m) { m.in.preferences.labourRate = u"$40/h"_s; },
         {},
         u"the labour rate"_s},
        {"unit cost of a line sold",
         QuoteTotals::OneTax,
         [](Made &m) { m.quote->setText(testsupport::kQuoteCostColumn, 2, u"n/a"_s); },
         {},
         u"Type mismatch: the unit cost \"n/a\" of PartNumber: B-2 is not a number."_s},
        {"unit price of a partly available item",
         QuoteTotals::OneTax,
         [](Made &m) { Q_UNUSED(m); },
         {{u"A-1"_s, u"1"_s, u"1"_s, u"ten"_s, u"Variance"_s}},
         u"the unit price of A-1 \"ten\""_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the shipping case writes "free" as the shipping amount; the others keep 12.50.
        Made m = made(kTwoItems, c.totals, std::string_view(c.name) == "shipping" ? u"free"_s : u"12.50"_s);
        c.change(m);
        try {
            invoicelines::build(m.in, c.table, {});
            // Reached only if build returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const basic::BasicError &e) {
            EXPECT_EQ(e.number(), basic::ErrTypeMismatch);
            EXPECT_TRUE(e.description().contains(c.says)) << e.description().toStdString();
        }
    }
}

TEST(InvoiceLinesTest, AmountsRead)
{
    const struct {
        QString text;
        std::optional<qint64> raw;
    } reads[] = {{u"12.50"_s, 125000},    {u"$1,234.5"_s, 12345000},
                 {u" 7 "_s, 70000},       {u"-$3.25"_s, -32500},
                 {u"0.00005"_s, 0},       {u""_s, std::nullopt},
                 {u"$"_s, std::nullopt},  {u"12,50 EUR"_s, std::nullopt},
                 {u"$-3"_s, std::nullopt}};
    for (const auto &r : reads) {
        const auto value = invoicelines::amountOf(r.text);
        ASSERT_EQ(value.has_value(), r.raw.has_value()) << r.text.toStdString();
        if (value) {
            EXPECT_EQ(value->raw(), *r.raw) << r.text.toStdString();
        }
    }
}

} // namespace
