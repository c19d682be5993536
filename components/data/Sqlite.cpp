#include "components/data/Sqlite.h"

#include "components/data/DataError.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace data {

namespace {

// Primary result codes of the engine.
constexpr int kError = 1;
constexpr int kPerm = 3;
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kReadOnly = 8;
constexpr int kIoErr = 10;
constexpr int kIoErrWrite = kIoErr | (3 << 8);
constexpr int kCorrupt = 11;
constexpr int kFull = 13;
constexpr int kCantOpen = 14;
constexpr int kConstraint = 19;
constexpr int kTooBig = 18;
constexpr int kAuth = 23;
constexpr int kNotADb = 26;

// How long a connection waits for another connection's lock before it gives up.
constexpr int kBusyTimeoutMs = 3000;

QString quoted(const QSqlDatabase &db, const QString &identifier)
{
    return db.driver()->escapeIdentifier(identifier, QSqlDriver::FieldName);
}

QString checkName(const QString &table, const QString &field, const char *rule)
{
    return u"\""_s + table + u'.' + field + u':' + QLatin1String(rule) + u'"';
}

QSqlQuery run(QSqlDatabase &db, const QString &sql, const QString &path)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        throw Sqlite::error(q.lastError(), path);
    }
    return q;
}

} // namespace

QString Sqlite::driverName()
{
    return u"QSQLITE"_s;
}

void Sqlite::configure(QSqlDatabase &db, const QString &path, bool readOnly)
{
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

void Sqlite::startSession(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // The engine's own statements are not needed here; a refused setting changes nothing a user sees.
    q.exec(u"PRAGMA foreign_keys = OFF"_s);
}

bool Sqlite::looksLikeDatabase(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    if (f.size() == 0) {
        return true;
    }
    static const QByteArray magic("SQLite format 3\0", 16);
    return f.read(16) == magic;
}

QString Sqlite::columnDefinition(const QSqlDatabase &db, const QString &table, const FieldDef &field)
{
    const QString name = quoted(db, field.name);
    QString def = name;
    switch (field.type) {
    case FieldType::Text:
        def += u" TEXT COLLATE NOCASE CONSTRAINT "_s + checkName(table, field.name, "too-long") +
               u" CHECK (length("_s + name + u") <= "_s + QString::number(field.width) + u')';
        break;
    case FieldType::Memo: def += u" TEXT COLLATE NOCASE"_s; break;
    case FieldType::Integer:
        def += u" INTEGER CONSTRAINT "_s + checkName(table, field.name, "type") + u" CHECK (typeof("_s +
               name + u") IN ('integer', 'null'))"_s;
        break;
    case FieldType::Currency:
        // Exact amounts only: a whole number of ten-thousandths, never a floating-point number.
        def += u" CURRENCY CONSTRAINT "_s + checkName(table, field.name, "type") + u" CHECK (typeof("_s +
               name + u") IN ('integer', 'null'))"_s;
        break;
    case FieldType::DateTime:
        def += u" DATETIME CONSTRAINT "_s + checkName(table, field.name, "type") + u" CHECK ("_s + name +
               u" IS NULL OR (typeof("_s + name + u") = 'text' AND "_s + name +
               u" GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'))"_s;
        break;
    }
    if ((field.type == FieldType::Text || field.type == FieldType::Memo) && !field.allowZeroLength) {
        def += u" CONSTRAINT "_s + checkName(table, field.name, "zero-length") + u" CHECK ("_s + name +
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
        // "CHECK constraint failed: Table.Field:rule"
        static const QString prefix = u"CHECK constraint failed: "_s;
        if (text.startsWith(prefix)) {
            const QString name = text.mid(prefix.size());
            const qsizetype colon = name.lastIndexOf(u':');
            const QString field = name.left(colon);
            const QString rule = name.mid(colon + 1);
            if (rule == u"zero-length"_s) {
                return dataError(ErrZeroLength, field);
            }
            if (rule == u"too-long"_s) {
                return dataError(ErrFieldTooSmall);
            }
            if (rule == u"type"_s) {
                return dataError(ErrFieldType, field);
            }
        }
        break;
    }
    case kBusy:
    case kLocked: return dataError(ErrLocked);
    case kReadOnly: return dataError(ErrReadOnly);
    case kIoErr:
        // A write the system refused: most often a full disk or a file that may not grow.
        return dataError(code == kIoErrWrite ? ErrDiskFull : ErrDiskIo);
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
            if (!q.exec(item.sql)) {
                complete = false;
            }
        }
    }
    if (!target.commit()) {
        throw error(target.lastError(), target.databaseName());
    }
    return complete;
}

} // namespace data
