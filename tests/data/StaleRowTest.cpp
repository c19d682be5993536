/*
 * Tests that a Recordset write is refused when another opening of the file changed or deleted the
 * row after the record set read it. Each case resets the table to Ann Old and Zed Old, reads them
 * with a new Recordset, moves to Zed with MoveLast, runs `meanwhile` through `other`, then the
 * write. It then checks the error number, the rows as `other` reads them and what the record set
 * shows afterwards. The second test checks that RowKey values are not handed out twice, and that
 * giveStableKeys adds them to a file made without them, keeping rowids, fields, index and CHECK
 * constraint.
 */
#include "components/data/DataError.h"
#include "components/data/Database.h"
#include "components/data/Recordset.h"
#include "tests/data/DataTestSupport.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using data::Recordset;
using datatest::errorOf;
using datatest::scalar;

namespace {

// Two independent openings of one file: `db` reads a row, `other` (another program) writes it
// before `db` stores its change.
class StaleRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(u"people.db"_s);
        datatest::makeDatabase(
            file, datatest::peopleTable(),
            {{{u"Name"_s, u"Ann Old"_s}, {u"Age"_s, 30}}, {{u"Name"_s, u"Zed Old"_s}, {u"Age"_s, 70}}});
        db.open(file);
        other.open(file);
    }
    QStringList names()
    {
        // Rows in rowid order as "Name:Age", with "-" where Age is missing; read through `other`,
        // so they show what is stored rather than what the record set holds.
        QSqlQuery q = other.run(u"SELECT Name || ':' || ifnull(Age, '-') FROM People ORDER BY rowid"_s);
        QStringList out;
        while (q.next()) {
            out.append(q.value(0).toString());
        }
        return out;
    }

    QTemporaryDir dir;
    QString file;
    data::Database db;
    data::Database other;
};

