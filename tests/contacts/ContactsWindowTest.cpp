/*
 * Drives the contacts window end to end against real database files in each test's program folder,
 * with every message box scripted in advance. Each expectMessage gives the exact text, buttons,
 * icon, title and answer of the next box. The tests cover reopening or refusing the stored
 * database, adding and updating with the minimum-entry check, deleting a contact with its log, and
 * record commands with no database. They also cover logging quotes, letters and e-mails, starting
 * e-mails, and reopening logged documents through fake quote and letter windows registered as
 * program ports. Real typing checks the key filters, and the menus are checked last. Each test
 * that registers a fake unregisters it at the end.
 */
#include "components/data/widget/BoundGrid.h"
#include "components/data/widget/DataControl.h"
#include "shell/api/LetterWindow.h"
#include "shell/api/ProgramState.h"
#include "shell/api/QuoteWorkspace.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/UserInput.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using namespace contactstest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// Kept as constants because several tests expect these texts word for word, carriage returns
// included.
const QString kMinimumEntry =
    u"As a minimum, you must enter the First name, Last name, and Phone number of your client\r"
    " before your new record can be saved."_s;
const QString kDeleteQuestion =
    u"Are you sure you want to delete this client and all records pertaining to him/her?"_s;

class ContactsWindowTest : public ContactsTest {
protected:
    qint64 count(const QString &sql, const QVariantList &values = {})
    {
        // A query with no row counts as 0.
        return scalar(database, sql, values).toLongLong();
    }
    void closeWindow()
    {
        // Closing saves the database setting and unloads the letter window; flushing deferred
        // deletes finishes that before the test checks either.
        window().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // An empty file `name` in the program folder's "Data", as a logged document; its path.
    QString dataFile(const QString &name)
    {
        // mkdir fails harmlessly when Data already exists, which happens on the second call in a
        // test.
        QDir(programFolder()).mkdir(u"Data"_s);
        QFile file(programPath(u"Data/"_s + name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is created empty; the QFile closes when it goes out of scope and leaves the
        // file on disk.
        return file.fileName();
    }
};

TEST_F(ContactsWindowTest, LoadReopensTheStoredDatabaseOrSaysWhy)
{
    const QString noSales = programPath(u"NoSales.mdb"_s);
    {
        // A valid database holding the contacts and correspondence tables but no Sales table.
        data::NewDatabaseFile f(noSales);
        f.database().createTable(contactdb::ContactsTable());
        f.database().createTable(contactdb::CorrespondenceTable());
        f.finish();
    }
    const QString letter = programPath(u"Letter.mdb"_s);
    // A text file under a database name.
    QFile text(letter);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Dear Sir,\n");
    text.close();
    // A database whose table list is damaged.
    const QString damaged = programPath(u"Damaged.mdb"_s);
    ASSERT_TRUE(QFile::copy(database, damaged));
    QFile d(damaged);
    ASSERT_TRUE(d.open(QIODevice::ReadWrite));
    // The 16 bytes overwritten at offset 100 of the copy make the open itself fail.
    d.seek(100);
    d.write(QByteArray(16, '\x7f'));
    d.close();
    // A database whose Contacts another program made again WITHOUT ROWID: its rows have no row id.
    const QString withoutRowIds = programPath(u"WithoutRowIds.mdb"_s);
    ASSERT_TRUE(QFile::copy(database, withoutRowIds));
    {
        data::Database db;
        db.open(withoutRowIds);
        for (const QString &sql :
             {u"ALTER TABLE Contacts RENAME TO Old"_s,
              u"CREATE TABLE Contacts (First TEXT, Last TEXT, Phone TEXT, PRIMARY KEY (Last, First)) "
              "WITHOUT ROWID"_s,
              u"INSERT INTO Contacts SELECT First, Last, Phone FROM Old"_s, u"DROP TABLE Old"_s}) {
            // The four statements rebuild Contacts keyed by name, copying the existing rows
            // across.
            db.run(sql);
        }
    }
    // Never created.
    const QString gone = programPath(u"Gone.mdb"_s);
    const QString notValid =
        u"The database you are attempting to open is\ris not a valid contact database created by this program!"_s;

    struct Case {
        const char *what;
        // The setting stored before load.
        QString stored;
        QString message;
        Icon icon;
        QString title;
        // The caption once loaded; empty means no database was opened.
        QString caption;
        // The setting stored once the window closes.
        QString storedAfter;
    };
    // Only the default database opens. A missing file keeps its stored path and shows a plain
    // message. A file that is not a contact database is refused with an exclamation and also keeps
    // its path. A damaged file reports the open error under a Form_Load title, and its setting
    // ends up empty.
    const QList<Case> cases{
        {"default database", {}, {}, Icon::None, {}, database, database},
        {"stored file gone",
         gone,
         u"The file "_s + gone + u" has either been corrupted, moved, or deleted."_s,
         Icon::None,
         u"Varnol"_s,
         {},
         gone},
        {"no Sales table", noSales, notValid, Icon::Exclamation, u"Varnol"_s, {}, noSales},
        {"a text file", letter, notValid, Icon::Exclamation, u"Varnol"_s, {}, letter},
        {"contacts without row ids",
         withoutRowIds,
         notValid + u"\rIts table Contacts was made WITHOUT ROWID: Varnol tells records apart by their "
                    "row ids, which that table does not keep."_s,
         Icon::Exclamation,
         u"Varnol"_s,
         {},
         withoutRowIds},
        {"a damaged database",
         damaged,
         u"Error Number: 3049In frmDocument Form_Load Event. Cannot open database '"_s + damaged +
             u"'. It may not be a database that your application recognizes, or the file may be corrupt."_s,
         Icon::Critical,
         u"Form_Load Error"_s,
         {},
         {}},
    };
    for (const Case &c : cases) {
        // Each round stores the path the window will read, then loads a fresh window, since
        // closeWindow destroyed the last one.
        storeSetting(u"CurrentDataBase"_s, u"CurrentDataBaseName"_s, c.stored);
        if (!c.message.isEmpty()) {
            dialogs.expectMessage(c.message, Buttons::OK, c.icon, c.title);
        }
        frmDocument &w = load();
        EXPECT_EQ(w.Data1Caption(), c.caption) << c.what;
        // With a database open, the default contact shows along with its one logged row.
        EXPECT_EQ(w.txtLast()->text(), c.caption.isEmpty() ? QString() : u"Doe"_s) << c.what;
        EXPECT_EQ(w.TDBGrid1()->rowCount(), c.caption.isEmpty() ? 0 : 1) << c.what;
        closeWindow();
        EXPECT_EQ(storedSetting(u"CurrentDataBase"_s, u"CurrentDataBaseName"_s), c.storedAfter) << c.what;
    }

    // With no setting and no default database, the message names the default path.
    QFile::remove(database);
    // An empty setting falls back to the default path, which is reported when that file is gone.
    storeSetting(u"CurrentDataBase"_s, u"CurrentDataBaseName"_s, {});
    dialogs.expectMessage(u"The file "_s + database + u" has either been corrupted, moved, or deleted."_s,
                          Buttons::OK, Icon::None, u"Varnol"_s);
    EXPECT_EQ(load().Data1Caption(), QString());
    closeWindow();
    // After close the default path is stored even though the file is missing, and loading did not
    // create it.
    EXPECT_EQ(storedSetting(u"CurrentDataBase"_s, u"CurrentDataBaseName"_s), database);
    EXPECT_FALSE(QFile::exists(database));
}

TEST_F(ContactsWindowTest, AddUpdateAndTheValidateStep)
{
    frmDocument &w = load();
    // Add clears the boxes and enters adding mode.
    w.cmdAdd_Click();
    EXPECT_TRUE(w.Adding());
    EXPECT_EQ(w.txtLast()->text(), QString());

    dialogs.expectMessage(kMinimumEntry, Buttons::OK, Icon::None, u"Varnol"_s);
    // Update with empty boxes shows the minimum-entry message and stays in adding mode.
    w.cmdUpdate_Click();
    EXPECT_TRUE(w.Adding());

    w.txtFirst()->setText(u"Ann"_s);
    w.txtLast()->setText(u"Lee"_s);
    // Leaving the new contact without a phone is refused; the boxes keep what was typed.
    dialogs.expectMessage(kMinimumEntry, Buttons::OK, Icon::None, u"Varnol"_s);
    // MoveFirst returns false when leaving the new record is refused.
    EXPECT_FALSE(w.Data1()->MoveFirst());
    EXPECT_EQ(w.txtFirst()->text(), u"Ann"_s);
    EXPECT_TRUE(w.Adding());

    // With the three entries, leaving it saves it.
    w.mskPhone()->setText(u"5551234567"_s);
    // With first, last and phone entered, moving away saves the record and shows the first contact
    // again.
    EXPECT_TRUE(w.Data1()->MoveFirst());
    EXPECT_FALSE(w.Adding());
    EXPECT_EQ(w.txtLast()->text(), u"Doe"_s);
    // The ten typed digits are stored in the twelve-character form.
    EXPECT_EQ(
        column(database, u"SELECT First || ' ' || Last || ' ' || Phone FROM Contacts WHERE Last = 'Lee'"_s),
        QStringList{u"Ann Lee 555 123-4567"_s});

    // Update of a stored contact: no minimum test; what the database refuses is reported.
    w.Data1()->MoveLast();
    // A stored phone shows through the mask with parentheses.
    EXPECT_EQ(w.mskPhone()->text(), u"(555) 123-4567"_s);
    // 41 characters, one past the 40 the Company column holds, as the message below states.
    w.txtCompany()->setText(QString(41, u'x'));
    // The database's refusal comes back as its number followed by its text, under the cmdUpdate
    // title; the record is not changed.
    dialogs.expectMessage(
        u"3163The field 'Contacts.Company' is too small to accept the amount of data you "
        "attempted to add: it holds at most 40 characters. Try inserting or pasting less data."_s,
        Buttons::OK, Icon::Critical, u"Vadoruzo Raradav, cmdUpdate"_s);
    w.cmdUpdate_Click();
    w.txtCompany()->setText(u"Lee Ltd."_s);
    w.txtFirst()->setText(QString());
    // An empty first name of a stored contact is refused by the database, not by the minimum-entry
    // check.
    dialogs.expectMessage(u"3315Field 'Contacts.First' cannot be a zero-length string."_s, Buttons::OK,
                          Icon::Critical, u"Vadoruzo Raradav, cmdUpdate"_s);
    w.cmdUpdate_Click();
    w.txtFirst()->setText(u"Anne"_s);
    // With valid values, Update writes both the company and the new first name.
    w.cmdUpdate_Click();
    EXPECT_EQ(column(database, u"SELECT First || '|' || Company FROM Contacts WHERE Last = 'Lee'"_s),
              QStringList{u"Anne|Lee Ltd."_s});
    // Still the default contact plus Ann Lee: Update changed the row in place.
    EXPECT_EQ(count(u"SELECT count(*) FROM Contacts"_s), 2);
}

TEST_F(ContactsWindowTest, DeleteRemovesTheContactWithItsLogAndShowsTheNextOne)
{
    // Two Cy Moe contacts differ only in phone. Ann Lee has three log rows, one spelled in lower
    // case.
    append(database, u"Contacts"_s,
           {contact(u"Ann"_s, u"Lee"_s), contact(u"Cy"_s, u"Moe"_s),
            contact(u"Cy"_s, u"Moe"_s, u"555 000-1111"_s), contact(u"Bob"_s, u"Ray"_s)});
    append(database, u"Correspondence"_s,
           {logged(u"Ann"_s, u"Lee"_s, 0, u"/q1.VTS"_s), logged(u"ann"_s, u"lee"_s, 1, u"/l1.rtf"_s),
            logged(u"Ann"_s, u"Lee"_s, 1, u"/l2.rtf"_s), logged(u"Cy"_s, u"Moe"_s, 1, u"/l3.rtf"_s),
            logged(u"Bob"_s, u"Ray"_s, 1, u"/l4.rtf"_s)});
    append(database, u"Sales"_s, {{{u"First"_s, u"Ann"_s}, {u"Last"_s, u"Lee"_s}, {u"Qty"_s, 2}}});
    frmDocument &w = load();
    // Contacts show in last-name order, so Ann Lee follows the default contact.
    w.Data1()->MoveNext();
    ASSERT_EQ(w.txtFirst()->text(), u"Ann"_s);
    // The log compares names without regard to letter case.
    EXPECT_EQ(w.TDBGrid1()->rowCount(), 3);

    // Answering No deletes nothing: the default contact and the four added ones remain.
    dialogs.expectMessage(kDeleteQuestion, Buttons::YesNo, Icon::None, u"Varnol"_s, Answer::No);
    w.cmdDelete_Click();
    EXPECT_EQ(count(u"SELECT count(*) FROM Contacts"_s), 5);

    // Every row the log showed goes with the contact, so no later Ann Lee inherits one; the sales
    // stay. The next contact shows, with its own log.
    dialogs.expectMessage(kDeleteQuestion, Buttons::YesNo, Icon::None, u"Varnol"_s, Answer::Yes);
    w.cmdDelete_Click();
    // The contact after the deleted one shows, and its grid holds only Cy Moe's single log row.
    EXPECT_EQ(w.txtFirst()->text(), u"Cy"_s);
    EXPECT_EQ(w.TDBGrid1()->rowCount(), 1);
    EXPECT_EQ(count(u"SELECT count(*) FROM Contacts WHERE Last = 'Lee'"_s), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM Correspondence WHERE Last = 'Lee'"_s), 0);
    // The Sales row for Ann Lee is kept.
    EXPECT_EQ(count(u"SELECT count(*) FROM Sales"_s), 1);

    // A log shared with another contact of the same name stays with that contact.
    dialogs.expectMessage(kDeleteQuestion, Buttons::YesNo, Icon::None, u"Varnol"_s, Answer::Yes);
    w.cmdDelete_Click();
    // The first Cy Moe is gone; the second, told apart by its phone, shows with the shared log
    // row.
    EXPECT_EQ(w.mskPhone()->text(), u"(555) 000-1111"_s);
    EXPECT_EQ(w.TDBGrid1()->rowCount(), 1);
    EXPECT_EQ(count(u"SELECT count(*) FROM Correspondence WHERE Last = 'Moe'"_s), 1);

    // The last contact in order: the one before it shows.
    w.Data1()->MoveLast();
    dialogs.expectMessage(kDeleteQuestion, Buttons::YesNo, Icon::None, u"Varnol"_s, Answer::Yes);
    // Deleting Bob Ray, last in order, shows the one before it.
    w.cmdDelete_Click();
    EXPECT_EQ(w.txtLast()->text(), u"Moe"_s);
    EXPECT_EQ(column(database, u"SELECT Last FROM Contacts"_s), (QStringList{u"Doe"_s, u"Moe"_s}));
}

TEST_F(ContactsWindowTest, RecordCommandsNeedAnOpenDatabase)
{
    frmDocument &w = load();
    // Closing the database empties the caption, the boxes and the grid.
    w.mnuFileCloseDatabase_Click();
    EXPECT_EQ(w.Data1Caption(), QString());
    EXPECT_EQ(w.txtLast()->text(), QString());
    EXPECT_EQ(w.TDBGrid1()->rowCount(), 0);
    // The buttons are clicked through real input, so the window must be active.
    ASSERT_TRUE(testsupport::activateWindow(&w));
    // Each of the four record buttons gives the same information message and does nothing else.
    for (QPushButton *command : {w.cmdAdd(), w.cmdUpdate(), w.cmdDelete(), w.cmdFind()}) {
        dialogs.expectMessage(noDatabaseText(), Buttons::OK, Icon::Information, u"Varnol"_s);
        testsupport::click(command);
    }
    // Only the default contact remains: nothing was added or deleted.
    EXPECT_EQ(count(u"SELECT count(*) FROM Contacts"_s), 1);
}

TEST_F(ContactsWindowTest, EveryKindOfRowIsLoggedForTheContactShown)
{
    Values pat = contact(u"Pat"_s, u"O'Neil"_s);
    // Pat's e-mail address, used later to start a message.
    pat.emplace_back(u"E-Mail Address"_s, u"pat@example.com"_s);
    append(database, u"Contacts"_s, {pat});
    frmDocument &w = load();
    // Every column of Pat's log in insertion order, with '-' for NULL. The last name is bound as a
    // parameter because it holds an apostrophe.
    const auto rows = [this] {
        return column(database,
                      u"SELECT \"Quote/Letter\" || '|' || coalesce(Via, '-') || '|' || "
                      "coalesce(Regarding, '-') || '|' || \"Path/FileName\" || '|' || "
                      "coalesce(SaleIndicator, '-') || '|' || Date FROM Correspondence "
                      "WHERE Last = ? ORDER BY rowid"_s,
                      {u"O'Neil"_s});
    };

    // No client: nothing is logged and nothing is said.
    w.AddRecordToCorrespondence(0, u"/d/doe.VTS"_s);
    // Only the row the default database already holds.
    EXPECT_EQ(count(u"SELECT count(*) FROM Correspondence"_s), 1);

    w.Data1()->MoveNext();
    ASSERT_EQ(w.txtLast()->text(), u"O'Neil"_s);
    // Column 8 of the grid is editable until the contact has a log row, then locked.
    EXPECT_FALSE(w.TDBGrid1()->Locked(8));
    dialogs.expectMessage(
        u"Your Quote has successfully been added to the Correspondence Table of your database."_s,
        Buttons::OK, Icon::Information, u"Varnol"_s);
    w.AddRecordToCorrespondence(0, u"/d/q.VTS"_s);
    EXPECT_TRUE(w.TDBGrid1()->Locked(8));
    EXPECT_EQ(w.TDBGrid1()->rowCount(), 1);

    // The e-mail road: the address opens a message, and while it waits every row goes by e-mail.
    w.txtEMail_DblClick();
    // The double click opened exactly one mailto URL for the shown address.
    ASSERT_EQ(dialogs.openedUrls.size(), 1);
    EXPECT_EQ(dialogs.openedUrls.at(0).toString(), u"mailto:pat@example.com"_s);
    // The E-Mail Sent button waits enabled until the message is confirmed.
    EXPECT_TRUE(w.cmdEMailSent()->isEnabled());
    dialogs.expectMessage(
        u"Your Letter has successfully been added to the Correspondence Table of your database."_s,
        Buttons::OK, Icon::Information, u"Varnol"_s);
    // While the e-mail waits, a letter row is logged with Via E-Mail and its path repeated under
    // Regarding.
    w.AddRecordToCorrespondence(1, u"/d/l.rtf"_s);
    dialogs.expectMessage(
        u"A Record of your E-Mail has been successfully added to the Correspondence Table of your database."_s,
        Buttons::OK, Icon::Information, u"Varnol"_s);
    // Confirming logs a kind 2 row whose Regarding and path both hold the note below, then
    // disables the button.
    w.cmdEMailSent()->click();
    EXPECT_FALSE(w.cmdEMailSent()->isEnabled());
    const QString note = u"See 'Sent Items' folder\r\nof your E-Mail Browser\r\nto locate this record."_s;
    // The quote row carries the sale mark and no Via; the e-mail rows carry no sale mark.
    EXPECT_EQ(rows(), (QStringList{u"0|-|-|/d/q.VTS|NOSALE|Dec/14/2026"_s,
                                   u"1|E-Mail|/d/l.rtf|/d/l.rtf|-|Dec/14/2026"_s,
                                   u"2|E-Mail|"_s + note + u'|' + note + u"|-|Dec/14/2026"_s}));
    EXPECT_EQ(w.TDBGrid1()->rowCount(), 3);

    // What the database refuses is reported, and nothing is stored.
    w.txtFirst()->setText(QString(31, u'p'));
    // 31 characters, one past the 30 that Correspondence.First holds; the message comes under the
    // AddRecordToCorrespondence title.
    dialogs.expectMessage(
        u"3163 The field 'Correspondence.First' is too small to accept the amount of data "
        "you attempted to add: it holds at most 30 characters. Try inserting or pasting less "
        "data."_s,
        Buttons::OK, Icon::Critical, u"frmDocument, AddRecordToCorrespondence"_s);
    w.AddRecordToCorrespondence(0, u"/d/q2.VTS"_s);
    // Nothing was stored, and the grid stays locked.
    EXPECT_EQ(rows().size(), 3);
    EXPECT_TRUE(w.TDBGrid1()->Locked(8));
}

TEST_F(ContactsWindowTest, AnEMailStartsOnlyForAProperAddress)
{
    frmDocument &w = load();
    // An address with a query is refused with the text of the address rule.
    w.txtEMail()->setText(u"pat@example.com?subject=Invoice"_s);
    dialogs.expectMessage(
        u"The e-mail address \"pat@example.com?subject=Invoice\" cannot be used: an address holds "
        "letters, digits and . ! # $ & ' * + / = ? ^ _ ` { | } ~ - before its one @, and letters, "
        "digits, - and . after it."_s,
        Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    w.txtEMail_DblClick();
    // Nothing was opened, and E-Mail Sent stays disabled.
    EXPECT_TRUE(dialogs.openedUrls.isEmpty());
    EXPECT_FALSE(w.cmdEMailSent()->isEnabled());

    w.txtEMail()->setText(u"pat@example.com"_s);
    // With URL opening set to fail, the window reports that no mail program was found.
    dialogs.urlsOpen = false;
    dialogs.expectMessage(u"Didn't find any standard mailbrowser!"_s, Buttons::OK, Icon::None, u"Varnol"_s);
    w.txtEMail_DblClick();
    // The button stays off after the failed attempt.
    EXPECT_FALSE(w.cmdEMailSent()->isEnabled());

    // An empty address does nothing.
    w.txtEMail()->setText(QString());
    w.txtEMail_DblClick();
    // The failed attempt is still recorded; the empty address adds none.
    EXPECT_EQ(dialogs.openedUrls.size(), 1);
}

// The main window as the log reaches it: it records what it is asked to open.
class FakeWorkspace final : public QuoteWorkspace {
public:
    // Reports 7, the same number OpenQuoteFile returns, so the window's last printed number can be
    // checked against it.
    int WhatIsActiveFormNum() override { return 7; }
    // When true, the window says it is at the limit of quote windows.
    bool tableFull() const override { return full; }
    // When true, the window advises opening an inventory database first.
    bool awaitsFirstSource() const override { return firstWithoutSource; }
    int CurrentFormNum() const override { return printed; }
    // Records the form number the window sets after it opens a quote.
    void setCurrentFormNum(int n) override { printed = n; }
    bool FileSaveAs() override { return false; }
    // Records each path the window asks to open.
    int OpenQuoteFile(const QString &path) override
    {
        opened.append(path);
        return 7;
    }
    void Show() override { ++shown; }
    bool Unload() override { return true; }
    QStringList opened;
    int shown = 0;
    bool full = false;
    bool firstWithoutSource = false;
    int printed = 0;
};

TEST_F(ContactsWindowTest, LoggedDocumentsReopenFromTheGrid)
{
    // An empty quote file that exists, next to a logged path that names no file.
    const QString quote = dataFile(u"Lee.VTS"_s);
    const QString missing = programPath(u"Data/Gone.VTS"_s);
    append(database, u"Contacts"_s, {contact(u"Ann"_s, u"Lee"_s)});
    append(database, u"Correspondence"_s,
           {logged(u"Ann"_s, u"Lee"_s, 0, quote), logged(u"Ann"_s, u"Lee"_s, 0, missing),
            logged(u"Ann"_s, u"Lee"_s, 2, u"note"_s)});
    FakeWorkspace workspace;
    // The window reaches the fake through the program port; it is unregistered at the end.
    programState().setPort<QuoteWorkspace>(&workspace);
    frmDocument &w = load();
    data::BoundGrid *grid = w.TDBGrid1();

    // No client: the buttons do nothing.
    grid->setCurrentRowIndex(0);
    // With the default contact shown, the grid button opens nothing.
    w.TDBGrid1_ButtonClick(2);
    EXPECT_EQ(workspace.shown, 0);

    w.Data1()->MoveNext();
    ASSERT_EQ(grid->rowCount(), 3);
    grid->setCurrentRowIndex(0);
    // A click on column 3 does nothing; only column 2 opens a document.
    w.TDBGrid1_ButtonClick(3);
    EXPECT_EQ(workspace.shown, 0);
    w.TDBGrid1_ButtonClick(2);
    w.TDBGrid1_ButtonClick(2);
    // Each click on column 2 opens the quote again.
    EXPECT_EQ(workspace.opened, (QStringList{quote, quote}));
    // After opening, the window sets the current form number to the one OpenQuoteFile returned.
    EXPECT_EQ(workspace.printed, 7);

    // A path that names no file is reported and opens nothing.
    grid->setCurrentRowIndex(1);
    // The message gives the error number and description, then the missing path and the source.
    dialogs.expectMessage(u"53 Description: File not found: "_s + missing + u"Source: Varnol"_s, Buttons::OK,
                          Icon::Critical, u"Varnol"_s);
    w.TDBGrid1_ButtonClick(2);
    EXPECT_EQ(workspace.opened.size(), 2);

    grid->setCurrentRowIndex(2);
    // A kind 2 row cannot be reopened, so the window points to the mail program's sent folder.
    dialogs.expectMessage(u"This document cannot be opened\rfrom this location.  See 'Sent Items' folder\r"
                          "of your E-Mail Browser\rto locate this record."_s,
                          Buttons::OK, Icon::Information, u"Varnol"_s);
    w.TDBGrid1_ButtonClick(2);

    // Ten quote windows: the limit is said and nothing opens.
    workspace.full = true;
    grid->setCurrentRowIndex(0);
    // With the window table full, the limit message is shown.
    dialogs.expectMessage(u"You can only have a maximum of 10 Childforms."_s, Buttons::OK, Icon::Information,
                          u"Varnol"_s);
    w.TDBGrid1_ButtonClick(2);
    // Still only the two earlier opens.
    EXPECT_EQ(workspace.opened.size(), 2);
    // Unregistered so later tests see no workspace port.
    programState().setPort<QuoteWorkspace>(nullptr);
}

// The letter window as the contacts window reaches it: it records what it is asked to do.
class FakeLetterWindow final : public LetterWindow {
public:
    // Each override appends its name, and for openLogged the path, so the test can check the order
    // of calls.
    void Show() override { calls.append(u"Show"_s); }
    void newLetter() override { calls.append(u"newLetter"_s); }
    void openLogged(const QString &path) override { calls.append(u"openLogged "_s + path); }
    // Returns true, so unloading the letter window succeeds.
    bool Unload() override
    {
        calls.append(u"Unload"_s);
        return true;
    }
    QStringList calls;
};

TEST_F(ContactsWindowTest, LettersAreStartedReopenedAndClosedByTheLetterWindow)
{
    const QString letter = dataFile(u"Lee.rtf"_s);
    const QString missing = programPath(u"Data/Gone.rtf"_s);
    append(database, u"Contacts"_s, {contact(u"Ann"_s, u"Lee"_s)});
    append(database, u"Correspondence"_s,
           {logged(u"Ann"_s, u"Lee"_s, 1, letter), logged(u"Ann"_s, u"Lee"_s, 1, missing)});
    FakeLetterWindow letters;
    FakeWorkspace workspace;
    programState().setPort<LetterWindow>(&letters);
    programState().setPort<QuoteWorkspace>(&workspace);
    frmDocument &w = load();
    // The cover-letter item is enabled because a letter window port is registered.
    EXPECT_TRUE(w.menuItem(u"mnuActionWriteACoverLetter"_s)->isEnabled());

    w.mnuActionWriteACoverLetter_Click();
    // Starting a cover letter asks for a new letter, then shows the letter window.
    EXPECT_EQ(letters.calls, (QStringList{u"newLetter"_s, u"Show"_s}));

    w.Data1()->MoveNext();
    w.TDBGrid1()->setCurrentRowIndex(0);
    // A kind 1 row reopens through openLogged with the logged path.
    w.TDBGrid1_ButtonClick(2);
    EXPECT_EQ(letters.calls.constLast(), u"openLogged "_s + letter);
    // A logged path that names no file is reported; the letter window is not touched.
    w.TDBGrid1()->setCurrentRowIndex(1);
    dialogs.expectMessage(u"53 Description: File not found: "_s + missing + u"Source: Varnol"_s, Buttons::OK,
                          Icon::Critical, u"Varnol"_s);
    w.TDBGrid1_ButtonClick(2);
    // Still three calls: newLetter, Show and openLogged.
    EXPECT_EQ(letters.calls.size(), 3);

    closeWindow();
    // Closing the contacts window unloads the letter window last.
    EXPECT_EQ(letters.calls.constLast(), u"Unload"_s);
    programState().setPort<LetterWindow>(nullptr);
    programState().setPort<QuoteWorkspace>(nullptr);
}

TEST_F(ContactsWindowTest, KeysReachTheBoxFiltersAndTheWindow)
{
    frmDocument &w = load();
    // Shown so that typed keys go through the real widgets and their filters.
    w.show();
    // What the user types through the window: names of every alphabet with their blanks, hyphens,
    // apostrophes and periods, and every character an address holds; digits and signs stay out of
    // a name, capitals of an address become small letters and a postal code's small letters capitals.
    struct Case {
        QLineEdit *box;
        QString typed;
        QString kept;
    };
    const QList<Case> cases{
        {w.txtFirst(), u"Jos\u00e9"_s, u"Jos\u00e9"_s},
        {w.txtFirst(), u"Zde\u0148ka"_s, u"Zde\u0148ka"_s},
        {w.txtFirst(), u"Mary Ann"_s, u"Mary Ann"_s},
        {w.txtLast(), u"Lef\u00e8vre"_s, u"Lef\u00e8vre"_s},
        {w.txtLast(), u"O'Brien"_s, u"O'Brien"_s},
        {w.txtLast(), u"M\u00fcller-L\u00fcdenscheidt"_s, u"M\u00fcller-L\u00fcdenscheidt"_s},
        {w.txtLast(), u"St. John"_s, u"St. John"_s},
        {w.txtLast(), u"\u0160koda\u00a0#2!"_s, u"\u0160koda"_s},
        {w.txtEMail(), u"Jan_Novak+1@Example.COM"_s, u"jan_novak+1@example.com"_s},
        {w.txtEMail(), u"o'neil&co@x-y.org"_s, u"o'neil&co@x-y.org"_s},
        {w.txtEMail(), u"a b\u00e9(c)@d"_s, u"abc@d"_s},
        {w.txtPCodeZip(), u"k1a 0b1"_s, u"K1A 0B1"_s},
        // A phone number as it is written or as a keyboard of another script gives its digits: a
        // typed "(", ")", blank or "-" passes no free place of the box, so no digit is lost.
        {w.mskPhone(), u"5645551234"_s, u"(564) 555-1234"_s},
        {w.mskPhone(), u"(564) 555-1234"_s, u"(564) 555-1234"_s},
        {w.mskPhone(), u"564-555-1234"_s, u"(564) 555-1234"_s},
        {w.mskFax(), u"564 555-1234"_s, u"(564) 555-1234"_s},
        {w.mskFax(), u"(564)-555-1234"_s, u"(564) 555-1234"_s},
        {w.mskFax(), u"\u0665\u0666\u0664\u0665\u0665\u0665\u0661\u0662\u0663\u0664"_s, u"(564) 555-1234"_s},
        {w.mskFax(), u"\uff15\uff16\uff14-555-1234"_s, u"(564) 555-1234"_s},
    };
    for (const Case &c : cases) {
        // Each box is cleared, focused and typed into key by key, then its text is compared.
        c.box->clear();
        ASSERT_TRUE(testsupport::focus(c.box));
        testsupport::typeText(c.typed);
        EXPECT_EQ(c.box->text(), c.kept) << c.typed.toStdString();
    }

    // A click right of what a phone box holds puts the caret on its first free place, where the
    // next digit goes; a click among the digits stays where it lands.
    QLineEdit *phone = w.mskPhone();
    phone->clear();
    ASSERT_TRUE(testsupport::activateWindow(&w));
    // A click near the right edge of an empty phone box puts the caret at 1, the first digit place
    // after "(".
    testsupport::click(phone, QPoint(phone->width() - 4, phone->height() / 2));
    ASSERT_TRUE(phone->hasFocus());
    EXPECT_EQ(phone->cursorPosition(), 1);
    testsupport::typeText(u"564555"_s);
    testsupport::click(phone, QPoint(phone->width() - 4, phone->height() / 2));
    // After six digits the first free place is index 10, just after "(564) 555-".
    EXPECT_EQ(phone->cursorPosition(), 10);
    testsupport::typeText(u"5655"_s);
    EXPECT_EQ(phone->text(), u"(564) 555-5655"_s);
    testsupport::click(phone, QPoint(8, phone->height() / 2));
    // A click near the left edge stays among the first characters.
    EXPECT_LT(phone->cursorPosition(), 3);
    // Over a number the box holds: from a click at its start, and over all of it selected.
    testsupport::typeText(u"5645551299"_s);
    EXPECT_EQ(phone->text(), u"(564) 555-1299"_s);
    // Ctrl+A selects the whole box, and the number typed with hyphens replaces it.
    testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
    testsupport::typeText(u"564-555-1234"_s);
    EXPECT_EQ(phone->text(), u"(564) 555-1234"_s);

    // The key sequence typed on the window shows the notice.
    dialogs.expectMessage(contacts::authorshipNotice(), Buttons::OK, Icon::Information, u"Varnol"_s);
    for (const QChar c : QStringView(u"356153631")) {
        // Each digit character is turned into its Qt key code by offset from Key_0.
        QTest::keyClick(w.windowHandle(), static_cast<Qt::Key>(Qt::Key_0 + (c.unicode() - u'0')));
    }
    w.hide();
}

} // namespace

namespace {

TEST_F(ContactsWindowTest, ActionAndHelpMenus)
{
    FakeWorkspace workspace;
    programState().setPort<QuoteWorkspace>(&workspace);
    frmDocument &w = load();
    QStringList bar;
    // Collects the top-level menu titles in order.
    for (const QAction *a : w.menuBar()->actions()) {
        bar.append(a->text());
    }
    EXPECT_EQ(bar, (QStringList{u"File"_s, u"Action"_s, u"Setup"_s, u"Record"_s, u"Help"_s}));
    // The sales history is offered; without a letter window the cover letter is not.
    EXPECT_TRUE(w.menuItem(u"mnuActionViewSalesHistory"_s)->isEnabled());
    // With no letter window port registered, the cover-letter item is disabled.
    EXPECT_FALSE(w.menuItem(u"mnuActionWriteACoverLetter"_s)->isEnabled());

    // A first quote window without an inventory source: the advice.
    workspace.firstWithoutSource = true;
    // The advice is shown first, and the quote window is still shown.
    dialogs.expectMessage(
        u"If you wish to create a quote you must first\ropen a database of inventory. To do this, "
        "click on the\r\n'FileOpen>>' button above the Master Grid."_s,
        Buttons::OK, Icon::Information, u"Varnol"_s);
    w.mnuActionWriteAQuote_Click();
    EXPECT_EQ(workspace.shown, 1);
    workspace.firstWithoutSource = false;
    w.mnuActionWriteAQuote_Click();
    // Without the flag, the window is shown with no message.
    EXPECT_EQ(workspace.shown, 2);

    // The inventory program is looked for beside the running program.
    dialogs.expectMessage(u"53 File not found"_s, Buttons::OK, Icon::Critical,
                          u"frmDocument.mnuActionCreateAVarnolSourceFile"_s);
    // No inventory program sits beside the test program, so the error is shown and nothing is
    // started.
    w.mnuActionCreateAVarnolSourceFile_Click();
    EXPECT_TRUE(dialogs.startedPrograms.isEmpty());

    const QString question =
        u"Are you connected to the Internet? If so, then click on\r\nthe 'Yes' button. Your default "
        "browser will then be launched. If you are not\r\nconnected to the Internet, click on the "
        "'No' button."_s;
    // Answering No opens nothing.
    dialogs.expectMessage(question, Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::No);
    w.mnuHelpKVTWebHomePage_Click();
    EXPECT_TRUE(dialogs.openedUrls.isEmpty());
    dialogs.expectMessage(question, Buttons::YesNo, Icon::Question, u"Varnol"_s, Answer::Yes);
    // Answering Yes opens one https page in the browser.
    w.mnuHelpKVTWebHomePage_Click();
    ASSERT_EQ(dialogs.openedUrls.size(), 1);
    EXPECT_EQ(dialogs.openedUrls.at(0).scheme(), u"https"_s);
    // Unregistered so later tests see no workspace port.
    programState().setPort<QuoteWorkspace>(nullptr);
}

} // namespace
