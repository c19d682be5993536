// The commands that shape a quote grid, on sheets, and the layout rules that read the quotes they
// build: columns, formulas, figures and where the sale and the invoice find each row.

#include "quote/QuoteRows.h"
#include "components/spread/Sheet.h"
#include "shell/rules/InventoryLayout.h"
#include "shell/rules/QuoteLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using quoterows::Outcome;
using spread::Sheet;

namespace {

const QString kSource = u"/home/sales/Stock.VSF"_s;

// A new quote grid (26 x 100) with the inventory headers and two items: 2 x 19.99 and 1 x 249.00
// once the quantities are in.
std::unique_ptr<Sheet> twoItemQuote()
{
    auto sheet = std::make_unique<Sheet>(26, 100);
    const QStringList &headers = inventory::headerTexts();
    for (int c = 1; c <= 18; ++c) {
        sheet->setText(c, 0, headers[c - 1]);
    }
    const QList<QStringList> items{
        {u"Appliances"_s, u"APL-1140"_s, u"Coffee Maker"_s, u"19.99"_s},
        {u"Audio/Video"_s, u"AV-2150"_s, u"Powered Subwoofer"_s, u"249.00"_s},
    };
    for (int r = 1; r <= 2; ++r) {
        sheet->setText(1, r, items[r - 1][0]);
        sheet->setText(2, r, items[r - 1][1]);
        sheet->setText(3, r, items[r - 1][2]);
        sheet->setText(inventory::RetailPrice, r, items[r - 1][3]);
    }
    return sheet;
}

// The same quote with its Qty (column 19) and SubTotal (column 20) columns.
std::unique_ptr<Sheet> pricedQuote()
{
    auto sheet = twoItemQuote();
    EXPECT_EQ(quoterows::addQtyColumn(*sheet, 19).outcome, Outcome::Done);
    sheet->setText(19, 1, u"2"_s);
    sheet->setText(19, 2, u"1"_s);
    EXPECT_EQ(quoterows::addSubTotalColumn(*sheet, 20, u"RetailPrice"_s, kSource).outcome, Outcome::Done);
    return sheet;
}

quoterows::Taxes taxes(const QString &percent2, bool taxOnTax = false)
{
    quoterows::Taxes t;
    t.name1 = u"GST"_s;
    t.percent1 = u"7"_s;
    t.rate1 = 0.07;
    t.name2 = u"PST"_s;
    t.percent2 = percent2;
    t.rate2 = percent2 == u"1.5"_s ? 0.015 : 0;
    t.taxOnTax = taxOnTax;
    return t;
}

quoterows::Labor labor(bool taxed)
{
    return {taxed, basic::Currency::fromDouble(112.5), 2.5F, u"45"_s};
}

TEST(QuoteRowsTest, QtyAndSubTotalColumnsPriceEachItem)
{
    const auto sheet = pricedQuote();
    EXPECT_EQ(sheet->text(19, 0), u"Qty"_s);
    EXPECT_EQ(sheet->text(20, 0), u"SubTotal"_s);
    // The quantity times the unit price as shown, in cents.
    EXPECT_EQ(sheet->formula(20, 1), u"round(RC[-1]*round(RC[-2], 2), 2)"_s);
    EXPECT_EQ(sheet->formula(20, 2), u"round(RC[-1]*round(RC[-2], 2), 2)"_s);
    EXPECT_EQ(sheet->formula(20, 3), QString());
    EXPECT_EQ(sheet->text(20, 1), u"39.98"_s);
    EXPECT_EQ(sheet->text(20, 2), u"249.00"_s);
    EXPECT_EQ(sheet->hAlign(20, 1), spread::HAlign::Right);
    EXPECT_EQ(sheet->hAlign(19, 1), spread::HAlign::Left);
    EXPECT_EQ(sheet->floatSettings(19, 5).decimals, 0);
    // The retail price reads with two decimals; the hidden column names the source.
    EXPECT_EQ(sheet->cellType(18, 1), spread::CellType::Float);
    EXPECT_EQ(sheet->text(21, 0), u"Hidden"_s);
    EXPECT_EQ(sheet->text(21, 1), kSource);
    EXPECT_TRUE(sheet->columnHidden(21));
    EXPECT_EQ(quotelayout::quoteSource(*sheet), kSource);

    // A Qty column inserted in the middle moves the columns right of it.
    auto middle = twoItemQuote();
    ASSERT_EQ(quoterows::addQtyColumn(*middle, 5).outcome, Outcome::Done);
    EXPECT_EQ(middle->text(5, 0), u"Qty"_s);
    EXPECT_EQ(middle->text(6, 0), u"Capacity"_s);
    EXPECT_EQ(middle->text(19, 0), u"RetailPrice"_s);
}

// Every summary form, built by the commands on the row below the items, read back by the layout.
TEST(QuoteRowsTest, SummaryFormsComputeAndAreFoundWhereTheInvoiceLooks)
{
    struct Case {
        const char *name;
        std::function<quoterows::Result(Sheet &)> build;
        QStringList labels; // column 1 from row 3 down
        QStringList amounts;
        QString grandFormula;
        bool secondTax;
        bool untaxedLabor;
        int items;
    };
    const QList<Case> cases{
        {"total",
         [](Sheet &s) { return quoterows::addTotalRow(s, 3); },
         {u"TOTAL"_s},
         {u"$288.98"_s},
         u"sum(R1C19:R2C19)"_s,
         false,
         false,
         2},
        {"one tax",
         [](Sheet &s) { return quoterows::addTaxesAndTotals(s, taxes(u"0"_s), 3); },
         {u"TOTAL COST"_s, u"GST"_s, u"S & H"_s, u"GRAND TOTAL"_s},
         {u"288.98"_s, u"20.23"_s, u"0.00"_s, u"$309.21"_s},
         u"sum(R[-3]C19:R[-1]C19)"_s,
         false,
         false,
         2},
        {"two taxes",
         [](Sheet &s) { return quoterows::addTaxesAndTotals(s, taxes(u"1.5"_s), 3); },
         {u"TOTAL COST"_s, u"GST"_s, u"PST"_s, u"S & H"_s, u"GRAND TOTAL"_s},
         {u"288.98"_s, u"20.23"_s, u"4.33"_s, u"0.00"_s, u"$313.54"_s},
         u"sum(R[-4]C19:R[-1]C19)"_s,
         true,
         false,
         2},
        {"tax on tax",
         [](Sheet &s) { return quoterows::addTaxesAndTotals(s, taxes(u"1.5"_s, true), 3); },
         {u"TOTAL COST"_s, u"GST"_s, u"PST"_s, u"S & H"_s, u"GRAND TOTAL"_s},
         {u"288.98"_s, u"20.23"_s, u"4.64"_s, u"0.00"_s, u"$313.85"_s},
         u"sum(R[-4]C19:R[-1]C19)"_s,
         true,
         false,
         2},
        {"labour untaxed",
         [](Sheet &s) { return quoterows::addLaborTaxesAndTotals(s, taxes(u"1.5"_s), labor(false), 3); },
         {u"TOTAL COST"_s, u"GST"_s, u"PST"_s, u"S & H"_s, u"LABOR"_s, u"GRAND TOTAL"_s},
         {u"288.98"_s, u"20.23"_s, u"4.33"_s, u"0.00"_s, u"112.50"_s, u"$426.04"_s},
         u"sum(R[-5]C19:R[-1]C19)"_s,
         true,
         true,
         2},
        {"labour taxed",
         [](Sheet &s) { return quoterows::addLaborTaxesAndTotals(s, taxes(u"0"_s), labor(true), 3); },
         {u"LABOR"_s, u"TOTAL COST"_s, u"GST"_s, u"S & H"_s, u"GRAND TOTAL"_s},
         {u"112.50"_s, u"401.48"_s, u"28.10"_s, u"0.00"_s, u"$429.58"_s},
         u"sum(R[-3]C19:R[-1]C19)"_s,
         false,
         false,
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = pricedQuote();
        ASSERT_TRUE(quoterows::dropLeadingColumn(*sheet)); // "ProductLine" goes: labels stand in column 1
        ASSERT_EQ(c.build(*sheet).outcome, Outcome::Done);
        for (qsizetype i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(sheet->text(1, 3 + int(i)), c.labels[i]) << i;
            EXPECT_EQ(sheet->text(19, 3 + int(i)), c.amounts[i]) << i;
        }
        EXPECT_TRUE(sheet->isEmpty(1, 3 + int(c.labels.size())));
        const int last = 2 + int(c.labels.size());
        EXPECT_EQ(sheet->formula(19, last), c.grandFormula);

        const FieldValues f = quotelayout::fieldValues(*sheet, u"PartNumber"_s, u"RetailPrice"_s);
        EXPECT_EQ(f.PartNumberColumn, 1);
        EXPECT_EQ(f.QtyColumn, 18);
        EXPECT_EQ(f.SubTotalColumn, 19);
        EXPECT_EQ(f.RetailPriceColumn, 17);
        EXPECT_EQ(f.DescriptionColumn, 2);
        EXPECT_EQ(f.CostColumn, 7);
        EXPECT_EQ(f.ItemCount, c.items);
        EXPECT_EQ(f.LaborRowPresent, c.labels.contains(u"LABOR"_s));
        if (c.labels.size() > 1) {
            const quotelayout::SummaryRows rows =
                quotelayout::summaryRows(f.ItemCount + 1, c.secondTax, c.untaxedLabor);
            EXPECT_EQ(sheet->text(1, rows.tax1), u"GST"_s);
            EXPECT_EQ(sheet->text(2, rows.tax1), u"@ 7%"_s);
            EXPECT_EQ(sheet->text(1, rows.shipping), u"S & H"_s);
            EXPECT_EQ(sheet->text(1, rows.grandTotal), u"GRAND TOTAL"_s);
            if (c.secondTax) {
                EXPECT_EQ(sheet->text(2, rows.tax2), u"@ 1.5%"_s);
            }
            const int laborRow = quotelayout::findRow(*sheet, 1, u"LABOR"_s);
            if (laborRow != 0) {
                EXPECT_EQ(rows.labor, c.untaxedLabor ? laborRow : 0);
                EXPECT_EQ(sheet->text(2, laborRow), u"2.5 Hrs. Labor @ $45\\ HOUR"_s);
                EXPECT_EQ(sheet->text(20, laborRow), u"2.5"_s); // the hours, in the hidden column
            }
        }
    }
}

TEST(QuoteRowsTest, ColumnCommandsRefuseWhatTheQuoteCannotTake)
{
    Sheet empty(26, 100);
    EXPECT_EQ(quoterows::addQtyColumn(empty, 19).outcome, Outcome::NoHeaderRow);
    auto headersOnly = twoItemQuote();
    headersOnly->clear(spread::CellRange{1, 1, 26, 2}, true);
    EXPECT_EQ(quoterows::addQtyColumn(*headersOnly, 19).outcome, Outcome::NoItems);
    EXPECT_EQ(quoterows::addSubTotalColumn(*headersOnly, 19, u"RetailPrice"_s, kSource).outcome,
              Outcome::NoQtyColumn);

    auto priced = pricedQuote();
    EXPECT_EQ(quoterows::addQtyColumn(*priced, 22).outcome, Outcome::QtyExists);
    EXPECT_EQ(quoterows::addSubTotalColumn(*priced, 22, u"RetailPrice"_s, kSource).outcome,
              Outcome::SubTotalExists);

    // The second item has no quantity: its cell is named, nothing is inserted.
    auto noQuantity = twoItemQuote();
    ASSERT_EQ(quoterows::addQtyColumn(*noQuantity, 19).outcome, Outcome::Done);
    noQuantity->setText(19, 1, u"2"_s);
    const quoterows::Result missing =
        quoterows::addSubTotalColumn(*noQuantity, 20, u"RetailPrice"_s, kSource);
    EXPECT_EQ(missing.outcome, Outcome::MissingQuantity);
    EXPECT_EQ(std::pair(missing.col, missing.row), std::pair(19, 2));
    EXPECT_TRUE(noQuantity->isEmpty(20, 0));

    // Inserted among the items, or at the quantities, the amount column would not be the last: the
    // command refuses and the quote stays as it was, so it can be tried again one column further.
    noQuantity->setText(19, 2, u"1"_s);
    for (int active : {4, 19}) {
        SCOPED_TRACE(active);
        EXPECT_EQ(quoterows::addSubTotalColumn(*noQuantity, active, u"RetailPrice"_s, kSource).outcome,
                  Outcome::DataRightOfSubTotal);
        EXPECT_EQ(noQuantity->maxCols(), 26);
        EXPECT_EQ(noQuantity->text(4, 0), u"Warrenty"_s);
        EXPECT_EQ(noQuantity->text(19, 0), u"Qty"_s);
        EXPECT_TRUE(noQuantity->isEmpty(20, 0));
        EXPECT_EQ(noQuantity->text(19, 2), u"1"_s);
    }
    EXPECT_EQ(quoterows::addSubTotalColumn(*noQuantity, 20, u"RetailPrice"_s, kSource).outcome,
              Outcome::Done);
}

TEST(QuoteRowsTest, SummaryCommandsRefuseASecondSetAndWriteNothingOnABadSecondRate)
{
    // A summary command that refuses leaves the quote as it was: its leading column too.
    auto sheet = pricedQuote();
    auto unpriced = twoItemQuote();
    const struct {
        const char *name;
        Sheet &quote;
        std::function<quoterows::Result(Sheet &)> run;
        Outcome outcome;
    } refusals[] = {
        {"total, no row", *sheet, [](Sheet &s) { return quoterows::addTotalRow(s, std::nullopt); },
         Outcome::NoRowSelected},
        {"taxes, no row", *sheet,
         [](Sheet &s) { return quoterows::addTaxesAndTotals(s, taxes(u"0"_s), std::nullopt); },
         Outcome::NoRowSelected},
        {"labour, no row", *sheet,
         [](Sheet &s) {
             return quoterows::addLaborTaxesAndTotals(s, taxes(u"0"_s), labor(true), std::nullopt);
         },
         Outcome::NoRowSelected},
        {"total, no amounts", *unpriced, [](Sheet &s) { return quoterows::addTotalRow(s, 3); },
         Outcome::NoSubTotalColumn},
        {"taxes, no amounts", *unpriced,
         [](Sheet &s) { return quoterows::addTaxesAndTotals(s, taxes(u"0"_s), 3); },
         Outcome::NoSubTotalColumn},
        {"labour, no amounts", *unpriced,
         [](Sheet &s) { return quoterows::addLaborTaxesAndTotals(s, taxes(u"0"_s), labor(false), 3); },
         Outcome::NoSubTotalColumn},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.run(r.quote).outcome, r.outcome);
        EXPECT_EQ(r.quote.text(1, 0), u"ProductLine"_s);
        EXPECT_EQ(r.quote.lastDataRow(), 2);
    }

    // A second rate that is not a number stops before anything is written.
    for (const QString &bad : {u"abc"_s, QString(), u"7%"_s}) {
        EXPECT_EQ(quoterows::addTaxesAndTotals(*sheet, taxes(bad), 3).outcome, Outcome::BadSecondTaxRate);
        EXPECT_EQ(quoterows::addLaborTaxesAndTotals(*sheet, taxes(bad), labor(true), 3).outcome,
                  Outcome::BadSecondTaxRate);
        EXPECT_EQ(sheet->lastDataRow(), 2);
    }

    // One set only, also when it stands far below row 99; a lone LABOR row counts for the labour set.
    ASSERT_EQ(quoterows::addTaxesAndTotals(*sheet, taxes(u"1.5"_s), 120).outcome, Outcome::Done);
    EXPECT_GE(sheet->maxRows(), 124); // the grid grew to hold the whole set
    EXPECT_EQ(sheet->text(1, 124), u"GRAND TOTAL"_s);
    EXPECT_EQ(sheet->text(19, 120), u"288.98"_s);
    EXPECT_EQ(quoterows::addTaxesAndTotals(*sheet, taxes(u"0"_s), 3).outcome, Outcome::SetExists);
    EXPECT_EQ(quoterows::addLaborTaxesAndTotals(*sheet, taxes(u"0"_s), labor(false), 3).outcome,
              Outcome::SetExists);
    EXPECT_EQ(quoterows::addTotalRow(*sheet, 3).outcome, Outcome::Done); // a TOTAL row is another form
    EXPECT_EQ(quoterows::addTotalRow(*sheet, 4).outcome, Outcome::TotalExists);

    auto labourOnly = pricedQuote();
    quoterows::dropLeadingColumn(*labourOnly);
    labourOnly->setText(1, 5, u"LABOR"_s);
    EXPECT_EQ(quoterows::addLaborTaxesAndTotals(*labourOnly, taxes(u"0"_s), labor(false), 3).outcome,
              Outcome::SetExists);
    EXPECT_EQ(quoterows::addTaxesAndTotals(*labourOnly, taxes(u"0"_s), 3).outcome, Outcome::Done);
}

} // namespace
