/*
 * Tests the Trovel control's file commands, properties, signals, cursor and font event against
 * scripted dialogs. Harness joins a control to host handlers that log each event and answer with
 * set results. RecordingDialogs stands between the control and ScriptedDialogs, logging each box,
 * file dialog and font dialog, and can make file dialogs throw. Each Case gives a starting state,
 * a fault, a dialog script, a command, and the expected result, log and state; run builds a fresh
 * harness for each case and compares all three.
 */
#include "trovel/Trovel.h"
#include "trovel/TrovelError.h"

#include "components/ui/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using testsupport::ScriptedDialogs;

namespace {

// The automation booleans are -1 for true and 0 for false, as the state strings "|-1" and "|0"
// show.
constexpr qint16 VTrue = Trovel::VariantTrue;
constexpr qint16 VFalse = Trovel::VariantFalse;

const QString A = u"/letters/a.rtf"_s; // the document's name when a case starts named
const QString B = u"/letters/b.rtf"_s; // chosen in the Save As dialog
const QString C = u"/letters/c.rtf"_s; // chosen in the Open dialog
// The states of a document named A, as Harness::state() shows them.
const QString aClean = A + u'|' + A + u"|0"_s;
// A named document whose flag is set; failed or cancelled commands must leave this state
// unchanged.
const QString aChanged = A + u'|' + A + u"|-1"_s;
// What RecordingDialogs throws when file dialogs fail. The control shows it after "Error opening
// file : " or "Error saving file : ".
const QString dialogFault = u"The dialog could not be shown"_s;

// Joining the lists lets a failed comparison print the whole sequence of events.
std::string str(const QStringList &list)
{
    return list.join(u" / "_s).toStdString();
}

// Hands every box to the script and writes down, in order, what the control showed, so a case can
// check the order of questions, dialogs and events together. Can make the file dialogs fail.
class RecordingDialogs final : public ui::Dialogs {
public:
    RecordingDialogs(ScriptedDialogs &script, QStringList &log) : m_script(script), m_log(log)
    {
        // Takes the seam from the script, which installed itself when it was built. The destructor
        // gives the seam back to the script rather than clearing it.
        ui::setDialogs(this);
    }
    ~RecordingDialogs() override { ui::setDialogs(&m_script); }
    RecordingDialogs(const RecordingDialogs &) = delete;
    RecordingDialogs &operator=(const RecordingDialogs &) = delete;

    // When set, openFile and saveFile first log and record the request and then throw, so the log
    // still shows that a dialog was attempted.
    bool fileDialogsFail = false;
    QList<ui::MessageBoxRequest> messages;
    QList<ui::FileDialogRequest> fileRequests;
    QList<ui::FontRequest> fontRequests;

    ui::Answer messageBox(const ui::MessageBoxRequest &r) override
    {
        // Logs the box's text with a "box: " prefix, which is the form asked() builds for the
        // expected log.
        m_log << u"box: "_s + r.text;
        messages << r;
        return m_script.messageBox(r);
    }
    std::optional<QString> openFile(const ui::FileDialogRequest &r) override
    {
        m_log << u"open dialog"_s;
        fileRequests << r;
        if (fileDialogsFail) {
            throw std::runtime_error(dialogFault.toStdString());
        }
        return m_script.openFile(r);
    }
    std::optional<QString> saveFile(const ui::FileDialogRequest &r) override
    {
        m_log << u"save dialog"_s;
        fileRequests << r;
        if (fileDialogsFail) {
            throw std::runtime_error(dialogFault.toStdString());
        }
        return m_script.saveFile(r);
    }
    std::optional<ui::FontResult> chooseFont(const ui::FontRequest &r) override
    {
        m_log << u"font dialog"_s;
        fontRequests << r;
        return m_script.chooseFont(r);
    }
    // The remaining calls pass to the script without logging; only boxes, file dialogs and font
    // dialogs appear in the log.
    QString inputBox(const ui::InputBoxRequest &r) override { return m_script.inputBox(r); }
    std::optional<QColor> chooseColor(const QColor &c) override { return m_script.chooseColor(c); }
    ui::PrintDialogResult printDialog(const ui::PrintDialogRequest &r) override
    {
        return m_script.printDialog(r);
    }
    bool printerSetup(QPrinter &p) override { return m_script.printerSetup(p); }
    void beep() override { m_script.beep(); }
    bool startProgram(const QString &path, const QStringList &args) override
    {
        return m_script.startProgram(path, args);
    }
    bool openUrl(const QUrl &url) override { return m_script.openUrl(url); }

private:
    ScriptedDialogs &m_script;
    QStringList &m_log;
};

// One control with a host that logs every event and answers with the results a case sets.
struct Harness {
    QStringList log;
    ScriptedDialogs script;
    // Declared after script, so it is built after the script installs itself and replaces it as
    // the seam; its destructor hands the seam back before the script goes.
    RecordingDialogs seam{script, log};
    // What the NewFile, LoadFile and SaveFile handlers write into the control's result argument;
    // run sets them from the case's fault.
    qint16 newResult = VTrue;
    qint16 loadResult = VTrue;
    qint16 saveResult = VTrue;
    // Declared last, so the control is destroyed first, while the recording seam is still
    // installed.
    Trovel trovel;

