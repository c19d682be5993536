/*
 * GoogleTest cases drive the contact form's database menu commands (create, open, close, compact
 * and repair) through the scripted dialogs of the ContactsTest fixture. Each test queues the
 * prompts, answers and messages it expects with dialogs.expect*, in the order the command shows
 * them. It then calls the command's click handler and checks the files and the form's data
 * afterwards. The form comes from load(), database is the fixture's open contact database, and
 * programPath places files in the program folder. The warning and prompt texts are kept as
 * constants because several runs of a command must match them exactly.
 */
#include "components/data/widget/BoundGrid.h"
#include "components/data/widget/DataControl.h"
#include "tests/contacts/ContactsFixture.h"

#include <QFile>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace contactstest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// Compact shows this first with Yes/No; answering No ends the command before any file dialog
// appears.
const QString kCompactWarning =
    u"This procedure prompts the user to enter the \rdatabase file to compact or convert. Also the user \r"
    "is prompted to enter a target filename. Then the user \ris prompted to enter the target MSJH version "
    "number. "
    "Finally, \rthe user is asked whether the database should be encrypted. \rThis procedure cleans out "
    "empty space "
    "in Microsoft Jet \rdatabases and performs general optimization chores that improve access speed.\r"
    "Please proceed only on the advise of Technical Support Staff. \rDo you wish to continue?"_s;
// Repair shows this opening question; answering No ends the command.
const QString kRepairWarning =
    u"This procedure prompts the user to enter the name of \ra database to repair then reports the results.\r"
    "This procedure is intended to repair corrupted databases.\rPlease use only on the advise of Technical "
    "Support "
    "Staff.\rThis procedure works only on Microsoft Jet database files.\rDo you wish to proceed?"_s;
// Compact's version prompt; the typed answer is echoed back in a plain message before it is
// checked.
const QString kVersionPrompt = u"Enter target version\r\n1.1, 2.0, 2.5, 3.0, 3.5"_s;

class DatabaseCommandsTest : public ContactsTest {
protected:
    // Queues the name prompt of Create New Database with the given answer; the caller queues any
    // message that follows before clicking.
    void createAs(const QString &name)
    {
        dialogs.expectInput(u"Enter A Name For Your Database."_s, u"Create Contact Database"_s, name);
    }
};

TEST_F(DatabaseCommandsTest, CreateNewDatabaseUnderATypedName)
{
    frmDocument &w = load();
    createAs(u"Branch"_s);
    // The typed name gets ".mdb" appended, and the file is placed in the program folder, as the
    // message says.
    dialogs.expectMessage(
        u"A Database named Branch.mdb has been saved \rin the same directory in which this "
        "program resides. To Open the File \rclick on File/Open Database in Vadoruzo Raradav."_s,
        Buttons::OK, Icon::Information, u"Varnol"_s);
    w.mnuFileCreateNewDatabase_Click();
    const QString branch = programPath(u"Branch.mdb"_s);
    EXPECT_TRUE(contactdb::IsContactDatabase(branch));
    // The new database is not opened.
    EXPECT_EQ(w.Data1Caption(), database);

    // Adding Ann gives the new file two rows: the one made by the create, plus Ann. The count
    // below stays 2 only if a second create under the same name leaves the file alone.
    append(branch, u"Contacts"_s, {contact(u"Ann"_s, u"Lee"_s)});
    createAs(u"Branch"_s);
    dialogs.expectMessage(u"The name you have chosen for a database already exists."_s, Buttons::OK,
                          Icon::Information, u"Varnol"_s);
    w.mnuFileCreateNewDatabase_Click();
    EXPECT_EQ(scalar(branch, u"SELECT count(*) FROM Contacts"_s).toInt(), 2);

    // No message is queued for an empty name, so the command must end silently.
    createAs(QString());
    w.mnuFileCreateNewDatabase_Click();

    // A name that leads out of the program folder is refused with error 52, reported under the
    // handler's name, and no file is made.
    createAs(u"../Outside"_s);
    dialogs.expectMessage(u"52 Bad file name or number"_s, Buttons::OK, Icon::Critical,
                          u"frmDocument.mnuFileCreateNewDatabase"_s);
    w.mnuFileCreateNewDatabase_Click();
    EXPECT_FALSE(QFile::exists(programPath(u"../Outside.mdb"_s)));

    // An extension in the typed name is not stripped: ".mdb" is appended anyway, which gives
    // Old.mdb.mdb.
    createAs(u"Old.mdb"_s);
    dialogs.expectMessage(
        u"A Database named Old.mdb.mdb has been saved \rin the same directory in which this "
        "program resides. To Open the File \rclick on File/Open Database in Vadoruzo Raradav."_s,
        Buttons::OK, Icon::Information, u"Varnol"_s);
    w.mnuFileCreateNewDatabase_Click();
    EXPECT_TRUE(QFile::exists(programPath(u"Old.mdb.mdb"_s)));
}

