/*
 * Tests data::DataControl moving through a three-row People table with two line edits bound to
 * Name and Age. A move writes a changed box back to its row before leaving, unless the validate
 * handler set in SetUp changes the action to Cancel; the handler records every action it sees in
 * actions. stored reads through a separate connection, so each check shows what reached the file.
 */
#include "components/data/widget/DataControl.h"
#include "components/data/DataError.h"
#include "components/data/Database.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using data::DataControl;

namespace {

class DataControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(u"people.db"_s);
        const data::TableDef table{
            u"People"_s,
            {{u"Name"_s, data::FieldType::Text, 20, false}, {u"Age"_s, data::FieldType::Integer}}};
        datatest::makeDatabase(file, table,
                               {{{u"Name"_s, u"Ann"_s}, {u"Age"_s, 30}},
                                {{u"Name"_s, u"Bob"_s}, {u"Age"_s, 40}},
                                {{u"Name"_s, u"Cy"_s}, {u"Age"_s, 50}}});
        control.bind(&name, u"Name"_s);
        control.bind(&age, u"Age"_s);
        control.setDatabaseName(file);
        control.setRecordSource({u"People"_s, {}, {}, {}});
        // action arrives by reference; setting it to Cancel refuses the move.
        control.setValidateHandler([this](int &action, int) {
            actions.append(action);
            if (cancel) {
                action = DataControl::Cancel;
            }
        });
        ASSERT_TRUE(control.Refresh());
    }

    QString stored(const QString &person)
    {
        data::Database db;
        db.open(file);
        return datatest::scalar(db, u"SELECT Age FROM People WHERE Name = ?"_s, {person}).toString();
    }

    testsupport::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    QString file;
    QLineEdit name;
    QLineEdit age;
    DataControl control;
    QList<int> actions;
    bool cancel = false;
};

TEST_F(DataControlTest, MovesWriteChangedBoxesBackAndTheValidateStepCanCancel)
{
    EXPECT_EQ(name.text(), u"Ann"_s);
    EXPECT_FALSE(control.DataChanged(&age));
    age.setText(u"31"_s);
    EXPECT_TRUE(control.DataChanged(&age));
    ASSERT_TRUE(control.MoveNext());
    EXPECT_EQ(name.text(), u"Bob"_s);
    EXPECT_EQ(stored(u"Ann"_s), u"31"_s);

    // A box whose flag is cleared is not written.
    age.setText(u"99"_s);
    control.setDataChanged(&age, false);
    control.MovePrevious();
    EXPECT_EQ(stored(u"Bob"_s), u"40"_s);

    // With cancel set, MoveLast returns false, the control stays on Ann and 77 is not written, yet
    // the cancelled move still appears in actions.
    cancel = true;
    age.setText(u"77"_s);
    EXPECT_FALSE(control.MoveLast());
    EXPECT_EQ(name.text(), u"Ann"_s);
    EXPECT_EQ(stored(u"Ann"_s), u"31"_s);
    EXPECT_EQ(actions, (QList<int>{DataControl::MoveNextAction, DataControl::MovePreviousAction,
                                   DataControl::MoveLastAction}));

    // The control never stands past its last row.
    cancel = false;
    control.setDataChanged(&age, false);
    control.MoveLast();
    control.MoveNext();
    // MoveNext from the last row leaves Cy showing.
    EXPECT_EQ(name.text(), u"Cy"_s);
}

TEST_F(DataControlTest, ARowThatCannotBeStoredIsReportedAndTheControlStays)
{
    name.setText(QString());
    dialogs.expectMessage(u"3315 Field 'People.Name' cannot be a zero-length string."_s, ui::Buttons::OK,
                          ui::Icon::Critical, ui::programTitle());
    // The failed write is reported, the move is refused, and Ann's Age and the changed flag on
    // Name remain.
    EXPECT_FALSE(control.MoveNext());
    EXPECT_EQ(age.text(), u"30"_s);
    EXPECT_TRUE(control.DataChanged(&name));
}

TEST_F(DataControlTest, ANewRowIsPendingUntilStored)
{
    ASSERT_TRUE(control.AddNew());
    EXPECT_EQ(name.text(), QString());
    name.setText(u"Dee"_s);
    age.setText(u"20"_s);
    control.UpdateRecord();
    EXPECT_EQ(stored(u"Dee"_s), u"20"_s);
    // LastModified gives the bookmark of the row just stored, so setBookmark lands on Dee.
    ASSERT_TRUE(control.setBookmark(control.recordset()->LastModified()));
    EXPECT_EQ(name.text(), u"Dee"_s);

    // A new row left without a value is dropped.
    control.AddNew();
    control.MoveFirst();
    // 4 is the three seed rows plus Dee; the second new row, left empty, was not stored.
    EXPECT_EQ(control.recordset()->RecordCount(), 4);
}

} // namespace
