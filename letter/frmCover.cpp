/*
 * The cover-letter window: a rich-text editor under the ruler strip, with menus and a toolbar.
 * File work goes through the TrovelHost control. The window calls its FileNew, FileOpen, FileSave,
 * FileSaveAs or FileSaveIfModified. The control asks its questions and shows its dialogs, then
 * raises NewFile, LoadFile or SaveFile, which the window answers by clearing, reading or writing
 * the editor; setting bSuccess to 0 reports a failure. Shared state ties the steps together:
 * PFileName names the letter's file, SaveExistingFile is set around a save that should overwrite
 * without a log row, RemoteModified mirrors the control's modified flag, and m_incompleteFile
 * guards a file that loaded cut off. The contacts window drives the window through CoverPort.
 */
#include "letter/frmCover.h"

#include "components/basic/BasicError.h"
#include "components/basic/Dates.h"
#include "components/help/Help.h"
#include "components/printing/PrintService.h"
#include "components/richtext/RichTextControl.h"
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"
#include "letter/LetterSpelling.h"
#include "letter/ObjectChoosers.h"
#include "letter/PrintModule.h"
#include "letter/Ruler.h"
#include "letter/RulerStrip.h"
#include "letter/ToolbarIcons.h"
#include "letter/TrovelHost.h"
#include "letter/frmColor.h"
#include "shell/api/Correspondence.h"
#include "shell/api/LetterWindow.h"
#include "shell/api/ProgramState.h"
#include "shell/api/UserRecord.h"
#include "shell/common/AppContext.h"
#include "shell/common/ProgramPicture.h"
#include "shell/common/WindowPlace.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QToolBar>

using namespace Qt::StringLiterals;
using richtext::RichTextControl;

namespace {

// Line breaks inside message-box texts.
const QString kCr = u"\r"_s;
const QString kCrLf = u"\r\n"_s;

// The letter's area: the ruler strip across the top, the letter below it, starting right of the
// ruler's tab-type box so that the ruler's scale and the text share their zero.
class CoverClient final : public QWidget {
public:
    CoverClient(QWidget *parent) : QWidget(parent) {}
    RichTextControl *editor = nullptr;
    letter::RulerStrip *strip = nullptr;

protected:
    // The strip keeps its own height and spans the full width. The editor starts TabTypeAreaWidth
    // pixels in from the left and takes the rest; both sizes are held at zero or above for very
    // small windows.
    void resizeEvent(QResizeEvent *) override
    {
        const int stripHeight = strip != nullptr ? strip->height() : 0;
        if (strip != nullptr) {
            strip->setGeometry(0, 0, width(), stripHeight);
        }
        if (editor != nullptr) {
            const int left = letter::Ruler::TabTypeAreaWidth();
            editor->setGeometry(left, stripHeight, std::max(0, width() - left),
                                std::max(0, height() - stripHeight));
        }
    }
};

QString numberAndDescription(const basic::BasicError &e)
{
    // The number is written directly in front of the description, with no separator.
    return QString::number(e.number()) + e.description();
}

// The contact the contacts window shows and the user's own record, each read when it is needed.
ContactShown contactShown()
{
    // Without a Correspondence port, an empty ContactShown is returned, so every merge field comes
    // out blank.
    Correspondence *contacts = programState().port<Correspondence>();
    return contacts != nullptr ? contacts->CurrentContact() : ContactShown{};
}

UserDetails userDetails()
{
    UserRecord *record = programState().port<UserRecord>();
    return record != nullptr ? record->values() : UserDetails{};
}

} // namespace

// --- The port the contacts window uses ---

namespace {

// The contacts window's entry point into the letter window; each call goes to the frmCover
// singleton.
class CoverPort final : public LetterWindow {
public:
    void Show() override { frmCover::Show(); }
    void newLetter() override { frmCover::instance().writeCoverLetter(); }
    void openLogged(const QString &path) override
    {
        frmCover::Show();
        frmCover &w = frmCover::instance();
        w.RemoteOpen(path);
        // The letter's file becomes the save target only once it loaded.
        if (w.PFileName == path) {
            w.Trovel1()->LetPathFileName(path);
        }
    }
    // If the window was never loaded, there is nothing to ask about. Otherwise false means the
    // save question was cancelled and the window stays open.
    bool Unload() override { return !frmCover::isLoaded() || frmCover::instance().closeWithQuestion(); }
};

} // namespace

LetterWindow &frmCover::port()
{
    static CoverPort port;
    return port;
}

QString frmCover::untitledCaption()
{
    return u"Varnol Untitled"_s;
}

// --- Creation ---

