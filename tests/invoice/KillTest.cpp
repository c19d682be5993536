// A sale and its invoice killed at every step: the quoting program runs the whole road in a child
// process (a quote for a client, Sale, the invoice, held at exit) and is killed at its first,
// second, ... checkpoint, and before each of its system calls that change the disk. After every
// kill the price list, the contact database and the held invoices are each whole, old or new, and
// the stock is never lower than the invoices recorded; once the next start has run, the stock is
// lowered exactly when the invoice exists, the start says so when it lowered it, every invoice
// that was made is found, and no invoice number is ever given twice.

#include "tests/invoice/SaleFixture.h"

#include "components/basic/Checkpoints.h"
#include "components/data/Database.h"
#include "components/pages/PageFile.h"
#include "invoice/HeldForms.h"
#include "shell/documents/SalesStore.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DiskCalls.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace salefixture;

namespace {

// The checkpoint hook of the child: notes each checkpoint in a file and kills the process at the
// chosen one.
int g_noteFile = -1;
int g_killAt = -1;
int g_reached = 0;

void noteAndMaybeKill(const char *name)
{
    if (g_noteFile >= 0) {
        const QByteArray line = QByteArray(name) + '\n';
        (void)::write(g_noteFile, line.constData(), size_t(line.size()));
    }
    if (g_reached++ == g_killAt) {
        ::raise(SIGKILL);
    }
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else {
            QFile::copy(path, target);
        }
    }
}

