// Held invoices across starts and on paper: two programs started at once after a stop write a
// queued invoice once; "No" at the start leaves the held files waiting for the rest of the run and
// says so; the preview's print dialog sends the invoice where the user chose; a run of printouts
// without a printer says once where they went.

#include "tests/invoice/SaleFixture.h"

#include "components/basic/Checkpoints.h"
#include "components/files/CrossProcessLock.h"
#include "components/pages/PageDocument.h"
#include "components/pages/PageFile.h"
#include "components/printing/PrintService.h"
#include "invoice/HeldQueue.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PdfReader.h"
#include "tests/support/UserInput.h"

#include <QDir>
#include <QRegularExpression>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace Qt::StringLiterals;
using namespace salefixture;

namespace {

// Two starts meet where a start writes a queued invoice as a held file: each waits there a while
// for the other, so that both are there at once unless one keeps the other out.
QString g_meeting;

void meetTheOther(const char *name)
{
    if (std::strcmp(name, "held.recovering") != 0) {
        return;
    }
    QFile mark(g_meeting + u'/' + QString::number(QCoreApplication::applicationPid()));
    if (mark.open(QIODevice::WriteOnly)) {
        mark.close();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (QDir(g_meeting).entryList(QDir::Files).size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class HeldFormsTest : public SaleTest {
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        writePriceList({{u"A-1"_s, u"10"_s}, {u"B-2"_s, u"10"_s}, {u"C-3"_s, u"10"_s}});
        forms = programPath(u"Forms"_s);
    }
    // A sale whose program is killed once its invoice is recorded and queued and its stock taken
    // off (or, stopped at "invoice.queued", before its stock is taken off), before the invoice is
    // printed or held.
    void sellAndStopBeforeHolding(const char *step = "sale.noted")
    {
        const int status = testsupport::runInChild([&] {
            testsupport::killAtCheckpoint(step);
            startShowingClient();
            quote(1, {{u"A-1"_s, u"1"_s}});
            sell(1);
            frmFormsDialog::instance().Check1()->setChecked(true);
            expectAnswers();
            frmFormsDialog::instance().OKButton()->click();
        });
        ASSERT_EQ(status, -SIGKILL);
        ASSERT_EQ(stockInFile(u"A-1"_s), std::strcmp(step, "invoice.queued") == 0 ? u"10"_s : u"9"_s);
    }
    // A sale of one item and its invoice, previewed or held.
    void sellOne(Answer preview)
    {
        startShowingClient();
        quote(1, {{u"A-1"_s, u"1"_s}});
        sell(1);
        makeInvoice(preview);
    }
    // A sale whose invoice is held at the close: it waits in "Forms" as In1.vpr.
    void sellAndHoldAtTheClose()
    {
        sellOne(Answer::No);
        dialogs.expectMessage(kExitQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
        mainForm().close();
        flush();
        Module1::Shutdown();
        flush();
        ASSERT_TRUE(QFile::exists(forms + u"/In1.vpr"_s));
    }
    // A held-invoice file of one page showing `number`, saying `tags` of itself.
    void writeHeldFile(const QString &name, const QString &number, const pages::PageFileTags &tags = {}) const
    {
        pages::PageDocument document;
        pages::Page page;
        page.texts.push_back({0, 0, u"INVOICE NO: "_s + number, {}});
        document.pages().push_back(page);
        ASSERT_TRUE(QDir().mkpath(forms));
        QFile file(forms + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write(pages::encodePages(document, tags)) > 0);
    }
    // The invoice numbers the held-invoice files show, in the order of their names.
    QStringList heldNumbers() const
    {
        QStringList numbers;
        static const QRegularExpression re(u"INVOICE NO: (\\S+)"_s);
        for (const QFileInfo &f : QDir(forms).entryInfoList({u"*.vpr"_s}, QDir::Files, QDir::Name)) {
            const auto document = pages::loadPageFile(f.filePath());
            numbers.append(document ? re.match(pages::pageText(document->page(0))).captured(1) : u"?"_s);
        }
        return numbers;
    }
    QString invoiceStates() const
    {
        return contactstest::column(database, u"SELECT State FROM Invoices ORDER BY rowid"_s).join(u' ');
    }

    QString forms;
};

// After a stop between the invoice's record and its holding, two programs started at once write
// the queued invoice as a held file once: one of them writes it while the other waits, and finds
// it written.
TEST_F(HeldFormsTest, TwoStartsAtOnceHoldAQueuedInvoiceOnce)
{
    sellAndStopBeforeHolding();
    ASSERT_EQ(invoiceStates(), u"QUEUED"_s);
    g_meeting = tempDir.filePath(u"meeting"_s);
    ASSERT_TRUE(QDir().mkpath(g_meeting));
    // Each program waits at its start until both are there, then both start at once.
    const auto startAndLeave = [&](testsupport::ChildRun &self) {
        self.pause();
        basic::setCheckpointHook(&meetTheOther);
        dialogs.expectMessage(kStartQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
        start();
        Module1::Shutdown();
        flush();
        dialogs.verify();
    };
    testsupport::ChildRun first(startAndLeave);
    testsupport::ChildRun second(startAndLeave);
    ASSERT_TRUE(first.waitUntilPaused());
    ASSERT_TRUE(second.waitUntilPaused());
    first.resume();
    second.resume();
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(second.finish(), 0);
    EXPECT_EQ(heldNumbers(), QStringList{u"1000"_s});
    EXPECT_EQ(invoiceStates(), u"HELD"_s);
    EXPECT_EQ(contactstest::scalar(database, u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
}

// A start whose contact database cannot be opened says so once, in the contacts window, and does
// nothing of what a stopped sale left in that database: its stock and its queued invoice wait for
// the first start that opens it.
TEST_F(HeldFormsTest, AStartWithoutItsDatabaseSaysSoOnceAndLeavesTheStoppedSaleForTheNext)
{
    sellAndStopBeforeHolding("invoice.queued");
    const QString kept = tempDir.filePath(u"kept.mdb"_s);
    ASSERT_TRUE(QFile::rename(database, kept));
    QFile damaged(database);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    dialogs.expectMessage(
        u"Error Number: 3049In frmDocument Form_Load Event. Cannot open database '"_s + database +
            u"'. It may not be a database that your application recognizes, or the file may be "
            "corrupt."_s,
        Buttons::OK, Icon::Critical, u"Form_Load Error"_s);
    start();
    dialogs.verify();
    EXPECT_TRUE(heldNumbers().isEmpty());
    EXPECT_EQ(stockInFile(u"A-1"_s), u"10"_s);
    Module1::Shutdown();
    flush();

    ASSERT_TRUE(QFile::remove(database));
    ASSERT_TRUE(QFile::rename(kept, database));
    dialogs.expectMessage(u"Varnol was stopped during a sale, after its Invoice was recorded.\r\n"
                          "Invoice 1000: the stock it sold has now been taken off Stock.VSF."_s,
                          Buttons::OK, Icon::Information, u"Varnol"_s);
    dialogs.expectMessage(kStartQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
    start();
    dialogs.verify();
    EXPECT_EQ(stockInFile(u"A-1"_s), u"9"_s);
    EXPECT_EQ(heldNumbers(), QStringList{u"1000"_s});
    EXPECT_EQ(invoiceStates(), u"HELD"_s);
}

// A held file showing the number of an invoice a stopped run left queued is not taken for it unless
// it names that invoice of that database: one of another database's invoice of the same number, and
// one written before held files named their invoice, leave the queued invoice to be held in a file
// of its own.
TEST_F(HeldFormsTest, OnlyAHeldFileNamingTheQueuedInvoiceStandsForIt)
{
    sellAndStopBeforeHolding();
    ASSERT_EQ(invoiceStates(), u"QUEUED"_s);
    writeHeldFile(u"In1.vpr"_s, u"1000"_s);
    writeHeldFile(
        u"In2.vpr"_s, u"1000"_s,
        {{u"Database"_s, programPath(u"Other.mdb"_s)}, {u"Invoice"_s, u"1000"_s}, {u"Record"_s, u"1"_s}});
    dialogs.expectMessage(kStartQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
    start();
    dialogs.verify();
    EXPECT_EQ(heldNumbers(), (QStringList{u"1000"_s, u"1000"_s, u"1000"_s}));
    EXPECT_EQ(invoiceStates(), u"HELD"_s);
    const auto tags = pages::loadPageFileTags(forms + u"/In3.vpr"_s);
    ASSERT_TRUE(tags);
    EXPECT_EQ(*tags, (pages::PageFileTags{{u"Database"_s, QFileInfo(database).canonicalFilePath()},
                                          {u"Invoice"_s, u"1000"_s},
                                          {u"Record"_s, u"1"_s}}));
}

// Another program holds the contact database, longer than a write waits for it, while the preview
// prints: the invoice prints, and the note that it was printed, which the database cannot take
// then, is kept and written later, so that the next start does not offer it again.
TEST_F(HeldFormsTest, AnInvoicePrintedWhileTheDatabaseIsBusyIsNotOfferedAgain)
{
    const int status = testsupport::runInChild([&] {
        sellOne(Answer::Yes);
        // The database engine's command-line shell takes the database and marks that it has it.
        const QString marked = tempDir.filePath(u"held"_s);
        FILE *holder = ::popen(QByteArray("sqlite3 '" + QFile::encodeName(database) + "'").constData(), "w");
        ASSERT_NE(holder, nullptr);
        std::fputs(
            QByteArray("BEGIN EXCLUSIVE;\n.shell touch '" + QFile::encodeName(marked) + "'\n").constData(),
            holder);
        std::fflush(holder);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!QFile::exists(marked) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(QFile::exists(marked));
        ui::PrintDialogResult accepted;
        accepted.accepted = true;
        dialogs.expectPrint(accepted);
        testsupport::click(frmFormsPreview::instance().cmdPrint());
        EXPECT_EQ(printedJobs().size(), 1);
        std::fputs("ROLLBACK;\n.quit\n", holder);
        ASSERT_EQ(::pclose(holder), 0);
        mainForm().close();
        flush();
        Module1::Shutdown();
        flush();
        dialogs.verify();
    });
    ASSERT_EQ(status, 0);
    start();
    dialogs.verify();
    EXPECT_TRUE(heldNumbers().isEmpty());
    EXPECT_EQ(invoiceStates(), u"PRINTED"_s);
}

// "No" at the start leaves the held files for the next start, and the rest of the run says so:
// View > Forms tells that they wait, prints nothing, and the close asks nothing about them.
TEST_F(HeldFormsTest, NoAtTheStartLeavesTheHeldFilesWaitingForTheNextStart)
{
    sellAndHoldAtTheClose();
    dialogs.expectMessage(kStartQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::No);
    start();
    const QString waiting = u"There are no forms left to print.\r\n"
                            "1 Invoice form saved to file waits in the Forms folder:\r\n"
                            "when you launch Varnol the next time you will be prompted to print it off."_s;
    dialogs.expectMessage(waiting, Buttons::OK, Icon::Information, u"Varnol"_s);
    mainForm().mnuViewFormsPreview_Click();
    dialogs.expectMessage(waiting, Buttons::OK, Icon::Information, u"Varnol"_s);
    mainForm().mnuViewFormsPrintAll_Click();
    EXPECT_TRUE(printedJobs().isEmpty());
    EXPECT_EQ(invoiceStates(), u"HELD"_s);

    mainForm().close();
    flush();
    EXPECT_EQ(heldNumbers(), QStringList{u"1000"_s});
    Module1::Shutdown();
    flush();
    dialogs.expectMessage(kStartQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::Yes);
    start();
    ASSERT_EQ(printedJobs().size(), 1);
    EXPECT_TRUE(heldNumbers().isEmpty());
    EXPECT_EQ(invoiceStates(), u"PRINTED"_s);
}

// A start removes the lock files that stopped runs left in "Forms": a run's own, and one a run
// stopped before it had its name. A lock that a running program holds stays, and so does one a
// run is naming now.
TEST_F(HeldFormsTest, AStartRemovesTheLocksOfStoppedRunsOnly)
{
    ASSERT_TRUE(QDir().mkpath(forms));
    // Left by stopped runs: one with its name, one with its first name for two minutes.
    const QStringList left = {u".session-100-1.lock"_s, u".new.session-101-2.lock"_s};
    // A run that is giving its lock file its name now.
    const QString naming = u".new.session-104-5.lock"_s;
    for (const QString &name : left + QStringList{naming}) {
        QFile file(forms + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QDateTime made = QDateTime::currentDateTimeUtc().addSecs(name == naming ? 0 : -120);
        ASSERT_TRUE(file.setFileTime(made, QFileDevice::FileModificationTime));
    }
    const QStringList held = {u".session-102-3.lock"_s, u".new.session-103-4.lock"_s};
    std::vector<files::CrossProcessLock> running;
    for (const QString &name : held) {
        running.emplace_back(forms + u'/' + name, files::CrossProcessLock::Kind::Exclusive,
                             std::chrono::milliseconds(0));
        ASSERT_TRUE(running.back().held());
    }
    startShowingClient();
    const QStringList locks = QDir(forms).entryList({u"*session-*.lock"_s}, QDir::Files | QDir::Hidden);
    for (const QString &name : left) {
        EXPECT_FALSE(locks.contains(name)) << name.toStdString();
    }
    for (const QString &name : held + QStringList{naming}) {
        EXPECT_TRUE(locks.contains(name)) << name.toStdString();
    }
}

// The preview's Print sends the invoice where its print dialog says: into the PDF file the user
// named there, not to the printer.
TEST_F(HeldFormsTest, ThePreviewPrintsIntoTheFileItsPrintDialogNames)
{
    sellOne(Answer::Yes);
    const QString chosen = programPath(u"Chosen invoice.pdf"_s);
    ui::PrintDialogResult intoFile;
    intoFile.accepted = true;
    intoFile.outputFile = chosen;
    dialogs.expectPrint(intoFile);
    frmFormsPreview::instance().cmdPrint()->click();
    ASSERT_TRUE(QFileInfo::exists(chosen));
    EXPECT_TRUE(testsupport::pdfText(chosen).contains(u"INVOICE NO: 1000"_s));
    EXPECT_TRUE(printedJobs().isEmpty()) << printedJobs().join(u", "_s).toStdString();
    EXPECT_EQ(invoiceStates(), u"PRINTED"_s);
}

// Without a printer, every invoice of a run of printouts goes to a PDF file in "Printed", and one
// box says where, for all of them: the held files printed at the start, and a Print All.
TEST_F(HeldFormsTest, ARunOfPrintoutsWithoutAPrinterSaysOnceWhereTheyWent)
{
    auto &service = printing::PrintService::instance();
    if (service.hasSystemPrinter()) {
        GTEST_SKIP() << "this computer has a printer";
    }
    service.setCaptureFolder({});
    const QString printed = programPath(u"Printed"_s);
    for (int i = 1; i <= 3; ++i) {
        writeHeldFile(u"In%1.vpr"_s.arg(i), u"004%1"_s.arg(i));
    }
    dialogs.expectMessage(kStartQuestion, Buttons::YesNo, Icon::Information, u"Varnol"_s, Answer::Yes);
    dialogs.expectMessage(
        u"No printer is set up on this computer, so the 3 documents were saved as PDF "
        "files in the folder\r\n\r\n"_s +
            printed + u":\r\n\r\nHeld invoice In1.pdf\r\nHeld invoice In2.pdf\r\nHeld invoice In3.pdf"_s,
        Buttons::OK, Icon::Information, u"Varnol"_s);
    start();
    EXPECT_TRUE(heldNumbers().isEmpty());
    dialogs.verify();

    for (const QString &number : {u"1000"_s, u"1001"_s}) {
        Invoice invoice;
        invoice.InvoiceNumber = number;
        HeldQueue::instance().queue({invoice, {}, 0});
    }
    dialogs.expectMessage(u"No printer is set up on this computer, so the 2 documents were saved as PDF "
                          "files in the folder\r\n\r\n"_s +
                              printed + u":\r\n\r\nInvoice 1000.pdf\r\nInvoice 1001.pdf"_s,
                          Buttons::OK, Icon::Information, u"Varnol"_s);
    mainForm().mnuViewFormsPrintAll_Click();
    EXPECT_TRUE(HeldQueue::instance().empty());
    EXPECT_EQ(QDir(printed).entryList({u"*.pdf"_s}, QDir::Files).size(), 5);
}

} // namespace
