#pragma once

#include "components/data/Schema.h"

#include <QDate>
#include <QString>

#include <vector>

namespace data {
class Database;
} // namespace data

// The contact database: one file with the tables "Contacts" (the clients), "Correspondence" (every
// quote, letter and e-mail logged for a client) and "Sales" (one row per invoice line sold), and the
// invoices' own records. A client's correspondence and sales rows carry the client's first and last
// name; nothing else ties them to the contact. Texts compare without regard to letter case. The
// program reaches an open one through its document (ContactDocument.h); these are its tables and
// what is done to a file before it is opened.
namespace contactdb {

// The tables, their fields in order, widths and empty-text rules.
const data::TableDef &ContactsTable();
const data::TableDef &CorrespondenceTable();
const data::TableDef &SalesTable();
// The indexes that keep browsing, the log's query and the finds fast on large databases.
const std::vector<data::IndexDef> &ContactIndexes();

// The extension of contact database files.
inline QString databaseExtension()
{
    return QStringLiteral(".mdb");
}
// The file a database name typed by the user stands for: `folder`, the name as typed and ".mdb".
// A name that could lead out of the folder (a separator, "." or "..") is refused with error 52
// (bad file name).
QString databaseFileFor(const QString &folder, const QString &typedName);

// Creates a contact database at `path` with its three tables, its indexes and the sample rows:
// the contact John Doe and one letter logged for him on `today`. A file of that name is never
// replaced (error 3204); a creation that fails leaves no file behind. Throws basic::BasicError.
void CreateNewDatabase(const QString &path, const QDate &today);

// Whether the database file `path` holds the tables "Contacts", "Correspondence" and "Sales"
// (names compared exactly, letter case included; other tables and other fields do not matter).
// A contact database is our own file: one whose schema holds something this program never makes
// there and that would run when the program writes (a trigger; a view or a virtual table in
// place of one of the three tables) is not one. A file that is not a database (a text file, a
// pipe, a folder) is not one; nothing is written to it. A missing, damaged or locked database
// file throws basic::BasicError. One of the three tables made WITHOUT ROWID is refused too, with
// the reason in `reason`: the program tells a table's records apart by their row ids. The file's
// open document (ContactDocument) answers through its connection.
bool IsContactDatabase(const QString &path, QString *reason = nullptr);

// The invoices' own records: one row per invoice made (docs/invoices.md), and their indexes.
const data::TableDef &InvoicesTable();
const std::vector<data::IndexDef> &InvoiceIndexes();

// The version of a contact database's shape, kept in the file (its user version), and what each
// holds:
// 0 - a file made before the version was kept (and every new file, as CreateNewDatabase makes it):
//     the three tables, perhaps without their key column or their indexes, and perhaps the table
//     Invoices without its later fields;
// 1 - the three tables with their key column, whose keys are never reused, the indexes, and the
//     table Invoices with all its fields and its indexes.
inline constexpr int kSchemaVersion = 1;

// Brings an open contact database of an older version up to the current one, in one
// transaction: nothing of it is stored unless all of it is. A file that is up to date is only
// read. Throws basic::BasicError when the file cannot be brought up to date (it cannot be
// written, another program holds it, a view or something else stands in the place of the table
// Invoices); the file is then as it was.
void bringUpToDate(data::Database &db);

} // namespace contactdb