class KillTest : public SaleTest {
protected:
    // The road a user takes, in the child: two sales, each with its invoice, both held at the close.
    void road()
    {
        startShowingClient();
        quote(1, {{u"A-1"_s, u"1"_s}, {u"B-2"_s, u"2"_s}});
        sell(1);
        makeInvoice(Answer::No);
        quote(1, {{u"C-3"_s, u"3"_s}}, testsupport::QuoteTotals::OneTax, secondQuote());
        sell(1);
        frmFormsDialog &d = frmFormsDialog::instance();
        d.Check1()->setChecked(true);
        expectAnswers();
        dialogs.expectMessage(kSaleSaved, Buttons::OK, Icon::Information, u"Varnol"_s);
        dialogs.expectMessage(kHoldingAll, Buttons::OK, Icon::Information, u"Varnol"_s);
        d.OKButton()->click();
        dialogs.expectMessage(kExitQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
        mainForm().close();
        dialogs.verify();
    }
    QString secondQuote() const { return programPath(u"Data/Baker2.VTS"_s); }
    // The quote file the note of a sale waiting for its invoice names; "" when there is none.
    QString notedSale()
    {
        const QStringList notes =
            QDir(programPath(u"Forms"_s)).entryList({u".sale.session-*"_s}, QDir::Files | QDir::Hidden);
        if (notes.isEmpty()) {
            return {};
        }
        QFile f(programPath(u"Forms/"_s + notes.front()));
        return f.open(QIODevice::ReadOnly)
                   ? QFileInfo(QJsonDocument::fromJson(f.readAll()).object().value(u"quote"_s).toString())
                         .fileName()
                   : QString();
    }
    void snapshot()
    {
        copyTree(tempDir.filePath(u"program"_s), tempDir.filePath(u"start/program"_s));
        copyTree(tempDir.filePath(u"settings"_s), tempDir.filePath(u"start/settings"_s));
    }
    void restore()
    {
        for (const QString &part : {u"program"_s, u"settings"_s}) {
            QDir(tempDir.filePath(part)).removeRecursively();
            copyTree(tempDir.filePath(u"start/"_s + part), tempDir.filePath(part));
        }
    }
    // What is on the disk for the program: the name, kind, permissions and content of everything
    // under its folder and its settings' folder, as a digest.
    QByteArray diskState() const
    {
        QCryptographicHash digest(QCryptographicHash::Sha256);
        for (const QString &part : {u"program"_s, u"settings"_s}) {
            const QString folder = tempDir.filePath(part);
            QStringList paths;
            QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                paths.append(it.next());
            }
            paths.sort();
            for (const QString &path : std::as_const(paths)) {
                const QFileInfo info(path);
                digest.addData(QStringView(path).mid(folder.size()).toUtf8());
                const char kind = info.isSymLink() ? 'l' : info.isDir() ? 'd' : info.isFile() ? 'f' : 'o';
                digest.addData(QByteArrayView(&kind, 1));
                digest.addData(QByteArray::number(int(info.permissions())));
                QFile f(path);
                if (kind == 'f' && f.open(QIODevice::ReadOnly)) {
                    digest.addData(QByteArray(QByteArray::number(f.size()) + ':'));
                    digest.addData(f.readAll());
                }
            }
        }
        return digest.result();
    }
    // Runs the road in a child killed at checkpoint `killAt` (-1: never); the checkpoints reached
    // are noted in `notes`.
    int runRoad(int killAt, const QString &notes)
    {
        return testsupport::runInChild([&] {
            g_noteFile =
                ::open(QFile::encodeName(notes).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
            g_killAt = killAt;
            g_reached = 0;
            basic::setCheckpointHook(&noteAndMaybeKill);
            road();
        });
    }
    void killEachStep(int part);
    void killAtDiskCalls(int part, int parts);
    void checkAfterKill();
    QStringList heldFileNumbers()
    {
        QStringList numbers;
        static const QRegularExpression re(u"INVOICE NO: (\\S+)"_s);
        for (const QFileInfo &f : QDir(programPath(u"Forms"_s)).entryInfoList({u"*.vpr"_s}, QDir::Files)) {
            QString reason;
            const auto doc = pages::loadPageFile(f.filePath(), &reason);
            EXPECT_TRUE(doc.has_value()) << f.fileName().toStdString() << ": " << reason.toStdString();
            if (doc) {
                numbers.append(re.match(pages::pageText(doc->page(0))).captured(1));
            }
        }
        return numbers;
    }
};

// What a kill of the road left: the price list, the contact database and the held invoices each
// whole, old or new, and the stock never lower than the invoices recorded; once the next start has
// run, the stock is lowered exactly when the invoice exists, the start says so when it lowered it,
// every invoice that was made is found, no invoice number is given twice, and nothing a stopped
// write left stands beside the price list.
void KillTest::checkAfterKill()
{
    // The price list: each sale's stock old or new, and whole.
    const QString a1 = stockInFile(u"A-1"_s);
    const QString b2 = stockInFile(u"B-2"_s);
    const QString c3 = stockInFile(u"C-3"_s);
    const bool firstLowered = a1 == u"9"_s && b2 == u"8"_s;
    const bool secondLowered = c3 == u"7"_s;
    EXPECT_TRUE((a1 == u"10"_s && b2 == u"10"_s) || firstLowered) << a1.toStdString();
    EXPECT_TRUE(c3 == u"10"_s || secondLowered) << c3.toStdString();

    // The database: whole, and each invoice in it whole or not at all.
    int invoices = 0;
    {
        data::Database db;
        db.open(database);
        QSqlQuery check = db.run(u"PRAGMA integrity_check"_s);
        ASSERT_TRUE(check.next());
        EXPECT_EQ(check.value(0).toString(), u"ok"_s);
        if (db.tableNames().contains(u"Invoices"_s)) {
            QSqlQuery q = db.run(u"SELECT count(*) FROM Invoices"_s);
            q.next();
            invoices = q.value(0).toInt();
        }
        QSqlQuery sales = db.run(u"SELECT count(*) FROM Sales"_s);
        sales.next();
        QSqlQuery sold = db.run(u"SELECT count(*) FROM Correspondence WHERE SaleIndicator = 'SOLD'"_s);
        sold.next();
        EXPECT_LE(invoices, 2);
        EXPECT_EQ(sales.value(0).toInt(), (invoices >= 1 ? 2 : 0) + (invoices == 2 ? 1 : 0));
        EXPECT_EQ(sold.value(0).toInt(), invoices);
        // No stock is lowered before its invoice is recorded.
        EXPECT_TRUE(!firstLowered || invoices >= 1);
        EXPECT_TRUE(!secondLowered || invoices == 2);
    }
    // Held invoices: each file whole.
    const QStringList held = heldFileNumbers();
    EXPECT_LE(held.size(), invoices);

    // The next start (in a child too: the test itself never runs the program, so every
    // child starts from a process without threads) says what it finished: a sale left before
    // its invoice, stock it took off. A made invoice is held, written again from the database
    // when it was not yet, and the next number is a new one.
    const QString waiting = notedSale();
    const int restarted = testsupport::runInChild([&] {
        if ((waiting == u"Baker.VTS"_s && invoices == 0) || (waiting == u"Baker2.VTS"_s && invoices == 1)) {
            dialogs.expectMessage(u"A sale was not finished before Varnol last closed: its Invoice was not "
                                  "recorded, so nothing was sold and no stock was lowered.\r\n"_s +
                                      waiting + u" for Ann Baker"_s,
                                  Buttons::OK, Icon::Information, u"Varnol"_s);
        }
        QStringList lowered;
        if (invoices >= 1 && !firstLowered) {
            lowered.append(u"Invoice 1000: the stock it sold has now been taken off Stock.VSF."_s);
        }
        if (invoices == 2 && !secondLowered) {
            lowered.append(u"Invoice 1001: the stock it sold has now been taken off Stock.VSF."_s);
        }
        if (!lowered.isEmpty()) {
            dialogs.expectMessage(u"Varnol was stopped during a sale, after its Invoice was recorded.\r\n"_s +
                                      lowered.join(u"\r\n"_s),
                                  Buttons::OK, Icon::Information, u"Varnol"_s);
        }
        if (invoices >= 1) {
            dialogs.expectMessage(kStartQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
        }
        start();
        Module1::Shutdown();
        flush();
        QStringList numbers = heldFileNumbers();
        numbers.sort();
        EXPECT_EQ(numbers, QStringList({u"1000"_s, u"1001"_s}).mid(0, invoices));
        salesstore::SalesStore store(database);
        EXPECT_TRUE(store.unfinished().empty());
        EXPECT_EQ(store.record({}, storedInvoiceNumber()).number, QString::number(1000 + invoices));
        EXPECT_TRUE(store.stockToLower().empty());
        EXPECT_TRUE(notedSale().isEmpty());
        dialogs.verify();
    });
    EXPECT_EQ(restarted, 0);
    // Once the next start has run, each sale's stock is lowered exactly when its invoice exists.
    EXPECT_EQ(stockInFile(u"A-1"_s), invoices >= 1 ? u"9"_s : u"10"_s);
    EXPECT_EQ(stockInFile(u"B-2"_s), invoices >= 1 ? u"8"_s : u"10"_s);
    EXPECT_EQ(stockInFile(u"C-3"_s), invoices == 2 ? u"7"_s : u"10"_s);
    EXPECT_EQ(QDir(QFileInfo(priceList).absolutePath())
                  .entryList({u".Stock.VSF.*.tmp"_s}, QDir::Files | QDir::Hidden),
              QStringList());
}

// Kills the road at each of its steps in part `part` of three (the quotes' saves, the sales'
// plans, the invoices' records (each sale's commit point), their numbers and the stock written off,
// then the close that holds the invoices).
void KillTest::killEachStep(int part)
{
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}, {u"C-3"_s, u"10"_s}});
    snapshot();

    const QString notes = tempDir.filePath(u"checkpoints.txt"_s);
    ASSERT_EQ(runRoad(-1, notes), 0) << "the road itself fails";
    QFile noted(notes);
    ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
    const QStringList steps = QString::fromUtf8(noted.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const char *expected : {"sale.planned", "invoice.recorded", "invoice.committed", "invoice.numbered",
                                 "sale.written", "sale.noted"}) {
        EXPECT_EQ(steps.count(QString::fromLatin1(expected)), 2) << expected;
    }
    for (const char *expected : {"held.written", "held.noted"}) {
        EXPECT_TRUE(steps.contains(QString::fromLatin1(expected))) << expected;
    }

    const qsizetype first = steps.size() * part / 3;
    const qsizetype last = steps.size() * (part + 1) / 3;
    for (qsizetype i = first; i < last; ++i) {
        SCOPED_TRACE(u"killed at step %1, %2"_s.arg(i).arg(steps[i]).toStdString());
        restore();
        ASSERT_EQ(runRoad(int(i), notes), -SIGKILL);

        checkAfterKill();
    }
}

