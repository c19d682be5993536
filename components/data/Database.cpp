#include "components/data/Database.h"

#include "components/data/DataError.h"
#include "components/data/Sqlite.h"
#include "components/data/Transaction.h"
#include "components/files/FileWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <map>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace data {

namespace {

std::map<QString, int> &heldFiles()
{
    static std::map<QString, int> files;
    return files;
}

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return u"varnol-data-"_s + QString::number(++counter);
}

// An existing path that is not a regular file (a folder, a pipe, a device) is never opened: reading
// a pipe would wait for ever.
void checkOpenable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        throw dataError(ErrFileNotFound, path);
    }
    if (!info.isFile()) {
        throw dataError(ErrCannotOpen, path);
    }
    if (!info.isReadable()) {
        throw dataError(ErrCannotOpen, path);
    }
    // Whether the file is a database the engine tells at the first read. The file is never opened
    // here: closing any descriptor of a file gives up every lock the process holds on it, those of
    // its open connections too, and another program would then take the file from under them.
}

// The files the engine keeps beside a database (its journal, its log and the log's index) must be
// plain files too when they are there: the engine reads a journal it finds, and a pipe under its
// name would hold the open for ever. Looked at without opening them.
void checkFilesBeside(const QString &path)
{
    for (const char *beside : {"-journal", "-wal", "-shm"}) {
        const QString name = path + QLatin1String(beside);
        struct stat st {};
        if (::stat(QFile::encodeName(name).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            throw dataError(ErrCannotOpen, name);
        }
    }
}

// Gives the finished file `temp` the name `path` unless a file of that name exists.
void placeWithoutReplacing(const QString &temp, const QString &path)
{
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(path);
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return;
    }
    const int err = errno;
    if (err == EEXIST) {
        throw dataError(ErrDatabaseExists);
    }
    // A file system without hard links: a rename after the test.
    if (QFileInfo::exists(path)) {
        throw dataError(ErrDatabaseExists);
    }
    if (!QFile::rename(temp, path)) {
        throw dataError(err == ENOSPC ? ErrDiskFull : ErrReadOnly);
    }
}

// A new, empty file beside `path` (hidden, never taken for it), that the caller removes.
QString temporaryBeside(const QString &path)
{
    QString reason;
    QString name = files::newFileBeside(path, &reason);
    if (name.isEmpty()) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            throw dataError(ErrFileNotFound, folder);
        }
        throw basic::BasicError(ErrReadOnly,
                                u"Cannot write in the folder "_s + folder + u": "_s + reason + u'.',
                                u"Database engine"_s);
    }
    return name;
}

QString savepointName(int depth)
{
    return u"varnol_"_s + QString::number(depth);
}

void removeFileAndJournal(const QString &path)
{
    QFile::remove(path);
    for (const char *beside : {"-journal", "-wal", "-shm"}) {
        QFile::remove(path + QLatin1String(beside));
    }
}

} // namespace

Database::Database() : m_connectionName(nextConnectionName()) {}

Database::~Database()
{
    close();
}

void Database::open(const QString &path, bool readOnly)
{
    close();
    checkOpenable(path);
    connectTo(path, readOnly, true);
}

void Database::openEmpty(const QString &path)
{
    close();
    connectTo(path, false, false);
}

void Database::connectTo(const QString &path, bool readOnly, bool probe, bool mayRollBack)
{
    checkFilesBeside(path);
    m_db = QSqlDatabase::addDatabase(Sqlite::driverName(), m_connectionName);
    Sqlite::configure(m_db, path, readOnly);
    if (!m_db.open()) {
        const basic::BasicError e = Sqlite::error(m_db.lastError(), path);
        close();
        throw e;
    }
    m_path = path;
    if (probe) {
        // The engine reads the file's first page only when asked: a file that is not a database, or
        // one damaged there, shows here.
        QSqlQuery query(m_db);
        Sqlite::statementStarts();
        if (!query.exec(u"SELECT count(*) FROM sqlite_master"_s)) {
            const QSqlError failure = query.lastError();
            query = QSqlQuery();
            close();
            // A journal left by a writer stopped mid-transaction is rolled back first.
            if (readOnly && mayRollBack && Sqlite::rollBackLeftJournal(failure, path)) {
                connectTo(path, readOnly, probe, false);
                return;
            }
            throw Sqlite::error(failure, path);
        }
    }
    Sqlite::startSession(m_db, readOnly);
    m_readOnly = readOnly;
    m_heldKey = fileKey(path);
    ++heldFiles()[m_heldKey];
}

