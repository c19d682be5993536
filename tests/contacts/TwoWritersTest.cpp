/*
 * Tests how the contacts window behaves when another writer changes its database file while a
 * record is on screen. Each test seeds rows with append, opens the window with load, then changes
 * the file through otherRuns (a second connection in this process) or shellRuns (the sqlite3
 * command-line tool as a separate process) before driving the window's buttons and navigation.
 * Each expected dialog is registered on dialogs before the action that raises it. Outcomes are
 * checked by querying the file directly with column and scalar, as well as by reading the widgets.
 */
#include "components/data/DataError.h"
#include "components/data/Sqlite.h"
#include "components/data/widget/BoundGrid.h"
#include "components/data/widget/DataControl.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/UserInput.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace contactstest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// Confirmation raised by cmdDelete_Click; the tests answer Yes so the delete goes ahead.
const QString kDeleteQuestion =
    u"Are you sure you want to delete this client and all records pertaining to him/her?"_s;
// Shown when the stored row no longer matches the row the window read; the window then shows the
// stored values, as the second test checks.
const QString kChangedMeanwhile =
    u"Another program or window changed this record after it was shown here, so your changes were not "
    "saved. It is shown again as it is stored now."_s;
// Shown when the row being saved is gone; the window then moves to the row that now takes its
// place.
const QString kDeletedMeanwhile =
    u"Another program or window deleted this record after it was shown here, so your changes were not "
    "saved."_s;

// The contacts window and, on the same file, another program (its own connection).
class TwoWritersTest : public ContactsTest {
protected:
    // Each call opens its own connection, runs one statement and drops the connection when the
    // function returns, so the window's connection meets the change as another writer's.
    void otherRuns(const QString &sql, const QVariantList &values = {})
    {
        data::Database other;
        other.open(database);
        other.run(sql, values);
    }
    // A statement run by the database engine's own command-line shell: another program.
    void shellRuns(const QString &sql)
    {
        // The shell gets the file path and the statement as its two arguments; a run longer than
        // 30 seconds or a nonzero exit fails the test, and the shell's error output is printed.
        QProcess shell;
        shell.start(u"sqlite3"_s, {database, sql});
        ASSERT_TRUE(shell.waitForFinished(30000));
        ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    }
    // Snapshot of both tables as strings joining rowid with the text columns, so comparing two
    // snapshots catches any row added, removed, renumbered or changed in those columns; ifnull
    // keeps a null Company from turning the whole SQL concatenation into NULL.
    QStringList everything()
    {
        return column(database, u"SELECT rowid || First || Last || ifnull(Company, '') FROM Contacts"_s) +
               column(database, u"SELECT rowid || First || Last || \"Path/FileName\" FROM Correspondence"_s);
    }
};