    Harness()
    {
        // The handlers receive their arguments by reference and answer through them; the control
        // acts only on the value left in `ok`.
        QObject::connect(&trovel, &Trovel::NewFile, &trovel, [this](qint16 &ok) {
            log << u"NewFile"_s;
            ok = newResult;
        });
        QObject::connect(&trovel, &Trovel::LoadFile, &trovel, [this](QString &name, qint16 &ok) {
            log << u"LoadFile "_s + name;
            ok = loadResult;
        });
        QObject::connect(&trovel, &Trovel::SaveFile, &trovel, [this](QString &name, qint16 &ok) {
            log << u"SaveFile "_s + name;
            ok = saveResult;
        });
    }

    // File name, title and modified flag.
    QString state() const
    {
        // Joins name, title and flag with '|': a document named A and changed reads A|A|-1, and an
        // untitled one reads |Untitled|-1.
        return trovel.GetFileName() + u'|' + trovel.GetFileTitle() + u'|' +
               QString::number(trovel.GetModified());
    }
};

void question(ScriptedDialogs &s, const QString &title, ui::Answer answer)
{
    // The exact box the control must ask: the document's title in quotes, Yes/No/Cancel, no icon
    // and the control's name as title.
    s.expectMessage(u"Save changes to '"_s + title + u"'?"_s, ui::Buttons::YesNoCancel, ui::Icon::None,
                    u"Trovel"_s, answer);
}

QString asked(const QString &title)
{
    // The log line RecordingDialogs writes for that same question.
    return u"box: Save changes to '"_s + title + u"'?"_s;
}

// Starting states of the cases.
void fresh(Harness &) {}
void namedClean(Harness &h)
{
    // Naming the document sets name and title to the full path and leaves the flag clear.
    h.trovel.LetPathFileName(A);
}
void namedModified(Harness &h)
{
    h.trovel.LetPathFileName(A);
    h.trovel.SetModified();
}
void untitledModified(Harness &h)
{
    // FileNew gives the title "Untitled" with an empty name; the NewFile it raises is cleared from
    // the log by run.
    h.trovel.FileNew();
    h.trovel.SetModified();
}

// What goes wrong in a case.
enum class Fault { None, HostRefusesNew, HostCannotLoad, HostCannotSave, FileDialogsFail };

struct Case {
    const char *what;
    std::function<void(Harness &)> arrange;
    // The command is called through this pointer to member; every file command returns the
    // automation boolean.
    qint16 (Trovel::*command)();
    std::function<void(ScriptedDialogs &)> script;
    QStringList log;
    qint16 result;
    QString state;
    // None leaves every handler succeeding and the file dialogs working.
    Fault fault = Fault::None;
};

void run(const Case &c)
{
    SCOPED_TRACE(c.what);
    // A fresh harness per case, so no flag, name or leftover expected box carries over.
    Harness h;
    c.arrange(h);
    // The log is cleared after arrange, so only the command's own events are compared.
    h.log.clear();
    // Results are set after arrange, so the arrange steps always run with handlers that succeed.
    h.newResult = c.fault == Fault::HostRefusesNew ? VFalse : VTrue;
    h.loadResult = c.fault == Fault::HostCannotLoad ? VFalse : VTrue;
    h.saveResult = c.fault == Fault::HostCannotSave ? VFalse : VTrue;
    h.seam.fileDialogsFail = c.fault == Fault::FileDialogsFail;
    if (c.script) {
        c.script(h.script);
    }
    // Calls the command on this case's control through the member pointer.
    EXPECT_EQ((h.trovel.*c.command)(), c.result);
    EXPECT_EQ(str(h.log), str(c.log));
    EXPECT_EQ(h.state(), c.state);
    // Fails the case when an expected box or dialog never came.
    h.script.verify();
}

using enum ui::Answer;

TEST(Trovel, FileNewPaths)
{
    const Case cases[] = {
        {"unmodified: no question", fresh, &Trovel::FileNew, {}, {u"NewFile"_s}, VTrue, u"|Untitled|0"_s},
        {"host refuses",
         namedClean,
         &Trovel::FileNew,
         {},
         {u"NewFile"_s},
         VFalse,
         aClean,
         Fault::HostRefusesNew},
        {"Yes, Save As cancelled",
         untitledModified,
         &Trovel::FileNew,
         [](ScriptedDialogs &s) {
             question(s, u"Untitled"_s, Yes);
             // Cancelling Save As ends FileNew with false: NewFile is not raised and the document
             // keeps its flag.
             s.expectSaveFile(std::nullopt);
         },
         {asked(u"Untitled"_s), u"save dialog"_s},
         VFalse,
         u"|Untitled|-1"_s},
        {"Yes, saved under a new name",
         untitledModified,
         &Trovel::FileNew,
         [](ScriptedDialogs &s) {
             question(s, u"Untitled"_s, Yes);
             // After the save under B, NewFile empties the name again, so the end state shows no
             // trace of B.
             s.expectSaveFile(B);
         },
         {asked(u"Untitled"_s), u"save dialog"_s, u"SaveFile "_s + B, u"NewFile"_s},
         VTrue,
         u"|Untitled|0"_s},
        {"Yes, writing under a new name fails",
         untitledModified,
         &Trovel::FileNew,
         [](ScriptedDialogs &s) {
             question(s, u"Untitled"_s, Yes);
             s.expectSaveFile(B);
         },
         {asked(u"Untitled"_s), u"save dialog"_s, u"SaveFile "_s + B},
         VFalse,
         u"|Untitled|-1"_s,
         Fault::HostCannotSave},
        {"Yes, Save As dialog fails",
         untitledModified,
         &Trovel::FileNew,
         [](ScriptedDialogs &s) {
             question(s, u"Untitled"_s, Yes);
             // A file dialog that throws ends in a single OK box with the thrown text after "Error
             // saving file : ".
             s.expectMessage(u"Error saving file : "_s + dialogFault, ui::Buttons::OK, ui::Icon::None,
                             u"Trovel"_s);
         },
         {asked(u"Untitled"_s), u"save dialog"_s, u"box: Error saving file : "_s + dialogFault},
         VFalse,
         u"|Untitled|-1"_s,
         Fault::FileDialogsFail},
        {"Yes, named document saved in place",
         namedModified,
         &Trovel::FileNew,
         [](ScriptedDialogs &s) { question(s, A, Yes); },
         {asked(A), u"SaveFile "_s + A, u"NewFile"_s},
         VTrue,
         u"|Untitled|0"_s},
        {"Yes, saving in place fails",
         namedModified,
         &Trovel::FileNew,
         [](ScriptedDialogs &s) { question(s, A, Yes); },
         {asked(A), u"SaveFile "_s + A},
         VFalse,
         aChanged,
         Fault::HostCannotSave},
        {"No",
         namedModified,
         &Trovel::FileNew,
         [](ScriptedDialogs &s) { question(s, A, No); },
         {asked(A), u"NewFile"_s},
         VTrue,
         u"|Untitled|0"_s},
        {"No, host refuses",
         namedModified,
         &Trovel::FileNew,
         [](ScriptedDialogs &s) { question(s, A, No); },
         {asked(A), u"NewFile"_s},
         VFalse,
         aChanged,
         Fault::HostRefusesNew},
        {"Cancel",
         namedModified,
         &Trovel::FileNew,
         [](ScriptedDialogs &s) { question(s, A, Cancel); },
         {asked(A)},
         VFalse,
         aChanged},
    };
    // Each case builds its own harness inside run, so the order of cases does not matter.
    for (const Case &c : cases) {
        run(c);
    }
}

TEST(Trovel, FileOpenPaths)
{
    // After an Open the title is only the file's name, unlike LetPathFileName, which makes it the
    // full path.
    const QString opened = C + u"|c.rtf|0"_s;
    const Case cases[] = {
        {"unmodified: no question",
         fresh,
         &Trovel::FileOpen,
         [](ScriptedDialogs &s) { s.expectOpenFile(C); },
         {u"open dialog"_s, u"LoadFile "_s + C},
         VTrue,
         opened},
        {"dialog cancelled",
         namedClean,
         &Trovel::FileOpen,
         [](ScriptedDialogs &s) { s.expectOpenFile(std::nullopt); },
         {u"open dialog"_s},
         VFalse,
         aClean},
        {"host cannot load",
         namedClean,
         &Trovel::FileOpen,
         [](ScriptedDialogs &s) { s.expectOpenFile(C); },
         {u"open dialog"_s, u"LoadFile "_s + C},
         VFalse,
         aClean,
         Fault::HostCannotLoad},
        {"dialog fails",
         namedClean,
         &Trovel::FileOpen,
         [](ScriptedDialogs &s) {
             // A failed Open dialog shows the same kind of box as Save, with "Error opening file :
             // " in front of the text.
             s.expectMessage(u"Error opening file : "_s + dialogFault, ui::Buttons::OK, ui::Icon::None,
                             u"Trovel"_s);
         },
         {u"open dialog"_s, u"box: Error opening file : "_s + dialogFault},
         VFalse,
         aClean,
         Fault::FileDialogsFail},
        {"Cancel at the question: no dialog",
         namedModified,
         &Trovel::FileOpen,
         [](ScriptedDialogs &s) { question(s, A, Cancel); },
         {asked(A)},
         VFalse,
         aChanged},
        {"Yes saves, then opens",
         namedModified,
         &Trovel::FileOpen,
         [](ScriptedDialogs &s) {
             question(s, A, Yes);
             // Yes saves in place under A first; only after that save succeeds does the Open
             // dialog come.
             s.expectOpenFile(C);
         },
         {asked(A), u"SaveFile "_s + A, u"open dialog"_s, u"LoadFile "_s + C},
         VTrue,
         opened},
        {"Yes, save fails: no dialog",
         namedModified,
         &Trovel::FileOpen,
         [](ScriptedDialogs &s) { question(s, A, Yes); },
         {asked(A), u"SaveFile "_s + A},
         VFalse,
         aChanged,
         Fault::HostCannotSave},
        {"Yes, Save As cancelled: no Open dialog",
         untitledModified,
         &Trovel::FileOpen,
         [](ScriptedDialogs &s) {
             question(s, u"Untitled"_s, Yes);
             // A cancelled Save As after Yes ends FileOpen before any Open dialog.
             s.expectSaveFile(std::nullopt);
         },
         {asked(u"Untitled"_s), u"save dialog"_s},
         VFalse,
         u"|Untitled|-1"_s},
        {"No",
         namedModified,
         &Trovel::FileOpen,
         [](ScriptedDialogs &s) {
             question(s, A, No);
             // No skips the save; the document is then replaced by C, and C's load clears the
             // flag.
             s.expectOpenFile(C);
         },
         {asked(A), u"open dialog"_s, u"LoadFile "_s + C},
         VTrue,
         opened},
    };
    for (const Case &c : cases) {
        run(c);
    }
}

TEST(Trovel, FileSaveAndSaveAsPaths)
{
    // After a Save As the name and title follow B: the title becomes "b.rtf".
    const QString savedAsB = B + u"|b.rtf|0"_s;
    const Case cases[] = {
        {"Save of a named document: no dialog, no question",
         namedModified,
         &Trovel::FileSave,
         {},
         {u"SaveFile "_s + A},
         VTrue,
         aClean},
        {"Save of a named document fails",
         namedModified,
         &Trovel::FileSave,
         {},
         {u"SaveFile "_s + A},
         VFalse,
         aChanged,
         Fault::HostCannotSave},
        {"Save without a name runs Save As",
         untitledModified,
         &Trovel::FileSave,
         [](ScriptedDialogs &s) { s.expectSaveFile(B); },
         {u"save dialog"_s, u"SaveFile "_s + B},
         VTrue,
         savedAsB},
        {"Save without a name, Save As cancelled",
         untitledModified,
         &Trovel::FileSave,
         [](ScriptedDialogs &s) { s.expectSaveFile(std::nullopt); },
         {u"save dialog"_s},
         VFalse,
         u"|Untitled|-1"_s},
        {"Save As asks no question",
         namedModified,
         &Trovel::FileSaveAs,
         [](ScriptedDialogs &s) { s.expectSaveFile(B); },
         {u"save dialog"_s, u"SaveFile "_s + B},
         VTrue,
         savedAsB},
        {"Save As cancelled",
         namedModified,
         &Trovel::FileSaveAs,
         [](ScriptedDialogs &s) { s.expectSaveFile(std::nullopt); },
         {u"save dialog"_s},
         VFalse,
         aChanged},
        {"Save As, host cannot write",
         namedModified,
         &Trovel::FileSaveAs,
         [](ScriptedDialogs &s) { s.expectSaveFile(B); },
         {u"save dialog"_s, u"SaveFile "_s + B},
         VFalse,
         aChanged,
         Fault::HostCannotSave},
        {"Save As dialog fails",
         namedModified,
         &Trovel::FileSaveAs,
         [](ScriptedDialogs &s) {
             // Save As has no question in front, so the error box is the only box.
             s.expectMessage(u"Error saving file : "_s + dialogFault, ui::Buttons::OK, ui::Icon::None,
                             u"Trovel"_s);
         },
         {u"save dialog"_s, u"box: Error saving file : "_s + dialogFault},
         VFalse,
         aChanged,
         Fault::FileDialogsFail},
    };
    for (const Case &c : cases) {
        run(c);
    }
}

TEST(Trovel, SaveQuestionPaths)
{
    const Case cases[] = {
        {"unmodified: nothing shown", namedClean, &Trovel::FileSaveIfModified, {}, {}, VTrue, aClean},
        {"Yes, saved in place",
         namedModified,
         &Trovel::FileSaveIfModified,
         [](ScriptedDialogs &s) { question(s, A, Yes); },
         {asked(A), u"SaveFile "_s + A},
         VTrue,
         aClean},
        {"Yes, save fails",
         namedModified,
         &Trovel::FileSaveIfModified,
         [](ScriptedDialogs &s) { question(s, A, Yes); },
         {asked(A), u"SaveFile "_s + A},
         VFalse,
         aChanged,
         Fault::HostCannotSave},
        {"Yes, saved under a new name",
         untitledModified,
         &Trovel::FileSaveIfModified,
         [](ScriptedDialogs &s) {
             // With no name, Yes leads to Save As; the document then takes B's name and title.
             question(s, u"Untitled"_s, Yes);
             s.expectSaveFile(B);
         },
         {asked(u"Untitled"_s), u"save dialog"_s, u"SaveFile "_s + B},
         VTrue,
         B + u"|b.rtf|0"_s},
        {"Yes, Save As cancelled",
         untitledModified,
         &Trovel::FileSaveIfModified,
         [](ScriptedDialogs &s) {
             question(s, u"Untitled"_s, Yes);
             s.expectSaveFile(std::nullopt);
         },
         {asked(u"Untitled"_s), u"save dialog"_s},
         VFalse,
         u"|Untitled|-1"_s},
        {"No lets the caller go on and keeps the flag",
         namedModified,
         &Trovel::FileSaveIfModified,
         [](ScriptedDialogs &s) { question(s, A, No); },
         {asked(A)},
         VTrue,
         aChanged},
        {"Cancel",
         namedModified,
         &Trovel::FileSaveIfModified,
         [](ScriptedDialogs &s) { question(s, A, Cancel); },
         {asked(A)},
         VFalse,
         aChanged},
        {"before any New the title is empty",
         [](Harness &h) { h.trovel.SetModified(); },
         &Trovel::FileSaveIfModified,
         [](ScriptedDialogs &s) { question(s, QString(), Cancel); },
         {asked(QString())},
         VFalse,
         u"||-1"_s},
        {"after an Open the title is the file's name",
         [](Harness &h) {
             // The Open runs through the script while arrange runs; its log lines are cleared
             // before the command.
             h.script.expectOpenFile(C);
             h.trovel.FileOpen();
             h.trovel.SetModified();
         },
         &Trovel::FileSaveIfModified,
         [](ScriptedDialogs &s) { question(s, u"c.rtf"_s, No); },
         {asked(u"c.rtf"_s)},
         VTrue,
         C + u"|c.rtf|-1"_s},
    };
    for (const Case &c : cases) {
        run(c);
    }
}

TEST(Trovel, SaveQuestionHasYesAsDefault)
{
    Harness h;
    namedModified(h);
    // No is the answer only so that the call ends; the test checks just the request's default
    // button.
    question(h.script, A, No);
    h.trovel.FileSaveIfModified();
    ASSERT_EQ(h.seam.messages.size(), 1);
    // Default button 1, which the test's name ties to Yes.
    EXPECT_EQ(h.seam.messages.front().defaultButton, 1);
}

TEST(Trovel, StartsEmptyAndMeasuresSixteenPixels)
{
    Trovel t;
    EXPECT_EQ(t.GetFileName(), QString());
    EXPECT_EQ(t.GetFileTitle(), QString());
    EXPECT_EQ(t.GetModified(), VFalse);
    EXPECT_EQ(t.FileFilter(), u"All Files (*.*)|*.*"_s);
    EXPECT_EQ(t.DefExtension(), u"*"_s);
    EXPECT_EQ(t.DirPath(), QString());

    const auto *image = t.findChild<QLabel *>(u"Image1"_s);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(16, 16));
    // The control keeps 16 by 16 pixels even when resized.
    t.resize(200, 50);
    EXPECT_EQ(t.size(), QSize(16, 16));
}

