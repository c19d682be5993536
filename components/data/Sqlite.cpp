#include "components/data/Sqlite.h"

#include "components/data/DataError.h"

#include "components/basic/Numbers.h"
#include "components/basic/Text.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace data {

namespace {

// Primary result codes of the engine.
constexpr int kError = 1;
constexpr int kPerm = 3;
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kReadOnly = 8;
// A read-only connection met the journal a writer stopped mid-transaction left beside the file.
constexpr int kReadOnlyRollback = kReadOnly | (3 << 8);
constexpr int kInterrupt = 9;
constexpr int kIoErr = 10;
constexpr int kIoErrWrite = kIoErr | (3 << 8);
// The shared index of the commit log beside the file could not grow.
constexpr int kIoErrShmSize = kIoErr | (19 << 8);
constexpr int kCorrupt = 11;
constexpr int kFull = 13;
constexpr int kCantOpen = 14;
constexpr int kConstraint = 19;
constexpr int kTooBig = 18;
constexpr int kAuth = 23;
constexpr int kNotADb = 26;

// How long a connection waits for another connection's lock before it gives up.
constexpr int kBusyTimeoutMs = 3000;

// The watch of running statements, on the thread that runs them: the engine tells when a statement
// starts to run (a trigger's work counts as part of the statement that fired it), and looks at the
// watch every few thousand steps; a statement that has run longer than its limit is stopped.
using Clock = std::chrono::steady_clock;
constexpr int kStepsBetweenLooks = 10000;
std::atomic<qint64> g_statementLimitMs{20000};
thread_local Clock::time_point t_started;
thread_local std::chrono::milliseconds t_limit{20000};

int statementRuns(unsigned type, void * /*context*/, void * /*statement*/, void *text)
{
    const auto *sql = static_cast<const char *>(text);
    if (type == SQLITE_TRACE_STMT && (sql == nullptr || sql[0] != '-' || sql[1] != '-')) {
        t_started = Clock::now();
    }
    return 0;
}

int watchStatement(void * /*context*/)
{
    return Clock::now() - t_started > t_limit ? 1 : 0;
}

// Every file the engine opens (the database, its journal, its log and the log's index) is opened
// without blocking and must be a plain file (or a folder, which the engine opens to flush): a pipe
// under one of those names would otherwise hold the engine for ever, at the start or at any later
// transaction. The system's own devices (its source of random numbers) stay open to it.
using EngineOpen = int (*)(const char *, int, int);
EngineOpen g_engineOpen = nullptr;

int openPlainFile(const char *path, int flags, int mode)
{
    const int fd = g_engineOpen(path, flags | O_NONBLOCK, mode);
    if (fd < 0) {
        return fd;
    }
    struct stat st {};
    const bool plain = ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
    if (!plain && std::strncmp(path, "/dev/", 5) != 0) {
        ::close(fd);
        errno = S_ISFIFO(st.st_mode) ? ENXIO : EINVAL;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

void guardEngineOpens()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
        if (vfs == nullptr || vfs->iVersion < 3 || vfs->xGetSystemCall == nullptr) {
            return;
        }
        g_engineOpen = reinterpret_cast<EngineOpen>(vfs->xGetSystemCall(vfs, "open"));
        if (g_engineOpen != nullptr) {
            vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openPlainFile));
        }
    });
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isValid() || db.driver() == nullptr) {
        return nullptr;
    }
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3 *const *>(v.constData());
}

QString quoted(const QSqlDatabase &db, const QString &identifier)
{
    return db.driver()->escapeIdentifier(identifier, QSqlDriver::FieldName);
}

QString checkName(const QString &table, const QString &field, const QString &rule)
{
    return u"\""_s + table + u'.' + field + u':' + rule + u'"';
}

QSqlQuery run(QSqlDatabase &db, const QString &sql, const QString &path,
              std::chrono::milliseconds limit = Sqlite::kMaintenanceLimit)
{
    QSqlQuery q(db);
    Sqlite::statementStarts(limit);
    if (!q.exec(sql)) {
        throw Sqlite::error(q.lastError(), path);
    }
    return q;
}

} // namespace

