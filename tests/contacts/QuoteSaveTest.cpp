/*
 * GoogleTest cases on the FrameTest fixture start the whole program and drive the saving of quote
 * windows from the main form, with the contacts window supplying the client. Save As asks whether
 * the quote belongs to the contact shown. On Yes the quote is written to the chosen file, the
 * window takes the path as its title, and a row can be logged in Correspondence, which
 * loggedQuotes reads back. firstCell reloads a saved file into a fresh vaSpread to show what was
 * written, and edit changes a quote as a user would, so the table marks it changed. Further cases
 * cover failed writes, commands with no database, reopening a logged quote and closing the program
 * from the contacts window.
 */
#include "tests/frame/FrameFixture.h"

#include "components/data/widget/BoundGrid.h"
#include "components/data/widget/DataControl.h"
#include "components/spread/widget/vaSpread.h"
#include "contacts/frmDocument.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace contactstest;
using testsupport::FrameTest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// Confirms a logged quote; it is queued only where a row is expected to be written.
const QString kQuoteLogged =
    u"Your Quote has successfully been added to the Correspondence Table of your database."_s;

// Returns cell (1,1) of a saved sheet, or "<not loaded>" so that a missing or unreadable file
// fails the comparison with a plain value.
QString firstCell(const QString &path)
{
    vaSpread grid;
    if (!grid.LoadSheetFile(path)) {
        return u"<not loaded>"_s;
    }
    grid.setCol(1);
    grid.setRow(1);
    return grid.Text();
}

class QuoteSaveTest : public FrameTest {
protected:
    // The program on a database whose second contact is Ann Lee, shown in the contacts window.
    void startWithClient()
    {
        database = programPath(u"Contacts.mdb"_s);
        contactdb::CreateNewDatabase(database, fixedNow().date());
        append(database, u"Contacts"_s, {contact(u"Ann"_s, u"Lee"_s)});
        start();
        // MoveNext goes from the seeded first contact to Ann; the assertion stops the test if it
        // lands elsewhere.
        contactsWindow().Data1()->MoveNext();
        ASSERT_EQ(contactsWindow().txtLast()->text(), u"Lee"_s);
    }
    // The contacts window is the single instance reached through frmDocument::instance().
    static frmDocument &contactsWindow() { return frmDocument::instance(); }
    // A user's edit of the quote in window n.
    static void edit(int n, const QString &text)
    {
        // CellChanged is emitted by hand, as a user's edit would emit it, so the table sees window
        // n as changed.
        vaSpread *grid = child(n)->vaSpread2();
        grid->setCol(1);
        grid->setRow(1);
        grid->setText(text);
        emit grid->CellChanged(1, 1);
    }
    QStringList loggedQuotes()
    {
        // Returns only quote rows (Quote/Letter 0), each as "First Last|path|SaleIndicator" and in
        // insertion order, for example "Ann Lee|…/Data/Ann.VTS|NOSALE".
        return column(database,
                      u"SELECT First || ' ' || Last || '|' || \"Path/FileName\" || '|' || SaleIndicator "
                      "FROM Correspondence WHERE \"Quote/Letter\" = 0 ORDER BY rowid"_s);
    }
    // Set by startWithClient, or by the test itself, before loggedQuotes is called.
    QString database;
};

TEST_F(QuoteSaveTest, TheProgramStartsOnTheContactsWindow)
{
    // With no database prepared, start() opens Contacts.mdb in the program folder, whose first
    // contact is Doe.
    start();
    ASSERT_TRUE(frmDocument::isLoaded());
    EXPECT_TRUE(contactsWindow().isVisible());
    EXPECT_EQ(contactsWindow().windowTitle(), u"Varnol  Vadoruzo Raradav"_s);
    EXPECT_EQ(contactsWindow().Data1Caption(), programPath(u"Contacts.mdb"_s));
    EXPECT_EQ(contactsWindow().txtLast()->text(), u"Doe"_s);
}