TEST(Trovel, ModifiedFlagIsAnAutomationBoolean)
{
    Trovel t;
    t.SetModified();
    EXPECT_EQ(t.GetModified(), VTrue);
    t.SetModified(VFalse);
    EXPECT_EQ(t.GetModified(), VFalse);
    t.SetModified(1); // any value but 0 is true, and comes back as -1
    EXPECT_EQ(t.GetModified(), VTrue);

    // Naming the document leaves the flag alone.
    t.LetPathFileName(A);
    EXPECT_EQ(t.GetModified(), VTrue);
    // The title is the full path, not only the file's name.
    EXPECT_EQ(t.GetFileTitle(), A);
}

TEST(Trovel, HostWithoutHandlersSucceedsEverywhere)
{
    ScriptedDialogs script;
    Trovel t;
    // No handler is connected, so each result argument keeps the value that lets the command
    // succeed.
    EXPECT_EQ(t.FileNew(), VTrue);
    EXPECT_EQ(t.GetFileTitle(), u"Untitled"_s);
    script.expectOpenFile(C);
    EXPECT_EQ(t.FileOpen(), VTrue);
    EXPECT_EQ(t.GetFileName(), C);
    t.SetModified();
    // The document already has C's name, so Save needs no dialog and only clears the flag.
    EXPECT_EQ(t.FileSave(), VTrue);
    EXPECT_EQ(t.GetModified(), VFalse);
    script.expectSaveFile(B);
    EXPECT_EQ(t.FileSaveAs(), VTrue);
    EXPECT_EQ(t.GetFileName(), B);
    EXPECT_EQ(t.GetFileTitle(), u"b.rtf"_s);
}

