#include "tests/letter/LetterFixture.h"
#include "tests/support/ChildProcess.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

using namespace lettertest;
using testsupport::ScriptedDialogs;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

const QString kSaveQuestionPrefix = u"Save changes to '"_s;

QString clientQuestion(const QString &first, const QString &last)
{
    return u"Your client "_s + first + u' ' + last +
           u" is the currently listed client in Vadoruzo Raradav. Are you \r"
           u"sure you want to save this document under this client's name?\r"
           u"Click [Yes] to proceed; [No] if you want to return to Vadoruzo Raradav \r"
           u"to change the client name for whom the Cover Letter is intended."_s;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray kLetterRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Dear Bob,\\par Thanks.\\par}";
const QString kTooTall = u"The letter is too tall to show: a letter can stand at most some 7575 pages of 11 "
                         u"inches, and this one's text could stand up to some 10412."_s;

class LetterWindowTest : public LetterTest {
protected:
    // Opens Bob's letter through File > Open; its path.
    QString openBobsLetter()
    {
        const QString path = dataPath(u"Bob.rtf"_s);
        writeFile(path, kLetterRtf);
        dialogs.expectOpenFile(path);
        trigger(u"mnuFileOpen"_s);
        return path;
    }
};

TEST_F(LetterWindowTest, IsCreatedUntitledWithItsMenusAndToolbar)
{
    frmCover &w = window();
    EXPECT_EQ(w.windowTitle(), u"Varnol  Untitled"_s);
    EXPECT_FALSE(w.windowIcon().isNull()); // its own picture in the title bar and the task bar
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(letterText().Text(), QString());
    EXPECT_FALSE(w.Trovel1()->GetModified());
    EXPECT_EQ(w.Trovel1()->GetFileTitle(), u"Untitled"_s);
    QStringList menus;
    for (QAction *a : w.menuBar()->actions()) {
        menus.append(a->text().remove(u'&'));
    }
    EXPECT_EQ(menus, (QStringList{u"File"_s, u"View"_s, u"Edit"_s, u"Form Letters"_s, u"Help"_s}));
    QStringList tips;
    for (QAction *a : w.Toolbar1()->actions()) {
        if (!a->isSeparator()) {
            tips.append(a->toolTip());
        }
    }
    EXPECT_EQ(tips, (QStringList{u"New"_s, u"Open"_s, u"Print"_s, u"Spell"_s, u"Cut"_s, u"Copy"_s, u"Paste"_s,
                                 u"Align Left"_s, u"Center"_s, u"Align Right"_s, u"Mail Merge"_s}));
    EXPECT_TRUE(w.action(u"mnuEditSpellCheck"_s)->isEnabled());
    // The caret's font for the first words typed.
    EXPECT_EQ(letterText().SelectionFontName(), u"Times New Roman"_s);
    EXPECT_EQ(letterText().SelectionFontSize(), 11);
    // Shown, it stands in the middle of the screen as the user sees it, its frame included: as far
    // from the screen's left edge as from its right, from its top as from its bottom.
    keyTarget();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = w.frameGeometry();
    ASSERT_NE(frame.size(), w.size()) << "the window system frames the window";
    EXPECT_LE(std::abs((frame.left() - screen.left()) - (screen.right() - frame.right())), 1);
    EXPECT_LE(std::abs((frame.top() - screen.top()) - (screen.bottom() - frame.bottom())), 1);
}

TEST_F(LetterWindowTest, WithoutADictionarySpellingIsOffAfterOneMessage)
{
    spell::setChecker(nullptr);
    dialogs.expectMessage(u"The spelling dictionary is not installed on your machine, therefore,\r\n"
                          u"SpellCheck will be disabled for the Cover Letter Editor!"_s,
                          Buttons::OK, Icon::Information, u"Varnol"_s);
    frmCover &w = window();
    EXPECT_FALSE(w.SpellingAvailable);
    EXPECT_FALSE(w.action(u"mnuEditSpellCheck"_s)->isEnabled());
    EXPECT_FALSE(w.action(u"tbrSpell"_s)->isEnabled());
}

