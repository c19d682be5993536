#pragma once

#include "components/basic/BasicError.h"
#include "components/data/Schema.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

class QSqlDatabase;
class QSqlError;

namespace data {

// What only SQLite has, in one place: how a file is opened and recognised, the column that
// identifies a row, how a field's type and rules are written, what its error codes mean,
// compaction into a new file, the integrity check, rebuilding indexes and salvaging a damaged
// file. The rest of the layer speaks portable SQL through Qt SQL. A database file is read only by
// the engine, which alone tells whether a file is a database: a descriptor of the file opened
// beside the engine's would give up the process's locks on it when closed.
class Sqlite final {
public:
    // The Qt SQL driver.
    static QString driverName();

    // Sets `db` up to open the existing file `path`: opening never creates a file; read-only when
    // asked. Other connections to the same file may be open at the same time.
    static void configure(QSqlDatabase &db, const QString &path, bool readOnly);
    // Session settings after a connection opened: how long to wait for another connection's lock,
    // and the watch that stops a statement once it has run longer than its limit (a statement that
    // never ends, such as a trigger that calls itself, becomes an error instead of a hang). A
    // connection that writes logs its commits beside the file (write-ahead), each flushed to the
    // disk before it counts: one flush per commit instead of four.
    static void startSession(QSqlDatabase &db, bool readOnly);
    // Before a writing connection closes: when it is the file's last, the file is left whole in
    // itself again (no log beside it), as every program and a read-only opening in a folder that
    // cannot be written expect it. While another connection holds the file, nothing changes.
    static void endSession(QSqlDatabase &db);
    // Sets the limit of the statements this thread runs from now on (until the next call): each is
    // stopped once it has run for longer.
    static void statementStarts(std::chrono::milliseconds limit);
    static void statementStarts() { statementStarts(statementLimit()); }
    // How long one ordinary statement may run; maintenance (compaction, repair) gets longer.
    static std::chrono::milliseconds statementLimit();
    // Sets the limit (the longest a user should ever wait on one step); returns the one before.
    static std::chrono::milliseconds setStatementLimit(std::chrono::milliseconds limit);
    static constexpr std::chrono::milliseconds kMaintenanceLimit = std::chrono::minutes(30);

    // The statement that begins a transaction holding the write lock from its start.
    static QString beginWriteSql() { return QStringLiteral("BEGIN IMMEDIATE"); }
    // Whether the connection is inside a transaction (the engine ends one by itself after some
    // failures).
    static bool inTransaction(const QSqlDatabase &db);

    // The function every connection has that folds a text's letter case (basic::caseFolded), for
    // conditions that ignore the case of every alphabet: "casefold(x)". It is the connection's own:
    // nothing stored in the file names it, so other programs read and write the file as before.
    static QString caseFoldFunction() { return QStringLiteral("casefold"); }
    // The function every connection has that turns an amount stored in ten-thousandths into whole
    // cents by basic::Currency::cents(), so that totals the engine adds up count each amount as it
    // is shown: "cents(x)". A value that is not a whole number comes back as it is.
    static QString centsFunction() { return QStringLiteral("cents"); }

    // The column that identifies a row of any table.
    static QString rowKey() { return QStringLiteral("rowid"); }

    // Every table we make ends with this column: the row's key, which the engine never gives to a
    // second row, even after the first is deleted (a row key may otherwise be handed out again, and
    // a stale write would land on a newcomer). Record sets do not show it as a field.
    static QString keyColumn() { return QStringLiteral("RowKey"); }
    static QString keyColumnDefinition(const QSqlDatabase &db);
    // Whether the table `table` has a key that is never reused.
    static bool hasStableKeys(QSqlDatabase &db, const QString &table, const QString &path);
    // Rebuilds the table `table` of a file made before the key column with it, keeping every row
    // (its key is the row's key as it was), every field and every index. Runs inside the caller's
    // transaction. False, changing nothing, when the table's shape does not allow it (a key of its
    // own, say).
    static bool giveStableKeys(QSqlDatabase &db, const QString &table, const QString &path);

    // One entry of a file's schema: its kind ("table", "index", "view", "trigger"), its name, the
    // table it belongs to and the statement that made it; whether it is a table whose rows have no
    // row key (made WITHOUT ROWID), which no record set can work on.
    struct SchemaEntry {
        QString type;
        QString name;
        QString table;
        QString sql;
        bool withoutRowKey = false;
    };
    // Everything the file's schema holds but the engine's own entries.
    static std::vector<SchemaEntry> schema(QSqlDatabase &db, const QString &path);

    // When `e` tells that a read-only connection met the journal of a writer stopped mid-transaction,
    // rolls the journal back through a connection that may write, as the engine means it to be; true
    // when it was (the read-only opening may be tried again).
    static bool rollBackLeftJournal(const QSqlError &e, const QString &path);

    // The column definition of `field` in table `table`: its type, its case-insensitive text
    // comparison, and its rules as named checks that error() turns into the layer's errors.
    static QString columnDefinition(const QSqlDatabase &db, const QString &table, const FieldDef &field);

    // A failure of the driver as the layer's error; `path` names the file for the messages.
    static basic::BasicError error(const QSqlError &e, const QString &path);

    // What the integrity check finds; empty when the file is sound.
    static QStringList integrityCheck(QSqlDatabase &db);
    // Writes a compacted copy of the open database into the new file `target`.
    static void compactInto(QSqlDatabase &db, const QString &target);
    // Rebuilds every index from its table, then the whole file in place.
    static void rebuild(QSqlDatabase &db);
    // Copies the tables, indexes and every row that can still be read from `source` into the empty
    // database `target`. False when some rows could not be read.
    static bool salvageInto(QSqlDatabase &source, QSqlDatabase &target);
};

} // namespace data