TEST(Trovel, FileDialogsGetTheControlsSettings)
{
    Harness h;
    h.trovel.setFileFilter(u"RTF files (*.rtf)|*.rtf|All Files (*.*)|*.*"_s);
    h.trovel.setDefExtension(u"rtf"_s);

    // No DirPath yet: the dialog's own folder.
    h.script.expectOpenFile(std::nullopt);
    h.trovel.FileOpen();
    // The folder is set after the first Open, so the first request shows the empty folder and the
    // second shows this one.
    h.trovel.setDirPath(u"/program/Data"_s);
    h.trovel.LetPathFileName(A);
    h.script.expectOpenFile(std::nullopt);
    h.trovel.FileOpen();
    // An empty DirPath leaves the folder where the last dialog started.
    h.trovel.setDirPath(QString());
    h.script.expectSaveFile(std::nullopt);
    h.trovel.FileSaveAs();

    ASSERT_EQ(h.seam.fileRequests.size(), 3);
    const ui::FileDialogRequest &first = h.seam.fileRequests.at(0);
    EXPECT_EQ(first.folder, QString());
    EXPECT_EQ(first.filter, u"RTF files (*.rtf)|*.rtf|All Files (*.*)|*.*"_s);
    const ui::FileDialogRequest &open = h.seam.fileRequests.at(1);
    EXPECT_EQ(open.folder, u"/program/Data"_s);
    EXPECT_EQ(open.fileName, QString()) << "the Open dialog starts without a name";
    const ui::FileDialogRequest &saveAs = h.seam.fileRequests.at(2);
    EXPECT_EQ(saveAs.folder, u"/program/Data"_s);
    // The Open dialog gets an empty name, while Save As is given the document's full path.
    EXPECT_EQ(saveAs.fileName, A) << "Save As proposes the document's full path";
    EXPECT_EQ(saveAs.filter, u"RTF files (*.rtf)|*.rtf|All Files (*.*)|*.*"_s);
    EXPECT_EQ(saveAs.defaultExtension, u"rtf"_s);
}

