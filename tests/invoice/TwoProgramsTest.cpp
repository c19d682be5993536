// Two programs on one contact database and one price list, each a process of its own (forked from a
// test that never runs the program itself, so that each starts without threads).

#include "tests/invoice/SaleFixture.h"

#include "tests/support/ChildProcess.h"

using namespace Qt::StringLiterals;
using namespace salefixture;

namespace {

class TwoProgramsTest : public SaleTest {};

// A second program sells, makes the invoice and closes while the first shows the contacts window
// and opens the sales history meanwhile: neither loses a write of the other, and the database stays
// whole.
TEST_F(TwoProgramsTest, ASecondProgramSellingAndClosingUnderAnOpenOneLosesNothing)
{
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}, {u"C-3"_s, u"10"_s}});
    testsupport::ChildRun open([this](testsupport::ChildRun &run) {
        startShowingClient();
        run.pause();
        frmDocument::instance().mnuActionViewSalesHistory_Click();
        run.pause();
        frmDocument &w = frmDocument::instance();
        w.txtCompany()->setText(u"Baker & Daughters"_s);
        w.cmdUpdate_Click();
        quote(1, {{u"C-3"_s, u"1"_s}}, testsupport::QuoteTotals::OneTax, programPath(u"Data/Baker2.VTS"_s));
        run.pause();
        mainForm().close();
        flush();
        dialogs.verify();
    });
    ASSERT_TRUE(open.waitUntilPaused());
    testsupport::ChildRun seller([this](testsupport::ChildRun &run) {
        startShowingClient();
        quote(1, {{u"A-1"_s, u"1"_s}, {u"B-2"_s, u"2"_s}});
        sell(1);
        makeInvoice(Answer::No);
        run.pause();
        dialogs.expectMessage(kExitQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
        mainForm().close();
        flush();
        dialogs.verify();
    });
    ASSERT_TRUE(seller.waitUntilPaused());
    open.resume();
    ASSERT_TRUE(open.waitUntilPaused());
    seller.resume();
    EXPECT_EQ(seller.finish(), 0);
    open.resume();
    ASSERT_TRUE(open.waitUntilPaused());

    // What each program stored is there for any program that opens the database, the open one still
    // running and after it closed.
    const auto stored = [&] {
        EXPECT_EQ(contactstest::column(database, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
        EXPECT_EQ(
            contactstest::column(database, u"SELECT PartSold || ' ' || Qty FROM Sales ORDER BY rowid"_s),
            (QStringList{u"A-1 1"_s, u"B-2 2"_s}));
        EXPECT_EQ(contactstest::scalar(database, u"SELECT count(*) FROM Invoices"_s).toInt(), 1);
        EXPECT_EQ(
            contactstest::scalar(database, u"SELECT Company FROM Contacts WHERE Last = 'Baker'"_s).toString(),
            u"Baker & Daughters"_s);
        EXPECT_EQ(contactstest::column(database, u"SELECT \"Path/FileName\" || ' ' || SaleIndicator FROM "
                                                 "Correspondence WHERE Last = 'Baker' ORDER BY rowid"_s),
                  (QStringList{quoteFile + u" SOLD"_s, programPath(u"Data/Baker2.VTS"_s) + u" NOSALE"_s}));
    };
    stored();
    open.resume();
    EXPECT_EQ(open.finish(), 0);
    stored();
}

} // namespace