// Zed is read into the window, then deleted by another connection, and Nina is appended
// afterwards, so she may sit where Zed stood; the update must report the deletion rather than
// write Zed's company into her row.
TEST_F(TwoWritersTest, AStaleUpdateNeverWritesIntoAContactAddedMeanwhile)
{
    append(database, u"Contacts"_s, {contact(u"Zed"_s, u"Old"_s)});
    frmDocument &w = load();
    w.Data1()->MoveLast();
    ASSERT_EQ(w.txtFirst()->text(), u"Zed"_s);
    // Another program deletes Zed Old and adds Nina New.
    otherRuns(u"DELETE FROM Contacts WHERE Last = 'Old'"_s);
    append(database, u"Contacts"_s, {contact(u"Nina"_s, u"New"_s)});

    w.txtCompany()->setText(u"Zed's Firm"_s);
    dialogs.expectMessage(kDeletedMeanwhile, Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    w.cmdUpdate_Click();
    // John is already in the fixture's database before this test appends; Nina's Company stays
    // null, shown here as '-'.
    EXPECT_EQ(column(database, u"SELECT First || ':' || ifnull(Company, '-') FROM Contacts"_s),
              (QStringList{u"John:Bogus Test Ltd."_s, u"Nina:-"_s}));
    // The contact that now stands next shows.
    EXPECT_EQ(w.txtFirst()->text(), u"Nina"_s);
    // Nina's null Company is shown as an empty box.
    EXPECT_EQ(w.txtCompany()->text(), QString());
}

// The later writer's save is refused and the window shows the other writer's value; typing again
// over that value succeeds because the window now holds what is stored. The last part checks the
// same rule when leaving the record by a move instead of Update.
TEST_F(TwoWritersTest, TwoProgramsEditingOneFieldTheLaterOneIsTold)
{
    append(database, u"Contacts"_s, {contact(u"Ann"_s, u"Lee"_s)});
    frmDocument &w = load();
    w.Data1()->MoveLast();
    otherRuns(u"UPDATE Contacts SET Company = 'Theirs Ltd.' WHERE Last = 'Lee'"_s);

    w.txtCompany()->setText(u"Mine Ltd."_s);
    dialogs.expectMessage(kChangedMeanwhile, Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    w.cmdUpdate_Click();
    EXPECT_EQ(scalar(database, u"SELECT Company FROM Contacts WHERE Last = 'Lee'"_s).toString(),
              u"Theirs Ltd."_s);
    EXPECT_EQ(w.txtCompany()->text(), u"Theirs Ltd."_s);
    // Typed again over what is stored now, it is saved.
    w.txtCompany()->setText(u"Mine Ltd."_s);
    w.cmdUpdate_Click();
    EXPECT_EQ(scalar(database, u"SELECT Company FROM Contacts WHERE Last = 'Lee'"_s).toString(),
              u"Mine Ltd."_s);

    // Leaving a contact changed meanwhile: told, and the contact shows as stored before the move.
    otherRuns(u"UPDATE Contacts SET Title = 'Buyer' WHERE Last = 'Lee'"_s);
    w.txtTitle()->setText(u"Clerk"_s);
    dialogs.expectMessage(kChangedMeanwhile, Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    // MoveFirst returns false: writing Clerk is refused, and the window shows the stored Buyer
    // instead.
    EXPECT_FALSE(w.Data1()->MoveFirst());
    EXPECT_EQ(w.txtTitle()->text(), u"Buyer"_s);
    EXPECT_EQ(scalar(database, u"SELECT Title FROM Contacts WHERE Last = 'Lee'"_s).toString(), u"Buyer"_s);
}

// The grid shows only the log rows of the current contact and follows every move, including a
// delete and an add.
TEST_F(TwoWritersTest, TheLogFollowsTheContactShown)
{
    append(database, u"Contacts"_s, {contact(u"Ann"_s, u"Smith"_s), contact(u"Bob"_s, u"Smith"_s)});
    append(database, u"Correspondence"_s,
           {logged(u"Ann"_s, u"Smith"_s, 0, u"/ann.VTS"_s), logged(u"Bob"_s, u"Smith"_s, 0, u"/bob1.VTS"_s),
            logged(u"Bob"_s, u"Smith"_s, 1, u"/bob2.rtf"_s)});
    frmDocument &w = load();
    // Reads column 6 of every loaded grid row; that column holds the document path in this grid.
    const auto paths = [&] {
        QStringList out;
        for (int r = 0; r < w.TDBGrid1()->rowCount(); ++r) {
            out.append(w.TDBGrid1()->value(r, 6).toString());
        }
        return out;
    };
    // From the row load shows, one MoveNext reaches Ann and a second reaches Bob, whose two log
    // rows both appear.
    w.Data1()->MoveNext();
    EXPECT_EQ(paths(), QStringList{u"/ann.VTS"_s});
    w.Data1()->MoveNext();
    EXPECT_EQ(paths(), (QStringList{u"/bob1.VTS"_s, u"/bob2.rtf"_s}));
    w.Data1()->MovePrevious();
    EXPECT_EQ(paths(), QStringList{u"/ann.VTS"_s});

    // Bob's log goes with him; a new Bob Smith starts with none.
    w.Data1()->MoveLast();
    dialogs.expectMessage(kDeleteQuestion, Buttons::YesNo, Icon::None, u"Varnol"_s, Answer::Yes);
    // After the delete the window stands on Ann, and none of Bob's Correspondence rows remain.
    w.cmdDelete_Click();
    EXPECT_EQ(w.txtFirst()->text(), u"Ann"_s);
    EXPECT_EQ(paths(), QStringList{u"/ann.VTS"_s});
    EXPECT_EQ(scalar(database, u"SELECT count(*) FROM Correspondence WHERE First = 'Bob'"_s).toInt(), 0);
    // Log rows carry First and Last, so a new Bob Smith would show any left over; the empty lists
    // confirm the delete removed them all.
    w.cmdAdd_Click();
    EXPECT_EQ(paths(), QStringList());
    w.txtFirst()->setText(u"Bob"_s);
    w.txtLast()->setText(u"Smith"_s);
    w.mskPhone()->setText(u"5550001111"_s);
    w.cmdUpdate_Click();
    // Adding() false shows the new row was stored and the window left add mode.
    EXPECT_FALSE(w.Adding());
    EXPECT_EQ(w.txtFirst()->text(), u"Bob"_s);
    EXPECT_EQ(paths(), QStringList());
}

// The trigger, made by another connection, makes every delete on Correspondence abort. The contact
// is deleted first, so the test checks that its deletion is rolled back and both tables match the
// earlier snapshot.
TEST_F(TwoWritersTest, ADeleteStoppedHalfWayLeavesTheDatabaseAsItWas)
{
    append(database, u"Contacts"_s, {contact(u"Ann"_s, u"Lee"_s, u"555 123-4567"_s, u"Lee Ltd."_s)});
    append(database, u"Correspondence"_s,
           {logged(u"Ann"_s, u"Lee"_s, 0, u"/q1.VTS"_s), logged(u"Ann"_s, u"Lee"_s, 1, u"/l1.rtf"_s)});
    frmDocument &w = load();
    w.Data1()->MoveLast();
    const QStringList before = everything();
    // The second step, deleting the log, fails: the first, deleting the contact, is undone.
    otherRuns(u"CREATE TRIGGER fails BEFORE DELETE ON Correspondence BEGIN SELECT RAISE(ABORT, 'The disk "
              "failed.'); END"_s);
    dialogs.expectMessage(kDeleteQuestion, Buttons::YesNo, Icon::None, u"Varnol"_s, Answer::Yes);
    // The engine's message follows the error number; the caption names the form and handler that
    // reported it.
    dialogs.expectMessage(u"3000The disk failed."_s, Buttons::OK, Icon::Critical, u"Mendrel, cmdDelete"_s);
    w.cmdDelete_Click();
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(w.txtFirst()->text(), u"Ann"_s);
    // Both of Ann's log rows are still listed.
    EXPECT_EQ(w.TDBGrid1()->rowCount(), 2);
}

// First, opening a file whose log table holds a trigger is refused and the current database stays
// open. Second, a trigger added by another connection while the file is open makes a log insert
// run past the statement limit, which stops it.
TEST_F(TwoWritersTest, ATriggerIsRefusedAtOpenAndNoStatementHangs)
{
    // A database whose log holds a trigger that would run for days at every row logged.
    const QString endless = u"CREATE TRIGGER endless AFTER INSERT ON Correspondence BEGIN INSERT INTO Sales "
                            "(First) SELECT 'x' FROM Correspondence a, Correspondence b, Correspondence c, "
                            "Correspondence d, Correspondence e, Correspondence f; END"_s;
    // 100 log rows make the trigger's six-way self join 100^6 = 10^12 rows for a single insert.
    std::vector<Values> many;
    many.reserve(100);
    for (int i = 0; i < 100; ++i) {
        many.push_back(logged(u"Old"_s, u"Log"_s, 1, u"/l%1.rtf"_s.arg(i)));
    }
    append(database, u"Correspondence"_s, many);
    const QString hostile = programPath(u"Hostile.mdb"_s);
    // The hostile file is built as a proper new database and filled before the trigger is added,
    // so the trigger is the only thing that sets it apart.
    contactdb::CreateNewDatabase(hostile, fixedNow().date());
    append(hostile, u"Correspondence"_s, many);
    {
        data::Database db;
        db.open(hostile);
        db.run(endless);
    }
    append(database, u"Contacts"_s, {contact(u"Ann"_s, u"Lee"_s)});
    frmDocument &w = load();
    dialogs.expectOpenFile(hostile);
    dialogs.expectMessage(u"The file you are trying to open is not a contact database created by Varnol"_s,
                          Buttons::OK, Icon::Information, u"Varnol"_s);
    w.mnuFileOpenDatabase_Click();
    // The caption still names the first file, so the refused file never replaced it.
    EXPECT_EQ(w.Data1Caption(), database);

    // One that another program adds while the database is open: logging stops and says why.
    const auto before = data::Sqlite::setStatementLimit(std::chrono::milliseconds(300));
    otherRuns(endless);
    w.Data1()->MoveLast();
    dialogs.expectMessage(u"3234 The database took longer than 0.3 seconds over one step, so the step was "
                          "stopped and nothing of it was stored."_s,
                          Buttons::OK, Icon::Critical, u"frmDocument, AddRecordToCorrespondence"_s);
    // The insert fires the trigger and is stopped; neither the log row nor any Sales row from the
    // trigger is stored.
    w.AddRecordToCorrespondence(0, u"/quote.VTS"_s);
    data::Sqlite::setStatementLimit(before);
    EXPECT_EQ(scalar(database, u"SELECT count(*) FROM Correspondence WHERE Last = 'Lee'"_s).toInt(), 0);
    EXPECT_EQ(scalar(database, u"SELECT count(*) FROM Sales"_s).toInt(), 0);
}

// A contact another program wrote with text that is not UTF-8 (Latin-1 bytes) is updated and
// deleted like any other: nobody changed it since it was read, and its odd text stays as it was.
TEST_F(TwoWritersTest, AContactWhoseTextIsNotUtf8IsUpdatedAndDeleted)
{
    // "José" and "München" in Latin-1.
    shellRuns(u"INSERT INTO Contacts (First, Last, Phone, City) VALUES (CAST(X'4A6F73E9' AS TEXT), 'Lee', "
              "'555 123-4567', CAST(X'4DFC6E6368656E' AS TEXT))"_s);
    frmDocument &w = load();
    w.Data1()->MoveLast();
    ASSERT_EQ(w.txtLast()->text(), u"Lee"_s);
    // Real focus and typed keystrokes go through the same path as a user, not through setText.
    ASSERT_TRUE(testsupport::focus(w.txtCompany()));
    testsupport::typeText(u"Lee Ltd."_s);
    testsupport::click(w.cmdUpdate());
    // Comparing hex shows First and City keep the exact bytes the shell wrote after the update
    // saves Company.
    EXPECT_EQ(column(database, u"SELECT hex(First) || ' ' || hex(City) || ' ' || Company FROM Contacts "
                               "WHERE Last = 'Lee'"_s),
              QStringList{u"4A6F73E9 4DFC6E6368656E Lee Ltd."_s});

    dialogs.expectMessage(kDeleteQuestion, Buttons::YesNo, Icon::None, u"Varnol"_s, Answer::Yes);
    testsupport::click(w.cmdDelete());
    EXPECT_EQ(scalar(database, u"SELECT count(*) FROM Contacts WHERE Last = 'Lee'"_s).toInt(), 0);
    w.hide();
}

} // namespace
