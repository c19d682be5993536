// What an invoice writes into a real contact database: its Sales rows, the SOLD mark and its own
// record, in one transaction.

#include "shell/documents/SalesStore.h"
#include "components/basic/BasicError.h"
#include "tests/contacts/ContactsFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using contactstest::column;
using contactstest::scalar;
using salesstore::SaleRow;

namespace {

// The quote file that every invoice here names; record marks a Correspondence log only when its
// path is this one and its client is Ann Baker, as the second test checks.
const QString kQuote = u"/home/sales/Data/Baker.VTS"_s;

class SalesStoreTest : public testsupport::ProgramTest {
protected:
    // Each test starts from a new contact database in the program folder, created with the fixed
    // test date and holding one contact, Ann Baker.
    void SetUp() override
    {
        ProgramTest::SetUp();
        database = programPath(u"Contacts.mdb"_s);
        contactdb::CreateNewDatabase(database, fixedNow().date());
        contactstest::append(database, u"Contacts"_s, {contactstest::contact(u"Ann"_s, u"Baker"_s)});
    }

    // An invoice of three lines: in stock, back-ordered, partly available.
    salesstore::NewInvoice invoice() const
    {
        ContactShown client;
        client.First = u"Ann"_s;
        client.Last = u"Baker"_s;
        client.Company = u"Baker & Sons"_s;
        salesstore::NewInvoice n;
        n.invoice.FormName = u"Form 1"_s;
        // Raw currency units are hundredths of a cent, so money(80000), $800.00, becomes
        // fromRaw(8000000), the figure the Sales rows are expected to hold.
        const auto money = [](qint64 cents) { return basic::Currency::fromRaw(cents * 100); };
        // Only the first and third lines carry a SoldLine; the back-ordered line and the labor
        // line have none, which is why salesRows yields two rows.
        n.invoice.HoldA = {{u"2"_s, u"Pump"_s, u"$1,250.00"_s, u"2,500.00"_s, u"P-1"_s, u"800.00"_s,
                            SoldLine{2, money(80000), money(125000), money(250000)}},
                           {u"3"_s, u"PartNumber: P-2 is on BackOrder."_s, u"10.00"_s, {}, {}, {}},
                           {u"1"_s, u"QTY of: 2 PartNumber: P-3 is on BackOrder."_s, u"4.50"_s, u"4.50"_s,
                            u"P-3"_s, u"2.25"_s, SoldLine{1, money(225), money(450), money(450)}},
                           {{}, u"2.5 Hrs. Labor @ $40\\ HOUR"_s, {}, u"100.00"_s, u"LABOR"_s, {}}};
        n.invoice.HoldB = {u"2,604.50"_s, u"182.32"_s, u"0.00"_s, u"$2,786.82"_s};
        // The rows are derived once, here, so a test that edits n.rows afterwards changes what
        // record writes without touching HoldA.
        n.rows = salesstore::salesRows(n.invoice.HoldA, client, QDate(2026, 12, 14));
        n.quoteFile = kQuote;
        n.first = u"Ann"_s;
        n.last = u"Baker"_s;
        n.purchaseOrder = u"PO-77"_s;
        n.session = u"run-1"_s;
        n.issued = QDate(2026, 12, 14);
        return n;
    }

    QString database;
};

TEST_F(SalesStoreTest, SalesRowsAreTheLinesSold)
{
    const auto rows = invoice().rows;
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0], (SaleRow{u"Ann"_s, u"Baker"_s, u"Baker & Sons"_s, QDate(2026, 12, 14), u"P-1"_s, 2,
                                basic::Currency::fromRaw(8000000), basic::Currency::fromRaw(12500000),
                                basic::Currency::fromRaw(25000000)}));
    EXPECT_EQ(rows[1].PartSold, u"P-3"_s);
    EXPECT_EQ(rows[1].Qty, 1);
    EXPECT_EQ(rows[1].SubTotal, basic::Currency::fromRaw(45000));

    // The rows take the line's numbers: what the page prints is never read back.
    std::vector<InvoiceLine> lines = invoice().invoice.HoldA;
    // The printed price and quantity are made unreadable; RetailPrice stays 12500000 because
    // salesRows takes it from the line's SoldLine.
    lines[0].UnitPrice = u"1 250,00 $"_s;
    lines[0].Quantity = u"2 pcs"_s;
    EXPECT_EQ(salesstore::salesRows(lines, {}, {})[0].RetailPrice, basic::Currency::fromRaw(12500000));
}