void Database::close()
{
    if (!m_heldKey.isEmpty()) {
        auto it = heldFiles().find(m_heldKey);
        if (it != heldFiles().end() && --it->second <= 0) {
            heldFiles().erase(it);
        }
        m_heldKey.clear();
    }
    if (m_db.isValid()) {
        if (m_db.isOpen() && !m_readOnly) {
            Sqlite::endSession(m_db);
        }
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_path.clear();
    m_depth = 0;
}

bool Database::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

QString Database::fileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool Database::isHeldOpen(const QString &path)
{
    return heldFiles().count(fileKey(path)) > 0;
}

int Database::connectionsTo(const QString &path)
{
    const auto it = heldFiles().find(fileKey(path));
    return it == heldFiles().end() ? 0 : it->second;
}

QString Database::quoted(const QString &identifier) const
{
    return m_db.driver()->escapeIdentifier(identifier, QSqlDriver::TableName);
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values)
{
    if (!isOpen()) {
        throw dataError(ErrEngine, u"The database is not open."_s);
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw Sqlite::error(q.lastError(), m_path);
    }
    for (const QVariant &v : values) {
        q.addBindValue(v);
    }
    Sqlite::statementStarts();
    if (!q.exec()) {
        throw Sqlite::error(q.lastError(), m_path);
    }
    return q;
}

QStringList Database::tableNames()
{
    QSqlQuery q = run(u"SELECT name FROM sqlite_master WHERE type = 'table'"_s);
    QStringList names;
    while (q.next()) {
        names.append(q.value(0).toString());
    }
    if (q.lastError().isValid()) {
        throw Sqlite::error(q.lastError(), m_path);
    }
    return names;
}

QStringList Database::fieldNames(const QString &table)
{
    QSqlQuery q = run(u"SELECT * FROM "_s + quoted(table) + u" WHERE 0"_s);
    const QSqlRecord r = q.record();
    QStringList names;
    for (int i = 0; i < r.count(); ++i) {
        if (r.fieldName(i).compare(Sqlite::keyColumn(), Qt::CaseInsensitive) != 0) {
            names.append(r.fieldName(i));
        }
    }
    return names;
}

std::vector<Sqlite::SchemaEntry> Database::schema()
{
    if (!isOpen()) {
        throw dataError(ErrEngine, u"The database is not open."_s);
    }
    return Sqlite::schema(m_db, m_path);
}

bool Database::hasStableKeys(const QString &table)
{
    return Sqlite::hasStableKeys(m_db, table, m_path);
}

bool Database::giveStableKeys(const QString &table)
{
    Transaction t(*this);
    if (!Sqlite::giveStableKeys(m_db, table, m_path)) {
        return false;
    }
    t.commit();
    return true;
}

void Database::createTable(const TableDef &table)
{
    QStringList columns;
    for (const FieldDef &f : table.fields) {
        columns.append(Sqlite::columnDefinition(m_db, table.name, f));
    }
    columns.append(Sqlite::keyColumnDefinition(m_db));
    run(u"CREATE TABLE "_s + quoted(table.name) + u" ("_s + columns.join(u", "_s) + u')');
}

void Database::createIndex(const IndexDef &index)
{
    QStringList fields;
    for (const QString &f : index.fields) {
        fields.append(quoted(f));
    }
    run(u"CREATE INDEX IF NOT EXISTS "_s + quoted(index.name) + u" ON "_s + quoted(index.table) + u" ("_s +
        fields.join(u", "_s) + u')');
}

qint64 Database::insert(const QString &table, const std::vector<std::pair<QString, QVariant>> &values)
{
    QStringList names;
    QStringList marks;
    QVariantList bound;
    for (const auto &[name, value] : values) {
        names.append(quoted(name));
        marks.append(u"?"_s);
        bound.append(value);
    }
    const QString sql = values.empty()
                            ? QString(u"INSERT INTO "_s + quoted(table) + u" DEFAULT VALUES"_s)
                            : QString(u"INSERT INTO "_s + quoted(table) + u" ("_s + names.join(u", "_s) +
                                      u") VALUES ("_s + marks.join(u", "_s) + u')');
    QSqlQuery q = run(sql, bound);
    return q.lastInsertId().toLongLong();
}

void Database::transaction()
{
    if (m_depth == 0) {
        run(Sqlite::beginWriteSql());
    } else {
        run(u"SAVEPOINT "_s + savepointName(m_depth));
    }
    ++m_depth;
}

void Database::commit()
{
    if (m_depth == 0) {
        throw dataError(ErrEngine, u"There is no transaction to commit."_s);
    }
    --m_depth;
    if (m_depth > 0) {
        run(u"RELEASE SAVEPOINT "_s + savepointName(m_depth));
        return;
    }
    // The engine ends a transaction by itself after some failures (a full disk, a stopped
    // statement): then nothing of the work is stored, and the caller must hear of it.
    if (!Sqlite::inTransaction(m_db)) {
        throw dataError(ErrEngine, u"The change was undone by the database engine after an error."_s);
    }
    try {
        run(u"COMMIT"_s);
    } catch (...) {
        QSqlQuery undo(m_db);
        undo.exec(u"ROLLBACK"_s);
        throw;
    }
}

void Database::rollback()
{
    if (m_depth == 0 || !isOpen()) {
        m_depth = 0;
        return;
    }
    --m_depth;
    // A transaction the engine already ended after an error has nothing left to undo, so a failure
    // here says nothing.
    QSqlQuery undo(m_db);
    if (m_depth == 0) {
        undo.exec(u"ROLLBACK"_s);
    } else {
        undo.exec(u"ROLLBACK TO SAVEPOINT "_s + savepointName(m_depth));
        undo.exec(u"RELEASE SAVEPOINT "_s + savepointName(m_depth));
    }
}

NewDatabaseFile::NewDatabaseFile(const QString &path) : m_path(path)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        throw dataError(ErrDatabaseExists);
    }
    m_temp = temporaryBeside(path);
    try {
        m_db.openEmpty(m_temp);
    } catch (...) {
        removeFileAndJournal(m_temp);
        throw;
    }
}

