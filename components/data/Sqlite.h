#pragma once

#include "components/basic/BasicError.h"
#include "components/data/Schema.h"

#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlError;

namespace data {

// What only SQLite has, in one place: how a file is opened and recognised, the column that
// identifies a row, how a field's type and rules are written, what its error codes mean,
// compaction into a new file, the integrity check, rebuilding indexes and salvaging a damaged
// file. The rest of the layer speaks portable SQL through Qt SQL.
class Sqlite final {
public:
    // The Qt SQL driver.
    static QString driverName();

    // Sets `db` up to open the existing file `path`: opening never creates a file; read-only when
    // asked. Other connections to the same file may be open at the same time.
    static void configure(QSqlDatabase &db, const QString &path, bool readOnly);
    // Session settings after a connection opened: how long to wait for another connection's lock.
    static void startSession(QSqlDatabase &db);

    // The column that identifies a row of any table.
    static QString rowKey() { return QStringLiteral("rowid"); }

    // Whether the file begins as a database file does; an empty file is an empty database.
    static bool looksLikeDatabase(const QString &path);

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
