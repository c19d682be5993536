// The sale planned on sheets: the checks in their order, each refusal with its message, and the
// stock and back orders of an accepted sale; a plan that stops changes nothing.

#include "invoice/SalePlan.h"
#include "components/basic/Text.h"
#include "components/spread/Sheet.h"
#include "shell/rules/InventoryLayout.h"
#include "shell/rules/PartNumberIndex.h"
#include "tests/support/QuoteFixture.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using saleplan::Outcome;
using testsupport::QuoteItem;
using testsupport::QuoteTotals;

namespace {

// The same path is used by default as the quote's source and as the current price list, so the
// check for a different price list passes unless a test changes one of them.
const QString kSource = u"/data/Stock.VSF"_s;

// A price list of parts with their stock, in the inventory layout.
std::unique_ptr<spread::Sheet> priceList(const QList<std::pair<QString, QString>> &parts)
{
    // The sheet has one row per part plus ten spare. Row 0 gets the inventory headers and columns
    // count from 1, so headers[c - 1] goes to column c; the r-th part goes to row r, so two parts
    // fill rows 1 and 2 and leave rows 3 to 12 blank.
    auto sheet = std::make_unique<spread::Sheet>(18, int(parts.size()) + 10);
    const QStringList &headers = inventory::headerTexts();
    for (int c = 1; c <= inventory::kColumnCount; ++c) {
        sheet->setText(c, 0, headers[c - 1]);
    }
    for (int r = 1; r <= int(parts.size()); ++r) {
        sheet->setText(inventory::PartNumber, r, parts[r - 1].first);
        sheet->setText(inventory::InStock, r, parts[r - 1].second);
    }
    return sheet;
}

// Owns both sheets and the index, and `in` points at them, so whoever replaces `quote` must also
// reset in.quote, as the demo-quote test does.
struct Sale {
    std::unique_ptr<spread::Sheet> quote;
    std::unique_ptr<spread::Sheet> master;
    PartNumberIndex index;
    saleplan::Inputs in;