namespace {

// casefold(x): the text `x` with its letter case folded; other values as they are.
void caseFold(sqlite3_context *context, int /*count*/, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) != SQLITE_TEXT) {
        sqlite3_result_value(context, values[0]);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
    const int size = sqlite3_value_bytes(values[0]);
    QByteArray folded(text, size);
    if (std::all_of(folded.cbegin(), folded.cend(), [](char c) { return (c & 0x80) == 0; })) {
        folded = folded.toLower();
    } else {
        folded = basic::caseFolded(QString::fromUtf8(folded)).toUtf8();
    }
    sqlite3_result_text(context, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// cents(x): an amount stored in ten-thousandths as whole cents, by the one rule money is shown and
// totalled by (basic::Currency::cents()); any value that is not a whole number as it is.
void cents(sqlite3_context *context, int /*count*/, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) != SQLITE_INTEGER) {
        sqlite3_result_value(context, values[0]);
        return;
    }
    sqlite3_result_int64(context, basic::Currency::fromRaw(sqlite3_value_int64(values[0])).cents());
}

} // namespace

QString Sqlite::driverName()
{
    return u"QSQLITE"_s;
}

void Sqlite::configure(QSqlDatabase &db, const QString &path, bool readOnly)
{
    guardEngineOpens();
    // A URI with its mode: "rw" opens an existing file for reading and writing and never creates
    // one (the driver would create a missing file otherwise).
    QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    uri.setQuery(readOnly ? u"mode=ro"_s : u"mode=rw"_s);
    db.setDatabaseName(QString::fromLatin1(uri.toEncoded()));
    QString options = u"QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT="_s + QString::number(kBusyTimeoutMs);
    if (readOnly) {
        options += u";QSQLITE_OPEN_READONLY"_s;
    }
    db.setConnectOptions(options);
}

void Sqlite::startSession(QSqlDatabase &db, bool readOnly)
{
    if (sqlite3 *handle = handleOf(db)) {
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, statementRuns, nullptr);
        sqlite3_progress_handler(handle, kStepsBetweenLooks, watchStatement, nullptr);
        sqlite3_create_function_v2(handle, "casefold", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, caseFold,
                                   nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(handle, "cents", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, cents, nullptr, nullptr, nullptr);
    }
    QSqlQuery q(db);
    statementStarts();
    // The engine's own statements are not needed here; a refused setting changes nothing a user sees.
    q.exec(u"PRAGMA foreign_keys = OFF"_s);
    if (!readOnly) {
        // A commit is appended to the log and flushed once (FULL: a committed sale survives a power
        // cut), where a rollback journal flushes itself twice, the folder and the file. A file whose
        // log cannot be made (another program holds it in the old mode) keeps the journal.
        q.exec(u"PRAGMA journal_mode = WAL"_s);
        q.exec(u"PRAGMA synchronous = FULL"_s);
    }
}

void Sqlite::endSession(QSqlDatabase &db)
{
    QSqlQuery q(db);
    statementStarts();
    // Another connection still holding the file answers at once that it is busy: nobody waits.
    q.exec(u"PRAGMA busy_timeout = 0"_s);
    q.exec(u"PRAGMA journal_mode = DELETE"_s);
}

void Sqlite::statementStarts(std::chrono::milliseconds limit)
{
    t_started = Clock::now();
    t_limit = limit;
}

std::chrono::milliseconds Sqlite::statementLimit()
{
    return std::chrono::milliseconds(g_statementLimitMs.load());
}

std::chrono::milliseconds Sqlite::setStatementLimit(std::chrono::milliseconds limit)
{
    return std::chrono::milliseconds(g_statementLimitMs.exchange(limit.count()));
}

bool Sqlite::inTransaction(const QSqlDatabase &db)
{
    sqlite3 *handle = handleOf(db);
    return handle != nullptr && sqlite3_get_autocommit(handle) == 0;
}