TEST_F(QuoteSaveTest, SaveAsAsksForTheClientSavesAndLogs)
{
    startWithClient();
    edit(1, u"Quote for Ann"_s);
    const QString path = programPath(u"Data/Ann.VTS"_s);

    // Cancel ends Save As with nothing written.
    dialogs.expectMessage(clientQuestion(u"Ann Lee"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                          Answer::Cancel);
    mainForm().mnuFileSaveAs_Click();
    // The contacts window is hidden first, to show that answering No brings it back so the user
    // can pick another client.
    contactsWindow().hide();
    dialogs.expectMessage(clientQuestion(u"Ann Lee"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                          Answer::No);
    mainForm().mnuFileSaveAs_Click();
    EXPECT_TRUE(contactsWindow().isVisible());
    // After No the quote is still changed and untitled.
    EXPECT_TRUE(table().Changed(1));
    EXPECT_EQ(table().ChildQuoteFile(1), QString());

    // Two rounds to the same path: each writes the file and logs a row of its own.
    for (int round = 0; round < 2; ++round) {
        dialogs.expectMessage(clientQuestion(u"Ann Lee"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                              Answer::Yes);
        // The save dialog opens in the program's Data folder.
        dialogs.expectSaveFile(path, [this](const ui::FileDialogRequest &r) {
            EXPECT_EQ(r.title, u"SaveFileAs"_s);
            EXPECT_EQ(r.folder, programPath(u"Data"_s));
        });
        dialogs.expectMessage(kQuoteLogged, Buttons::OK, Icon::Information, u"Varnol"_s);
        mainForm().mnuFileSaveAs_Click();
    }
    EXPECT_EQ(firstCell(path), u"Quote for Ann"_s);
    EXPECT_EQ(table().ChildQuoteFile(1), path);
    // The window title is the path in upper case.
    EXPECT_EQ(child(1)->windowTitle(), path.toUpper());
    EXPECT_FALSE(table().Changed(1));
    // Every Save As logs a row, also for a file logged before.
    EXPECT_EQ(loggedQuotes(),
              (QStringList{u"Ann Lee|"_s + path + u"|NOSALE"_s, u"Ann Lee|"_s + path + u"|NOSALE"_s}));
    // The contacts window's grid lists both rows for Ann.
    EXPECT_EQ(contactsWindow().TDBGrid1()->rowCount(), 2);

    // Save of a titled quote writes it again without a question, changed or not, and logs nothing.
    vaSpread *grid = child(1)->vaSpread2();
    grid->setCol(1);
    grid->setRow(1);
    grid->setText(u"Second thoughts"_s);
    mainForm().tbToolBar_ButtonClick(u"Save"_s);
    EXPECT_EQ(firstCell(path), u"Second thoughts"_s);
    // Still only the two rows from Save As.
    EXPECT_EQ(loggedQuotes().size(), 2);
}

TEST_F(QuoteSaveTest, NoClientSavesButLogsNothing)
{
    start();
    edit(1, u"For nobody"_s);
    const QString path = programPath(u"Data/Doe.VTS"_s);
    // start() leaves the database member unset, so it is set here for loggedQuotes.
    database = programPath(u"Contacts.mdb"_s);
    // The question names John Doe, the contact shown; Yes saves the file, yet nothing is logged.
    dialogs.expectMessage(clientQuestion(u"John Doe"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                          Answer::Yes);
    dialogs.expectSaveFile(path);
    mainForm().mnuFileSaveAs_Click();
    EXPECT_EQ(firstCell(path), u"For nobody"_s);
    EXPECT_EQ(child(1)->windowTitle(), path.toUpper());
    EXPECT_TRUE(loggedQuotes().isEmpty());
}

TEST_F(QuoteSaveTest, AFailedSaveIsReportedAndLogsNothing)
{
    startWithClient();
    edit(1, u"Keep me"_s);
    const QString bad = programPath(u"Missing/Folder/Q.VTS"_s);
    // A fresh writer fails on the same missing folder first, so its fileError() gives the exact
    // text the expected message embeds.
    vaSpread writer;
    ASSERT_FALSE(writer.SaveToFile(bad, false));
    dialogs.expectMessage(clientQuestion(u"Ann Lee"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                          Answer::Yes);
    dialogs.expectSaveFile(bad);
    // Error 75 is reported with the description and the source run together.
    dialogs.expectMessage(u"75 Description: "_s + writer.fileError() + u"Source: Varnol"_s, Buttons::OK,
                          Icon::Critical, u"Varnol"_s);
    mainForm().mnuFileSaveAs_Click();
    // A failed write changes nothing: no file path, the default VDoc1 title, the changed flag
    // still set, and no logged row.
    EXPECT_EQ(table().ChildQuoteFile(1), QString());
    EXPECT_EQ(child(1)->windowTitle(), u"VDoc1"_s);
    EXPECT_TRUE(table().Changed(1));
    EXPECT_TRUE(loggedQuotes().isEmpty());

    // A titled quote whose file cannot be written keeps its changed flag too.
    titleWithLostFile(1, bad);
    dialogs.expectMessage(u"75 Description: "_s + writer.fileError() + u"Source: Varnol"_s, Buttons::OK,
                          Icon::Critical, u"Varnol"_s);
    // Save of a titled quote asks nothing, so only the error message is queued.
    mainForm().mnuFileSave_Click();
    EXPECT_TRUE(table().Changed(1));
}

TEST_F(QuoteSaveTest, SaveCommandsWithoutADatabase)
{
    start();
    // With no database open, the save commands refuse once the quote is changed.
    contactsWindow().mnuFileCloseDatabase_Click();
    // Untitled and unchanged: nothing at all.
    mainForm().mnuFileSave_Click();
    edit(1, u"Changed"_s);
    const QString tail =
        u"this function.  If you are running Varnol for the\rfirst time click on File/Open "
        "Database in Vadoruzo\rRaradav.  When the Open dialog box appears select\rContacts.mdb"_s;
    dialogs.expectMessage(u"You must open a contact database before attempting\r"_s + tail, Buttons::OK,
                          Icon::Information, u"Varnol"_s);
    // Both commands are triggered through their menu actions rather than the click handlers; Save
    // and Save As differ in the first line of the message.
    mainForm().menuItem(u"mnuFileSave"_s)->trigger();
    dialogs.expectMessage(u"You must open a contact database in Vadoruzo Raradav before attempting\r"_s +
                              tail,
                          Buttons::OK, Icon::Information, u"Varnol"_s);
    mainForm().menuItem(u"mnuFileSaveAs"_s)->trigger();
    // Neither refusal clears the changed flag.
    EXPECT_TRUE(table().Changed(1));
}

TEST_F(QuoteSaveTest, ALoggedQuoteReopensInANewWindow)
{
    startWithClient();
    edit(1, u"Logged quote"_s);
    const QString path = programPath(u"Data/Ann.VTS"_s);
    dialogs.expectMessage(clientQuestion(u"Ann Lee"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                          Answer::Yes);
    dialogs.expectSaveFile(path);
    dialogs.expectMessage(kQuoteLogged, Buttons::OK, Icon::Information, u"Varnol"_s);
    mainForm().mnuFileSaveAs_Click();

    // The user clicks the button of the logged quote in the contacts window, twice, the second time
    // with the main window minimised: each opens a window that comes to the front with the focus.
    frmDocument &w = contactsWindow();
    // Column 2 of the first row holds the logged quote's button; the click lands 6 pixels inside
    // the cell's right edge.
    data::BoundGrid *log = w.TDBGrid1();
    for (int n : {2, 3}) {
        // The second round minimises the main window first, so the new window must also restore
        // it.
        if (n == 3) {
            mainForm().showMinimized();
        }
        ASSERT_TRUE(testsupport::activateWindow(&w));
        const QRect cell = log->visualRect(log->model()->index(0, 2));
        testsupport::click(log->viewport(), QPoint(cell.right() - 6, cell.center().y()));
        ASSERT_NE(child(n), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&mainForm()));
        EXPECT_FALSE(mainForm().isMinimized());
        EXPECT_EQ(mainForm().mdiArea()->activeSubWindow(), child(n));
        // The focus follows the activation; on a busy desktop it may come a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return child(n)->isAncestorOf(QApplication::focusWidget()); }));
    }
    // Windows 1 to 3 all stay open, so each click made a new window instead of activating an
    // earlier one.
    EXPECT_EQ(openNumbers(), (QList<int>{1, 2, 3}));
    for (int n : {2, 3}) {
        EXPECT_EQ(child(n)->windowTitle(), path.toUpper());
        EXPECT_EQ(table().ChildQuoteFile(n), path);
        EXPECT_EQ(firstCell(path), u"Logged quote"_s);
    }
    // The window opened last is the current form.
    EXPECT_EQ(table().CurrentFormNum(), 3);
}

TEST_F(QuoteSaveTest, ClosingTheContactsWindowClosesTheProgramThroughTheQuoteWindows)
{
    start();
    edit(1, u"Unsaved"_s);
    // Closing the contacts window makes the main form ask about the unsaved changes in VDoc1.
    const QString question =
        u"The text in the Detail Grid named VDoc1 has changed.\rDo you want to save the changes?"_s;
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Cancel);
    contactsWindow().close();
    flush();
    // Cancel keeps the main window and the program; the contacts window is gone.
    ASSERT_NE(Module1::MainForm(), nullptr);
    EXPECT_FALSE(frmDocument::isLoaded());
    // The open database's path was stored when the contacts window closed.
    EXPECT_EQ(storedSetting(u"CurrentDataBase"_s, u"CurrentDataBaseName"_s), programPath(u"Contacts.mdb"_s));

    // The View menu loads the contacts window again on the stored database.
    mainForm().mnuViewMendrel_Click();
    EXPECT_TRUE(contactsWindow().isVisible());
    EXPECT_EQ(contactsWindow().txtLast()->text(), u"Doe"_s);
    // Answering No discards the change, and Exit on the contacts window then closes the program,
    // so MainForm becomes null.
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::No);
    contactsWindow().mnuFileExit_Click();
    flush();
    EXPECT_EQ(Module1::MainForm(), nullptr);
}

} // namespace
