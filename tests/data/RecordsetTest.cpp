/*
 * Tests Recordset, a cursor over a RecordSource made of a table, a filter with bound values and a
 * sort field, on an eight-row People table with an index on Name. walk() collects the Age of each
 * row going forward from MoveFirst to EOF or backward from MoveLast to BOF, so every order is
 * checked in both directions on one record set. Other tests cover searching with Criteria, AddNew,
 * Edit and Update, Delete, bookmarks that survive or fail after changes, and rowsAfter, which
 * pages through rows without moving the cursor.
 */
#include "components/data/Recordset.h"
#include "components/data/DataError.h"
#include "components/data/Database.h"
#include "tests/data/DataTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using data::Criteria;
using data::Recordset;
using data::RecordSource;

namespace {

// Rows with ties in other letter case, a missing value and the zero-length text, stored out of
// order.
const std::vector<datatest::Values> kPeople{
    {{u"Name"_s, u"mills"_s}, {u"Age"_s, 40}}, {{u"Name"_s, QVariant()}, {u"Age"_s, 50}},
    {{u"Name"_s, u"Adams"_s}, {u"Age"_s, 30}}, {{u"Name"_s, u"MILLS"_s}, {u"Age"_s, 41}},
    {{u"Name"_s, u""_s}, {u"Age"_s, 20}},      {{u"Name"_s, u"O'Neil"_s}, {u"Age"_s, 60}},
    {{u"Name"_s, QVariant()}, {u"Age"_s, 51}}, {{u"Name"_s, u"Mills"_s}, {u"Age"_s, 42}},
};

class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(u"people.db"_s);
        datatest::makeDatabase(file, datatest::peopleTable(), kPeople,
                               {{u"PeopleName"_s, u"People"_s, {u"Name"_s}}});
        db.open(file);
    }

    // The ages of the rows, walking forward from the first or backward from the last.
    static QList<int> walk(Recordset &rs, bool forward)
    {
        QList<int> ages;
        // The ternary picks the starting move, so one loop serves both directions.
        forward ? rs.MoveFirst() : rs.MoveLast();
        while (forward ? !rs.isEOF() : !rs.isBOF()) {
            ages.append(rs.field(u"Age"_s).toInt());
            forward ? rs.MoveNext() : rs.MovePrevious();
        }
        return ages;
    }

    QTemporaryDir dir;
    QString file;
    data::Database db;
};

TEST_F(RecordsetTest, MovesFollowTheOrderWithTiesAndMissingValues)
{
    struct Case {
        const char *what;
        RecordSource source;
        QList<int> ages;
    };
    // In the sorted cases the two missing names (ages 50, 51) come first, then "" (20), then Adams
    // (30), the three spellings of Mills in stored order (40, 41, 42) and O'Neil (60).
    const QList<Case> cases{
        {"stored order", {u"People"_s, {}, {}, {}}, {40, 50, 30, 41, 20, 60, 51, 42}},
        // Missing values first, then "", then by name without regard to case, ties in stored order.
        {"by name", {u"People"_s, {}, {}, u"Name"_s}, {50, 51, 20, 30, 40, 41, 42, 60}},
        {"by name, filtered", {u"People"_s, u"Age > ?"_s, {35}, u"name"_s}, {50, 51, 40, 41, 42, 60}},
        {"no row", {u"People"_s, u"Age > ?"_s, {100}, u"Name"_s}, {}},
    };
    // The backward walk uses the record set the forward walk left at EOF, so MoveLast must work
    // from there.
    for (const Case &c : cases) {
        Recordset rs(db, c.source);
        EXPECT_EQ(walk(rs, true), c.ages) << c.what;
        QList<int> backward = c.ages;
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(walk(rs, false), backward) << c.what;
        if (c.ages.isEmpty()) {
            // With no row, both ends are flagged at once.
            EXPECT_TRUE(rs.isBOF() && rs.isEOF()) << c.what;
        }
    }
}

