/*
 * Tests compactFile and repairFile on a fresh 2000-row People database with an index on Name,
 * built in a temporary folder for each test. damage() looks up where a table or index begins in
 * sqlite_master and overwrites bytes of that page in the file itself, so repairFile has real
 * damage to work on. count() opens its own Database on a file, so each count reads what that file
 * holds on disk. Each test also checks the refusals: a file held open, an existing target, a
 * missing source and a file that is not a database.
 */
#include "components/data/DataError.h"
#include "components/data/Database.h"
#include "tests/data/DataTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using datatest::errorOf;

namespace {

class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = dir.filePath(u"people.db"_s);
        std::vector<datatest::Values> rows;
        rows.reserve(2000);
        for (int i = 0; i < 2000; ++i) {
            rows.push_back({{u"Name"_s, u"Person %1"_s.arg(i)}, {u"Age"_s, i}});
        }
        datatest::makeDatabase(source, datatest::peopleTable(), rows,
                               {{u"PeopleName"_s, u"People"_s, {u"Name"_s}}});
    }

    // A Database of its own for each call, so the count does not depend on any opening the test
    // keeps.
    static qint64 count(const QString &file)
    {
        data::Database db;
        db.open(file);
        return datatest::scalar(db, u"SELECT count(*) FROM People"_s).toLongLong();
    }

    // Overwrites the head of the page where `object` (a table or an index) begins.
    void damage(const QString &object)
    {
        qint64 page = 0;
        qint64 pageSize = 0;
        {
            // Scoped to this block so this opening is destroyed before the file is written
            // directly below.
            data::Database db;
            db.open(source);
            page = datatest::scalar(db, u"SELECT rootpage FROM sqlite_master WHERE name = ?"_s, {object})
                       .toLongLong();
            pageSize = datatest::scalar(db, u"PRAGMA page_size"_s).toLongLong();
        }
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page N begins at byte (N - 1) * pageSize: root page 3
        // with 4096-byte pages begins at byte 8192.
        ASSERT_TRUE(f.seek((page - 1) * pageSize));
        // Sixty-four bytes of one filler value over the start of the page, where its b-tree header
        // lies.
        f.write(QByteArray(64, '\x5a'));
    }

    QTemporaryDir dir;
    QString source;
};

TEST_F(MaintenanceTest, CompactWritesANewFileAndRefusesWhatItMustNotTouch)
{
    const QString target = dir.filePath(u"compact.db"_s);
    {
        data::Database held;
        held.open(source);
        // While another Database holds the source open, compaction is refused with ErrFileInUse.
        EXPECT_EQ(errorOf([&] { data::compactFile(source, target); }), data::ErrFileInUse);
    }
    QFile existing(dir.filePath(u"existing.db"_s));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    // An existing target is refused, and the check after it shows its four bytes left as they
    // were.
    EXPECT_EQ(errorOf([&] { data::compactFile(source, existing.fileName()); }), data::ErrDatabaseExists);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep"));

    // Zero from errorOf marks a call that raised no error.
    EXPECT_EQ(errorOf([&] { data::compactFile(source, target); }), 0);
    EXPECT_EQ(count(target), 2000);
    // Compaction leaves the source file whole, with every row.
    EXPECT_EQ(count(source), 2000);
    EXPECT_EQ(errorOf([&] { data::compactFile(dir.filePath(u"none.db"_s), dir.filePath(u"x.db"_s)); }),
              data::ErrFileNotFound);
}

TEST_F(MaintenanceTest, RepairSaysRepairedOnlyWhenTheCheckPasses)
{
    // An undamaged file comes out sound.
    EXPECT_TRUE(data::repairFile(source).sound);

    // A damaged index is built again from its table; no row is lost, and the damaged file is kept.
    damage(u"PeopleName"_s);
    data::RepairReport report = data::repairFile(source);
    EXPECT_TRUE(report.sound);
    EXPECT_FALSE(report.rowsLost);
    // damagedCopy names a file holding the damaged state, kept beside the repaired one.
    EXPECT_TRUE(QFile::exists(report.damagedCopy));
    EXPECT_EQ(count(source), 2000);

    {
        data::Database held;
        held.open(source);
        EXPECT_EQ(errorOf([&] { data::repairFile(source); }), data::ErrFileInUse);
    }
    QFile text(dir.filePath(u"notes.txt"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a database at all");
    text.close();
    // Text that is not a database is told apart from damage and refused with ErrNotADatabase.
    EXPECT_EQ(errorOf([&] { data::repairFile(text.fileName()); }), data::ErrNotADatabase);
}

TEST_F(MaintenanceTest, ADamagedTableIsReplacedByWhatCanBeRead)
{
    damage(u"People"_s);
    const data::RepairReport report = data::repairFile(source);
    // On failure the joined problem list is printed to show why the repair was not sound.
    ASSERT_TRUE(report.sound) << report.problems.join(u"; "_s).toStdString();
    // With the table's root page overwritten, some rows cannot be read back, so rowsLost is set
    // even though the result is sound.
    EXPECT_TRUE(report.rowsLost);
    EXPECT_TRUE(QFile::exists(report.damagedCopy));
    data::Database db;
    db.open(source);
    // The repaired file passes SQLite's own integrity check through a fresh opening.
    EXPECT_TRUE(datatest::scalar(db, u"PRAGMA integrity_check"_s).toString() == u"ok"_s);
}

} // namespace
