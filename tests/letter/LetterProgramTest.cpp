/*
 * Runs the whole program on a real contacts database holding one contact, Ann Lee, and drives the
 * letter window from the contacts window's menu and log grid. SetUp creates the database, adds the
 * contact, starts the program and moves the contacts window onto her record, so each test begins
 * with Ann Lee as the listed client. One test writes a letter, saves it, checks its Correspondence
 * row and reopens it from the log. The other closes the program with an unsaved letter and checks
 * each answer to the save question.
 */
#include "tests/frame/FrameFixture.h"

#include "components/data/widget/BoundGrid.h"
#include "components/data/widget/DataControl.h"
#include "components/richtext/RichTextControl.h"
#include "contacts/frmDocument.h"
#include "letter/TrovelHost.h"
#include "letter/frmCover.h"
#include "tests/contacts/ContactsFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace contactstest;
using testsupport::FrameTest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

const QString kLetterLogged =
    u"Your Letter has successfully been added to the Correspondence Table of your database."_s;

QString letterClientQuestion()
{
    // Lines are joined by bare carriage returns and must match the shown message exactly; Ann Lee
    // is the contact SetUp adds.
    return u"Your client Ann Lee is the currently listed client in Vadoruzo Raradav. Are you \r"
           u"sure you want to save this document under this client's name?\r"
           u"Click [Yes] to proceed; [No] if you want to return to Vadoruzo Raradav \r"
           u"to change the client name for whom the Cover Letter is intended."_s;
}

// The whole program: the letter window reached from the contacts window, and its part in closing.
class LetterInProgram : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        letter::TrovelHost::setLibraryFolder(testsupport::buildProgramFolder());
        database = programPath(u"Contacts.mdb"_s);
        contactdb::CreateNewDatabase(database, fixedNow().date());
        append(database, u"Contacts"_s, {contact(u"Ann"_s, u"Lee"_s)});
        start();
        // The assert confirms the contacts window shows Lee, the client that the save question and
        // the log row name.
        contactsWindow().Data1()->MoveNext();
        ASSERT_EQ(contactsWindow().txtLast()->text(), u"Lee"_s);
    }
    static frmDocument &contactsWindow() { return frmDocument::instance(); }
    static frmCover &letterWindow() { return frmCover::instance(); }
    // Activating the letter window and focusing its text first sends the keys to the letter rather
    // than to whichever window had focus.
    static void type(const QString &text)
    {
        frmCover &w = letterWindow();
        QApplication::setActiveWindow(&w);
        w.ATX321()->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    QString database;
};

TEST_F(LetterInProgram, AClientsLetterIsWrittenSavedLoggedAndReopenedFromTheLog)
{
    QAction *write = contactsWindow().findChild<QAction *>(u"mnuActionWriteACoverLetter"_s);
    ASSERT_NE(write, nullptr);
    ASSERT_TRUE(write->isEnabled());
    write->trigger();
    ASSERT_TRUE(letterWindow().isVisible());
    EXPECT_EQ(letterWindow().windowTitle(), u"Varnol Untitled"_s);
    type(u"Dear Ann"_s);

    const QString path = programPath(u"Data/Ann.rtf"_s);
    // Queued in the order the save asks them: the client question, the file dialog, then the
    // logged message.
    dialogs.expectMessage(letterClientQuestion(), Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Yes);
    dialogs.expectSaveFile(path);
    dialogs.expectMessage(kLetterLogged, Buttons::OK, Icon::Information, u"Varnol"_s);
    letterWindow().mnuFileSaveAs_Click();
    // The query joins name, the Quote/Letter value and the path with '|', so one matching row
    // reads as one string.
    EXPECT_EQ(column(database, u"SELECT First || ' ' || Last || '|' || \"Quote/Letter\" || '|' || "
                               u"\"Path/FileName\" FROM Correspondence WHERE Last = 'Lee'"_s),
              QStringList{u"Ann Lee|1|"_s + path});

    // A new letter, then the logged one reopened from the contacts window's log.
    write->trigger();
    EXPECT_EQ(letterWindow().ATX321()->Text(), QString());
    frmDocument &w = contactsWindow();
    // Row 0 is the only logged row; the button of column 2 reopens its file in the letter window.
    w.TDBGrid1()->setCurrentRowIndex(0);
    w.TDBGrid1_ButtonClick(2);
    EXPECT_EQ(letterWindow().ATX321()->Text(), u"Dear Ann"_s);
    EXPECT_EQ(letterWindow().windowTitle(), u"Varnol "_s + path);
    EXPECT_EQ(letterWindow().Trovel1()->GetFileName(), path);
}

TEST_F(LetterInProgram, AnUnsavedLetterIsAskedAboutWhenTheProgramCloses)
{
    contactsWindow().mnuActionWriteACoverLetter_Click();
    type(u"Unsaved"_s);
    const QString question = u"Save changes to 'Untitled'?"_s;
    // From the contacts window: Cancel keeps the program, the contacts window and the letter.
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::None, u"Trovel"_s, Answer::Cancel);
    contactsWindow().close();
    // Lets the queued close events and their questions run before the checks.
    flush();
    EXPECT_TRUE(frmDocument::isLoaded());
    EXPECT_TRUE(frmCover::isLoaded());
    ASSERT_NE(Module1::MainForm(), nullptr);
    // From the main window: the same question; Cancel keeps the program running.
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::None, u"Trovel"_s, Answer::Cancel);
    mainForm().close();
    flush();
    ASSERT_NE(Module1::MainForm(), nullptr);
    EXPECT_EQ(letterWindow().ATX321()->Text(), u"Unsaved"_s);
    // No discards the letter and the program ends.
    dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::None, u"Trovel"_s, Answer::No);
    mainForm().close();
    flush();
    // A null main form means the program has ended.
    EXPECT_EQ(Module1::MainForm(), nullptr);
}

} // namespace