frmCover::frmCover()
{
    setObjectName(u"frmCover"_s);
    // The window object survives a close; closeEvent ignores the event in any case and runs its
    // own closing steps.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(QIcon(programPicture(64, u"L"_s, QColor(150, 60, 30))));
    setCaption(u"Varnol  Untitled"_s);

    auto *client = new CoverClient(this);
    client->setObjectName(u"CoverClient"_s);
    setCentralWidget(client);
    m_atx = new RichTextControl(client);
    m_atx->setObjectName(u"ATX321"_s);
    client->editor = m_atx;

    // The host is made before the menus and the toolbar. If the control fails to load, the window
    // is still built, but every file command does nothing (FileNew returns false).
    m_trovel = new letter::TrovelHost(this);
    if (m_trovel->loaded()) {
        m_trovel->control()->setObjectName(u"Trovel1"_s);
    } else {
        ui::msgBox(u"The document-file control could not be loaded: "_s + m_trovel->error(), ui::Buttons::OK,
                   ui::Icon::Critical, u"frmCover.FormLoad"_s);
    }
    // The filter uses the control's "description|pattern" form.
    m_trovel->setFileFilter(u"RTF files (*.rtf)|*.rtf"_s);
    // A name typed without an extension is saved as a letter File > Open lists.
    m_trovel->setDefExtension(u"rtf"_s);
    // These connections must exist before the FileNew at the end of the constructor, so that
    // onNewFile runs for it.
    connect(m_trovel, &letter::TrovelHost::NewFile, this, &frmCover::onNewFile);
    connect(m_trovel, &letter::TrovelHost::LoadFile, this, &frmCover::onLoadFile);
    connect(m_trovel, &letter::TrovelHost::SaveFile, this, &frmCover::onSaveFile);
    connect(m_trovel, &letter::TrovelHost::Font, this, &frmCover::onFont);

    buildMenus();
    buildToolbar();

    // 1. Spelling: the dictionary is looked for once; without it the spelling commands are off.
    m_spelling = new letter::LetterSpelling(this, m_atx);
    SpellingAvailable = m_spelling->available();
    if (!SpellingAvailable) {
        ui::msgBox(u"The spelling dictionary is not installed on your machine, therefore,"_s + kCrLf +
                       u"SpellCheck will be disabled for the Cover Letter Editor!"_s,
                   ui::Buttons::OK, ui::Icon::Information);
        // Actions are found by the object names that buildMenus and buildToolbar give them, so
        // both must run before this; "tbrSpell" is "tbr" plus the key "Spell".
        action(u"mnuEditSpellCheck"_s)->setEnabled(false);
        action(u"tbrSpell"_s)->setEnabled(false);
    }

    // 2. The ruler strip across the top of the letter.
    m_strip = letter::Ruler::RulerSetHost(client);
    client->strip = m_strip;

    // 3. Place: big enough to show the letter's whole text width, centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Dividing DocWidth by 15 turns twips into pixels. For example, a document width of 9000 twips
    // gives 600 pixels, plus the tab-type area, plus 60. The width is at least 632 and at most the
    // screen width less 40; the height is 560, or less on a short screen.
    const int wanted = letter::Ruler::TabTypeAreaWidth() + m_atx->DocWidth() / 15 + 60;
    resize(std::min(std::max(632, wanted), screen.width() - 40), std::min(560, screen.height() - 60));
    windowplace::centreFrame(this, screen);

    // 4. The caret's font (a new letter starts with it again).
    setCaretFont();

    connect(m_atx, &RichTextControl::Change, this, &frmCover::onChange);
    connect(m_atx, &RichTextControl::Click, this, &frmCover::onClick);
    connect(m_atx, &RichTextControl::KeyDown, this, &frmCover::onKeyDown);
    // The list is only stored here; tellPartsNotKept shows it after a load finishes.
    connect(m_atx, &RichTextControl::PartsNotKept, this,
            [this](const QStringList &parts) { m_partsNotKept = parts; });

    // 5. An empty untitled letter.
    m_trovel->FileNew();
}

frmCover::~frmCover()
{
    // m_closing is set only by closeWithQuestion, which has already called RulerClose.
    if (!m_closing) {
        // Destroyed without its closing steps (the program's end): the ruler lets go of the letter.
        letter::Ruler::RulerClose();
    }
}

QAction *frmCover::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

