#pragma once

#include "components/data/Schema.h"
#include "components/data/Sqlite.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

class QSqlQuery;

namespace data {

// One connection to a database file, shared and read-write: several connections (of this program
// or another) may hold the same file open. Opening never creates a file. Every failure throws a
// basic::BasicError with one of the layer's numbers (DataError.h).
class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the existing database file `path`; a missing path, a folder, a device or a file that is
    // not a database is refused and nothing is written to it.
    void open(const QString &path, bool readOnly = false);
    void close();
    bool isOpen() const;
    // The path as opened ("" while closed).
    QString path() const { return m_path; }
    QSqlDatabase &connection() { return m_db; }

    // The names of the tables, exactly as stored.
    QStringList tableNames();
    // The fields of a table in their stored order (the row key is not one of them).
    QStringList fieldNames(const QString &table);
    // Everything the file's schema holds but the engine's own entries.
    std::vector<Sqlite::SchemaEntry> schema();

    // Makes a table with its fields and the key column, whose keys are never reused.
    void createTable(const TableDef &table);
    // Whether a table's keys are never reused; a table made before the key column is given it (in
    // one transaction, every row, field and index kept). False when the table cannot take one.
    bool hasStableKeys(const QString &table);
    bool giveStableKeys(const QString &table);
    void createIndex(const IndexDef &index);
    // Appends one row; returns its key.
    qint64 insert(const QString &table, const std::vector<std::pair<QString, QVariant>> &values);

    // An identifier (table or field name) quoted for a statement.
    QString quoted(const QString &identifier) const;
    // A statement prepared with its values bound; throws when it does not run.
    QSqlQuery run(const QString &sql, const QVariantList &values = {});

    // Transactions, best used through the scoped data::Transaction: the outermost takes the write
    // lock and commit() stores its work; inner ones are save points within it. rollback() undoes the
    // innermost and never throws.
    void transaction();
    void commit();
    void rollback();
    // How many transactions are open on the connection.
    int transactionDepth() const { return m_depth; }

    // Whether some connection of this program holds the file `path` open.
    static bool isHeldOpen(const QString &path);
    // The one name of a file, whichever of its names `path` is (its canonical path; the absolute
    // path of a file that does not exist).
    static QString fileKey(const QString &path);
    // How many connections of this program hold the file `path` open.
    static int connectionsTo(const QString &path);

    // Opens the empty file `path` that the caller has just made, to build a new database in it.
    void openEmpty(const QString &path);

private:
    // Connects to `path` and holds it; `probe` first reads the file's schema, so that a file that
    // is not a database fails here (a read-only connection that meets a journal left by a stopped
    // writer has it rolled back and connects again when `mayRollBack`).
    void connectTo(const QString &path, bool readOnly, bool probe, bool mayRollBack = true);

    QSqlDatabase m_db;
    QString m_connectionName;
    QString m_path;
    QString m_heldKey;
    int m_depth = 0;
    bool m_readOnly = false;
};

// A new database file, built under a temporary name beside its final one and put in place by
// finish(), so that a creation that stops leaves no half-made file, and an existing file of the
// name is never replaced (ErrDatabaseExists).
class NewDatabaseFile {
public:
    explicit NewDatabaseFile(const QString &path);
    ~NewDatabaseFile();
    NewDatabaseFile(const NewDatabaseFile &) = delete;
    NewDatabaseFile &operator=(const NewDatabaseFile &) = delete;

    Database &database() { return m_db; }
    // Closes the database and gives the file its name.
    void finish();

private:
    QString m_path;
    QString m_temp;
    Database m_db;
    bool m_finished = false;
};

// Writes a compacted copy of the database file `source` into the new file `target`. Refuses a
// source that this program holds open (ErrFileInUse) and a target that exists (ErrDatabaseExists);
// the source is only read.
void compactFile(const QString &source, const QString &target);

// What repairFile found and did.
struct RepairReport {
    // The integrity check passes after the repair.
    bool sound = false;
    // Some rows could not be read and are not in the repaired file.
    bool rowsLost = false;
    // Where the damaged file was kept when it had to be replaced by what could be read of it.
    QString damagedCopy;
    // What the integrity check still finds when the file could not be repaired.
    QStringList problems;
};

// Checks the database file `path` and repairs it in place: a sound file is rebuilt, a file with
// damaged indexes gets them rebuilt, and a file with damaged tables is replaced by a copy of what
// can still be read (the damaged file kept beside it). Refuses a file this program holds open.
RepairReport repairFile(const QString &path);

} // namespace data