TEST_F(RecordsetTest, FindsSearchInTheOrderAndKeepTheRowOnNoMatch)
{
    Recordset rs(db, {u"People"_s, {}, {}, u"Name"_s});
    const Criteria mills{u"\"Name\" = ?"_s, {u"Mills"_s}};
    // The match ignores letter case: "Mills" finds mills (40), MILLS (41) and Mills (42), in sort
    // order.
    rs.FindFirst(mills);
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.field(u"Age"_s).toInt(), 40);
    rs.FindNext(mills);
    EXPECT_EQ(rs.field(u"Age"_s).toInt(), 41);
    rs.FindLast(mills);
    EXPECT_EQ(rs.field(u"Age"_s).toInt(), 42);
    rs.FindNext(mills);
    // Past the last match, NoMatch is set and the current row stays on 42.
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs.field(u"Age"_s).toInt(), 42);
    // FindPrevious searches back from the row kept after the failed search, so it finds 41.
    rs.FindPrevious(mills);
    EXPECT_EQ(rs.field(u"Age"_s).toInt(), 41);

    // Values are bound: an apostrophe is just a character.
    rs.FindFirst({u"\"Name\" = ?"_s, {u"o'neil"_s}});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.field(u"Name"_s).toString(), u"O'Neil"_s);
    // Equality is not a prefix match: "Mill" finds nothing, and the record set stays on O'Neil.
    rs.FindFirst({u"\"Name\" = ?"_s, {u"Mill"_s}});
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs.field(u"Name"_s).toString(), u"O'Neil"_s);
}

TEST_F(RecordsetTest, EditAddDeleteAndBookmarks)
{
    Recordset rs(db, {u"People"_s, {}, {}, {}});
    // In stored order the first row is mills, age 40.
    const data::Bookmark first = rs.bookmark();

    rs.AddNew();
    rs.setField(u"Name"_s, u"Young"_s);
    rs.setField(u"Age"_s, 10);
    rs.Update();
    // The row stored stays where the record set stood; the bookmark leads to the new row.
    EXPECT_EQ(rs.bookmark(), first);
    rs.setBookmark(rs.LastModified());
    EXPECT_EQ(rs.field(u"Name"_s).toString(), u"Young"_s);
    // The new row is stored after the others, so the next move after it reaches EOF.
    rs.MoveNext();
    EXPECT_TRUE(rs.isEOF());

    rs.setBookmark(first);
    rs.Edit();
    rs.setField(u"Age"_s, 45);
    rs.Update();
    EXPECT_EQ(rs.field(u"Age"_s).toInt(), 45);

    // Deleting leaves no current row; the next move goes on from where the row stood.
    rs.MoveNext();
    rs.Delete();
    EXPECT_FALSE(rs.hasCurrent());
    EXPECT_THROW(rs.field(0), basic::BasicError);
    // From the gap left by the delete, the next move reaches Adams, the third stored row.
    rs.MoveNext();
    EXPECT_EQ(rs.field(u"Name"_s).toString(), u"Adams"_s);
    // The last row is the added "Young", deleted next.
    rs.MoveLast();
    const data::Bookmark last = rs.bookmark();
    rs.Delete();
    rs.MoveNext();
    EXPECT_TRUE(rs.isEOF());
    try {
        // A move from EOF fails with ErrNoCurrentRecord rather than staying put.
        rs.MoveNext();
        FAIL() << "moved past the end";
    } catch (const basic::BasicError &e) {
        EXPECT_EQ(e.number(), data::ErrNoCurrentRecord);
    }
    try {
        rs.setBookmark(last);
        FAIL() << "a deleted row was found";
    } catch (const basic::BasicError &e) {
        EXPECT_EQ(e.number(), data::ErrInvalidBookmark);
    }
    // Eight rows, one added and two deleted, leave seven.
    EXPECT_EQ(rs.RecordCount(), 7);
    // With no current row and no Edit or AddNew started, setting a field raises an error.
    EXPECT_THROW(rs.setField(u"Age"_s, 1), basic::BasicError);
}

TEST_F(RecordsetTest, RowsArePagedWithoutMovingTheCurrentRow)
{
    Recordset rs(db, {u"People"_s, {}, {}, u"Name"_s});
    // In name order the last row is O'Neil, age 60.
    rs.MoveLast();
    // An empty bookmark starts from the first row, giving ages 50, 51 and 20.
    const std::vector<data::Row> page = rs.rowsAfter({}, 3);
    ASSERT_EQ(page.size(), 3u);
    const std::vector<data::Row> rest = rs.rowsAfter(page.back().bookmark, 100);
    ASSERT_EQ(rest.size(), 5u);
    // The page after the third row begins with Adams; index 1 of values is Age, the second field.
    EXPECT_EQ(rest.front().values.at(1).toInt(), 30);
    // Paging leaves the current row on O'Neil.
    EXPECT_EQ(rs.field(u"Age"_s).toInt(), 60);
}

} // namespace