TEST_F(DatabaseCommandsTest, OpenAndCloseDatabase)
{
    const QString other = programPath(u"Other.mdb"_s);
    contactdb::CreateNewDatabase(other, fixedNow().date());
    append(other, u"Contacts"_s, {contact(u"Ann"_s, u"Lee"_s)});
    const QString text = programPath(u"Notes.mdb"_s);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("notes");
    f.close();
    frmDocument &w = load();

    // Passing nullopt cancels the dialog; the callback checks the request the form builds,
    // including the program folder as the starting folder.
    dialogs.expectOpenFile(std::nullopt, [this](const ui::FileDialogRequest &r) {
        EXPECT_EQ(r.title, u"Open"_s);
        EXPECT_EQ(r.filter, u"Database files (*.mdb)|*.mdb"_s);
        EXPECT_EQ(r.folder, programFolder());
    });
    w.mnuFileOpenDatabase_Click();
    // VDemo.mdb is recognised as an inventory database and the user is sent elsewhere; it is not
    // opened.
    dialogs.expectOpenFile(programPath(u"VDemo.mdb"_s));
    dialogs.expectMessage(
        u"The VDemo.mdb file is not a contact database.\rIt is an inventory database meant to be "
        "opened in the Master Grid\rof the main Varnol form. Use the Data Binding Wizard in the "
        "main\rVarnol form to access VDemo.mdb or other intentory databases."_s,
        Buttons::OK, Icon::Information, u"Varnol"_s);
    w.mnuFileOpenDatabase_Click();
    // A file with the .mdb name but plain text content gets the generic not-a-contact-database
    // message.
    dialogs.expectOpenFile(text);
    dialogs.expectMessage(u"The file you are trying to open is not a contact database created by Varnol"_s,
                          Buttons::OK, Icon::Information, u"Varnol"_s);
    w.mnuFileOpenDatabase_Click();
    // After both refusals the form still shows the fixture's database and its first contact, Doe.
    EXPECT_EQ(w.Data1Caption(), database);
    EXPECT_EQ(w.txtLast()->text(), u"Doe"_s);

    // A damaged database is reported and the database open before stays open.
    const QString damaged = programPath(u"Damaged.mdb"_s);
    // Overwriting 16 bytes at offset 100 of a valid copy with 0x7f makes the open fail with error
    // 3049.
    ASSERT_TRUE(QFile::copy(other, damaged));
    QFile d(damaged);
    ASSERT_TRUE(d.open(QIODevice::ReadWrite));
    d.seek(100);
    d.write(QByteArray(16, '\x7f'));
    d.close();
    dialogs.expectOpenFile(damaged);
    dialogs.expectMessage(
        u"3049 Cannot open database '"_s + damaged +
            u"'. It may not be a database that your application recognizes, or the file may be "
            "corrupt."_s,
        Buttons::OK, Icon::Critical, u"frmDocument.mnuFileOpenDatabase"_s);
    w.mnuFileOpenDatabase_Click();
    EXPECT_EQ(w.Data1Caption(), database);
    EXPECT_EQ(w.txtLast()->text(), u"Doe"_s);

    // A valid other database replaces the open one: the caption and DataBasePath both take its
    // path, and its last record is Ann Lee.
    dialogs.expectOpenFile(other);
    w.mnuFileOpenDatabase_Click();
    EXPECT_EQ(w.Data1Caption(), other);
    EXPECT_EQ(w.DataBasePath(), other);
    w.Data1()->MoveLast();
    EXPECT_EQ(w.txtLast()->text(), u"Lee"_s);

    // Close asks nothing; the path stays to be stored, and reopens at the next start.
    w.mnuFileCloseDatabase_Click();
    // Closing clears the bound boxes; the phone box keeps only its mask literals, hence "() -".
    EXPECT_EQ(w.Data1Caption(), QString());
    EXPECT_EQ(w.txtFirst()->text(), QString());
    EXPECT_EQ(w.mskPhone()->text(), u"() -"_s);
    w.mnuFileExit_Click();
    // Exit only schedules the form's deletion; running the deferred deletes destroys it before the
    // stored setting is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(storedSetting(u"CurrentDataBase"_s, u"CurrentDataBaseName"_s), other);
    // A fresh load opens the path stored at exit.
    EXPECT_EQ(load().Data1Caption(), other);
}

