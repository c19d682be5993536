#include "shell/documents/ContactTables.h"

#include "shell/documents/ContactDocument.h"

#include "components/basic/BasicError.h"
#include "components/basic/Dates.h"
#include "components/data/DataError.h"
#include "components/data/Database.h"
#include "components/data/Transaction.h"

#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;
using data::FieldDef;
using data::FieldType;

namespace {

// width is the text's length limit; allowZeroLength false marks a field that takes no empty text,
// as First, Last and Phone of Contacts do.
FieldDef text(const QString &name, int width, bool allowZeroLength = true)
{
    return {name, FieldType::Text, width, allowZeroLength};
}

FieldDef memo(const QString &name, bool allowZeroLength = true)
{
    return {name, FieldType::Memo, 0, allowZeroLength};
}

// For fields whose type sets their size: width 0, and empty text is allowed.
FieldDef field(const QString &name, FieldType type)
{
    return {name, type, 0, true};
}

// The correspondence date is text "mmm/dd/yyyy"; its field takes the usual width of a text field.
constexpr int kDefaultTextWidth = 50;

} // namespace

namespace contactdb {

const data::TableDef &ContactsTable()
{
    // Built once on the first call and returned by reference, so every caller shares one
    // definition.
    static const data::TableDef table{
        u"Contacts"_s,
        {text(u"Company"_s, 40), text(u"First"_s, 40, false), text(u"Last"_s, 40, false),
         text(u"Title"_s, 40), text(u"Department"_s, 40), text(u"Phone"_s, 12, false), text(u"Fax"_s, 12),
         text(u"Address1"_s, 40), text(u"Address2"_s, 40), text(u"City"_s, 40), text(u"Province/State"_s, 40),
         text(u"Postal Code/Zip"_s, 40), text(u"Country"_s, 40), text(u"E-Mail Address"_s, 40)}};
    return table;
}

const data::TableDef &CorrespondenceTable()
{
    // Date is stored as text rather than DateTime; First, Last, Date, Path/FileName and
    // SaleIndicator refuse empty text.
    static const data::TableDef table{u"Correspondence"_s,
                                      {text(u"First"_s, 30, false), text(u"Last"_s, 30, false),
                                       field(u"Quote/Letter"_s, FieldType::Integer), text(u"Via"_s, 30),
                                       text(u"Date"_s, kDefaultTextWidth, false), memo(u"Regarding"_s),
                                       memo(u"Path/FileName"_s, false), text(u"SaleIndicator"_s, 10, false),
                                       text(u"ClientPONumber"_s, 10)}};
    return table;
}

const data::TableDef &SalesTable()
{
    // Dates is the fourth field, the place ContactDocument's kSalesDates 3 names when counting
    // from zero.
    static const data::TableDef table{
        u"Sales"_s,
        {text(u"First"_s, 40), text(u"Last"_s, 40), text(u"Company"_s, 40),
         field(u"Dates"_s, FieldType::DateTime), text(u"PartSold"_s, 40), field(u"Qty"_s, FieldType::Integer),
         field(u"Cost"_s, FieldType::Currency), field(u"RetailPrice"_s, FieldType::Currency),
         field(u"SubTotal"_s, FieldType::Currency)}};
    return table;
}

const std::vector<data::IndexDef> &ContactIndexes()
{
    // SalesDates serves ContactDocument's date spans; CorrespondenceName leads with Last, then
    // First.
    static const std::vector<data::IndexDef> indexes{
        {u"ContactsCompany"_s, u"Contacts"_s, {u"Company"_s}},
        {u"ContactsFirst"_s, u"Contacts"_s, {u"First"_s}},
        {u"ContactsLast"_s, u"Contacts"_s, {u"Last"_s}},
        {u"ContactsPhone"_s, u"Contacts"_s, {u"Phone"_s}},
        {u"CorrespondenceName"_s, u"Correspondence"_s, {u"Last"_s, u"First"_s}},
        {u"SalesDates"_s, u"Sales"_s, {u"Dates"_s}},
    };
    return indexes;
}

QString databaseFileFor(const QString &folder, const QString &typedName)
{
    // A separator, a NUL, or a name of . or .. is refused, so the result lies directly inside
    // folder: folder /data and name Shop give /data/Shop followed by databaseExtension().
    if (typedName.contains(u'/') || typedName.contains(u'\\') || typedName.contains(QChar(0)) ||
        typedName == u"."_s || typedName == u".."_s) {
        throw basic::BasicError(basic::ErrBadFileNameOrNumber);
    }
    return folder + u'/' + typedName + databaseExtension();
}

void CreateNewDatabase(const QString &path, const QDate &today)
{
    // Only the three contact tables and their indexes are made here; the Invoices table is made by
    // completeInvoiceRecords.
    data::NewDatabaseFile file(path);
    data::Database &db = file.database();
    data::Transaction transaction(db);
    for (const data::TableDef *table : {&ContactsTable(), &CorrespondenceTable(), &SalesTable()}) {
        db.createTable(*table);
    }
    for (const data::IndexDef &index : ContactIndexes()) {
        db.createIndex(index);
    }
    // The sample contact is John Doe, the last name ContactShown treats as no client; its one
    // correspondence row carries today's date.
    db.insert(ContactsTable().name, {{u"First"_s, u"John"_s},
                                     {u"Last"_s, u"Doe"_s},
                                     {u"Phone"_s, u"564 555-5655"_s},
                                     {u"Company"_s, u"Bogus Test Ltd."_s}});
    db.insert(CorrespondenceTable().name, {{u"First"_s, u"John"_s},
                                           {u"Last"_s, u"Doe"_s},
                                           {u"Quote/Letter"_s, 1},
                                           {u"Date"_s, basic::formatMmmDdYyyy(today)},
                                           {u"Path/FileName"_s, u"There is none."_s}});
    transaction.commit();
    file.finish();
}

bool IsContactDatabase(const QString &path, QString *reason)
{
    // A folder, a pipe or a device is not a contact database; it is never opened.
    const QFileInfo info(path);
    // A path that does not exist passes this check and goes on to be opened.
    if (info.exists() && !info.isFile()) {
        return false;
    }
    std::vector<data::Sqlite::SchemaEntry> schema;
    // An open document's connection is reused rather than opening a second one on the same file.
    if (const std::shared_ptr<ContactDocument> open = ContactDocument::find(path)) {
        schema = open->database().schema();
    } else {
        data::Database db;
        try {
            // Any failure to open other than ErrNotADatabase is rethrown to the caller.
            db.open(path, true);
        } catch (const basic::BasicError &e) {
            // A file that is not a database at all is simply not a contact database.
            if (e.number() == data::ErrNotADatabase) {
                return false;
            }
            throw;
        }
        schema = db.schema();
    }
    QStringList tables;
    QStringList withoutRowKeys;
    for (const data::Sqlite::SchemaEntry &entry : schema) {
        // A trigger would run with every change the program makes, and could keep it from ever
        // ending; we never make one.
        if (entry.type == u"trigger"_s) {
            return false;
        }
        // Virtual tables are left out of the names, so a virtual table named Contacts does not
        // count as the table.
        if (entry.type == u"table"_s && !entry.sql.startsWith(u"CREATE VIRTUAL"_s, Qt::CaseInsensitive)) {
            tables.append(entry.name);
        }
        if (entry.withoutRowKey) {
            withoutRowKeys.append(entry.name);
        }
    }
    const std::initializer_list<const data::TableDef *> ours{&ContactsTable(), &CorrespondenceTable(),
                                                             &SalesTable()};
    // All three contact tables must be present; a missing one gives false and leaves reason
    // untouched.
    if (!std::ranges::all_of(
            ours, [&tables](const data::TableDef *table) { return tables.contains(table->name); })) {
        return false;
    }
    for (const data::TableDef *table : ours) {
        if (withoutRowKeys.contains(table->name)) {
            // reason may be null; this refusal is the only one that writes it.
            if (reason) {
                *reason = u"Its table "_s + table->name +
                          u" was made WITHOUT ROWID: Varnol tells records apart by their row ids, which that "
                          "table does not keep."_s;
            }
            return false;
        }
    }
    return true;
}

const data::TableDef &InvoicesTable()
{
    static const data::TableDef table{u"Invoices"_s,
                                      {{u"Number"_s, FieldType::Text, 20, false},
                                       {u"Issued"_s, FieldType::DateTime},
                                       {u"State"_s, FieldType::Text, 10, false},
                                       {u"Session"_s, FieldType::Memo},
                                       {u"Form"_s, FieldType::Memo, 0, false},
                                       {u"Quote"_s, FieldType::Memo},
                                       {u"Stock"_s, FieldType::Memo},
                                       {u"StockState"_s, FieldType::Memo}}};
    return table;
}

const std::vector<data::IndexDef> &InvoiceIndexes()
{
    static const std::vector<data::IndexDef> indexes{
        {u"InvoicesNumber"_s, u"Invoices"_s, {u"Number"_s}},
        {u"InvoicesState"_s, u"Invoices"_s, {u"State"_s}},
    };
    return indexes;
}

namespace {

int schemaVersion(data::Database &db)
{
    // A file that never set user_version reads 0, the version the steps below start from.
    QSqlQuery q = db.run(u"PRAGMA user_version"_s);
    return q.next() ? q.value(0).toInt() : 0;
}

// The table of invoice records, made, or given the fields added to it since a file of version 0
// was made.
void completeInvoiceRecords(data::Database &db)
{
    const QString &name = InvoicesTable().name;
    for (const data::Sqlite::SchemaEntry &entry : db.schema()) {
        // Any object named Invoices, in any letter case, that is neither a table nor an index
        // (such as a view or a trigger) stops the update with this reason.
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0 && entry.type != u"table"_s &&
            entry.type != u"index"_s) {
            throw basic::BasicError(data::ErrEngine, u"The contact database holds "_s + name + u" as a "_s +
                                                         entry.type +
                                                         u", not as a table: no Invoice can be "
                                                         "recorded in it."_s);
        }
    }
    if (!db.tableNames().contains(name)) {
        db.createTable(InvoicesTable());
    } else {
        // Fields are matched without regard to case; each missing one is appended by ALTER TABLE,
        // leaving existing columns and rows as they are.
        const QStringList fields = db.fieldNames(name);
        for (const data::FieldDef &field : InvoicesTable().fields) {
            if (!fields.contains(field.name, Qt::CaseInsensitive)) {
                db.run(u"ALTER TABLE "_s + db.quoted(name) + u" ADD COLUMN "_s +
                       data::Sqlite::columnDefinition(db.connection(), name, field));
            }
        }
    }
    for (const data::IndexDef &index : InvoiceIndexes()) {
        db.createIndex(index);
    }
}

} // namespace

void bringUpToDate(data::Database &db)
{
    // A file already at or above kSchemaVersion is left untouched, without opening a transaction.
    if (schemaVersion(db) >= kSchemaVersion) {
        return;
    }
    data::Transaction transaction(db);
    // Another program may have brought the file up to date while this one waited for it.
    if (schemaVersion(db) >= kSchemaVersion) {
        return;
    }
    // From version 0.
    for (const data::IndexDef &index : ContactIndexes()) {
        db.createIndex(index);
    }
    for (const data::TableDef *table : {&ContactsTable(), &CorrespondenceTable(), &SalesTable()}) {
        // A table that cannot take the key column (made otherwise by another program) works on
        // without it.
        if (!db.hasStableKeys(table->name)) {
            db.giveStableKeys(table->name);
        }
    }
    completeInvoiceRecords(db);
    // The version is written inside the transaction, so the file records it only when the commit
    // succeeds; after a throw the old version stays and the next open tries the update again.
    db.run(u"PRAGMA user_version = "_s + QString::number(kSchemaVersion));
    transaction.commit();
}

} // namespace contactdb
