// The contact database has one owner in the program, its document: every window reaches the file
// through it, the program holds one connection to the file, and what one window writes shows in
// the others.

#include "shell/documents/ContactDocument.h"
#include "components/data/DataError.h"
#include "components/data/Database.h"
#include "components/data/widget/BoundGrid.h"
#include "components/data/widget/DataControl.h"
#include "contacts/SalesHistoryModel.h"
#include "contacts/frmSalesHistory.h"
#include "shell/documents/SalesStore.h"
#include "tests/contacts/ContactsFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace contactstest;

namespace {

const QString kQuote = u"/home/sales/Data/Baker.VTS"_s;

// The log grid's columns of the sale mark and the purchase order.
constexpr int kSaleColumn = 7;
constexpr int kOrderColumn = 8;

// A sale of one line of `quote` to Ann Baker.
salesstore::NewInvoice saleOf(const QString &quote)
{
    Invoice invoice;
    invoice.FormName = u"Form 1"_s;
    const salesstore::SaleRow line{u"Ann"_s,
                                   u"Baker"_s,
                                   {},
                                   QDate(2026, 12, 14),
                                   u"P-1"_s,
                                   2,
                                   basic::Currency::fromRaw(80000),
                                   basic::Currency::fromRaw(125000),
                                   basic::Currency::fromRaw(250000)};
    return {.invoice = invoice,
            .rows = {line},
            .quoteFile = quote,
            .first = u"Ann"_s,
            .last = u"Baker"_s,
            .purchaseOrder = u"PO-9"_s,
            .session = u"run-1"_s,
            .issued = QDate(2026, 12, 14),
            .stock = std::nullopt};
}

// Makes `path` a file no one may write (with every right: immutable) or writable again; false when
// the file system cannot.
bool writeProtect(const QString &path, bool on)
{
    const QByteArray name = QFile::encodeName(path);
    if (::geteuid() != 0) {
        return ::chmod(name.constData(), on ? 0444 : 0644) == 0;
    }
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// A file of the earliest version: its table of invoice records made before the run and stock of a
// sale were recorded, without its indexes, and the contacts' phone index gone.
void makeEarliestVersion(const QString &database)
{
    data::Database db;
    db.open(database);
    db.run(u"CREATE TABLE Invoices (Number TEXT, Issued DATETIME, State TEXT, Form TEXT)"_s);
    db.run(u"INSERT INTO Invoices VALUES ('1000', '2026-12-01', 'PRINTED', 'form')"_s);
    db.run(u"DROP INDEX ContactsPhone"_s);
}

class ContactDocumentTest : public ContactsTest {
protected:
    // The window on Ann Baker, whose log holds the quote kQuote not yet sold.
    frmDocument &loadOnAnn()
    {
        append(database, u"Contacts"_s, {contact(u"Ann"_s, u"Baker"_s)});
        append(database, u"Correspondence"_s, {logged(u"Ann"_s, u"Baker"_s, 0, kQuote)});
        frmDocument &w = load();
        w.Data1()->MoveLast();
        EXPECT_EQ(w.txtLast()->text(), u"Baker"_s);
        return w;
    }
};

TEST_F(ContactDocumentTest, AnInvoiceRecordedByAnotherWindowShowsSoldInTheOpenLog)
{
    frmDocument &w = loadOnAnn();
    ASSERT_EQ(w.TDBGrid1()->rowCount(), 1);
    ASSERT_EQ(w.TDBGrid1()->value(0, kSaleColumn).toString(), u"NOSALE"_s);

    // The invoice writes through the document of the same file; nobody asks the window to read
    // its log again.
    salesstore::SalesStore(database).record(saleOf(kQuote), {});
    EXPECT_EQ(w.TDBGrid1()->rowCount(), 1);
    EXPECT_EQ(w.TDBGrid1()->value(0, kSaleColumn).toString(), u"SOLD"_s);
    EXPECT_EQ(w.TDBGrid1()->value(0, kOrderColumn).toString(), u"PO-9"_s);

    // A row logged by another window shows as well.
    w.document()->logCorrespondence(logged(u"Ann"_s, u"Baker"_s, 1, u"/letters/a.rtf"_s));
    EXPECT_EQ(w.TDBGrid1()->rowCount(), 2);
}

TEST_F(ContactDocumentTest, ASaleRecordedByAnotherWindowShowsInTheOpenHistory)
{
    loadOnAnn();
    frmSalesHistory &history = frmSalesHistory::instance();
    const auto closeHistory = qScopeGuard([] { frmSalesHistory::discard(); });
    ASSERT_EQ(history.LastDataRow(), 0);

    salesstore::SalesStore(database).record(saleOf(kQuote), {});
    ASSERT_EQ(history.LastDataRow(), 1);
    EXPECT_EQ(history.model()->cellText(0, 4), u"P-1"_s);
    salesstore::SalesStore(database).record(saleOf(u"/home/sales/Data/Other.VTS"_s), {});
    EXPECT_EQ(history.LastDataRow(), 2);
}

TEST_F(ContactDocumentTest, TheProgramHoldsOneConnectionToTheFileWhateverReadsOrWritesIt)
{
    frmDocument &w = loadOnAnn();
    std::shared_ptr<ContactDocument> document = w.document();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(frmDocument::port().document(), document);
    // The three data controls of the window share it.
    EXPECT_EQ(data::Database::connectionsTo(database), 1);

    // The sale, the history and the document asked for by another name of the file: the same.
    {
        salesstore::SalesStore store(database);
        store.record(saleOf(kQuote), {});
        contacts::SalesHistoryModel history(database);
        EXPECT_EQ(history.rowCount(), 1);
        const QString otherName =
            QDir(programFolder()).filePath(u"../"_s + QDir(programFolder()).dirName() + u"/Contacts.mdb"_s);
        EXPECT_EQ(ContactDocument::of(otherName), document);
        EXPECT_EQ(data::Database::connectionsTo(database), 1);
    }

    // Closing the database lets go of the file once the last user of the document lets go of it.
    w.mnuFileCloseDatabase_Click();
    EXPECT_EQ(frmDocument::port().document(), nullptr);
    EXPECT_EQ(ContactDocument::find(database), document);
    EXPECT_EQ(data::Database::connectionsTo(database), 1);
    const std::weak_ptr<ContactDocument> released = document;
    document.reset();
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(ContactDocument::find(database), nullptr);
    EXPECT_EQ(data::Database::connectionsTo(database), 0);
}

// A file of an older version is brought up to date in one step as it opens: every field and index
// of the current version, its rows kept, its version noted; a sale then changes no table.
TEST_F(ContactDocumentTest, AnOlderFileIsBroughtUpToDateAsItOpens)
{
    makeEarliestVersion(database);
    ASSERT_EQ(scalar(database, u"PRAGMA user_version"_s).toInt(), 0);
    const auto shape = [&] {
        return column(database, u"SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master "
                                "ORDER BY name"_s);
    };
    salesstore::SalesStore store(database);
    const std::shared_ptr<ContactDocument> document = ContactDocument::find(database);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->isUpToDate());
    EXPECT_EQ(scalar(database, u"PRAGMA user_version"_s).toInt(), contactdb::kSchemaVersion);
    // The fields added come after those the table had.
    EXPECT_EQ(column(database, u"SELECT name FROM pragma_table_info('Invoices')"_s),
              (QStringList{u"Number"_s, u"Issued"_s, u"State"_s, u"Form"_s, u"Session"_s, u"Quote"_s,
                           u"Stock"_s, u"StockState"_s}));
    EXPECT_EQ(
        column(database, u"SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"_s),
        (QStringList{u"ContactsCompany"_s, u"ContactsFirst"_s, u"ContactsLast"_s, u"ContactsPhone"_s,
                     u"CorrespondenceName"_s, u"InvoicesNumber"_s, u"InvoicesState"_s, u"SalesDates"_s}));
    EXPECT_EQ(store.lastInvoiceNumber(), u"1000"_s);

    const QStringList opened = shape();
    EXPECT_EQ(store.record(saleOf(kQuote), {}).number, u"1001"_s);
    EXPECT_EQ(shape(), opened);
}

// An older file that cannot be written opens as it is, read-only with the reason; an invoice is
// refused with that reason, and the file is not touched.
TEST_F(ContactDocumentTest, AnOlderFileThatCannotBeWrittenOpensReadOnlyWithTheReason)
{
    makeEarliestVersion(database);
    if (!writeProtect(database, true)) {
        GTEST_SKIP() << "the file system cannot write-protect a file";
    }
    const auto writable = qScopeGuard([&] { writeProtect(database, false); });
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    const std::shared_ptr<ContactDocument> document = ContactDocument::of(database);
    EXPECT_FALSE(document->isUpToDate());
    EXPECT_EQ(document->readOnlyReason(), u"Cannot update. Database or object is read-only."_s);
    salesstore::SalesStore store(document);
    EXPECT_EQ(store.lastInvoiceNumber(), QString());
    try {
        store.record(saleOf(kQuote), {});
        ADD_FAILURE() << "an invoice was recorded";
    } catch (const basic::BasicError &e) {
        EXPECT_EQ(e.number(), data::ErrReadOnly);
        EXPECT_EQ(e.description(), document->readOnlyReason());
    }
    contacts::SalesHistoryModel history(database);
    EXPECT_EQ(history.rowCount(), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(ContactDocumentTest, AFileThatCannotBeOpenedLeavesNoDocument)
{
    const QString none = programPath(u"None.mdb"_s);
    EXPECT_THROW(ContactDocument::of(none), basic::BasicError);
    EXPECT_EQ(ContactDocument::find(none), nullptr);
    const QString text = programPath(u"Notes.mdb"_s);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database\n");
    file.close();
    EXPECT_THROW(ContactDocument::of(text), basic::BasicError);
    EXPECT_EQ(data::Database::connectionsTo(text), 0);
    EXPECT_EQ(file.size(), 15);
}

} // namespace