TEST_F(DatabaseCommandsTest, CompactIntoANewFile)
{
    const QString closed = programPath(u"Closed.mdb"_s);
    contactdb::CreateNewDatabase(closed, fixedNow().date());
    const QString target = programPath(u"Compacted.mdb"_s);
    frmDocument &w = load();

    // Answering No at the warning ends compact with nothing else asked.
    dialogs.expectMessage(kCompactWarning, Buttons::YesNo, Icon::Critical, u"Varnol"_s, Answer::No);
    w.mnuFileDBMaintenanceDBCompact_Click();

    dialogs.expectMessage(kCompactWarning, Buttons::YesNo, Icon::Critical, u"Varnol"_s, Answer::Yes);
    // The source dialog has its own title and filter, unlike the ones Open Database uses.
    dialogs.expectOpenFile(closed, [](const ui::FileDialogRequest &r) {
        EXPECT_EQ(r.title, u"Open Database to Convert"_s);
        EXPECT_EQ(r.filter, u"MS Jet | *.mdb"_s);
    });
    // A blank target brings the source dialog back.
    dialogs.expectSaveFile(u"  "_s, [](const ui::FileDialogRequest &r) {
        EXPECT_EQ(r.title, u"Open Database to Write"_s);
        // The save dialog suggests TDP_Fixed.mdb and does not confirm overwriting, so an existing
        // target is refused only later, with error 3204.
        EXPECT_EQ(r.fileName, u"TDP_Fixed.mdb"_s);
        EXPECT_FALSE(r.confirmOverwrite);
    });
    dialogs.expectOpenFile(closed);
    dialogs.expectSaveFile(target);
    // Both "3" and an empty answer are echoed and then rejected as invalid, after which the
    // version prompt comes back.
    for (const QString &answer : {u"3"_s, QString()}) {
        dialogs.expectInput(kVersionPrompt, u"Compact Database Example"_s, answer);
        dialogs.expectMessage(answer, Buttons::OK, Icon::None, u"Varnol"_s);
        dialogs.expectMessage(u"Invalid version!"_s, Buttons::OK, Icon::Critical, u"Version Error"_s);
    }
    // Spaces around 3.5 are accepted, so the answer is trimmed before it is checked, though the
    // echo shows it as typed.
    dialogs.expectInput(kVersionPrompt, u"Compact Database Example"_s, u" 3.5 "_s);
    dialogs.expectMessage(u" 3.5 "_s, Buttons::OK, Icon::None, u"Varnol"_s);
    // Answering Yes to encryption only brings a notice; the target is still written and passes the
    // contact-database check.
    dialogs.expectMessage(u"Encrypt this Database?"_s, Buttons::YesNo, Icon::Information,
                          u"Compact Database Example"_s, Answer::Yes);
    dialogs.expectMessage(
        u"Varnol does not encrypt contact databases: the compacted file will not be encrypted."_s,
        Buttons::OK, Icon::Information, u"Varnol"_s);
    dialogs.expectMessage(u"Process Completed"_s, Buttons::OK, Icon::None, u"Varnol"_s);
    w.mnuFileDBMaintenanceDBCompact_Click();
    EXPECT_TRUE(contactdb::IsContactDatabase(target));

    // The open database and an existing target are refused, and said so.
    auto refused = [&](const QString &source, const QString &message) {
        dialogs.expectMessage(kCompactWarning, Buttons::YesNo, Icon::Critical, u"Varnol"_s, Answer::Yes);
        dialogs.expectOpenFile(source);
        dialogs.expectSaveFile(target);
        dialogs.expectInput(kVersionPrompt, u"Compact Database Example"_s, u"2.0"_s);
        dialogs.expectMessage(u"2.0"_s, Buttons::OK, Icon::None, u"Varnol"_s);
        dialogs.expectMessage(u"Encrypt this Database?"_s, Buttons::YesNo, Icon::Information,
                              u"Compact Database Example"_s, Answer::No);
        dialogs.expectMessage(message, Buttons::OK, Icon::Critical,
                              u"frmDocument.mnuFileDBMaintenanceDBCompact"_s);
        w.mnuFileDBMaintenanceDBCompact_Click();
    };
    // With no target present, the first refusal can only come from the source being the open
    // database (3045).
    QFile::remove(target);
    refused(database, u"3045 Could not use '"_s + database + u"'; file already in use."_s);
    // Now the source is a closed file but the target exists, so the refusal is 3204.
    contactdb::CreateNewDatabase(target, fixedNow().date());
    refused(closed, u"3204 Database already exists."_s);
    // Neither refusal changes the open database.
    EXPECT_EQ(w.Data1Caption(), database);
}

