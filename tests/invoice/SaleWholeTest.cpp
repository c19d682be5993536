// A sale is whole or absent: what its invoice cannot record refuses the sale before any stock is
// lowered, the invoice is numbered even when the stored number is damaged, and a quote sold
// already is sold again only when the user says so.

#include "tests/invoice/SaleFixture.h"

#include "components/data/Database.h"
#include "shell/documents/SalesStore.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;
using namespace salefixture;

namespace {

class SaleWholeTest : public SaleTest {
protected:
    // Quotes `part` (one, in stock) for Ann Baker and clicks Sale, confirmed; then the sale shows
    // `box` (OK, titled `title`).
    void quoteAndSell(const QString &part, const QString &box = {}, Icon icon = Icon::None,
                      const QString &title = u"Varnol"_s)
    {
        startShowingClient();
        quote(1, {{part, u"1"_s}});
        child(1)->Check1()->click();
        dialogs.expectMessage(confirmation(), Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::Yes);
        if (!box.isEmpty()) {
            dialogs.expectMessage(box, Buttons::OK, icon, title);
        }
        child(1)->cmdSale()->click();
    }
    int invoices() const
    {
        return contactstest::column(database, u"SELECT count(*) FROM sqlite_master WHERE name = 'Invoices'"_s)
                           .value(0) == u"0"_s
                   ? 0
                   : contactstest::column(database, u"SELECT count(*) FROM Invoices"_s).value(0).toInt();
    }
    void run(const QString &sql)
    {
        data::Database db;
        db.open(database);
        db.run(sql);
    }
};

// Whatever the invoice could not record is found at Sale, before anything changed: the user is
// told why, the stock and the database are as they were, no invoice dialog waits, and Sale stays
// armed for another try.
struct Refusal {
    const char *name;
    QString part;
    QStringList sql;
    QString refusal;
};

class SaleRefusalTest : public SaleWholeTest, public ::testing::WithParamInterface<Refusal> {};

const QString kLongPart = u"PN-"_s + QString(42, u'7');

INSTANTIATE_TEST_SUITE_P(
    Cases, SaleRefusalTest,
    ::testing::Values(
        Refusal{"LongPartNumber",
                kLongPart,
                {},
                u"3163 The part number \""_s + kLongPart +
                    u"\" has 45 characters, but the field PartSold of the table Sales holds at most 40. Give "
                    "the item a shorter part number in the price list."_s},
        Refusal{"SalesWithoutSubTotal",
                u"A-1"_s,
                {u"CREATE TABLE S2 AS SELECT First, Last, Company, Dates, PartSold, Qty, Cost, RetailPrice "
                 "FROM Sales"_s,
                 u"DROP TABLE Sales"_s, u"ALTER TABLE S2 RENAME TO Sales"_s},
                u"3000 table Sales has no column named SubTotal"_s},
        Refusal{"InvoicesView",
                u"A-1"_s,
                {u"CREATE VIEW Invoices AS SELECT 1 AS Number"_s},
                u"3000 The contact database holds Invoices as a view, not as a table: no Invoice can be "
                "recorded in it."_s}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST_P(SaleRefusalTest, WhatTheInvoiceCannotRecordRefusesTheSaleBeforeAnythingChanges)
{
    const Refusal &c = GetParam();
    writePriceList({{c.part, u"10"_s}, {u"B-2"_s, u"10"_s}});
    for (const QString &sql : c.sql) {
        run(sql);
    }
    quoteAndSell(c.part, c.refusal + u"\r\n\r\n"_s + kNothingSold, Icon::Critical, u"frmVDoc.cmdSale"_s);
    dialogs.verify();
    EXPECT_EQ(stockInFile(c.part), u"10"_s);
    EXPECT_FALSE(frmFormsDialog::isLoaded());
    EXPECT_TRUE(state().BackOrderTable.empty());
    EXPECT_TRUE(child(1)->cmdSale()->isEnabled());
    EXPECT_EQ(contactstest::column(database, u"SELECT count(*) FROM Sales"_s), QStringList{u"0"_s});
}

// A stored invoice number that is not a positive whole number is passed over for the database's
// last number, and the user is told which setting holds what; with no number in the database it
// refuses the sale.
struct Stored {
    const char *name;
    QString stored;
    bool databaseHasOne;
};

class DamagedNumberTest : public SaleWholeTest, public ::testing::WithParamInterface<Stored> {};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedNumberTest,
                         ::testing::Values(Stored{"LetterO", u"1O01"_s, true}, Stored{"Hex", u"0x10"_s, true},
                                           Stored{"Negative", u"-5"_s, true},
                                           Stored{"TwentyDigits", u"12345678901234567890"_s, true},
                                           Stored{"NoNumberInTheDatabase", u"abc"_s, false}),
                         [](const ::testing::TestParamInfo<Stored> &info) {
                             return std::string(info.param.name);
                         });

TEST_P(DamagedNumberTest, ADamagedStoredNumberIsNumberedFromTheDatabaseOrRefused)
{
    const Stored &c = GetParam();
    writePriceList({{u"A-1"_s, u"10"_s}});
    if (c.databaseHasOne) {
        // An invoice 1000 printed long ago.
        salesstore::SalesStore store(database);
        store.setState(store.record({}, u"999"_s).record, salesstore::State::Printed);
    }
    contactstest::storeSetting(u"InvoiceNumber"_s, u"InvoiceNumber"_s, c.stored);
    const QString problem =
        u"The setting \"InvoiceNumber\" in the section [InvoiceNumber] of the settings file "
        "Varnol.ini holds \""_s +
        c.stored + u"\", which is not an Invoice number (a positive whole number).\r\n"_s;
    if (c.databaseHasOne) {
        quoteAndSell(
            u"A-1"_s,
            problem + u"The Invoice is numbered after the last Invoice the contact database records, 1000."_s,
            Icon::Information);
        makeInvoice(Answer::No);
        EXPECT_EQ(storedInvoiceNumber(), u"1001"_s);
        EXPECT_EQ(stockInFile(u"A-1"_s), u"9"_s);
    } else {
        quoteAndSell(
            u"A-1"_s,
            problem +
                u"The contact database records no Invoice to number from, so no Invoice can be made and "
                "nothing was sold.\r\nEnter the number of the last Invoice issued in that setting, then "
                "click 'Sale' again."_s,
            Icon::Critical, u"frmFormsDialog.OKButton"_s);
        EXPECT_EQ(stockInFile(u"A-1"_s), u"10"_s);
        EXPECT_FALSE(frmFormsDialog::isLoaded());
        EXPECT_EQ(invoices(), 0);
    }
    dialogs.verify();
}

// A quote sold already comes back armable, but Sale asks first, naming the day and the invoice; No
// (the default) changes nothing, Yes sells it again.
TEST_F(SaleWholeTest, ASoldQuoteIsSoldAgainOnlyWhenTheUserSaysSo)
{
    writePriceList({{u"A-1"_s, u"10"_s}});
    quoteAndSell(u"A-1"_s);
    makeInvoice(Answer::Yes);
    ASSERT_EQ(stockInFile(u"A-1"_s), u"9"_s);

    const QString again = u"This quote was sold on Dec/14/2026 with Invoice 1000.\r\n"
                          "Selling it again lowers the stock again and makes a second Invoice.\r\n"
                          "Do you wish to sell it again?"_s;
    child(1)->Check1()->click();
    dialogs.expectMessage(confirmation(), Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::Yes);
    dialogs.expectMessage(again, Buttons::YesNo, Icon::Exclamation, u"Varnol"_s, Answer::No);
    child(1)->cmdSale()->click();
    dialogs.verify();
    EXPECT_EQ(stockInFile(u"A-1"_s), u"9"_s);
    EXPECT_FALSE(child(1)->Check1()->isChecked());
    EXPECT_EQ(invoices(), 1);

    child(1)->Check1()->click();
    dialogs.expectMessage(confirmation(), Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::Yes);
    dialogs.expectMessage(again, Buttons::YesNo, Icon::Exclamation, u"Varnol"_s, Answer::Yes);
    child(1)->cmdSale()->click();
    makeInvoice(Answer::Yes);
    dialogs.verify();
    EXPECT_EQ(stockInFile(u"A-1"_s), u"8"_s);
    EXPECT_EQ(invoices(), 2);
}

} // namespace
