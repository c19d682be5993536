#include "components/data/Database.h"
#include "components/basic/Numbers.h"
#include "components/data/DataError.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using data::FieldType;
using datatest::makeDatabase;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

int openError(const QString &file)
{
    data::Database db;
    try {
        db.open(file);
    } catch (const basic::BasicError &e) {
        return e.number();
    }
    return 0;
}

TEST_F(DatabaseTest, OpeningNeverCreatesAndRefusesWhatIsNotADatabase)
{
    makeDatabase(path(u"good.db"_s), datatest::peopleTable(), {});
    QFile text(path(u"notes.txt"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Dear client, this is a letter and not a database.\n");
    text.close();
    QDir(dir.path()).mkdir(u"folder.db"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"pipe.db"_s)).constData(), 0600), 0);

    struct Case {
        QString name;
        int error;
    };
    for (const Case &c :
         {Case{u"good.db"_s, 0}, Case{u"missing.db"_s, data::ErrFileNotFound},
          Case{u"notes.txt"_s, data::ErrNotADatabase}, Case{u"folder.db"_s, data::ErrCannotOpen},
          Case{u"pipe.db"_s, data::ErrCannotOpen}}) {
        EXPECT_EQ(openError(path(c.name)), c.error) << c.name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path(u"missing.db"_s)));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("Dear client, this is a letter and not a database.\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
}

// A pipe or a folder under the name of a file the engine keeps beside the database (its journal,
// its log, the log's index) is refused by name before the engine opens anything; one that turns up
// while the database is open fails the statement that meets it, and nothing waits for it.
TEST_F(DatabaseTest, APipeOrAFolderBesideTheDatabaseIsRefusedAndNeverWaitedFor)
{
    makeDatabase(path(u"people.db"_s), datatest::peopleTable(), {});
    for (const char *beside : {"-journal", "-wal", "-shm"}) {
        for (const bool pipe : {true, false}) {
            const QString name = path(u"people.db"_s + QLatin1String(beside));
            SCOPED_TRACE(name.toStdString() + (pipe ? " pipe" : " folder"));
            ASSERT_TRUE(pipe ? ::mkfifo(QFile::encodeName(name).constData(), 0600) == 0 : QDir().mkdir(name));
            data::Database db;
            try {
                db.open(path(u"people.db"_s));
                ADD_FAILURE() << "opened";
            } catch (const basic::BasicError &e) {
                EXPECT_EQ(e.number(), data::ErrCannotOpen);
                EXPECT_TRUE(e.description().contains(name)) << e.description().toStdString();
            }
            ASSERT_TRUE(pipe ? QFile::remove(name) : QDir().rmdir(name));
        }
    }

    const QString journal = path(u"people.db-journal"_s);
    const int status = testsupport::runInChild([&] {
        data::Database db;
        db.open(path(u"people.db"_s), true);
        ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
        EXPECT_THROW(db.run(u"SELECT count(*) FROM People"_s), basic::BasicError);
    });
    EXPECT_EQ(status, 0);
}

