// The files around a sale as a stopped program or a stranger leaves them. The lock files beside a
// price list and the files the database engine keeps beside the contact database: an empty lock
// holds nobody up, and a pipe or a folder under one of those names is refused with its name at
// once, never waited for. A stopped sale's stock is taken off as its own window would have.

#include "tests/invoice/SaleFixture.h"

#include "components/basic/BasicError.h"
#include "components/spread/widget/vaSpread.h"
#include "inventory/PelkinController.h"
#include "inventory/RecordRules.h"
#include "shell/documents/SalesStore.h"
#include "tests/support/ChildProcess.h"

#include <QDir>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace salefixture;

namespace {

enum class Foreign { EmptyFile, Pipe, Folder };

// Puts `kind` under the name `path`: an empty file as a program stopped between making its lock
// and writing into it leaves one, a pipe or a folder as a stranger might.
void place(Foreign kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Foreign::EmptyFile: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        break;
    }
    case Foreign::Pipe: ASSERT_EQ(::mkfifo(name.constData(), 0644), 0); break;
    case Foreign::Folder: ASSERT_TRUE(QDir().mkdir(path)); break;
    }
}

class SaleFilesTest : public SaleTest {
protected:
    QString lockFile() const { return programPath(u".Stock.VSF.lock"_s); }

    // The quote of A-1 and B-2 sold and its invoice made in a child that is killed at the
    // checkpoint `at`: the sale is recorded, its stock not yet taken off.
    void saleStoppedAt(const char *at)
    {
        const int status = testsupport::runInChild([&] {
            testsupport::killAtCheckpoint(at);
            startShowingClient();
            quote(1, {{u"A-1"_s, u"1"_s}, {u"B-2"_s, u"2"_s}});
            sell(1);
            makeInvoice(Answer::No);
        });
        ASSERT_EQ(status, -SIGKILL);
    }
    // What a start says of the stopped sale (`told`), then its question, answered No.
    void expectStartTelling(const QString &told)
    {
        dialogs.expectMessage(u"Varnol was stopped during a sale, after its Invoice was recorded.\r\n"_s +
                                  told,
                              Buttons::OK, Icon::Information, u"Varnol"_s);
        dialogs.expectMessage(kStartQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
    }
    // A start in a child that tells `told` about the stopped sale; expectations fail the test.
    void startTelling(const QString &told)
    {
        const int status = testsupport::runInChild([&] {
            expectStartTelling(told);
            start();
            Module1::Shutdown();
            flush();
            dialogs.verify();
        });
        EXPECT_EQ(status, 0);
    }
    // Pelkin's File Save after a stock edit of A-1, in its own controller and grid; `refused`: the
    // error box it shows.
    bool pelkinSaves(const QString &stock, const QString &refused = {})
    {
        vaSpread grid;
        PelkinController pelkin(grid);
        grid.setMaxCols(pelkin::kNewGridCols);
        grid.setMaxRows(pelkin::kNewGridRows);
        dialogs.expectOpenFile(priceList);
        pelkin.mnuFileOpen_Click();
        grid.sheet()->setText(inventory::InStock, 1, stock);
        pelkin.GridChanged = true;
        if (!refused.isEmpty()) {
            dialogs.expectMessage(refused, Buttons::OK, Icon::Critical, u"frmPelkin.mnuFileSave"_s);
        }
        return pelkin.mnufileSave_Click();
    }
    // Update in quote window 1 after a stock edit of A-1, waiting as the user does until it can be
    // clicked again.
    void openList()
    {
        if (child(1)->cmdFileOpen()->isEnabled()) {
            dialogs.expectOpenFile(priceList);
            child(1)->cmdFileOpen()->click();
        }
    }
    void update(const QString &stock)
    {
        openList();
        vaSpread *g = child(1)->vaSpread1();
        g->setCol(inventory::InStock);
        g->setRow(1);
        g->setText(stock);
        emit g->CellChanged(inventory::InStock, 1);
        child(1)->cmdUpdate()->click();
        QTRY_VERIFY_WITH_TIMEOUT(child(1)->cmdUpdate()->isEnabled(), 30000);
    }
    void refusedInPlaceOfTheLock(Foreign kind);
};

// A program stopped right after it made its lock beside the list leaves the lock empty: Update,
// Pelkin's Save and the start that finishes a stopped sale each write at once all the same.
TEST_F(SaleFilesTest, AnEmptyLockLeftBesideTheListHoldsNoWriteUp)
{
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}});
    saleStoppedAt("invoice.queued");
    ASSERT_EQ(stockInFile(u"A-1"_s), u"10"_s);
    place(Foreign::EmptyFile, lockFile());
    startTelling(u"Invoice 1000: the stock it sold has now been taken off Stock.VSF."_s);
    EXPECT_EQ(stockInFile(u"A-1"_s), u"9"_s);
    EXPECT_EQ(stockInFile(u"B-2"_s), u"8"_s);

    const int saved = testsupport::runInChild([&] {
        dialogs.expectMessage(kStartQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
        start();
        update(u"7"_s);
        EXPECT_EQ(stockInFile(u"A-1"_s), u"7"_s);
        EXPECT_TRUE(pelkinSaves(u"6"_s));
        EXPECT_EQ(stockInFile(u"A-1"_s), u"6"_s);
        Module1::Shutdown();
        flush();
        dialogs.verify();
    });
    EXPECT_EQ(saved, 0);
}