void frmCover::buildMenus()
{
    // slot is a template parameter, so member-function pointers and lambdas both work. An empty
    // key sequence leaves the action without a shortcut.
    auto item = [this](QMenu *menu, const QString &name, const QString &text, auto slot,
                       const QKeySequence &keys = {}) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto menu = [this](const QString &name, const QString &text) {
        QMenu *m = menuBar()->addMenu(text);
        m->setObjectName(name);
        return m;
    };
    QMenu *file = menu(u"mnuFile"_s, u"&File"_s);
    item(file, u"mnuFileNew"_s, u"New"_s, &frmCover::newLetterStep);
    item(file, u"mnuFileOpen"_s, u"Open"_s, &frmCover::mnuFileOpen_Click);
    // Close does not shut the window; like New, it starts an untitled letter through
    // newLetterStep.
    item(file, u"mnuFileClose"_s, u"Close"_s, &frmCover::newLetterStep);
    item(file, u"mnuFileSave"_s, u"Save"_s, &frmCover::mnuFileSave_Click, QKeySequence::Save);
    item(file, u"mnuFileSaveAs"_s, u"SaveAs"_s, &frmCover::mnuFileSaveAs_Click);
    item(file, u"mnuFilePrintSetup"_s, u"Printer Setup"_s, &frmCover::mnuFilePrintSetup_Click);
    item(file, u"mnuFilePrint"_s, u"Print"_s, &frmCover::mnuFilePrint_Click, QKeySequence::Print);
    file->addSeparator()->setObjectName(u"mnuFileBar"_s);
    // Exit goes through close(), then closeEvent, then closeWithQuestion, so the save question is
    // asked.
    item(file, u"mnuFileExit"_s, u"Exit"_s, [this] { close(); });

    QMenu *view = menu(u"mnuView"_s, u"&View"_s);
    item(view, u"mnuViewContacts"_s, contactsWindowName(), &frmCover::mnuViewContacts_Click);

    QMenu *edit = menu(u"mnuEdit"_s, u"&Edit"_s);
    // ClipboardAction codes used here: 1 cut, 2 copy, 3 paste.
    item(
        edit, u"mnuEditCut"_s, u"Cut"_s, [this] { clipboard(1); }, QKeySequence(u"Ctrl+X"_s));
    item(
        edit, u"mnuEditCopy"_s, u"Copy"_s, [this] { clipboard(2); }, QKeySequence(u"Ctrl+C"_s));
    item(
        edit, u"mnuEditPaste"_s, u"Paste"_s, [this] { clipboard(3); }, QKeySequence(u"Ctrl+V"_s));
    edit->addSeparator()->setObjectName(u"mnuEditBar"_s);
    item(edit, u"mnuEditInsertTemplate"_s, u"Insert Standard Template"_s, &frmCover::Template);
    item(edit, u"mnuEditInsertObject"_s, u"Insert Object"_s, &frmCover::mnuEditInsertObject_Click);
    item(edit, u"mnuEditInsertFromFile"_s, u"Insert From File"_s, &frmCover::mnuEditInsertFromFile_Click);
    item(edit, u"mnuEditChoosefont"_s, u"Choose Font"_s, &frmCover::mnuEditChooseFont_Click);
    item(edit, u"mnuEditChooseFontColor"_s, u"Choose Font Color"_s, &frmCover::mnuEditChooseFontColor_Click);
    item(edit, u"mnuEditSpellCheck"_s, u"SpellCheck"_s, &frmCover::mnuEditSpellCheck_Click);

    QMenu *forms = menu(u"mnuFormLetters"_s, u"F&orm Letters"_s);
    using letter::FormLetter;
    item(forms, u"mnuFormLetterInto"_s, u"Introductory"_s,
         [this] { insertFormLetter(FormLetter::Introductory); });
    item(forms, u"mnuFormLettersInquiry"_s, u"Inquiry"_s, [this] { insertFormLetter(FormLetter::Inquiry); });
    item(forms, u"mnuFormLettersQuote"_s, u"Quote"_s, [this] { insertFormLetter(FormLetter::Quote); });
    item(forms, u"mnuFormLettersResponse"_s, u"Response"_s,
         [this] { insertFormLetter(FormLetter::Response); });
    item(forms, u"mnuFormLettersThankYou"_s, u"Thank You"_s,
         [this] { insertFormLetter(FormLetter::ThankYou); });

    QMenu *help = menu(u"mnuHelp"_s, u"&Help"_s);
    item(help, u"mnuHelpSearch"_s, u"Search For Help On..."_s, &frmCover::mnuHelpSearch_Click);
}

void frmCover::buildToolbar()
{
    m_toolbar = addToolBar(u"Toolbar"_s);
    m_toolbar->setObjectName(u"Toolbar1"_s);
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    const QStringList keys{u"New"_s,    u"Open"_s,        u"Print"_s,    u"Spell"_s,
                           u"Cut"_s,    u"Copy"_s,        u"Paste"_s,    u"Align Left"_s,
                           u"Center"_s, u"Align Right"_s, u"MailMerge"_s};
    for (const QString &key : keys) {
        // A separator goes in front of the Cut, Align Left and MailMerge groups.
        if (key == u"Cut"_s || key == u"Align Left"_s || key == u"MailMerge"_s) {
            m_toolbar->addSeparator();
        }
        QAction *a = m_toolbar->addAction(letter::toolbarIcon(key), key);
        // The object name is "tbr" plus the key without spaces; for example, "Align Left" becomes
        // "tbrAlignLeft".
        a->setObjectName(u"tbr"_s + QString(key).remove(u' '));
        a->setData(key);
        a->setToolTip(key == u"MailMerge"_s ? u"Mail Merge"_s : key);
        // The key is copied into the lambda, so each button calls toolbarButton with its own key.
        connect(a, &QAction::triggered, this, [this, key] { toolbarButton(key); });
    }
}