TEST_F(DatabaseTest, FieldRulesBecomeTheLayersErrors)
{
    const data::TableDef table{u"Log"_s,
                               {{u"Name"_s, FieldType::Text, 5, false},
                                {u"Note"_s, FieldType::Memo, 0, true},
                                {u"Count"_s, FieldType::Integer},
                                {u"Price"_s, FieldType::Currency},
                                {u"When"_s, FieldType::DateTime}}};
    makeDatabase(path(u"log.db"_s), table, {});
    data::Database db;
    db.open(path(u"log.db"_s));

    struct Case {
        QString field;
        QVariant value;
        int error;
        QString description;
    };
    const QList<Case> cases{
        {u"Name"_s, u""_s, data::ErrZeroLength, u"Field 'Log.Name' cannot be a zero-length string."_s},
        {u"Name"_s, u"abcdef"_s, data::ErrFieldTooSmall,
         u"The field 'Log.Name' is too small to accept the amount of data you attempted to add: it holds "
         "at most 5 characters. Try inserting or pasting less data."_s},
        {u"Name"_s, u"abcde"_s, 0, {}},
        {u"Note"_s, u""_s, 0, {}},
        {u"Count"_s, 1.5, data::ErrFieldType, u"Data type conversion error in field 'Log.Count'."_s},
        {u"Count"_s, u"12"_s, 0, {}},
        {u"Price"_s, 19.99, data::ErrFieldType, {}},
        {u"Price"_s, qint64(199900), 0, {}},
        {u"When"_s, u"yesterday"_s, data::ErrFieldType, {}},
        {u"When"_s, u"2026-12-14"_s, 0, {}},
        {u"When"_s, QVariant(), 0, {}},
    };
    for (const Case &c : cases) {
        int error = 0;
        QString description;
        try {
            db.insert(u"Log"_s, {{c.field, c.value}});
        } catch (const basic::BasicError &e) {
            error = e.number();
            description = e.description();
        }
        EXPECT_EQ(error, c.error) << c.field.toStdString() << " " << c.value.toString().toStdString();
        if (!c.description.isEmpty()) {
            EXPECT_EQ(description, c.description);
        }
    }
    // Texts compare without regard to letter case.
    db.insert(u"Log"_s, {{u"Name"_s, u"Acme"_s}});
    EXPECT_EQ(datatest::scalar(db, u"SELECT count(*) FROM Log WHERE Name = ?"_s, {u"ACME"_s}).toInt(), 1);
}

// Every connection, read-only ones too, turns stored amounts into cents as they are shown, so
// that a total the engine adds up is the total of the amounts shown; any value that is not a whole
// number comes back as it is, and a sum with one in it is no whole number.
TEST_F(DatabaseTest, ConnectionsCountAmountsInTheCentsShown)
{
    const qint64 amounts[] = {0,
                              49,
                              50,
                              -49,
                              -50,
                              12345,
                              17850,
                              -17850,
                              9999999,
                              std::numeric_limits<qint64>::max(),
                              std::numeric_limits<qint64>::min()};
    const data::TableDef table{u"Sales"_s, {{u"SubTotal"_s, FieldType::Currency}}};
    std::vector<datatest::Values> rows;
    for (const qint64 raw : amounts) {
        rows.push_back({{u"SubTotal"_s, raw}});
    }
    makeDatabase(path(u"sales.db"_s), table, rows);
    for (const bool readOnly : {false, true}) {
        data::Database db;
        db.open(path(u"sales.db"_s), readOnly);
        QSqlQuery q = db.run(u"SELECT SubTotal, cents(SubTotal) FROM Sales"_s);
        int seen = 0;
        while (q.next()) {
            const qint64 raw = q.value(0).toLongLong();
            EXPECT_EQ(q.value(1).toLongLong(), basic::Currency::fromRaw(raw).cents()) << raw;
            ++seen;
        }
        EXPECT_EQ(seen, int(std::size(amounts)));
        EXPECT_EQ(datatest::scalar(db,
                                   u"SELECT SUM(cents(SubTotal)) FROM Sales WHERE SubTotal BETWEEN ? AND ?"_s,
                                   {-20000, 20000}),
                  QVariant(qint64(0 + 0 + 1 + 0 - 1 + 123 + 179 - 179)));
        for (const QVariant &other : {QVariant(12.5), QVariant(u"12 pounds"_s)}) {
            EXPECT_EQ(datatest::scalar(db, u"SELECT cents(?)"_s, {other}), other) << readOnly;
        }
        EXPECT_TRUE(datatest::scalar(db, u"SELECT cents(NULL)"_s).isNull());
        EXPECT_EQ(datatest::scalar(
                      db, u"SELECT typeof(SUM(cents(x))) FROM (SELECT 100 AS x UNION ALL SELECT 'x')"_s),
                  QVariant(u"real"_s));
    }
}