TEST_F(SalesStoreTest, AnInvoiceIsRecordedWholeAndMarksTheFirstLogOfItsQuote)
{
    contactstest::append(database, u"Correspondence"_s,
                         {contactstest::logged(u"Ann"_s, u"Baker"_s, 1, u"/letters/a.rtf"_s),
                          contactstest::logged(u"Ann"_s, u"Baker"_s, 0, kQuote),
                          contactstest::logged(u"Ann"_s, u"Baker"_s, 0, kQuote),
                          contactstest::logged(u"Bob"_s, u"Baker"_s, 0, kQuote)});
    salesstore::SalesStore store(database);
    // A database with no invoice gives an empty last number.
    EXPECT_EQ(store.lastInvoiceNumber(), QString());
    // Given 1041 from the settings, record numbers the invoice one past it, 1042.
    const salesstore::Recorded first = store.record(invoice(), u"1041"_s);
    EXPECT_EQ(first.number, u"1042"_s);
    EXPECT_TRUE(first.marked);
    // With no settings number, numbering follows the database's last invoice: 1042 + 1 = 1043.
    const salesstore::Recorded second = store.record(invoice(), {});
    EXPECT_EQ(second.number, u"1043"_s); // the database remembers what the settings lost
    EXPECT_EQ(store.lastInvoiceNumber(), u"1043"_s);

    // Money is stored as raw integers and the date in ISO form; each of the two invoices adds the
    // same two rows.
    EXPECT_EQ(column(database,
                     u"SELECT PartSold || ' ' || Qty || ' ' || Cost || ' ' || RetailPrice || ' ' || "
                     "SubTotal || ' ' || Dates || ' ' || Company FROM Sales ORDER BY rowid"_s),
              (QStringList{u"P-1 2 8000000 12500000 25000000 2026-12-14 Baker & Sons"_s,
                           u"P-3 1 22500 45000 45000 2026-12-14 Baker & Sons"_s,
                           u"P-1 2 8000000 12500000 25000000 2026-12-14 Baker & Sons"_s,
                           u"P-3 1 22500 45000 45000 2026-12-14 Baker & Sons"_s}));
    // Only the first row that logged the quote for Ann Baker is marked.
    EXPECT_EQ(column(database, u"SELECT First || ' ' || SaleIndicator || ' ' || ifnull(ClientPONumber, '-') "
                               "FROM Correspondence WHERE \"Quote/Letter\" = 0 ORDER BY rowid"_s),
              (QStringList{u"Ann SOLD PO-77"_s, u"Ann NOSALE -"_s, u"Bob NOSALE -"_s}));

    // The record keeps the invoice, numbered, until it is printed or held.
    auto queued = store.unfinished();
    ASSERT_EQ(queued.size(), 2U);
    EXPECT_EQ(queued[0].invoice.InvoiceNumber, u"1042"_s);
    EXPECT_EQ(queued[0].invoice.HoldA, invoice().invoice.HoldA);
    EXPECT_EQ(queued[0].session, u"run-1"_s);
    // Once marked Printed, a record leaves the unfinished list, so only the second invoice is
    // left.
    store.setState(first.record, salesstore::State::Printed);
    queued = store.unfinished();
    ASSERT_EQ(queued.size(), 1U);
    EXPECT_EQ(queued[0].record, second.record);
}

TEST_F(SalesStoreTest, ARefusedInvoiceLeavesTheDatabaseAsItWas)
{
    contactstest::append(database, u"Correspondence"_s,
                         {contactstest::logged(u"Ann"_s, u"Baker"_s, 0, kQuote)});
    {
        // This first invoice is numbered 1000, since neither the settings nor the database holds a
        // number; its store is destroyed before the next one opens the file.
        salesstore::SalesStore store(database);
        store.record(invoice(), {});
    }
    salesstore::NewInvoice bad = invoice();
    // The first row still fits its field, so the unchanged count of 2 shows that its write was
    // undone together with the refused one.
    bad.rows[1].PartSold = QString(41, u'X'); // longer than its field: the second row is refused
    salesstore::SalesStore store(database);
    EXPECT_THROW(store.record(bad, {}), basic::BasicError);
    EXPECT_EQ(scalar(database, u"SELECT count(*) FROM Sales"_s).toInt(), 2);
    EXPECT_EQ(scalar(database, u"SELECT count(*) FROM Invoices"_s).toInt(), 1);
    EXPECT_EQ(store.lastInvoiceNumber(), u"1000"_s);

    // Nothing logged for the client: the rows are written, nothing is marked.
    salesstore::NewInvoice other = invoice();
    other.quoteFile = u"/home/sales/Data/Other.VTS"_s;
    // No log names this quote file: marked is false, yet both rows are written, taking Sales from
    // 2 to 4.
    EXPECT_FALSE(store.record(other, {}).marked);
    EXPECT_EQ(scalar(database, u"SELECT count(*) FROM Sales"_s).toInt(), 4);
}

} // namespace