TEST_F(DatabaseCommandsTest, RepairReportsWhatTheCheckFinds)
{
    const QString closed = programPath(u"Closed.mdb"_s);
    contactdb::CreateNewDatabase(closed, fixedNow().date());
    frmDocument &w = load();

    // Answering No ends repair before the file dialog.
    dialogs.expectMessage(kRepairWarning, Buttons::YesNo, Icon::Critical, u"Varnol"_s, Answer::No);
    w.mnuFileDBMaintenanceDBRepair_Click();

    // The dialog keeps what Open Database gave it.
    dialogs.expectOpenFile(std::nullopt);
    w.mnuFileOpenDatabase_Click();
    dialogs.expectMessage(kRepairWarning, Buttons::YesNo, Icon::Critical, u"Varnol"_s, Answer::Yes);
    // Repair's file dialog shows the title and filter Open Database set on it, not titles of its
    // own.
    dialogs.expectOpenFile(closed, [](const ui::FileDialogRequest &r) {
        EXPECT_EQ(r.title, u"Open"_s);
        EXPECT_EQ(r.filter, u"Database files (*.mdb)|*.mdb"_s);
    });
    // A repaired file is reported as its path followed by " Repaired".
    dialogs.expectMessage(closed + u" Repaired"_s, Buttons::OK, Icon::None, u"Varnol"_s);
    w.mnuFileDBMaintenanceDBRepair_Click();

    dialogs.expectMessage(kRepairWarning, Buttons::YesNo, Icon::Critical, u"Varnol"_s, Answer::Yes);
    // Repairing the open database fails with 3045 and leaves it open.
    dialogs.expectOpenFile(database);
    dialogs.expectMessage(u"3045 Could not use '"_s + database + u"'; file already in use."_s, Buttons::OK,
                          Icon::Critical, u"frmDocument.mnuFileDBMaintenanceDBRepair"_s);
    w.mnuFileDBMaintenanceDBRepair_Click();
    EXPECT_EQ(w.Data1Caption(), database);
}

} // namespace