QString frmCover::dataFolder() const
{
    const QString folder = AppContext::instance().programFolder();
    // The Data folder is matched case-insensitively; if none is found, the name "Data" is used as
    // it is.
    const QString data = AppContext::findEntryNoCase(folder, u"Data"_s);
    return folder + u'/' + (data.isEmpty() ? u"Data"_s : data);
}

void frmCover::focusLetter()
{
    if (m_atx->isEnabled()) {
        m_atx->setFocus();
    }
}

void frmCover::attachRuler()
{
    letter::Ruler::RulerAttach(m_atx);
}

void frmCover::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The ruler is shared between letters, so whenever this window becomes active it attaches the
    // ruler to this window's editor again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        attachRuler();
    }
}

bool frmCover::contactDatabaseOpen()
{
    Correspondence *contacts = programState().port<Correspondence>();
    if (contacts != nullptr && contacts->document() != nullptr) {
        return true;
    }
    // Saves need the contact database, because a saved letter is logged in the contacts'
    // correspondence.
    ui::msgBox(noContactDatabaseText(false), ui::Buttons::OK, ui::Icon::Information);
    return false;
}

// --- Reading and writing the letter ---

QString frmCover::fileError() const
{
    return m_atx->lastFileError();
}

bool frmCover::loadLetter(const QString &path)
{
    const ui::WaitCursor wait;
    richtext::CursorRecord place;
    richtext::ATX_SAVECURSOR(*m_atx, place);
    const int mode = m_atx->EditMode();
    m_partsNotKept.clear();
    // Busy mode covers the steps that select the whole letter and set the file; setting
    // LoadFileAction to 1 runs the load.
    m_atx->setEditMode(RichTextControl::Busy);
    m_atx->setSelectionStart(0);
    m_atx->setSelectionLength(RichTextControl::ToEnd);
    m_atx->setDocFileName(path);
    m_atx->setFileFormat(RichTextControl::FormatRtf);
    m_atx->setLoadFileAction(1);
    // The mode is put back before the result is read. On success, the caret is not restored,
    // because the letter's text is new.
    m_atx->setEditMode(mode);
    const bool loaded = m_atx->LoadFileAction() == RichTextControl::FileOk;
    if (!loaded) {
        // The letter stays as it was, and so do its caret and selection: a letter left selected
        // whole would go with the next key.
        richtext::ATX_RESTORECURSOR(*m_atx, place);
    }
    return loaded;
}

bool frmCover::writeLetter(const QString &path)
{
    const ui::WaitCursor wait;
    richtext::CursorRecord place;
    richtext::ATX_SAVECURSOR(*m_atx, place);
    const int mode = m_atx->EditMode();
    m_atx->setEditMode(RichTextControl::Busy);
    m_atx->setSelectionStart(0);
    m_atx->setSelectionLength(RichTextControl::ToEnd);
    m_atx->setDocFileName(path);
    m_atx->setFileFormat(RichTextControl::FormatRtf);
    m_atx->setSaveFileAction(1);
    // The caret and selection are always restored after a save, because the text itself is
    // unchanged.
    richtext::ATX_RESTORECURSOR(*m_atx, place);
    m_atx->setEditMode(mode);
    return m_atx->SaveFileAction() == RichTextControl::FileOk;
}

void frmCover::showLoaded(const QString &path)
{
    // The file becomes the letter's only once it loaded.
    PFileName = path;
    // A failed load keeps the letter's old mode, so the caller sets Editable; here that happens
    // after a successful load.
    m_atx->setEditMode(RichTextControl::Editable);
    setCaption(u"Varnol "_s + path);
    attachRuler();
    focusLetter();
    // The flag is set again on every load: a complete load clears the guard, and an incomplete one
    // records the path.
    m_incompleteFile = m_atx->lastLoadIncomplete() ? path : QString();
    if (!m_incompleteFile.isEmpty()) {
        ui::msgBox(u"The file "_s + path +
                       u" is incomplete: it was cut off before the end of the letter. The letter "
                       u"shows what could be read; its end is missing. The file is not saved over "
                       u"unless you agree."_s,
                   ui::Buttons::OK, ui::Icon::Exclamation);
    }
    tellPartsNotKept();
}

bool frmCover::mayWriteOver(const QString &path)
{
    // Absolute paths are compared, so different spellings of the same file still match. Only a
    // write over the incomplete file asks first.
    if (m_incompleteFile.isEmpty() ||
        QFileInfo(path).absoluteFilePath() != QFileInfo(m_incompleteFile).absoluteFilePath()) {
        return true;
    }
    return ui::msgBox(u"The file "_s + path +
                          u" was incomplete when it was opened: its end is missing. Saving writes the "
                          u"letter as it is shown over it, and the missing end is gone for good."_s +
                          kCr + u"Save over it?"_s,
                      ui::Buttons::YesNo, ui::Icon::Exclamation) == ui::Answer::Yes;
}