TEST_F(DatabaseTest, NewFileIsPutInPlaceOnlyWhenFinished)
{
    {
        data::NewDatabaseFile unfinished(path(u"half.db"_s));
        unfinished.database().createTable(datatest::peopleTable());
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    makeDatabase(path(u"taken.db"_s), datatest::peopleTable(), {{{u"Name"_s, u"Kept"_s}}});
    try {
        data::NewDatabaseFile again(path(u"taken.db"_s));
        FAIL() << "an existing file was taken";
    } catch (const basic::BasicError &e) {
        EXPECT_EQ(e.number(), data::ErrDatabaseExists);
    }
    data::Database db;
    db.open(path(u"taken.db"_s));
    EXPECT_EQ(datatest::scalar(db, u"SELECT Name FROM People"_s).toString(), u"Kept"_s);
}

// The first bytes that say how the file keeps its commits: 1 in itself (a journal while writing),
// 2 in a log beside it.
int commitMode(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.seek(18) ? int(f.read(1).at(0)) : -1;
}

// Two writers share one file; a writer killed right after its commit loses nothing; and the last
// connection to close leaves the file alone, in the form every program and a read-only opening
// read.
TEST_F(DatabaseTest, WritersShareOneFileAndTheLastToCloseLeavesItAlone)
{
    const QString file = path(u"people.db"_s);
    makeDatabase(file, datatest::peopleTable(), {{{u"Name"_s, u"Ann"_s}}});
    const auto names = [&](data::Database &db) {
        return datatest::scalar(db,
                                u"SELECT group_concat(Name, ',') FROM (SELECT Name FROM People ORDER BY 1)"_s)
            .toString();
    };
    {
        data::Database a;
        data::Database b;
        a.open(file);
        b.open(file);
        a.insert(u"People"_s, {{u"Name"_s, u"Bob"_s}});
        EXPECT_EQ(names(b), u"Ann,Bob"_s);
        a.close();
        b.insert(u"People"_s, {{u"Name"_s, u"Cy"_s}});
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"people.db"_s});
    EXPECT_EQ(commitMode(file), 1);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        data::Database db;
        db.open(file);
        db.insert(u"People"_s, {{u"Name"_s, u"Dee"_s}});
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    {
        data::Database reader;
        reader.open(file, true);
        EXPECT_EQ(names(reader), u"Ann,Bob,Cy,Dee"_s);
    }
    {
        data::Database db;
        db.open(file);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"people.db"_s});
    EXPECT_EQ(commitMode(file), 1);
}

// A second connection of this program to a file it holds open keeps the locks of the first: the
// file is never opened outside the engine meanwhile (closing any handle of a file drops every lock
// the process holds on it). Another program that opens and closes the file then sees that it is not
// the last one and leaves its commit log in place.
TEST_F(DatabaseTest, ASecondConnectionKeepsTheFilesLocksForTheOthers)
{
    const QString file = path(u"people.db"_s);
    makeDatabase(file, datatest::peopleTable(), {{{u"Name"_s, u"Ann"_s}}});
    // The other program starts before this one opens anything, as a program of its own would.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        char c = 0;
        const bool told = ::read(go[0], &c, 1) == 1;
        data::Database db;
        db.open(file);
        db.insert(u"People"_s, {{u"Name"_s, u"Dee"_s}});
        db.close();
        ::_exit(told ? 0 : 1);
    }
    data::Database first;
    first.open(file);
    first.insert(u"People"_s, {{u"Name"_s, u"Bob"_s}});
    data::Database second;
    second.open(file);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(QFileInfo::exists(file + u"-wal"_s));
    second.insert(u"People"_s, {{u"Name"_s, u"Cy"_s}});
    second.close();
    first.close();
    ::close(go[0]);
    ::close(go[1]);
    data::Database reader;
    reader.open(file, true);
    EXPECT_EQ(datatest::scalar(reader, u"SELECT group_concat(Name, ',') FROM People"_s).toString(),
              u"Ann,Bob,Dee,Cy"_s);
    EXPECT_EQ(datatest::scalar(reader, u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
}

// Writes fail as on a full disk when the file may not grow (a file-size limit in a child process).
TEST_F(DatabaseTest, FullDiskIsReportedAndLeavesNoFile)
{
    const QString target = path(u"big.db"_s);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{rlim_t(16) * 1024, rlim_t(16) * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int code = 1;
        try {
            data::NewDatabaseFile file(target);
            data::Database &db = file.database();
            db.createTable({u"Big"_s, {{u"Text"_s, FieldType::Memo}}});
            for (int i = 0; i < 200; ++i) {
                db.insert(u"Big"_s, {{u"Text"_s, QString(1000, u'x')}});
            }
            file.finish();
        } catch (const basic::BasicError &e) {
            code = e.number() == data::ErrDiskFull ? 0 : 2;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