// A run stopped after the invoice was recorded and before its stock was written off, then two
// programs started at once on the same files: the stock is taken off once, by one of them.
TEST_F(KillTest, TwoStartsAtOnceTakeAStoppedSaleOffTheStockOnce)
{
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}, {u"C-3"_s, u"10"_s}});
    const QString notes = tempDir.filePath(u"checkpoints.txt"_s);
    snapshot();
    ASSERT_EQ(runRoad(-1, notes), 0) << "the road itself fails";
    QFile noted(notes);
    ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
    const qsizetype queued =
        QString::fromUtf8(noted.readAll()).split(u'\n', Qt::SkipEmptyParts).indexOf(u"invoice.queued"_s);
    ASSERT_GT(queued, 0);
    restore();
    ASSERT_EQ(runRoad(int(queued), notes), -SIGKILL);
    ASSERT_EQ(stockInFile(u"A-1"_s), u"10"_s);

    const QString boxes = tempDir.filePath(u"boxes-%1.txt"_s);
    const int both = testsupport::runInChild([&] {
        const pid_t other = ::fork();
        {
            UserByRule user(boxes.arg(other == 0 ? 2 : 1));
            start();
            Module1::Shutdown();
            flush();
        }
        if (other == 0) {
            std::fflush(nullptr);
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ::waitpid(other, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    });
    EXPECT_EQ(both, 0);
    EXPECT_EQ(stockInFile(u"A-1"_s), u"9"_s);
    EXPECT_EQ(stockInFile(u"B-2"_s), u"8"_s);
    int told = 0;
    QString shown;
    for (int i : {1, 2}) {
        QFile f(boxes.arg(i));
        if (f.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(f.readAll());
            told += int(text.count(u"has now been taken off Stock.VSF"_s));
            shown += text;
        }
    }
    EXPECT_EQ(told, 1) << shown.toStdString();
    salesstore::SalesStore store(database);
    EXPECT_TRUE(store.stockToLower().empty())
        << shown.toStdString()
        << contactstest::column(database, u"SELECT StockState || ' ' || State FROM Invoices"_s)
               .join(u"; "_s)
               .toStdString();
}

// Kills the road before each system call that changes the disk, and once after the last (it runs
// to its end); part `part` of `parts` starts on every parts-th of the states these kills leave. The
// program's own steps are all among them: the writes of files and of the contact database, their
// flushes and renames, the locks. The road runs once: what is on the disk as it waits before a call
// is what a kill there leaves, so that state is kept and then started on as the program started
// after that kill. A start reads nothing but the disk, so a state the same as one before it (a call
// that changed no file's name, kind or content, as a lock or a flush) is started on once.
void KillTest::killAtDiskCalls(int part, int parts)
{
    if (!testsupport::diskCallsSupported()) {
        GTEST_SKIP() << "no system calls to follow here";
    }
    writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}, {u"C-3"_s, u"10"_s}});
    snapshot();
    const QString root = tempDir.path();
    const QString kept = tempDir.filePath(u"kills/%1/"_s);
    std::set<QByteArray> states;
    QList<int> killedAt;
    const auto keep = [&](int call) {
        if (!states.insert(diskState()).second || (states.size() - 1) % size_t(parts) != size_t(part)) {
            return;
        }
        killedAt.append(call);
        for (const QString &folder : {u"program"_s, u"settings"_s}) {
            copyTree(tempDir.filePath(folder), kept.arg(call) + folder);
        }
    };
    const testsupport::DiskCallRun whole = testsupport::followDiskCalls(
        root, [&] { road(); }, keep);
    ASSERT_EQ(whole.status, 0) << "the road itself fails";
    ASSERT_GT(whole.calls, 0);
    keep(whole.calls);
    std::cout << "[          ] the road makes " << whole.calls << " calls that change the disk, which leave "
              << states.size() << " states\n";
    for (const int i : std::as_const(killedAt)) {
        SCOPED_TRACE(u"killed before disk call %1 of %2"_s.arg(i).arg(whole.calls).toStdString());
        for (const QString &folder : {u"program"_s, u"settings"_s}) {
            QDir(tempDir.filePath(folder)).removeRecursively();
            ASSERT_TRUE(QDir().rename(kept.arg(i) + folder, tempDir.filePath(folder)));
        }
        checkAfterKill();
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

// Three parts, so that each stays within a test's time.
TEST_F(KillTest, AKillInTheFirstThirdOfTwoSalesLosesNothing)
{
    killEachStep(0);
}

TEST_F(KillTest, AKillInTheSecondThirdOfTwoSalesLosesNothingAndSpendsNoNumberTwice)
{
    killEachStep(1);
}

TEST_F(KillTest, AKillInTheLastThirdOfTwoSalesLosesNothing)
{
    killEachStep(2);
}

// The two sales killed before each system call that changes the disk, in eight parts that run side
// by side, so that each stays well within a test's time.
TEST_F(KillTest, AKillAtAnyDiskCallOfTwoSalesLosesNothingPart1)
{
    killAtDiskCalls(0, 8);
}

TEST_F(KillTest, AKillAtAnyDiskCallOfTwoSalesLosesNothingPart2)
{
    killAtDiskCalls(1, 8);
}

TEST_F(KillTest, AKillAtAnyDiskCallOfTwoSalesLosesNothingPart3)
{
    killAtDiskCalls(2, 8);
}

TEST_F(KillTest, AKillAtAnyDiskCallOfTwoSalesLosesNothingPart4)
{
    killAtDiskCalls(3, 8);
}

TEST_F(KillTest, AKillAtAnyDiskCallOfTwoSalesLosesNothingPart5)
{
    killAtDiskCalls(4, 8);
}

TEST_F(KillTest, AKillAtAnyDiskCallOfTwoSalesLosesNothingPart6)
{
    killAtDiskCalls(5, 8);
}

TEST_F(KillTest, AKillAtAnyDiskCallOfTwoSalesLosesNothingPart7)
{
    killAtDiskCalls(6, 8);
}

TEST_F(KillTest, AKillAtAnyDiskCallOfTwoSalesLosesNothingPart8)
{
    killAtDiskCalls(7, 8);
}

} // namespace