TEST(Trovel, WildcardDefaultExtensionAddsNoExtension)
{
    // The letter window's stored data hold only the filter, so its control keeps the "*" default;
    // a name typed without an extension must not become "name.*".
    Harness h;
    h.trovel.readProperties({{u"FileFilter"_s, u"RTF files (*.rtf)|*.rtf"_s}});
    EXPECT_EQ(h.trovel.DefExtension(), u"*"_s);
    h.script.expectSaveFile(std::nullopt);
    h.trovel.FileSaveAs();
    ASSERT_EQ(h.seam.fileRequests.size(), 1);
    EXPECT_EQ(h.seam.fileRequests.front().filter, u"RTF files (*.rtf)|*.rtf"_s);
    // The "*" default reaches the dialog as an empty default extension, so typed names keep no
    // added extension.
    EXPECT_EQ(h.seam.fileRequests.front().defaultExtension, QString());
}

TEST(Trovel, StoredProperties)
{
    const QString rtf = u"RTF files (*.rtf)|*.rtf"_s;
    const QString all = u"All Files (*.*)|*.*"_s;
    struct Row {
        const char *what;
        QVariantMap bag;
        QString filter;
        QString extension;
    };
    const Row rows[] = {
        {"nothing stored: defaults", {}, all, u"*"_s},
        {"only the filter", {{u"FileFilter"_s, rtf}}, rtf, u"*"_s},
        {"both", {{u"FileFilter"_s, rtf}, {u"DefExtension"_s, u"rtf"_s}}, rtf, u"rtf"_s},
        {"unreadable entry: both defaults",
         {{u"FileFilter"_s, rtf}, {u"DefExtension"_s, QVariant(7)}},
         all,
         u"*"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Trovel t;
        // Values that differ from the defaults are set first, so each row shows that
        // readProperties restores the defaults for entries the bag lacks.
        t.setFileFilter(u"something else|*.x"_s);
        t.setDefExtension(u"x"_s);
        t.readProperties(row.bag);
        EXPECT_EQ(t.FileFilter(), row.filter);
        EXPECT_EQ(t.DefExtension(), row.extension);
    }

    // Written only where they differ from the defaults; the rest is never stored.
    Trovel t;
    t.setDirPath(u"/program/Data"_s);
    t.LetPathFileName(A);
    t.SetModified();
    // Only the filter and extension are stored, and only where they differ from the defaults;
    // DirPath, name and flag are never written.
    EXPECT_TRUE(t.writeProperties().isEmpty());
    t.setFileFilter(rtf);
    EXPECT_EQ(t.writeProperties(), (QVariantMap{{u"FileFilter"_s, rtf}}));
    t.setDefExtension(u"rtf"_s);
    Trovel copy;
    // Writing and reading back gives the same filter and extension.
    copy.readProperties(t.writeProperties());
    EXPECT_EQ(copy.FileFilter(), rtf);
    EXPECT_EQ(copy.DefExtension(), u"rtf"_s);
}

TEST(Trovel, SettersTellTheHost)
{
    Trovel t;
    QStringList changed;
    QObject::connect(&t, &Trovel::propertyChanged, &t, [&](const QString &name) { changed << name; });
    t.setFileFilter(u"RTF files (*.rtf)|*.rtf"_s);
    t.setDefExtension(u"rtf"_s);
    t.setDirPath(u"/program/Data"_s);
    t.readProperties({});
    // readProperties({}) puts both values back to their defaults here, yet propertyChanged lists
    // only the three setter calls.
    EXPECT_EQ(changed, (QStringList{u"FileFilter"_s, u"DefExtension"_s, u"DirPath"_s}));
}

// A property written by name announces its own change, and so does one read back from the stored
// bag (the host's own load, of which propertyChanged says nothing); a bag that leaves a value as it
// was announces nothing.
TEST(Trovel, PropertiesReachedByNameAnnounceTheirChanges)
{
    Trovel t;
    const QMetaObject *meta = t.metaObject();
    for (const char *name : {"FileFilter", "DefExtension", "DirPath"}) {
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        ASSERT_TRUE(property.hasNotifySignal()) << name;
        QSignalSpy spy(&t, property.notifySignal());
        // Each property is written by name through the meta-object with "x", so its notify signal
        // must fire exactly once.
        ASSERT_TRUE(t.setProperty(name, u"x"_s));
        EXPECT_EQ(spy.count(), 1) << name;
    }
    QSignalSpy filter(&t, &Trovel::fileFilterChanged);
    QSignalSpy extension(&t, &Trovel::defExtensionChanged);
    // The bag lacks FileFilter, so it goes back from "x" to the default and announces once;
    // DefExtension is already "x" and stays silent.
    t.readProperties({{u"DefExtension"_s, u"x"_s}});
    EXPECT_EQ(t.FileFilter(), Trovel::defaultFileFilter());
    EXPECT_EQ(filter.count(), 1);
    EXPECT_EQ(extension.count(), 0);
}

TEST(Trovel, ControlAppliesItsStateAfterTheHandlerReturns)
{
    Harness h;
    namedModified(h);
    // The handler marks the document changed while the save runs; the save's own result wins.
    QObject::connect(&h.trovel, &Trovel::SaveFile, &h.trovel,
                     [&](QString &, qint16 &) { h.trovel.SetModified(VTrue); });
    EXPECT_EQ(h.trovel.FileSave(), VTrue);
    EXPECT_EQ(h.trovel.GetModified(), VFalse);

    // A handler that renames its argument does not rename the document.
    QObject::connect(&h.trovel, &Trovel::LoadFile, &h.trovel, [](QString &name, qint16 &) { name = B; });
    h.script.expectOpenFile(C);
    EXPECT_EQ(h.trovel.FileOpen(), VTrue);
    EXPECT_EQ(h.trovel.GetFileName(), C);
}

TEST(Trovel, ErrorInAHandlerIsIgnored)
{
    struct Row {
        const char *what;
        bool refuseFirst;
        qint16 result;
    };
    for (const Row &row : {Row{"throws after refusing", true, VFalse}, Row{"throws only", false, VTrue}}) {
        SCOPED_TRACE(row.what);
        Trovel t;
        t.LetPathFileName(A);
        t.SetModified();
        QObject::connect(&t, &Trovel::SaveFile, &t, [&](QString &, qint16 &ok) {
            if (row.refuseFirst) {
                ok = VFalse;
            }
            // The exception leaves the handler; the command's result is whatever the handler put
            // in `ok` before throwing.
            throw std::runtime_error("disk full");
        });
        EXPECT_EQ(t.FileSave(), row.result);
        // The flag is cleared only when the save counts as done.
        EXPECT_EQ(t.GetModified(), row.result == VTrue ? VFalse : VTrue);
        // The wait cursor is taken off even when the handler throws.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(Trovel, HourglassWhileTheHostWorks)
{
    Harness h;
    QStringList shapes;
    const auto note = [&] {
        const QCursor *c = QApplication::overrideCursor();
        shapes << (c != nullptr && c->shape() == Qt::WaitCursor ? u"wait"_s : u"arrow"_s);
    };
    QObject::connect(&h.trovel, &Trovel::NewFile, &h.trovel, [&](qint16 &) { note(); });
    QObject::connect(&h.trovel, &Trovel::LoadFile, &h.trovel, [&](QString &, qint16 &) { note(); });
    QObject::connect(&h.trovel, &Trovel::SaveFile, &h.trovel, [&](QString &, qint16 &) { note(); });
    QObject::connect(&h.trovel, &Trovel::Font, &h.trovel,
                     [&](QString &, qint16 &, qint16 &, qint16 &) { note(); });
    h.trovel.FileNew();
    h.script.expectOpenFile(C);
    h.trovel.FileOpen();
    h.trovel.FileSave();
    h.script.expectFont(ui::FontResult{QFont(u"Serif"_s, 12)});
    h.trovel.ChooseFont();
    // The wait cursor is on for the new, open and save events and off for the font event.
    EXPECT_EQ(shapes, (QStringList{u"wait"_s, u"wait"_s, u"wait"_s, u"arrow"_s}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

struct FontSeen {
    QString name;
    qint16 bold = 0;
    qint16 italic = 0;
    qint16 size = 0;
};

TEST(Trovel, FontEventGetsWholePointsHalfToEven)
{
    struct Row {
        double chosen;
        qint16 raised;
    };
    // Sizes are rounded to whole points, halves to even: 10.5 gives 10, 11.5 gives 12, and
    // quarters go to the nearer point, so 9.25 gives 9 and 8.75 gives 9.
    const Row rows[] = {{10.5, 10}, {11.5, 12}, {12.0, 12}, {9.25, 9}, {8.75, 9}};
    Harness h;
    QList<FontSeen> seen;
    QObject::connect(&h.trovel, &Trovel::Font, &h.trovel, [&](QString &n, qint16 &b, qint16 &i, qint16 &s) {
        seen.append({n, b, i, s});
    });
    for (const Row &row : rows) {
        QFont font(u"DejaVu Serif"_s);
        font.setPointSizeF(row.chosen);
        font.setBold(true);
        h.script.expectFont(ui::FontResult{font});
        h.trovel.ChooseFont();
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.back().size, row.raised) << row.chosen;
        EXPECT_EQ(seen.back().name, u"DejaVu Serif"_s);
        EXPECT_EQ(seen.back().bold, VTrue);
        EXPECT_EQ(seen.back().italic, VFalse);
    }
    // Only the screen's fonts, and the dialog opens with what it last chose.
    ASSERT_EQ(h.seam.fontRequests.size(), std::size(rows));
    EXPECT_FALSE(h.seam.fontRequests.front().effects);
    EXPECT_EQ(h.seam.fontRequests.back().initial.pointSizeF(), 9.25);
}

TEST(Trovel, CancelledFontDialog)
{
    Harness h;
    int fonts = 0;
    QObject::connect(&h.trovel, &Trovel::Font, &h.trovel,
                     [&](QString &, qint16 &, qint16 &, qint16 &) { ++fonts; });
    // Before any file dialog a cancel reports nothing, and no font is applied.
    h.script.expectFont(std::nullopt);
    // With no file dialog run yet, a cancelled font dialog neither throws nor raises the Font
    // event.
    EXPECT_NO_THROW(h.trovel.ChooseFont());
    EXPECT_EQ(fonts, 0);

    // Once a file dialog has run (even cancelled), a cancel reaches the caller as error 32755.
    h.script.expectOpenFile(std::nullopt);
    h.trovel.FileOpen();
    h.script.expectFont(std::nullopt);
    try {
        h.trovel.ChooseFont();
        // Reached only when ChooseFont returned normally after the cancel.
        ADD_FAILURE() << "the cancel did not reach the caller";
    } catch (const TrovelError &e) {
        EXPECT_EQ(e.number(), 32755);
    }
    // A cancel never raises the Font event, whether it throws or not.
    EXPECT_EQ(fonts, 0);
}

TEST(Trovel, FactoryMakesAControlOwnedByTheHost)
{
    QWidget host;
    // The factory is the exported entry that a host loading the library resolves by name.
    QWidget *made = trovel_create(&host);
    ASSERT_NE(made, nullptr);
    // Parented to the host widget, which deletes it when the host is destroyed at the end of the
    // test.
    EXPECT_EQ(made->parentWidget(), &host);
    EXPECT_NE(qobject_cast<Trovel *>(made), nullptr);
}

} // namespace