std::vector<Sqlite::SchemaEntry> Sqlite::schema(QSqlDatabase &db, const QString &path)
{
    QSqlQuery q = run(db,
                      u"SELECT type, name, tbl_name, sql FROM sqlite_master "
                      "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"_s,
                      path, statementLimit());
    std::vector<SchemaEntry> entries;
    while (q.next()) {
        entries.push_back(
            {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    }
    if (q.lastError().isValid()) {
        throw error(q.lastError(), path);
    }
    QSqlQuery withoutRowKeys =
        run(db, u"SELECT name FROM pragma_table_list WHERE schema = 'main' AND wr"_s, path, statementLimit());
    while (withoutRowKeys.next()) {
        const QString name = withoutRowKeys.value(0).toString();
        for (SchemaEntry &entry : entries) {
            entry.withoutRowKey = entry.withoutRowKey || (entry.type == u"table"_s && entry.name == name);
        }
    }
    if (withoutRowKeys.lastError().isValid()) {
        throw error(withoutRowKeys.lastError(), path);
    }
    return entries;
}

bool Sqlite::rollBackLeftJournal(const QSqlError &e, const QString &path)
{
    bool ok = false;
    if (e.nativeErrorCode().toInt(&ok) != kReadOnlyRollback || !ok) {
        return false;
    }
    // The engine rolls a left journal back at the first read of a connection that may write; nothing
    // else is set up on this one (no log switched on), and it closes at once.
    static std::atomic<int> counter{0};
    const QString name = u"varnol-rollback-"_s + QString::number(++counter);
    bool rolledBack = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driverName(), name);
        configure(db, path, false);
        if (db.open()) {
            QSqlQuery q(db);
            statementStarts();
            rolledBack = q.exec(u"SELECT count(*) FROM sqlite_master"_s);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rolledBack;
}

QString Sqlite::columnDefinition(const QSqlDatabase &db, const QString &table, const FieldDef &field)
{
    const QString name = quoted(db, field.name);
    QString def = name;
    switch (field.type) {
    case FieldType::Text:
        def += u" TEXT COLLATE NOCASE CONSTRAINT "_s +
               checkName(table, field.name, u"too-long:"_s + QString::number(field.width)) +
               u" CHECK (length("_s + name + u") <= "_s + QString::number(field.width) + u')';
        break;
    case FieldType::Memo: def += u" TEXT COLLATE NOCASE"_s; break;
    case FieldType::Integer:
        def += u" INTEGER CONSTRAINT "_s + checkName(table, field.name, u"type"_s) + u" CHECK (typeof("_s +
               name + u") IN ('integer', 'null'))"_s;
        break;
    case FieldType::Currency:
        // Exact amounts only: a whole number of ten-thousandths, never a floating-point number.
        def += u" CURRENCY CONSTRAINT "_s + checkName(table, field.name, u"type"_s) + u" CHECK (typeof("_s +
               name + u") IN ('integer', 'null'))"_s;
        break;
    case FieldType::DateTime:
        def += u" DATETIME CONSTRAINT "_s + checkName(table, field.name, u"type"_s) + u" CHECK ("_s + name +
               u" IS NULL OR (typeof("_s + name + u") = 'text' AND "_s + name +
               u" GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'))"_s;
        break;
    }
    if ((field.type == FieldType::Text || field.type == FieldType::Memo) && !field.allowZeroLength) {
        def += u" CONSTRAINT "_s + checkName(table, field.name, u"zero-length"_s) + u" CHECK ("_s + name +
               u" <> '')"_s;
    }
    return def;
}

basic::BasicError Sqlite::error(const QSqlError &e, const QString &path)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    const int primary = ok ? (code & 0xff) : -1;
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    switch (primary) {
    case kConstraint: {
        // "CHECK constraint failed: Table.Field:rule", the width after the rule "too-long" (files made
        // before it was written there have none).
        static const QRegularExpression check(
            u"^CHECK constraint failed: (.*):(zero-length|too-long|type)(?::(\\d+))?$"_s);
        const QRegularExpressionMatch m = check.match(text);
        if (m.hasMatch()) {
            const QString field = m.captured(1);
            const QString rule = m.captured(2);
            if (rule == u"zero-length"_s) {
                return dataError(ErrZeroLength, field);
            }
            if (rule == u"too-long"_s) {
                return fieldTooSmall(field, m.captured(3).toInt());
            }
            return dataError(ErrFieldType, field);
        }
        break;
    }
    case kBusy:
    case kLocked: return dataError(ErrLocked);
    case kReadOnly: return dataError(ErrReadOnly);
    case kInterrupt: return dataError(ErrTooLong, QString::number(double(t_limit.count()) / 1000.0));
    case kIoErr:
        // A write the system refused: most often a full disk or a file that may not grow.
        return dataError(code == kIoErrWrite || code == kIoErrShmSize ? ErrDiskFull : ErrDiskIo);
    case kCorrupt: return dataError(ErrDamaged, path);
    case kFull:
    case kTooBig: return dataError(ErrDiskFull);
    case kPerm:
    case kAuth:
    case kCantOpen: return dataError(ErrCannotOpen, path);
    case kNotADb: return dataError(ErrNotADatabase, path);
    case kError:
        if (text.startsWith(u"no such table: "_s)) {
            return dataError(ErrTableNotFound, text.mid(15));
        }
        break;
    default: break;
    }
    return dataError(ErrEngine, text);
}

QStringList Sqlite::integrityCheck(QSqlDatabase &db)
{
    QSqlQuery q = run(db, u"PRAGMA integrity_check(100)"_s, db.databaseName());
    QStringList problems;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != u"ok"_s) {
            problems.append(line);
        }
    }
    return problems;
}

