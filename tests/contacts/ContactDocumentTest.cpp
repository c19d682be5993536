// The contact database has one owner in the program, its document: every window reaches the file
// through it, the program holds one connection to the file, and what one window writes shows in
// the others.

#include "shell/documents/ContactDocument.h"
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