    Sale(const QList<QuoteItem> &items, const QList<std::pair<QString, QString>> &stock,
         QuoteTotals totals = QuoteTotals::OneTax)
        : quote(testsupport::makeQuote(items, totals, kSource)), master(priceList(stock))
    {
        // The index is built on the part-number column before planning; with a short price list it
        // stays unbuilt, which the last test relies on.
        index.build(*master, inventory::PartNumber);
        // These defaults pass every check: the database is open, a client is named, the quote and
        // the current price list come from the same file, and the field names match the headers.
        in.databaseOpen = true;
        in.client.First = u"Ann"_s;
        in.client.Last = u"Baker"_s;
        // The window number comes back unchanged in FieldValues.QuoteWindow.
        in.window = 2;
        in.sourceFile = kSource;
        in.inventorySourceFile = kSource;
        in.partNumberField = u"PartNumber"_s;
        in.retailPriceField = u"RetailPrice"_s;
        in.quote = quote.get();
        in.master = master.get();
        in.index = &index;
    }
    // Each call plans afresh from `in`, so a case can change the inputs or sheets before planning.
    saleplan::Plan plan() const { return saleplan::plan(in); }
};

// The plan's first message in the cases that ask must equal this text exactly, bare \r line breaks
// included.
QString confirmation()
{
    return u"Do you wish to save this record of sale\rfor the currently selected client: Ann Baker\r"
           "If Yes then click the Yes button, if not, then click the No button \r"
           "and return to Vadoruzo Raradav and select the client who matches up with this quote."_s;
}

// Each case breaks one part of a sellable sale, and the message shows which check fired; where a
// case breaks two parts, the message shows which check comes first.
TEST(SalePlanTest, ChecksComeInOrderAndEachRefusalDisarms)
{
    struct Case {
        const char *name;
        std::function<void(Sale &)> change;
        bool asked; // the confirmation comes before the refusal
        QString startsWith;
        ui::Icon icon;
    };
    // The first five refusals come before the confirmation is asked, and the plan holds one
    // message; the last five come after it, and the plan holds two.
    const QList<Case> cases{
        {"no database", [](Sale &s) { s.in.databaseOpen = false; }, false,
         u"There is no database open in Vadoruzo Raradav."_s, ui::Icon::Exclamation},
        {"no price list",
         [](Sale &s) {
             // Clearing the client as well still gives the price-list message, so the price-list
             // check comes before the client check.
             s.in.sourceFile.clear();
             s.in.client.Last.clear();
         },
         false, u"In order to complete the record of sale you need to load the \r\nInventory"_s,
         ui::Icon::Information},
        {"John Doe", [](Sale &s) { s.in.client.Last = u"Doe"_s; }, false,
         u"The currently listed client is John Doe or there is no client listed.\rTherefore"_s,
         ui::Icon::Exclamation},
        {"no client",
         [](Sale &s) {
             // With no client and an untitled quote, the client message wins, so the client check
             // comes before the untitled one.
             s.in.client.Last.clear();
             s.in.untitled = true;
         },
         false, u"The currently listed client is John Doe"_s, ui::Icon::Exclamation},
        {"untitled", [](Sale &s) { s.in.untitled = true; }, false,
         u"There must be an existing quote open\rin order to create a record of a sale.\rPerhaps"_s,
         ui::Icon::Exclamation},
        {"other price list", [](Sale &s) { s.in.inventorySourceFile = u"/data/New.VSF"_s; }, false,
         u"The quote you are attempting to create a record of sale for,\r\nwas originally created using a "
         "different inventory database.\r\nThis quote was created using: /data/Stock.VSF.\r\n"
         "The current inventory database is: /data/New.VSF.\r\n"_s,
         ui::Icon::Information},
        {"no part numbers", [](Sale &s) { s.in.partNumberField = u"Part#"_s; }, true,
         u"The field you designated as your Part Numbers column\rdoes not exist"_s, ui::Icon::Exclamation},
        {"no Qty", [](Sale &s) { s.quote->setText(testsupport::kQuoteQtyColumn, 0, u"Quantity"_s); }, true,
         u"The Quantity column does not exist in the Detail Grid,\rtherefore, you cannot create a sales record."_s,
         ui::Icon::Exclamation},
        {"no SubTotal", [](Sale &s) { s.quote->setText(testsupport::kQuoteSubTotalColumn, 0, u"Amount"_s); },
         true, u"The SubTotal column does not exist in the Detail Grid,\rtherefore"_s, ui::Icon::Exclamation},
        {"no retail price", [](Sale &s) { s.in.retailPriceField = u"Price"_s; }, true,
         u"The field you designated as your RetailPrice column\rdoes not exist"_s, ui::Icon::Exclamation},
        {"no summary row",
         [](Sale &s) { s.quote->setText(testsupport::kQuotePartColumn, 2, u"Total Cost"_s); }, true,
         u"Either the TOTAL COST, or TOTAL row does not exist in the Detail Grid,\rtherefore, you cannot "
         "create a sales record."_s,
         ui::Icon::Exclamation},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new sale for each case keeps one case's change out of the next: one A-1 quoted against
        // five in stock.
        Sale sale({{u"A-1"_s, u"1"_s}}, {{u"A-1"_s, u"5"_s}, {u"B-2"_s, u"5"_s}, {u"C-3"_s, u"5"_s}});
        c.change(sale);
        const saleplan::Plan plan = sale.plan();
        EXPECT_EQ(plan.outcome, Outcome::Disarm);
        ASSERT_EQ(plan.messages.size(), c.asked ? 2U : 1U);
        if (c.asked) {
            EXPECT_EQ(plan.messages[0].text, confirmation());
            EXPECT_TRUE(plan.messages[0].question);
            EXPECT_EQ(plan.messages[0].icon, ui::Icon::Question);
        }
        // Only the start of the last message is compared; on failure the text is printed through
        // visible().
        EXPECT_TRUE(plan.messages.back().text.startsWith(c.startsWith))
            << testsupport::ScriptedDialogs::visible(plan.messages.back().text).toStdString();
        EXPECT_EQ(plan.messages.back().icon, c.icon);
        EXPECT_FALSE(plan.messages.back().question);
        // A disarmed plan holds no stock change and no back order in any case.
        EXPECT_TRUE(plan.stock.empty());
        EXPECT_TRUE(plan.backOrders.empty());
    }
}

TEST(SalePlanTest, DemoQuotesSellWhateverTheCurrentPriceList)
{
    Sale sale({{u"A-1"_s, u"1"_s}}, {{u"A-1"_s, u"5"_s}, {u"B-2"_s, u"5"_s}, {u"C-3"_s, u"5"_s}});
    // The quote comes from a file named VDemo.VSF in another folder and the current price list
    // differs too, yet the sale goes through, so the different-price-list refusal does not apply
    // to this quote.
    sale.quote = testsupport::makeQuote({{u"A-1"_s, u"1"_s}}, QuoteTotals::Total, u"/old/place/VDemo.VSF"_s);
    // in.quote must follow the new sheet, because assigning `quote` destroyed the old one.
    sale.in.quote = sale.quote.get();
    sale.in.inventorySourceFile = u"/data/Other.VSF"_s;
    const saleplan::Plan plan = sale.plan();
    EXPECT_EQ(plan.outcome, Outcome::Sold);
    EXPECT_EQ(plan.fields.ItemCount, 1);
}

TEST(SalePlanTest, StockIsLoweredAndShortfallsGoOnBackOrder)
{
    // Stock entries follow the order of the quote, not of the price list. A-1 goes from 10 to 10 -
    // 3 = 7 and stays white; B-2 goes from 4 to 4 - 6 = -2, turns the zero-stock colour and
    // back-orders 2; C-3 goes from 0 to 0 - 2 = -2.
    Sale sale({{u"A-1"_s, u"3"_s, u"12.50"_s}, {u"B-2"_s, u"6"_s, u"8.00"_s}, {u"C-3"_s, u"2"_s, u"4.25"_s}},
              {{u"C-3"_s, u"0"_s}, {u"A-1"_s, u"10"_s}, {u"B-2"_s, u"4"_s}, {u"D-4"_s, u"1"_s}});
    sale.in.window = 3;
    const saleplan::Plan plan = sale.plan();
    ASSERT_EQ(plan.outcome, Outcome::Sold);

    // Master rows: C-3 is row 1, A-1 row 2, B-2 row 3.
    ASSERT_EQ(plan.stock.size(), 3U);
    const quint32 pink = inventory::kZeroStockColor;
    const quint32 white = spread::kWhite;
    EXPECT_EQ(plan.stock[0].row, 2);
    EXPECT_EQ(plan.stock[0].oldText, u"10"_s);
    EXPECT_EQ(plan.stock[0].newText, u"7"_s);
    EXPECT_EQ(plan.stock[0].newColor, white);
    EXPECT_EQ(plan.stock[1].row, 3);
    EXPECT_EQ(plan.stock[1].newText, u"-2"_s);
    EXPECT_EQ(plan.stock[1].oldColor, white);
    EXPECT_EQ(plan.stock[1].newColor, pink);
    EXPECT_EQ(plan.stock[2].row, 1);
    EXPECT_EQ(plan.stock[2].newText, u"-2"_s);
    EXPECT_EQ(plan.stock[2].newColor, pink);

    // Each back-order row holds the part, the quantity on order, the stock before the sale and the
    // quoted price. The part that was already at zero has no Variance mark, and its stock text
    // starts with a space.
    const BackOrderTable expected{{u"B-2"_s, u"2"_s, u"4"_s, u"8.00"_s, u"Variance"_s},
                                  {u"C-3"_s, u"2"_s, u" 0"_s, u"4.25"_s, {}}};
    EXPECT_EQ(plan.backOrders, expected);

    // There are three messages: the confirmation, then one warning for each part that ran short,
    // in quote order.
    ASSERT_EQ(plan.messages.size(), 3U);
    EXPECT_TRUE(
        plan.messages[1].text.startsWith(u"One of the items quoted, PartNumber: B-2\r\nhas rendered"_s));
    EXPECT_EQ(
        plan.messages[2].text,
        u"One of the items quoted, PartNumber: C-3\r\nis at or below a zero InStock value.  It is "
        u"therefore\r\n"
        "highly recommended that this item be placed on BackOrder\r\n"
        "and the client notified of this shortfall on the Invoice.\r\nThis is done automatically for you.\r\n"
        "The person responsible for maintaining the inventory,\r\n"
        "can easily isolate and print off items that are below par Stock\r\nin Varnol INVENTORY."_s);
    EXPECT_EQ(plan.messages[2].icon, ui::Icon::Exclamation);

    // FieldValues gives the quote column of each field, the item count and the window; a OneTax
    // quote has no labour row.
    const FieldValues &f = plan.fields;
    EXPECT_EQ(f.ItemCount, 3);
    EXPECT_EQ(f.QtyColumn, testsupport::kQuoteQtyColumn);
    EXPECT_EQ(f.DescriptionColumn, testsupport::kQuoteDescriptionColumn);
    EXPECT_EQ(f.RetailPriceColumn, testsupport::kQuoteRetailColumn);
    EXPECT_EQ(f.SubTotalColumn, testsupport::kQuoteSubTotalColumn);
    EXPECT_EQ(f.PartNumberColumn, testsupport::kQuotePartColumn);
    EXPECT_EQ(f.CostColumn, testsupport::kQuoteCostColumn);
    EXPECT_FALSE(f.LaborRowPresent);
    EXPECT_EQ(f.QuoteWindow, 3);
}

TEST(SalePlanTest, AShortfallMessageCountsWhatIsMissing)
{
    // 15 quoted against 3 in stock gives a message with both numbers and the difference, 12, which
    // becomes the back-order quantity. B-2, 1 of 9, adds no message, so the plan holds the
    // confirmation and one warning.
    Sale sale({{u"A-1"_s, u"15"_s}, {u"B-2"_s, u"1"_s}},
              {{u"A-1"_s, u"3"_s}, {u"B-2"_s, u"9"_s}, {u"C-3"_s, u"1"_s}});
    const saleplan::Plan plan = sale.plan();
    ASSERT_EQ(plan.outcome, Outcome::Sold);
    ASSERT_EQ(plan.messages.size(), 2U);
    EXPECT_EQ(
        plan.messages[1].text,
        u"One of the items quoted, PartNumber: A-1\r\nhas rendered a below zero InStock value.  It is "
        u"therefore\r\n"
        "highly recommended that this item be placed on BackOrder\r\n"
        "and the client notified of this shortfall on the Invoice.\r\nThis is done automatically for you.\r\n"
        "You quoted  15 of this particular item.\r\nThere were only  3 of this particular item InStock.\r\n"
        "Your Invoice will reflect \r\nthat 12 of Part: A-1 will be placed on BackOrder.\r\n"
        "The person responsible for maintaining the inventory,\r\n"
        "can easily isolate and print off items that are below par Stock\r\nin Varnol INVENTORY."_s);
    ASSERT_EQ(plan.backOrders.size(), 1U);
    EXPECT_EQ(plan.backOrders[0].OnOrder, u"12"_s);
    EXPECT_EQ(plan.backOrders[0].InStock, u"3"_s);
}

// A sale that cannot go through shows why and plans no change at all.
TEST(SalePlanTest, ASaleThatStopsChangesNothing)
{
    const QList<std::pair<QString, QString>> stock{
        {u"A-1"_s, u"5"_s}, {u"B-2"_s, u"0"_s}, {u"C-3"_s, u"5"_s}};
    // Makes the quantity cell of a quote row a text cell holding `text`, so the plan meets a value
    // that is not a whole number, such as empty or 1.5.
    const auto asText = [](int row, const QString &text) {
        return [=](Sale &s) {
            s.quote->setCellType(testsupport::kQuoteQtyColumn, row, spread::CellType::Text);
            s.quote->setText(testsupport::kQuoteQtyColumn, row, text);
        };
    };
    struct Case {
        const char *name;
        QList<QuoteItem> items;
        QuoteTotals totals;
        std::function<void(Sale &)> change;
        QStringList startsWith; // the messages after the confirmation
        ui::Icon icon;
    };
    // One out-of-stock item gives a single message that nothing can be sold; with taxed labour
    // beside it, the out-of-stock warning is followed by a no-invoice message. The third case
    // stops on a part missing from the price list even though rows 1 and 2 could be sold.
    const QList<Case> cases{
        {"the only item is out of stock",
         {{u"B-2"_s, u"1"_s}},
         QuoteTotals::OneTax,
         {},
         {u"One of the items quoted, PartNumber: B-2\r\nis at or below a zero InStock value.\r\nSince there is only"_s},
         ui::Icon::Information},
        {"nothing available beside taxed labour",
         {{u"B-2"_s, u"1"_s}},
         QuoteTotals::LaborTaxed,
         {},
         {u"One of the items quoted, PartNumber: B-2\r\nis at or below a zero InStock value.  It is"_s,
          u"Since none of the items in the quote are available,\r\nno Invoice will be generated."_s},
         ui::Icon::Information},
        {"a part the price list does not have, in row 3",
         {{u"A-1"_s, u"1"_s}, {u"B-2"_s, u"1"_s}, {u"Z-9"_s, u"1"_s}},
         QuoteTotals::OneTax,
         {},
         {u"One of the items quoted PartNumber: Z-9\r\ndoes not exist in the inventory database.\r\n"_s},
         ui::Icon::Exclamation},
        {"an empty quantity",
         {{u"A-1"_s, u"1"_s}, {u"C-3"_s, u"1"_s}},
         QuoteTotals::OneTax,
         asText(2, {}),
         {u"13 Type mismatch: the quantity \"\" of PartNumber: C-3 is not a whole number. No stock was changed."_s},
         ui::Icon::Critical},
        {"a quantity that is not whole",
         {{u"A-1"_s, u"1"_s}, {u"C-3"_s, u"1"_s}},
         QuoteTotals::OneTax,
         asText(2, u"1.5"_s),
         {u"13 Type mismatch: the quantity \"1.5\" of PartNumber: C-3"_s},
         ui::Icon::Critical},
        {"a stock that is not whole",
         {{u"A-1"_s, u"1"_s}, {u"C-3"_s, u"1"_s}},
         QuoteTotals::OneTax,
         [](Sale &s) { s.master->setText(inventory::InStock, 3, u"many"_s); },
         {u"13 Type mismatch: the stock \"many\" of PartNumber: C-3 is not a whole number."_s},
         ui::Icon::Critical},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sale sale(c.items, stock, c.totals);
        if (c.change) {
            c.change(sale);
        }
        const saleplan::Plan plan = sale.plan();
        // A stop comes after the confirmation, so the first message is not compared and the case's
        // own messages follow it.
        EXPECT_EQ(plan.outcome, Outcome::Stop);
        ASSERT_EQ(plan.messages.size(), size_t(c.startsWith.size()) + 1);
        for (qsizetype i = 0; i < c.startsWith.size(); ++i) {
            EXPECT_TRUE(plan.messages[size_t(i) + 1].text.startsWith(c.startsWith[i]))
                << testsupport::ScriptedDialogs::visible(plan.messages[size_t(i) + 1].text).toStdString();
        }
        EXPECT_EQ(plan.messages.back().icon, c.icon);
        // Critical boxes must also carry the title frmVDoc.cmdSale.
        if (c.icon == ui::Icon::Critical) {
            EXPECT_EQ(plan.messages.back().title, u"frmVDoc.cmdSale"_s);
        }
        // Even the row-3 failure, after two rows that could be sold, leaves stock and back orders
        // empty, so nothing from a stopped plan is applied.
        EXPECT_TRUE(plan.stock.empty());
        EXPECT_TRUE(plan.backOrders.empty());
    }
}

TEST(SalePlanTest, BackOrdersHaveNoLimitAndRepeatedPartsShareTheirStock)
{
    QList<QuoteItem> items;
    QList<std::pair<QString, QString>> stock{{u"A-1"_s, u"5"_s}};
    // P-000 to P-119, three digits with leading zeros, each quoted 2 against zero stock, give 120
    // back orders, and the repeated A-1 adds the 121st.
    for (int i = 0; i < 120; ++i) {
        const QString part = u"P-%1"_s.arg(i, 3, 10, QChar(u'0'));
        items.append({part, u"2"_s});
        stock.append({part, u"0"_s});
    }
    items.append({u"A-1"_s, u"3"_s});
    items.append({u"A-1"_s, u"3"_s});
    Sale sale(items, stock);
    const saleplan::Plan plan = sale.plan();
    ASSERT_EQ(plan.outcome, Outcome::Sold);
    // The A-1 rows are stock entries 120 and 121, since there is one stock entry for each quoted
    // row in order.
    EXPECT_EQ(plan.backOrders.size(), 121U);
    // A-1: 5 in stock, 3 then 3 more: the second row finds 2 left and goes 1 short.
    EXPECT_EQ(plan.stock[120].oldText, u"5"_s);
    EXPECT_EQ(plan.stock[120].newText, u"2"_s);
    EXPECT_EQ(plan.stock[121].oldText, u"2"_s);
    EXPECT_EQ(plan.stock[121].newText, u"-1"_s);
    // The A-1 back order is for 1, with 2 in stock before the second row.
    EXPECT_EQ(plan.backOrders.back(), (BackOrderRow{u"A-1"_s, u"1"_s, u"2"_s, u"10.00"_s, u"Variance"_s}));
}

TEST(SalePlanTest, APriceListTooSmallForAnIndexIsSearchedRowByRow)
{
    // With only two price-list rows the index stays unbuilt, so B-2 is found by scanning the rows
    // and row 2 goes from 5 to 4.
    Sale sale({{u"B-2"_s, u"1"_s}}, {{u"A-1"_s, u"5"_s}, {u"B-2"_s, u"5"_s}});
    ASSERT_FALSE(sale.index.isBuilt());
    const saleplan::Plan plan = sale.plan();
    ASSERT_EQ(plan.outcome, Outcome::Sold);
    ASSERT_EQ(plan.stock.size(), 1U);
    EXPECT_EQ(plan.stock[0].row, 2);
    EXPECT_EQ(plan.stock[0].newText, u"4"_s);
}

} // namespace