void Sqlite::compactInto(QSqlDatabase &db, const QString &target)
{
    QSqlQuery q(db);
    q.prepare(u"VACUUM INTO ?"_s);
    q.addBindValue(target);
    statementStarts(kMaintenanceLimit);
    if (!q.exec()) {
        throw error(q.lastError(), target);
    }
}

void Sqlite::rebuild(QSqlDatabase &db)
{
    run(db, u"REINDEX"_s, db.databaseName());
    run(db, u"VACUUM"_s, db.databaseName());
}

bool Sqlite::salvageInto(QSqlDatabase &source, QSqlDatabase &target)
{
    struct Item {
        QString type;
        QString name;
        QString sql;
    };
    std::vector<Item> items;
    {
        QSqlQuery q = run(source,
                          u"SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                          "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type = 'index', rowid"_s,
                          source.databaseName());
        while (q.next()) {
            items.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
        }
    }
    bool complete = true;
    const QString key = rowKey();
    target.transaction();
    for (const Item &item : items) {
        if (item.type != u"table"_s) {
            continue;
        }
        run(target, item.sql, target.databaseName());
        QSqlQuery read(source);
        read.setForwardOnly(true);
        statementStarts(kMaintenanceLimit);
        if (!read.exec(u"SELECT "_s + key + u", * FROM "_s + quoted(source, item.name))) {
            complete = false;
            continue;
        }
        const QSqlRecord shape = read.record();
        QStringList names{key};
        QStringList marks{u"?"_s};
        for (int i = 1; i < shape.count(); ++i) {
            names.append(quoted(target, shape.fieldName(i)));
            marks.append(u"?"_s);
        }
        QSqlQuery write(target);
        write.prepare(u"INSERT INTO "_s + quoted(target, item.name) + u" ("_s + names.join(u", "_s) +
                      u") VALUES ("_s + marks.join(u", "_s) + u')');
        while (read.next()) {
            for (int i = 0; i < shape.count(); ++i) {
                write.addBindValue(read.value(i));
            }
            if (!write.exec()) {
                complete = false;
            }
        }
        // A read that stopped before the end met a damaged page: the rows behind it are lost.
        if (read.lastError().isValid()) {
            complete = false;
        }
    }
    for (const Item &item : items) {
        if (item.type != u"table"_s) {
            QSqlQuery q(target);
            statementStarts(kMaintenanceLimit);
            if (!q.exec(item.sql)) {
                complete = false;
            }
        }
    }
    statementStarts(kMaintenanceLimit);
    if (!target.commit()) {
        throw error(target.lastError(), target.databaseName());
    }
    return complete;
}

QString Sqlite::keyColumnDefinition(const QSqlDatabase &db)
{
    return quoted(db, keyColumn()) + u" INTEGER PRIMARY KEY AUTOINCREMENT"_s;
}

namespace {

// A query about the table `table` of the schema, run.
QSqlQuery aboutTable(QSqlDatabase &db, const QString &sql, const QString &table, const QString &path)
{
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(table);
    Sqlite::statementStarts();
    if (!q.exec()) {
        throw Sqlite::error(q.lastError(), path);
    }
    return q;
}

// The statement that made the table `table`; "" when there is no such table.
QString tableStatement(QSqlDatabase &db, const QString &table, const QString &path)
{
    QSqlQuery q =
        aboutTable(db, u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"_s, table, path);
    return q.next() ? q.value(0).toString() : QString();
}

struct ColumnInfo {
    QString name;
    QString type;
    int primaryKey = 0;
};

std::vector<ColumnInfo> columnsOf(QSqlDatabase &db, const QString &table, const QString &path)
{
    QSqlQuery q = aboutTable(db, u"SELECT name, type, pk FROM pragma_table_info(?)"_s, table, path);
    std::vector<ColumnInfo> columns;
    while (q.next()) {
        columns.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()});
    }
    return columns;
}