NewDatabaseFile::~NewDatabaseFile()
{
    if (!m_finished) {
        m_db.close();
        removeFileAndJournal(m_temp);
    }
}

void NewDatabaseFile::finish()
{
    m_db.close();
    placeWithoutReplacing(m_temp, m_path);
    m_finished = true;
}

void compactFile(const QString &source, const QString &target)
{
    if (Database::isHeldOpen(source)) {
        throw dataError(ErrFileInUse, source);
    }
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        throw dataError(ErrDatabaseExists);
    }
    // Opened for reading and writing although only read: the engine compacts a file opened
    // read-only many times more slowly.
    Database db;
    db.open(source);
    const QString temp = temporaryBeside(target);
    // The engine writes into a file that does not exist yet.
    QFile::remove(temp);
    try {
        Sqlite::compactInto(db.connection(), temp);
        db.close();
        placeWithoutReplacing(temp, target);
    } catch (...) {
        db.close();
        removeFileAndJournal(temp);
        throw;
    }
}

RepairReport repairFile(const QString &path)
{
    if (Database::isHeldOpen(path)) {
        throw dataError(ErrFileInUse, path);
    }
    RepairReport report;
    {
        Database db;
        db.open(path);
        QStringList problems = Sqlite::integrityCheck(db.connection());
        if (problems.isEmpty()) {
            Sqlite::rebuild(db.connection());
            report.problems = Sqlite::integrityCheck(db.connection());
            report.sound = report.problems.isEmpty();
            return report;
        }
        // Damaged indexes are rebuilt from their tables.
        QSqlQuery reindex(db.connection());
        if (reindex.exec(u"REINDEX"_s)) {
            problems = Sqlite::integrityCheck(db.connection());
            if (problems.isEmpty()) {
                report.sound = true;
                return report;
            }
        }
    }
    // Damaged tables: what can still be read goes into a new file, which takes the damaged file's
    // place; the damaged file is kept beside it.
    const QString temp = temporaryBeside(path);
    try {
        bool complete = false;
        {
            Database source;
            source.open(path, true);
            Database target;
            target.openEmpty(temp);
            complete = Sqlite::salvageInto(source.connection(), target.connection());
            report.problems = Sqlite::integrityCheck(target.connection());
        }
        if (!report.problems.isEmpty()) {
            removeFileAndJournal(temp);
            return report;
        }
        QString kept = path + u".damaged"_s;
        for (int n = 2; QFileInfo::exists(kept); ++n) {
            kept = path + u".damaged"_s + QString::number(n);
        }
        if (!QFile::rename(path, kept)) {
            throw dataError(ErrReadOnly, path);
        }
        if (!QFile::rename(temp, path)) {
            QFile::rename(kept, path);
            throw dataError(ErrReadOnly, path);
        }
        report.sound = true;
        report.rowsLost = !complete;
        report.damagedCopy = kept;
    } catch (...) {
        removeFileAndJournal(temp);
        throw;
    }
    return report;
}

} // namespace data