// A pipe or a folder under the name of the list's lock: the sale after its invoice is recorded,
// every start that takes its stock off, Update and Pelkin's Save say which file is in the way, and
// nothing waits for it; the stock is taken off at the first start after it is gone.
void SaleFilesTest::refusedInPlaceOfTheLock(Foreign kind)
{
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}});
    place(kind, lockFile());
    const QString refused = u"No lock could be made beside the file: .Stock.VSF.lock: "_s +
                            (kind == Foreign::Pipe ? u"Is a named pipe, not a file"_s : u"Is a directory"_s);
    const QString notWritten = u"The sheet file "_s + priceList + u" could not be written: "_s + refused;
    const QString notTakenOff = u"Invoice 1000: the stock it sold could not be taken off Stock.VSF ("_s +
                                notWritten + u"). Varnol tries again when it starts next."_s;

    // The sale: its invoice is recorded, its stock waits for the next start.
    const int sold = testsupport::runInChild([&] {
        startShowingClient();
        quote(1, {{u"A-1"_s, u"1"_s}, {u"B-2"_s, u"2"_s}});
        sell(1);
        frmFormsDialog &d = frmFormsDialog::instance();
        d.Check1()->setChecked(true);
        expectAnswers();
        dialogs.expectMessage(basic::errorBoxText(basic::ErrPathFileAccess, notWritten), Buttons::OK,
                              Icon::Critical, u"frmVDoc.cmdSale"_s);
        dialogs.expectMessage(u"Invoice 1000 is recorded, but the stock it sold could not be taken off "
                              "Stock.VSF now.\r\nVarnol takes it off when it starts next."_s,
                              Buttons::OK, Icon::Exclamation, u"Varnol"_s);
        dialogs.expectMessage(kSaleSaved, Buttons::OK, Icon::Information, u"Varnol"_s);
        dialogs.expectMessage(kPreviewQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
        dialogs.expectMessage(kHoldNotice, Buttons::OK, Icon::Information, u"Varnol"_s);
        d.OKButton()->click();
        dialogs.expectMessage(kExitQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
        mainForm().close();
        flush();
        dialogs.verify();
    });
    ASSERT_EQ(sold, 0);
    EXPECT_EQ(stockInFile(u"A-1"_s), u"10"_s);

    // A start cannot take it off either, and says why; nor can Update or Pelkin's Save write.
    const int saved = testsupport::runInChild([&] {
        expectStartTelling(notTakenOff);
        start();
        openList();
        dialogs.expectMessage(basic::errorBoxText(basic::ErrPathFileAccess, notWritten), Buttons::OK,
                              Icon::Critical, u"frmVDoc.cmdUpdate"_s);
        update(u"7"_s);
        EXPECT_FALSE(pelkinSaves(u"6"_s, u"Error: 75 Description: "_s + notWritten));
        Module1::Shutdown();
        flush();
        dialogs.verify();
    });
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(stockInFile(u"A-1"_s), u"10"_s);

    // Once it is gone, the next start takes the stock off.
    ASSERT_TRUE(kind == Foreign::Pipe ? QFile::remove(lockFile()) : QDir().rmdir(lockFile()));
    startTelling(u"Invoice 1000: the stock it sold has now been taken off Stock.VSF."_s);
    EXPECT_EQ(stockInFile(u"A-1"_s), u"9"_s);
    EXPECT_EQ(stockInFile(u"B-2"_s), u"8"_s);
}

TEST_F(SaleFilesTest, APipeInPlaceOfTheLockIsRefusedByName)
{
    refusedInPlaceOfTheLock(Foreign::Pipe);
}

TEST_F(SaleFilesTest, AFolderInPlaceOfTheLockIsRefusedByName)
{
    refusedInPlaceOfTheLock(Foreign::Folder);
}

// A price list whose part numbers stand in another column than Pelkin puts them in (another
// program wrote it): a sale stopped after its invoice was recorded is taken off the rows its own
// window found, by the next start.
TEST_F(SaleFilesTest, AStoppedSaleIsTakenOffTheRowsItsWindowFound)
{
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}});
    spread::Sheet sheet(18, 0);
    ASSERT_TRUE(sheet.loadFromFile(priceList));
    for (int r = 0; r <= sheet.lastDataRow(); ++r) {
        const QString part = sheet.text(inventory::PartNumber, r);
        sheet.setText(inventory::PartNumber, r, sheet.text(inventory::PartNumber + 1, r));
        sheet.setText(inventory::PartNumber + 1, r, part);
    }
    ASSERT_TRUE(sheet.saveToFile(priceList));
    const auto stockOf = [&](const QString &part) {
        spread::Sheet now(18, 0);
        EXPECT_TRUE(now.loadFromFile(priceList));
        for (int r = 1; r <= now.lastDataRow(); ++r) {
            if (now.text(inventory::PartNumber + 1, r) == part) {
                return now.text(inventory::InStock, r);
            }
        }
        return u"<missing>"_s;
    };

    saleStoppedAt("invoice.queued");
    EXPECT_EQ(stockOf(u"A-1"_s), u"10"_s);
    startTelling(u"Invoice 1000: the stock it sold has now been taken off Stock.VSF."_s);
    EXPECT_EQ(stockOf(u"A-1"_s), u"9"_s);
    EXPECT_EQ(stockOf(u"B-2"_s), u"8"_s);
}

// A pipe or a folder under the name of the journal the database engine keeps beside the contact
// database: the start says the database cannot be opened, naming that file, and goes on.
TEST_F(SaleFilesTest, APipeOrAFolderInPlaceOfTheJournalIsRefusedByName)
{
    for (const Foreign kind : {Foreign::Pipe, Foreign::Folder}) {
        SCOPED_TRACE(kind == Foreign::Pipe ? "a pipe" : "a folder");
        const QString journal = database + u"-journal"_s;
        place(kind, journal);
        const int started = testsupport::runInChild([&] {
            dialogs.expectMessage(
                u"Error Number: 3051In frmDocument Form_Load Event. The database engine cannot "
                "open the file '"_s +
                    journal + u"'. It is a folder or a device, or you need permission to view its data."_s,
                Buttons::OK, Icon::Critical, u"Form_Load Error"_s);
            start();
            Module1::Shutdown();
            flush();
            dialogs.verify();
        });
        EXPECT_EQ(started, 0);
        ASSERT_TRUE(kind == Foreign::Pipe ? QFile::remove(journal) : QDir().rmdir(journal));
    }
}

} // namespace
