// Two programs on one contact database and one price list, each a process of its own (forked from a
// test that never runs the program itself, so that each starts without threads).

#include "tests/invoice/SaleFixture.h"

#include "tests/support/ChildProcess.h"

#include "inventory/PelkinController.h"
#include "inventory/RecordRules.h"

#include <QHash>

#include <memory>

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

// Two programs sell 50 times each from one price list and one contact database while Pelkin saves
// 30 cost edits to the list (some restocking a part too), all at once: every sale's stock and every
// edit is in the list at the end, every sale has its invoice and Sales row, no invoice number is given twice,
// and the database is whole. The programs answer their boxes by a rule (which boxes come depends on the
// others).
TEST_F(TwoProgramsTest, TwoProgramsSellingWhilePelkinSavesLoseNothing)
{
    constexpr int kSales = 50;
    constexpr int kEdits = 30;
    const QStringList parts{u"A-1"_s, u"B-2"_s, u"C-3"_s, u"D-4"_s, u"E-5"_s, u"F-6"_s};
    QList<std::pair<QString, QString>> stock;
    for (const QString &part : parts) {
        stock.append({part, u"1000"_s});
    }
    writePriceList(stock);
    const auto seller = [&](const QString &name, int offset) {
        return [&, name, offset](testsupport::ChildRun &) {
            UserByRule user(tempDir.filePath(u"boxes-"_s + name + u".txt"_s));
            // Yes to the client and sale questions and to showing a list another program changed;
            // No to previewing invoices and to printing them at the close (they are held).
            user.yes = [](const QString &text) {
                return !text.startsWith(u"Do you wish to preview"_s) &&
                       !text.startsWith(u"There are Invoice"_s);
            };
            user.input = u"x"_s;
            user.openPath = priceList;
            startShowingClient();
            child(1)->cmdFileOpen()->click();
            for (int i = 0; i < kSales; ++i) {
                testsupport::fillQuote(*child(1)->vaSpread2()->sheet(),
                                       {{parts[(i + offset) % parts.size()], u"1"_s}},
                                       testsupport::QuoteTotals::OneTax, priceList);
                user.savePath = programPath(u"Data/"_s + name + QString::number(i) + u".VTS"_s);
                child(1)->setFocus();
                mainForm().mnuFileSaveAs_Click();
                child(1)->Check1()->setChecked(true);
                child(1)->cmdSale()->click();
                frmFormsDialog &d = frmFormsDialog::instance();
                d.Check1()->setChecked(true);
                d.OKButton()->click();
                flush();
            }
            mainForm().close();
            flush();
        };
    };
    testsupport::ChildRun first(seller(u"First"_s, 0));
    testsupport::ChildRun second(seller(u"Second"_s, 3));

    auto grid = std::make_unique<vaSpread>();
    PelkinController pelkin(*grid);
    grid->setMaxCols(pelkin::kNewGridCols);
    grid->setMaxRows(pelkin::kNewGridRows);
    dialogs.expectOpenFile(priceList);
    pelkin.mnuFileOpen_Click();
    const auto rowIn = [](const spread::Sheet &s, const QString &part) {
        for (int r = 1; r <= s.lastDataRow(); ++r) {
            if (s.text(inventory::PartNumber, r) == part) {
                return r;
            }
        }
        return 0;
    };
    QHash<QString, QString> costs;
    // Every third edit also restocks the part by one: a cell the sales change too.
    QHash<QString, int> restocked;
    for (int i = 0; i < kEdits; ++i) {
        const QString &part = parts[i % parts.size()];
        const QString cost = QString::number(100 + i) + u".00"_s;
        const int row = rowIn(*grid->sheet(), part);
        grid->sheet()->setText(inventory::Cost, row, cost);
        if (i % 3 == 0) {
            grid->sheet()->setText(inventory::InStock, row,
                                   QString::number(grid->sheet()->text(inventory::InStock, row).toInt() + 1));
            ++restocked[part];
        }
        pelkin.GridChanged = true;
        ASSERT_TRUE(pelkin.mnufileSave_Click()) << i;
        costs.insert(part, cost);
    }
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(second.finish(), 0);
    dialogs.verify();

    // Each part was sold as often as the two programs chose it.
    spread::Sheet list(18, 0);
    ASSERT_TRUE(list.loadFromFile(priceList));
    int sold = 0;
    for (const QString &part : parts) {
        const int row = rowIn(list, part);
        const int count =
            int(contactstest::scalar(database, u"SELECT count(*) FROM Sales WHERE PartSold = ?"_s, {part})
                    .toInt());
        sold += count;
        EXPECT_EQ(list.text(inventory::InStock, row), QString::number(1000 - count + restocked.value(part)))
            << part.toStdString();
        if (costs.contains(part)) {
            EXPECT_EQ(list.text(inventory::Cost, row), costs.value(part)) << part.toStdString();
        }
    }
    QString shown;
    for (const QString &name : {u"First"_s, u"Second"_s}) {
        QFile f(tempDir.filePath(u"boxes-"_s + name + u".txt"_s));
        if (f.open(QIODevice::ReadOnly)) {
            shown += name + u":\n"_s + QString::fromUtf8(f.readAll()).left(3000);
        }
    }
    EXPECT_EQ(sold, 2 * kSales) << shown.toStdString();
    EXPECT_EQ(contactstest::column(database, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
    EXPECT_EQ(contactstest::scalar(database, u"SELECT count(*) FROM Invoices"_s).toInt(), 2 * kSales);
    EXPECT_EQ(contactstest::scalar(database, u"SELECT count(DISTINCT Number) FROM Invoices"_s).toInt(),
              2 * kSales);
    EXPECT_EQ(contactstest::scalar(database, u"SELECT count(*) FROM Invoices WHERE StockState <> 'LOWERED'"_s)
                  .toInt(),
              0);
}

} // namespace