void frmCover::tellPartsNotKept()
{
    if (m_partsNotKept.isEmpty()) {
        return;
    }
    const QString parts = m_partsNotKept.join(u", "_s);
    // The list is cleared before the message, so the same parts are never reported twice.
    m_partsNotKept.clear();
    ui::msgBox(u"This letter holds parts that the Cover Letter Editor cannot keep: "_s + parts +
                   u". They are not shown, and saving the letter writes it without them."_s,
               ui::Buttons::OK, ui::Icon::Information);
}

// --- The control's events ---

void frmCover::onNewFile(qint16 &bSuccess)
{
    // A nonzero bSuccess means the control went ahead with the new letter: the editor is cleared,
    // the guard on an incomplete file is dropped, and the caret font is reset.
    if (bSuccess != 0) {
        m_incompleteFile.clear();
        m_atx->ClearDocument();
        setCaretFont();
    }
}

void frmCover::setCaretFont()
{
    m_atx->setSelectionFontName(u"Times New Roman"_s);
    m_atx->setSelectionFontBold(false);
    m_atx->setSelectionFontItalic(false);
    m_atx->setSelectionFontSize(11);
}

void frmCover::onLoadFile(QString &sFileName, qint16 &bSuccess)
{
    try {
        // An empty name falls through to the error message; bSuccess = 0 tells the control that
        // the load failed.
        if (!sFileName.isEmpty() && loadLetter(sFileName)) {
            showLoaded(sFileName);
            return;
        }
        ui::beep();
        ui::msgBox(u"Error loading "_s + sFileName + u" : "_s + fileError());
        m_atx->setEditMode(RichTextControl::Editable);
        focusLetter();
        // The letter stays as it was; loadLetter has already put its caret back.
        bSuccess = 0;
    } catch (const basic::BasicError &e) {
        ui::msgBox(numberAndDescription(e), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmCover, Trovel1.LoadFile"_s);
        bSuccess = 0;
    }
}

void frmCover::onSaveFile(QString &sFileName, qint16 &bSuccess)
{
    try {
        // If the user declines to overwrite an incomplete file, bSuccess 0 tells the control that
        // nothing was saved.
        if (!sFileName.isEmpty() && !mayWriteOver(sFileName)) {
            bSuccess = 0; // the letter stays as it is, changed, and the file as it was
            focusLetter();
            return;
        }
        if (!sFileName.isEmpty() && writeLetter(sFileName)) {
            m_incompleteFile.clear();
            // SaveExistingFile marks an overwrite of the letter's own file. In that case no
            // correspondence row is added and PFileName and the caption stay the same. Any other
            // save adopts the new name, logs a row and renames the caption.
            if (SaveExistingFile) {
                m_atx->setEditMode(RichTextControl::Editable);
                SaveExistingFile = false;
                m_trovel->SetModified(false);
                RemoteModified = false;
                return;
            }
            PFileName = sFileName;
            m_trovel->SetModified(false);
            RemoteModified = false;
            // Without a Correspondence port, the file is saved but no log row is added.
            if (Correspondence *contacts = programState().port<Correspondence>()) {
                contacts->AddRecordToCorrespondence(Correspondence::Letter, sFileName);
            }
            m_atx->setEditMode(RichTextControl::Editable);
            setCaption(u"Varnol "_s + sFileName);
            focusLetter();
            return;
        }
        ui::beep();
        ui::msgBox(u"Error saving "_s + sFileName + u" : "_s + fileError());
        bSuccess = 0;
        m_atx->setEditMode(RichTextControl::Editable);
        focusLetter();
    } catch (const basic::BasicError &e) {
        ui::msgBox(numberAndDescription(e), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmCover, Trovel1.SaveFile"_s);
        bSuccess = 0;
    }
}

void frmCover::onFont(QString &FontName, qint16 &FontBold, qint16 &FontItalic, qint16 &FontSize)
{
    m_atx->setSelectionFontName(FontName);
    // Automation Booleans: any nonzero value counts as true.
    m_atx->setSelectionFontBold(FontBold != 0);
    m_atx->setSelectionFontItalic(FontItalic != 0);
    m_atx->setSelectionFontSize(FontSize);
}

void frmCover::onChange(int kind, int edited, int)
{
    // A caret move or a scroll is not an edit: only a change of the letter marks it changed.
    if (edited != 0) {
        m_trovel->SetModified(true);
        RemoteModified = true;
    }
    letter::Ruler::RulerNotify(kind);
}

void frmCover::onClick(int)
{
    // A nonzero TagNumber means the click landed in a merge field. The caret is moved just past
    // the selected field and the tag is cleared, so the field cannot be edited by hand.
    if (m_atx->TagNumber() == 0) {
        return;
    }
    m_atx->setSelectionStart(m_atx->SelectionStart() + m_atx->SelectionLength());
    m_atx->setTagNumber(0);
}

void frmCover::onKeyDown(int &keyCode, int shift)
{
    constexpr int F7 = 118;
    if (SpellingAvailable && keyCode == F7) {
        // F7 does not drop the key; if a merge field is selected, the field check below still
        // runs.
        m_spelling->suggestForSelection();
    }
    // A merge field cannot be typed into: the key is dropped and the caret goes past the field.
    if (m_atx->TagNumber() != 0) {
        // Setting keyCode to 0 stops the editor from handling the key.
        keyCode = 0;
        m_atx->setSelectionStart(m_atx->SelectionStart() + m_atx->SelectionLength());
        m_atx->setTagNumber(0);
    }
    Q_UNUSED(shift);
}

// --- File menu ---

void frmCover::newLetterStep()
{
    // A named letter with changes sets SaveExistingFile, so that if the control asks to save
    // first, onSaveFile overwrites the file without a log row. The flag is cleared afterwards
    // whether or not the new letter started.
    if (caption() != untitledCaption() && m_trovel->GetModified()) {
        SaveExistingFile = true;
    }
    const bool started = m_trovel->FileNew();
    SaveExistingFile = false;
    if (started) {
        setCaption(untitledCaption());
        RemoteModified = false;
        PFileName.clear();
        m_trovel->SetModified(false);
        attachRuler();
    }
}

void frmCover::mnuViewContacts_Click()
{
    // If FileNew is cancelled, the changed letter stays as it is, but the window is still hidden
    // and the contacts window shown.
    if (m_trovel->FileNew()) {
        setCaption(untitledCaption());
        SaveExistingFile = false;
        RemoteModified = false;
        PFileName.clear();
    }
    hide();
    if (Correspondence *contacts = programState().port<Correspondence>()) {
        contacts->Show();
    }
}

void frmCover::mnuFileOpen_Click()
{
    try {
        m_trovel->setDirPath(dataFolder());
        m_trovel->FileOpen();
        // The caption is rebuilt from PFileName, which onLoadFile changes only when a load
        // succeeds.
        setCaption(u"Varnol "_s + PFileName);
    } catch (const basic::BasicError &e) {
        ui::msgBox(QString::number(e.number()) + u" Description: "_s + e.description() + u"Source: "_s +
                       e.source(),
                   ui::Buttons::OK, ui::Icon::Critical);
    }
}

void frmCover::mnuFileSave_Click()
{
    try {
        if (!contactDatabaseOpen()) {
            return;
        }
        // A letter with no file yet goes to Save As.
        if (PFileName.isEmpty()) {
            mnuFileSaveAs_Click();
            return;
        }
        SaveExistingFile = true;
        m_trovel->FileSave();
        // A save that failed or was cancelled must not turn a later save under a new name into
        // an overwrite without its log row.
        SaveExistingFile = false;
    } catch (const basic::BasicError &e) {
        ui::msgBox(numberAndDescription(e), ui::Buttons::OK, ui::Icon::Critical, u"frmCover, mnuFileSave"_s);
    }
}

void frmCover::mnuFileSaveAs_Click()
{
    try {
        if (!contactDatabaseOpen()) {
            return;
        }
        Correspondence *contacts = programState().port<Correspondence>();
        // contactDatabaseOpen has just confirmed that the port exists.
        const ContactShown client = contacts->CurrentContact();
        const ui::Answer answer = ui::msgBox(
            u"Your client "_s + client.First + u' ' + client.Last + u" is the currently listed client in "_s +
                contactsWindowName() + u". Are you "_s + kCr +
                u"sure you want to save this document under this client's name?"_s + kCr +
                u"Click [Yes] to proceed; [No] if you want to return to "_s + contactsWindowName() + u' ' +
                kCr + u"to change the client name for whom the Cover Letter is intended."_s,
            ui::Buttons::YesNoCancel);
        // Yes saves into the data folder through the control's dialog; No brings the contacts
        // window up to pick another client; Cancel does nothing.
        if (answer == ui::Answer::Yes) {
            m_trovel->setDirPath(dataFolder());
            m_trovel->FileSaveAs();
        } else if (answer == ui::Answer::No) {
            contacts->Show();
        }
    } catch (const basic::BasicError &e) {
        ui::msgBox(numberAndDescription(e), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmCover, mnuFileSaveAs"_s);
    }
}

void frmCover::mnuFilePrintSetup_Click()
{
    // The printer chosen is the one later print jobs use; a cancel changes nothing.
    std::unique_ptr<QPrinter> printer = printing::PrintService::instance().newPrinter(u"Letter"_s);
    // newPrinter may give no printer, and then no dialog is shown; the printer object is freed
    // when the method ends.
    if (printer != nullptr) {
        ui::dialogs().printerSetup(*printer);
    }
}

void frmCover::mnuFilePrint_Click()
{
    letter::ShowPrintDialog(*m_atx, this);
}

// --- The contacts window's steps ---

void frmCover::writeCoverLetter()
{
    // An untitled letter is left as it is.
    if (caption() == untitledCaption()) {
        return;
    }
    if (m_trovel->GetModified()) {
        SaveExistingFile = true;
    }
    const bool started = m_trovel->FileNew();
    SaveExistingFile = false;
    if (!started) {
        // Cancel at the save question keeps the letter as it was, changed and named: a letter
        // kept by Cancel must not be discarded later without a question.
        return;
    }
    setCaption(untitledCaption());
    PFileName.clear();
    RemoteModified = false;
    m_trovel->SetModified(false);
    attachRuler();
}

void frmCover::RemoteOpen(const QString &sFileName)
{
    const QFileInfo file(sFileName);
    // A named file that is missing is reported, and nothing changes. An empty name passes this
    // check but fails at loadLetter below.
    if (!sFileName.isEmpty() && (!file.isFile() || !file.exists())) {
        ui::beep();
        ui::msgBox(u"Error loading "_s + sFileName + u" : "_s +
                       basic::errorDescription(basic::ErrFileNotFound),
                   ui::Buttons::OK, ui::Icon::Critical, u"frmCover,RemoteOpen"_s);
        return;
    }
    // The question is asked only when the current letter has its own file and has been changed.
    if (!sFileName.isEmpty() && !PFileName.isEmpty() && RemoteModified) {
        const ui::Answer answer =
            ui::msgBox(u"Do you wish to save the contents of "_s + PFileName + u"?"_s, ui::Buttons::YesNo);
        if (answer == ui::Answer::Yes) {
            // Declining to overwrite an incomplete file, or failing to save, cancels the whole
            // open and keeps the current letter.
            if (!mayWriteOver(PFileName)) {
                return;
            }
            if (!writeLetter(PFileName)) {
                ui::beep();
                ui::msgBox(u"Error saving "_s + PFileName + u" : "_s + fileError());
                m_atx->setEditMode(RichTextControl::Editable);
                return;
            }
            m_incompleteFile.clear();
            m_atx->setEditMode(RichTextControl::Editable);
            focusLetter();
        }
    }
    // An empty name skips the load and is reported as a load error.
    if (!sFileName.isEmpty() && loadLetter(sFileName)) {
        // The letter now is the file as it stands: unchanged.
        RemoteModified = false;
        m_trovel->SetModified(false);
        showLoaded(sFileName);
        return;
    }
    // A letter that does not load leaves the window's letter, file name and caption as they were.
    ui::beep();
    ui::msgBox(u"Error loading "_s + sFileName + u" : "_s + fileError(), ui::Buttons::OK, ui::Icon::Critical,
               u"frmCover,RemoteOpen"_s);
    m_atx->setEditMode(RichTextControl::Editable);
    focusLetter();
}

// --- Closing ---

bool frmCover::closeWithQuestion()
{
    // A second call after the window has closed does nothing and reports success.
    if (m_closing) {
        return true;
    }
    // A false answer from the control, such as a Cancel at the save question, keeps the window
    // open and changes nothing.
    if (!m_trovel->FileSaveIfModified()) {
        return false;
    }
    m_closing = true;
    // The ruler is closed and detached, and spelling released, before the window unloads;
    // m_closing keeps the destructor from closing the ruler a second time.
    letter::Ruler::RulerClose();
    letter::Ruler::RulerAttach(nullptr);
    m_spelling->release();
    unload();
    return true;
}

void frmCover::closeEvent(QCloseEvent *event)
{
    // The event is always ignored; closeWithQuestion does the unloading itself when the user
    // agrees.
    event->ignore();
    closeWithQuestion();
}

// --- Form letters, template and mail merge ---

void frmCover::insertFormLetter(letter::FormLetter which)
{
    // The form letter goes in at the very start, with the caret font set first so the inserted
    // text uses it.
    m_atx->setSelectionStart(0);
    m_atx->setSelectionFontName(u"Times New Roman"_s);
    m_atx->setSelectionFontSize(11);
    const ContactShown contact = contactShown();
    // The form letter's paragraphs are plain left-aligned ones, whatever the paragraph it goes in
    // front of (a centred letterhead, for instance) looks like; that paragraph, which the form
    // letter's last line runs into, keeps its own alignment.
    const int kept = m_atx->ParagraphAlignment();
    // \pard resets the paragraph properties for the inserted text. The alignment saved before the
    // insert is then given back to the paragraph the form letter runs into.
    m_atx->InsertRtf(u"\\pard "_s + letter::formLetterFragment(which, letter::hasCompany(contact)));
    m_atx->setParagraphAlignment(kept);
}

void frmCover::Template()
{
    const QDate today = AppContext::instance().today();
    m_atx->setSelectionStart(0);
    m_atx->setSelectionFontName(u"Times New Roman"_s);
    m_atx->setSelectionFontSize(11);
    const ContactShown contact = contactShown();
    const UserDetails user = userDetails();
    // setText replaces the whole letter with the template.
    m_atx->setText(letter::standardTemplate(contact, user, today));
}

void frmCover::MailMerge()
{
    const QString today = basic::formatMmmDdYyyy(AppContext::instance().today());
    m_atx->setSelectionStart(0);
    // Each field is visited once, in document order: a released field is not selected again.
    for (;;) {
        // The loop ends when no field is found and TagNumber comes back as 0.
        richtext::FIND_NTAG(*m_atx, 0, m_atx->TagNumber() == 0 ? 1 : 0);
        const int n = m_atx->TagNumber();
        if (n == 0) {
            break;
        }
        // Fields numbered outside 1 to 7 are left as they are and skipped.
        if (n < 1 || n > 7) {
            continue;
        }
        // Each value is read from its window when its field is reached.
        const ContactShown contact = contactShown();
        const UserDetails user = userDetails();
        m_atx->setSelectedText(letter::mergeValue(n, contact, user, today));
        // The field's tag is cleared after its text is replaced, so the search does not stop at it
        // again.
        m_atx->setTagNumber(0);
    }
}

// --- Editing commands ---

void frmCover::toolbarButton(const QString &key)
{
    try {
        if (key == u"New"_s) {
            newLetterStep();
        } else if (key == u"Open"_s) {
            m_trovel->setDirPath(dataFolder());
            m_trovel->FileOpen();
            setCaption(u"Varnol "_s + PFileName);
        } else if (key == u"Print"_s) {
            mnuFilePrint_Click();
        } else if (key == u"Spell"_s) {
            mnuEditSpellCheck_Click();
        } else if (key == u"Cut"_s) {
            clipboard(1);
        } else if (key == u"Copy"_s) {
            clipboard(2);
        } else if (key == u"Paste"_s) {
            clipboard(3);
        } else if (key == u"Align Left"_s) {
            // Alignment codes: 0 left, 1 right, 2 centre, matching the button images drawn by
            // toolbarIcon.
            m_atx->setParagraphAlignment(0);
        } else if (key == u"Center"_s) {
            m_atx->setParagraphAlignment(2);
        } else if (key == u"Align Right"_s) {
            m_atx->setParagraphAlignment(1);
        } else if (key == u"MailMerge"_s) {
            MailMerge();
        }
    } catch (const std::exception &) {
        // The toolbar's commands pass their errors over.
    }
}

void frmCover::clipboard(int actionCode)
{
    // The editor takes focus first, so the clipboard action works on its selection.
    m_atx->setFocus();
    m_atx->ClipboardAction(actionCode);
}

void frmCover::mnuEditChooseFont_Click()
{
    m_trovel->ChooseFont();
}

void frmCover::mnuEditChooseFontColor_Click()
{
    frmColor::showFor(m_atx);
}

void frmCover::mnuEditInsertFromFile_Click()
{
    try {
        const QString path = letter::ChooseObjectFile(this);
        if (!path.isEmpty()) {
            m_atx->InsertObject(u"*"_s + path);
        }
    } catch (const basic::BasicError &e) {
        // A file beyond the letter's limit is told by the limit, not by an error number.
        const bool tooLarge =
            e.number() == basic::ErrOutOfMemory && e.description() == RichTextControl::fileTooLargeText();
        ui::msgBox(tooLarge ? e.description() : numberAndDescription(e), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmCover,mnuEditInsertFromFile"_s);
    }
}

void frmCover::mnuEditInsertObject_Click()
{
    try {
        const QString server = letter::ChooseObjectServer(this);
        if (!server.isEmpty()) {
            m_atx->InsertObject(server);
        }
    } catch (const basic::BasicError &e) {
        ui::msgBox(numberAndDescription(e), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmCover, mnuEditInsertObject"_s);
    }
}

void frmCover::mnuEditSpellCheck_Click()
{
    // The names and address the mail merge writes are the client's and the user's own: right as
    // their records hold them.
    const ContactShown contact = contactShown();
    const UserDetails user = userDetails();
    QStringList merged;
    // Merge fields 1 to 6 are built from the current records and joined with spaces; the today
    // argument is passed as an empty string.
    for (int field = 1; field <= 6; ++field) {
        merged.append(letter::mergeValue(field, contact, user, QString()));
    }
    m_spelling->checkLetter(merged.join(u' '));
    focusLetter();
}

void frmCover::mnuHelpSearch_Click()
{
    const QString folder = AppContext::instance().shippedFile(u"help"_s);
    // If no help is installed, a message is shown and nothing else happens.
    if (!help::hasHelp(folder)) {
        ui::msgBox(u"Unable to display Help Contents. There is no Help associated with this project."_s,
                   ui::Buttons::OK, ui::Icon::Information, caption());
        return;
    }
    if (help::showKeywordSearch(folder, QString(), this)) {
        // The help viewer's close step is registered only when the search window actually opened.
        loadedwindows::add(&help::closeHelp);
    }
}