// The parts of a CREATE TABLE statement: the text before its list of columns, the list's items (the
// text between the outer parentheses, split at the commas outside quotes, comments and inner
// parentheses), and the text after the list. False when the statement cannot be read so.
bool splitTableStatement(const QString &sql, QString *head, QStringList *items, QString *tail)
{
    int depth = 0;
    qsizetype open = -1;
    qsizetype itemStart = -1;
    items->clear();
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar end = c == u'[' ? QChar(u']') : c;
            const qsizetype closing = sql.indexOf(end, i + 1);
            if (closing < 0) {
                return false;
            }
            i = closing;
        } else if (c == u'-' && sql.mid(i, 2) == u"--"_s) {
            const qsizetype eol = sql.indexOf(u'\n', i);
            i = eol < 0 ? sql.size() : eol;
        } else if (c == u'/' && sql.mid(i, 2) == u"/*"_s) {
            const qsizetype closing = sql.indexOf(u"*/"_s, i + 2);
            if (closing < 0) {
                return false;
            }
            i = closing + 1;
        } else if (c == u'(') {
            if (depth == 0) {
                open = i;
                itemStart = i + 1;
            }
            ++depth;
        } else if (c == u')') {
            --depth;
            if (depth == 0) {
                items->append(sql.mid(itemStart, i - itemStart));
                *head = sql.left(open);
                *tail = sql.mid(i + 1);
                return open >= 0;
            }
        } else if (c == u',' && depth == 1) {
            items->append(sql.mid(itemStart, i - itemStart));
            itemStart = i + 1;
        }
    }
    return false;
}

bool isTableConstraint(const QString &item)
{
    static const QStringList words{u"CONSTRAINT"_s, u"PRIMARY"_s, u"UNIQUE"_s, u"CHECK"_s, u"FOREIGN"_s};
    const QString first = item.trimmed().section(QRegularExpression(u"[\\s(]"_s), 0, 0).toUpper();
    return words.contains(first);
}

} // namespace

bool Sqlite::hasStableKeys(QSqlDatabase &db, const QString &table, const QString &path)
{
    int keys = 0;
    bool integerKey = false;
    for (const ColumnInfo &c : columnsOf(db, table, path)) {
        if (c.primaryKey > 0) {
            ++keys;
            integerKey = c.type.compare(u"INTEGER"_s, Qt::CaseInsensitive) == 0;
        }
    }
    return keys == 1 && integerKey &&
           tableStatement(db, table, path).contains(u"AUTOINCREMENT"_s, Qt::CaseInsensitive);
}

bool Sqlite::giveStableKeys(QSqlDatabase &db, const QString &table, const QString &path)
{
    const QString statement = tableStatement(db, table, path);
    const std::vector<ColumnInfo> columns = columnsOf(db, table, path);
    QString head;
    QStringList items;
    QString tail;
    if (statement.isEmpty() || !statement.startsWith(u"CREATE TABLE"_s, Qt::CaseInsensitive) ||
        !splitTableStatement(statement, &head, &items, &tail)) {
        return false;
    }
    for (const ColumnInfo &c : columns) {
        if (c.primaryKey > 0 || c.name.compare(keyColumn(), Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    if (tail.contains(u"WITHOUT"_s, Qt::CaseInsensitive)) {
        return false;
    }
    qsizetype at = 0;
    while (at < items.size() && !isTableConstraint(items.at(at))) {
        ++at;
    }
    items.insert(at, u' ' + keyColumnDefinition(db));
    const QString rebuilt = quoted(db, table + u"~rebuilt"_s);
    QStringList indexes;
    QSqlQuery q = aboutTable(
        db, u"SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"_s,
        table, path);
    while (q.next()) {
        indexes.append(q.value(0).toString());
    }
    // A statement still reading the schema would keep the table from being dropped.
    q.finish();
    QStringList names;
    for (const ColumnInfo &c : columns) {
        names.append(quoted(db, c.name));
    }
    const QString list = names.join(u", "_s);
    run(db, u"CREATE TABLE "_s + rebuilt + u" ("_s + items.join(u',') + u')' + tail, path);
    // Each row keeps its key as it was.
    run(db,
        u"INSERT INTO "_s + rebuilt + u" ("_s + quoted(db, keyColumn()) + u", "_s + list + u") SELECT "_s +
            rowKey() + u", "_s + list + u" FROM "_s + quoted(db, table),
        path);
    run(db, u"DROP TABLE "_s + quoted(db, table), path);
    run(db, u"ALTER TABLE "_s + rebuilt + u" RENAME TO "_s + quoted(db, table), path);
    for (const QString &index : indexes) {
        run(db, index, path);
    }
    return true;
}

} // namespace data