TEST_F(StaleRowTest, AWriteToARowChangedOrDeletedSinceItWasReadIsRefused)
{
    struct Case {
        const char *what;
        std::function<void(data::Database &)> meanwhile;
        std::function<void(Recordset &)> write;
        int error;
        QStringList stored;
        QString shown; // what the record set holds afterwards, "" for no current row
    };
    // Builds a write of one Name through the Edit, setField and Update path.
    const auto editName = [](const QString &name) {
        return [name](Recordset &rs) {
            rs.Edit();
            rs.setField(u"Name"_s, name);
            rs.Update();
        };
    };
    // Zed's row goes while a newcomer arrives, so the table still holds two rows, yet the row the
    // record set stands on is gone.
    const auto deleteAndAdd = [](data::Database &d) {
        d.run(u"DELETE FROM People WHERE Name = 'Zed Old'"_s);
        d.insert(u"People"_s, {{u"Name"_s, u"Nina New"_s}, {u"Age"_s, 20}});
    };
    const auto renameZed = [](const QString &name) {
        return [name](data::Database &d) { d.run(u"UPDATE People SET Name = ? WHERE Age = 70"_s, {name}); };
    };
    // A changed row refuses the write and the record set then shows the stored values, such as
    // "Zed Theirs"; a deleted row leaves it with no current row. A change in letter case only, or
    // in a field other than the one written, still counts as a change.
    const QList<Case> cases{
        {"deleted and a newcomer added",
         deleteAndAdd,
         editName(u"Zed Mine"_s),
         data::ErrRowDeleted,
         {u"Ann Old:30"_s, u"Nina New:20"_s},
         {}},
        {"the same field changed",
         renameZed(u"Zed Theirs"_s),
         editName(u"Zed Mine"_s),
         data::ErrRowChanged,
         {u"Ann Old:30"_s, u"Zed Theirs:70"_s},
         u"Zed Theirs"_s},
        {"only its letter case changed",
         renameZed(u"ZED OLD"_s),
         editName(u"Zed Mine"_s),
         data::ErrRowChanged,
         {u"Ann Old:30"_s, u"ZED OLD:70"_s},
         u"ZED OLD"_s},
        {"another field changed",
         [](data::Database &d) { d.run(u"UPDATE People SET Age = 71 WHERE Age = 70"_s); },
         editName(u"Zed Mine"_s),
         data::ErrRowChanged,
         {u"Ann Old:30"_s, u"Zed Old:71"_s},
         u"Zed Old"_s},
        {"deleted after a change was made to it",
         renameZed(u"Zed Theirs"_s),
         [](Recordset &rs) { rs.Delete(); },
         data::ErrRowChanged,
         {u"Ann Old:30"_s, u"Zed Theirs:70"_s},
         u"Zed Theirs"_s},
        {"a grid cell of a deleted row",
         deleteAndAdd,
         [](Recordset &rs) { rs.writeField(rs.currentRow(), u"Age"_s, 99); },
         data::ErrRowDeleted,
         {u"Ann Old:30"_s, u"Nina New:20"_s},
         {}},
        {"nobody else wrote",
         [](data::Database &) {},
         editName(u"Zed Mine"_s),
         0,
         {u"Ann Old:30"_s, u"Zed Mine:70"_s},
         u"Zed Mine"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same two rows, written through `db`.
        db.run(u"DELETE FROM People"_s);
        db.run(u"INSERT INTO People (Name, Age) VALUES ('Ann Old', 30), ('Zed Old', 70)"_s);
        // A new record set for each case, so it reads the rows as just reset, before `meanwhile`
        // runs.
        Recordset rs(db, {u"People"_s, {}, {}, {}});
        // Zed Old is the second stored row, so MoveLast makes it the row every case writes.
        rs.MoveLast();
        c.meanwhile(other);
        EXPECT_EQ(errorOf([&] { c.write(rs); }), c.error);
        EXPECT_EQ(names(), c.stored);
        EXPECT_EQ(rs.hasCurrent() ? rs.field(u"Name"_s).toString() : QString(), c.shown);
    }
}

TEST_F(StaleRowTest, KeysAreNeverReusedAndOldFilesGainThemWithoutLoss)
{
    // A key freed by deleting the last row is not handed out again.
    const qint64 zed = scalar(db, u"SELECT RowKey FROM People WHERE Name = 'Zed Old'"_s).toLongLong();
    db.run(u"DELETE FROM People WHERE Name = 'Zed Old'"_s);
    // insert returns the new row's key, which is above the freed one.
    EXPECT_GT(db.insert(u"People"_s, {{u"Name"_s, u"Nina New"_s}}), zed);
    // RowKey is left out of the field names.
    EXPECT_EQ(db.fieldNames(u"People"_s), (QStringList{u"Name"_s, u"Age"_s}));

    // A file made before the key column: its rows keep their keys, its fields and its index.
    const QString old = dir.filePath(u"old.db"_s);
    {
        data::NewDatabaseFile f(old);
        data::Database &d = f.database();
        // The Note definition holds a comment with a comma and parentheses, and the named CHECK
        // limits Name to 20 characters; the checks below show both survive giveStableKeys.
        d.run(u"CREATE TABLE People (Name TEXT COLLATE NOCASE CONSTRAINT \"People.Name:too-long\" CHECK "
              "(length(Name) <= 20), Age INTEGER, Note TEXT /* added by hand, (with) a comma */)"_s);
        d.run(u"CREATE INDEX PeopleName ON People (Name)"_s);
        // Explicit rowids 3 and 7 leave a gap, so the keys given later can be told from a
        // renumbering.
        d.run(
            u"INSERT INTO People (rowid, Name, Age, Note) VALUES (3, 'Ann', 30, 'a'), (7, 'Bob', NULL, 'b, c')"_s);
        f.finish();
    }
    data::Database d;
    d.open(old);
    EXPECT_FALSE(d.hasStableKeys(u"People"_s));
    ASSERT_TRUE(d.giveStableKeys(u"People"_s));
    EXPECT_TRUE(d.hasStableKeys(u"People"_s));
    EXPECT_EQ(d.fieldNames(u"People"_s), (QStringList{u"Name"_s, u"Age"_s, u"Note"_s}));
    QSqlQuery q =
        d.run(u"SELECT RowKey || ':' || Name || ':' || ifnull(Age, '-') || ':' || Note FROM People"_s);
    QStringList rows;
    while (q.next()) {
        rows.append(q.value(0).toString());
    }
    // Each RowKey equals the row's old rowid, and Bob's missing Age and the comma in "b, c" are
    // kept.
    EXPECT_EQ(rows, (QStringList{u"3:Ann:30:a"_s, u"7:Bob:-:b, c"_s}));
    EXPECT_EQ(scalar(d, u"SELECT count(*) FROM sqlite_master WHERE name = 'PeopleName'"_s).toInt(), 1);
    EXPECT_EQ(errorOf([&] {
                  // Twenty-one characters break the kept 20-character CHECK, reported as
                  // ErrFieldTooSmall.
                  d.insert(u"People"_s, {{u"Name"_s, QString(21, u'x')}});
              }),
              data::ErrFieldTooSmall);
    d.run(u"DELETE FROM People WHERE Name = 'Bob'"_s);
    // With Bob (key 7), the highest key, deleted, the next insert gets 8, not 7 again.
    EXPECT_EQ(d.insert(u"People"_s, {{u"Name"_s, u"Cy"_s}}), 8);
}

} // namespace