TEST_F(LetterWindowTest, SaveAsAsksForTheClientLogsTheLetterAndSaveThenOverwritesIt)
{
    showAndType(u"Hello"_s);
    EXPECT_TRUE(window().Trovel1()->GetModified());
    EXPECT_TRUE(window().RemoteModified);

    // No: back to the contacts window, nothing saved.
    dialogs.expectMessage(clientQuestion(u"Ann"_s, u"Lee"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                          Answer::No);
    trigger(u"mnuFileSaveAs"_s);
    EXPECT_EQ(contacts.shown, 1);
    EXPECT_TRUE(contacts.rows.isEmpty());

    const QString path = dataPath(u"Ann.rtf"_s);
    dialogs.expectMessage(clientQuestion(u"Ann"_s, u"Lee"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                          Answer::Yes);
    dialogs.expectSaveFile(path, [this](const ui::FileDialogRequest &r) {
        EXPECT_EQ(QDir(r.folder).canonicalPath(), QDir(programFolder() + u"/Data"_s).canonicalPath());
        EXPECT_EQ(r.filter, u"RTF files (*.rtf)|*.rtf"_s);
    });
    trigger(u"mnuFileSaveAs"_s);
    EXPECT_EQ(contacts.rows, QStringList{u"1 "_s + path});
    EXPECT_EQ(window().windowTitle(), u"Varnol "_s + path);
    EXPECT_EQ(window().PFileName, path);
    EXPECT_FALSE(window().Trovel1()->GetModified());
    EXPECT_FALSE(window().RemoteModified);
    EXPECT_TRUE(fileBytes(path).contains("Hello"));

    // Save of the named letter writes over its own file: no question, no dialog, no new row.
    showAndType(u" again"_s);
    trigger(u"mnuFileSave"_s);
    EXPECT_EQ(contacts.rows.size(), 1);
    EXPECT_TRUE(fileBytes(path).contains("Hello again"));
    EXPECT_FALSE(window().SaveExistingFile);
    EXPECT_EQ(window().windowTitle(), u"Varnol "_s + path);

    // A name typed without an extension is saved as rich text, where File > Open lists it.
    dialogs.expectMessage(clientQuestion(u"Ann"_s, u"Lee"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                          Answer::Yes);
    dialogs.expectSaveFileTyped(dataPath(u"Ann Lee"_s));
    trigger(u"mnuFileSaveAs"_s);
    const QString typed = dataPath(u"Ann Lee.rtf"_s);
    EXPECT_EQ(window().PFileName, typed);
    EXPECT_EQ(contacts.rows.constLast(), u"1 "_s + typed);
    EXPECT_TRUE(fileBytes(typed).contains("Hello again"));
}

TEST_F(LetterWindowTest, SavingNeedsAnOpenContactDatabase)
{
    contacts.open = false;
    showAndType(u"Hi"_s);
    const QString message = u"You must open a contact database before attempting\r"
                            u"this function.  If you are running Varnol for the\r"
                            u"first time click on File/Open Database in Vadoruzo\r"
                            u"Raradav.  When the Open dialog box appears select\r"
                            u"Contacts.mdb"_s;
    dialogs.expectMessage(message, Buttons::OK, Icon::Information, u"Varnol"_s);
    dialogs.expectMessage(message, Buttons::OK, Icon::Information, u"Varnol"_s);
    trigger(u"mnuFileSave"_s);
    trigger(u"mnuFileSaveAs"_s);
    EXPECT_TRUE(window().Trovel1()->GetModified());
}

TEST_F(LetterWindowTest, NewAsksAboutAChangedLetterAndSavesItWhereItBelongs)
{
    // An untitled letter (the contacts window starts every letter as "Varnol Untitled"): Yes goes
    // through the Save As dialog, with no client question, and logs.
    window().writeCoverLetter();
    showAndType(u"First"_s);
    const QString first = dataPath(u"First.rtf"_s);
    dialogs.expectMessage(kSaveQuestionPrefix + u"Untitled'?"_s, Buttons::YesNoCancel, Icon::None,
                          u"Trovel"_s, Answer::Yes);
    dialogs.expectSaveFile(first);
    trigger(u"mnuFileNew"_s);
    EXPECT_EQ(events, (QStringList{u"log row "_s + first}));
    EXPECT_EQ(letterText().Text(), QString());
    EXPECT_EQ(window().windowTitle(), u"Varnol Untitled"_s);
    EXPECT_EQ(window().PFileName, QString());

    // A named letter: Yes writes over its own file and logs nothing.
    dialogs.expectMessage(clientQuestion(u"Ann"_s, u"Lee"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                          Answer::Yes);
    const QString second = dataPath(u"Second.rtf"_s);
    showAndType(u"Second"_s);
    dialogs.expectSaveFile(second);
    trigger(u"mnuFileSaveAs"_s);
    events.clear();
    showAndType(u" more"_s);
    dialogs.expectMessage(kSaveQuestionPrefix + u"Second.rtf'?"_s, Buttons::YesNoCancel, Icon::None,
                          u"Trovel"_s, Answer::Cancel);
    trigger(u"mnuFileClose"_s);
    // Cancel: the letter, its caption, its file and its changed marks stay.
    EXPECT_EQ(letterText().Text(), u"Second more"_s);
    EXPECT_EQ(window().windowTitle(), u"Varnol "_s + second);
    EXPECT_TRUE(window().Trovel1()->GetModified());
    EXPECT_FALSE(window().SaveExistingFile);
    dialogs.expectMessage(kSaveQuestionPrefix + u"Second.rtf'?"_s, Buttons::YesNoCancel, Icon::None,
                          u"Trovel"_s, Answer::Yes);
    trigger(u"mnuFileNew"_s);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(fileBytes(second).contains("Second more"));
    EXPECT_EQ(window().windowTitle(), u"Varnol Untitled"_s);
}

TEST_F(LetterWindowTest, OpenLoadsALetterAndAFailedOpenKeepsTheLetterShown)
{
    const QString good = openBobsLetter();
    EXPECT_EQ(letterText().Text(), u"Dear Bob,\r\nThanks."_s);
    EXPECT_EQ(window().windowTitle(), u"Varnol "_s + good);
    EXPECT_EQ(window().PFileName, good);
    EXPECT_FALSE(window().Trovel1()->GetModified());

    // A damaged file, cut off before any of its text: the reason is told, and the letter, its file,
    // its caption and the caret stay; nothing of the letter is left selected for the next key to
    // replace.
    const QString bad = dataPath(u"Bad.rtf"_s);
    writeFile(bad, "{\\rtf1{\\fonttbl{\\f0 Ari");
    letterText().setSelectionStart(5);
    dialogs.expectOpenFile(bad);
    dialogs.expectMessage(u"Error loading "_s + bad + u" : The rich text is damaged or incomplete."_s,
                          Buttons::OK, Icon::None, u"Varnol"_s);
    trigger(u"mnuFileOpen"_s);
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_EQ(letterText().SelectionStart(), 5);
    EXPECT_EQ(letterText().SelectionLength(), 0);
    showAndType(u"X"_s);
    EXPECT_EQ(letterText().Text(), u"Dear XBob,\r\nThanks."_s);
    letterText().setSelectionStart(5);
    QTest::keyClick(keyTarget(), Qt::Key_Delete);
    EXPECT_EQ(window().PFileName, good);
    EXPECT_EQ(window().windowTitle(), u"Varnol "_s + good);
    EXPECT_EQ(window().Trovel1()->GetFileName(), good);
}

// A letter whose text would stand taller than the screen can lay out (here 3,500 lines of one
// letter in 1,638 points, a file of some 50 KB) is refused before it is shown, with a message;
// the letter shown, its file and its caret stay.
TEST_F(LetterWindowTest, ALetterTooTallToShowIsRefusedAndTheLetterShownStays)
{
    const QString good = openBobsLetter();
    ASSERT_EQ(letterText().Text(), u"Dear Bob,\r\nThanks."_s);

    QByteArray tall = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 ";
    for (int line = 0; line < 3500; ++line) {
        tall += "{\\fs3276 x\\par}";
    }
    tall += "}";
    const QString path = dataPath(u"Tall.rtf"_s);
    writeFile(path, tall);
    letterText().setSelectionStart(5);
    dialogs.expectOpenFile(path);
    dialogs.expectMessage(u"Error loading "_s + path + u" : "_s + kTooTall, Buttons::OK, Icon::None,
                          u"Varnol"_s);
    trigger(u"mnuFileOpen"_s);
    EXPECT_EQ(letterText().SelectionStart(), 5);
    EXPECT_EQ(letterText().SelectionLength(), 0);
    showAndType(u"X"_s);
    QTest::keyClick(keyTarget(), Qt::Key_End, Qt::ControlModifier);
    showAndType(u"!"_s);
    EXPECT_EQ(letterText().Text(), u"Dear XBob,\r\nThanks.!"_s);
    EXPECT_EQ(window().PFileName, good);
    EXPECT_EQ(window().windowTitle(), u"Varnol "_s + good);
    EXPECT_EQ(fileBytes(path), tall);
}

TEST_F(LetterWindowTest, ALetterCutOffOpensWithWhatReadsAndIsSavedOverOnlyAfterAYes)
{
    QByteArray full = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 ";
    for (int line = 1; line <= 200; ++line) {
        full += "Line " + QByteArray::number(line) + " of the letter, which goes on.\\par\n";
    }
    full += '}';
    QString fullText;
    {
        const QString whole = dataPath(u"Whole.rtf"_s);
        writeFile(whole, full);
        dialogs.expectOpenFile(whole);
        trigger(u"mnuFileOpen"_s);
        fullText = letterText().Text();
    }
    for (const qsizetype cut : {1500, 6000}) {
        SCOPED_TRACE(cut);
        const QString path = dataPath(u"Cut%1.rtf"_s.arg(cut));
        writeFile(path, full.left(cut));
        dialogs.expectOpenFile(path);
        dialogs.expectMessage(u"The file "_s + path +
                                  u" is incomplete: it was cut off before the end of the letter. The letter "
                                  u"shows what could be read; its end is missing. The file is not saved over "
                                  u"unless you agree."_s,
                              Buttons::OK, Icon::Exclamation, u"Varnol"_s);
        trigger(u"mnuFileOpen"_s);
        const QString text = letterText().Text();
        EXPECT_TRUE(text.startsWith(u"Line 1 of the letter"_s));
        EXPECT_TRUE(fullText.startsWith(text));
        EXPECT_LT(text.size(), fullText.size());
        EXPECT_EQ(window().PFileName, path);
        EXPECT_EQ(window().windowTitle(), u"Varnol "_s + path);

        // Save asks first; No writes nothing and keeps the changed letter.
        showAndType(u"Dear Ann, "_s);
        const QString question = u"The file "_s + path +
                                 u" was incomplete when it was opened: its end is missing. Saving writes the "
                                 u"letter as it is shown over it, and the missing end is gone for good.\r"
                                 u"Save over it?"_s;
        dialogs.expectMessage(question, Buttons::YesNo, Icon::Exclamation, u"Varnol"_s, Answer::No);
        trigger(u"mnuFileSave"_s);
        EXPECT_EQ(fileBytes(path), full.left(cut));
        EXPECT_TRUE(window().Trovel1()->GetModified());
        // Yes writes the letter as shown; the next save asks nothing.
        dialogs.expectMessage(question, Buttons::YesNo, Icon::Exclamation, u"Varnol"_s, Answer::Yes);
        trigger(u"mnuFileSave"_s);
        EXPECT_TRUE(fileBytes(path).contains("Dear Ann, Line 1"));
        EXPECT_FALSE(window().Trovel1()->GetModified());
        showAndType(u"x"_s);
        trigger(u"mnuFileSave"_s);
        dialogs.verify();
    }
}

TEST_F(LetterWindowTest, OpenCancelledOnAnUntitledLetterLeavesTheBareCaption)
{
    dialogs.expectOpenFile(std::nullopt);
    trigger(u"mnuFileOpen"_s);
    EXPECT_EQ(window().windowTitle(), u"Varnol "_s);
}

TEST_F(LetterWindowTest, ALetterThatLosesPartsSaysSoOnceWhenItOpens)
{
    const QString path = dataPath(u"Notes.rtf"_s);
    writeFile(path, "{\\rtf1\\ansi Text{\\*\\annotation a note}\\par}");
    dialogs.expectOpenFile(path);
    dialogs.expectMessage(
        u"This letter holds parts that the Cover Letter Editor cannot keep: comments. They are not "
        u"shown, and saving the letter writes it without them."_s,
        Buttons::OK, Icon::Information, u"Varnol"_s);
    trigger(u"mnuFileOpen"_s);
    EXPECT_EQ(letterText().Text(), u"Text"_s);
}

TEST_F(LetterWindowTest, ASaveThatFailsSaysWhyAndTheLetterStaysChanged)
{
    showAndType(u"Kept"_s);
    const QString nowhere = programFolder() + u"/missing/Letter.rtf"_s;
    dialogs.expectMessage(clientQuestion(u"Ann"_s, u"Lee"_s), Buttons::YesNoCancel, Icon::None, u"Varnol"_s,
                          Answer::Yes);
    dialogs.expectSaveFile(nowhere);
    dialogs.expectMessage(u"Error saving "_s + nowhere + u" : No such file or directory"_s, Buttons::OK,
                          Icon::None, u"Varnol"_s);
    trigger(u"mnuFileSaveAs"_s);
    EXPECT_TRUE(window().Trovel1()->GetModified());
    EXPECT_TRUE(contacts.rows.isEmpty());
    EXPECT_EQ(window().PFileName, QString());
    EXPECT_EQ(window().windowTitle(), u"Varnol  Untitled"_s);
}

TEST_F(LetterWindowTest, ViewContactsStartsANewLetterHidesAndShowsTheContacts)
{
    showAndType(u"Draft"_s);
    dialogs.expectMessage(kSaveQuestionPrefix + u"Untitled'?"_s, Buttons::YesNoCancel, Icon::None,
                          u"Trovel"_s, Answer::No);
    trigger(u"mnuViewContacts"_s);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(contacts.shown, 1);
    EXPECT_EQ(window().windowTitle(), u"Varnol Untitled"_s);
    EXPECT_EQ(letterText().Text(), QString());
}

TEST_F(LetterWindowTest, ClosingAsksAboutAChangedLetterAndCancelKeepsIt)
{
    showAndType(u"Unsaved"_s);
    ::LetterWindow &port = frmCover::port();
    dialogs.expectMessage(kSaveQuestionPrefix + u"Untitled'?"_s, Buttons::YesNoCancel, Icon::None,
                          u"Trovel"_s, Answer::Cancel);
    EXPECT_FALSE(port.Unload());
    EXPECT_TRUE(frmCover::isLoaded());
    dialogs.expectMessage(kSaveQuestionPrefix + u"Untitled'?"_s, Buttons::YesNoCancel, Icon::None,
                          u"Trovel"_s, Answer::No);
    window().close();
    EXPECT_FALSE(frmCover::isLoaded());
    // The next touch makes a new, empty window.
    EXPECT_EQ(window().windowTitle(), u"Varnol  Untitled"_s);
    EXPECT_EQ(letterText().Text(), QString());
}

// The contacts window's two calls: Write A Cover Letter, and a logged letter reopened.
TEST_F(LetterWindowTest, ContactsWindowStartsNewLettersAndReopensLoggedOnes)
{
    ::LetterWindow &port = frmCover::port();
    const QString logged = dataPath(u"Logged.rtf"_s);
    writeFile(logged, kLetterRtf);

    // A fresh window counts as named: Write A Cover Letter starts it anew without a question.
    window().writeCoverLetter();
    EXPECT_EQ(window().windowTitle(), u"Varnol Untitled"_s);

    port.openLogged(logged);
    EXPECT_EQ(letterText().Text(), u"Dear Bob,\r\nThanks."_s);
    EXPECT_EQ(window().windowTitle(), u"Varnol "_s + logged);
    EXPECT_FALSE(window().Trovel1()->GetModified());

    // Changed, then another logged letter: the question; a failing save stops the reopen.
    showAndType(u"X"_s);
    const QString other = dataPath(u"Other.rtf"_s);
    writeFile(other, "{\\rtf1 Other letter.\\par}");
    // As on a full disk, the letter cannot be written: nothing is loaded.
    testsupport::runWithFileSizeLimit(10, [&] {
        dialogs.expectMessage(u"Do you wish to save the contents of "_s + logged + u"?"_s, Buttons::YesNo,
                              Icon::None, u"Varnol"_s, Answer::Yes);
        dialogs.expectMessage(u"Error saving "_s + logged + u" : File too large"_s, Buttons::OK, Icon::None,
                              u"Varnol"_s);
        port.openLogged(other);
        EXPECT_EQ(window().PFileName, logged);
        EXPECT_EQ(letterText().Text(), u"XDear Bob,\r\nThanks."_s);
        dialogs.verify();
    });
    EXPECT_EQ(fileBytes(logged), kLetterRtf);

    // A file that does not exist is refused; the window keeps its letter and file.
    dialogs.shownMessages.clear();
    const QString before = letterText().Text();
    dialogs.expectMessage(u"Error loading "_s + dataPath(u"Gone.rtf"_s) + u" : File not found"_s, Buttons::OK,
                          Icon::Critical, u"frmCover,RemoteOpen"_s);
    window().RemoteModified = false;
    port.openLogged(dataPath(u"Gone.rtf"_s));
    EXPECT_EQ(letterText().Text(), before);
    EXPECT_EQ(window().PFileName, logged);

    // Write A Cover Letter on a changed named letter: Yes writes it over its own file, no row.
    window().RemoteModified = true;
    window().Trovel1()->SetModified(true);
    dialogs.expectMessage(kSaveQuestionPrefix + logged + u"'?"_s, Buttons::YesNoCancel, Icon::None,
                          u"Trovel"_s, Answer::Yes);
    window().writeCoverLetter();
    EXPECT_TRUE(contacts.rows.isEmpty());
    EXPECT_EQ(window().windowTitle(), u"Varnol Untitled"_s);
    EXPECT_EQ(window().PFileName, QString());
    EXPECT_EQ(letterText().Text(), QString());
}

} // namespace
