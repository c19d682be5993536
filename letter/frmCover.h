#pragma once

#include "letter/FormLetters.h"
#include "shell/common/LoadedWindow.h"

#include <QMainWindow>
#include <QStringList>

class LetterWindow;
class QAction;
class QToolBar;
class QWidget;

namespace richtext {
class RichTextControl;
}

namespace letter {
class LetterSpelling;
class RulerStrip;
class TrovelHost;
} // namespace letter

// The letter window: the cover-letter editor around the rich-text control ATX321. Its
// document-file control Trovel1 keeps the letter file's path, title and modified flag and runs New,
// Open, Save and Save As with their dialogs; the window reads and writes the letter inside the
// control's events, logs letters saved under a new name in the correspondence of the contact
// shown, and tells a named letter from an untitled one by its caption ("Varnol Untitled").
//
// There is one letter window, loaded hidden on first touch (instance()) and shown by the contacts
// window; closing it asks about a changed letter.
class frmCover : public QMainWindow, public LoadedWindow<frmCover> {
    Q_OBJECT
public:
    // The caption of a new letter; any other caption counts as a named letter.
    static QString untitledCaption();

    // Creation: the spelling dictionary, the ruler, the caret's font, and an empty untitled letter.
    frmCover();
    ~frmCover() override;

    // The window as the contacts window reaches it: each use loads it hidden first.
    static LetterWindow &port();

    richtext::RichTextControl *ATX321() const { return m_atx; }
    letter::TrovelHost *Trovel1() const { return m_trovel; }
    QToolBar *Toolbar1() const { return m_toolbar; }
    letter::RulerStrip *rulerStrip() const { return m_strip; }
    // A menu item or toolbar button by its name ("mnuFileSave", "tbrSpell").
    QAction *action(const QString &name) const;

    // The letter's state.
    QString PFileName;
    bool SaveExistingFile = false;
    bool RemoteModified = false;
    bool SpellingAvailable = false;

    // File menu.
    void newLetterStep(); // New, Close and the toolbar's New
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFilePrintSetup_Click();
    void mnuFilePrint_Click();
    // View > Vadoruzo Raradav: starts a new letter, hides this window and shows the contacts window.
    void mnuViewContacts_Click();

    // The contacts window's steps: Write A Cover Letter's new letter, and a logged letter reopened.
    void writeCoverLetter();
    void RemoteOpen(const QString &sFileName);
    // Closes the window through its closing question; false when the user kept it open.
    bool closeWithQuestion();

    // Form letters, the standard template and the mail merge.
    void insertFormLetter(letter::FormLetter which);
    void Template();
    void MailMerge();

    // Editing commands.
    void toolbarButton(const QString &key);
    void clipboard(int action);
    void mnuEditChooseFont_Click();
    void mnuEditChooseFontColor_Click();
    void mnuEditInsertFromFile_Click();
    void mnuEditInsertObject_Click();
    void mnuEditSpellCheck_Click();
    void mnuHelpSearch_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void setCaption(const QString &caption) { setWindowTitle(caption); }
    QString caption() const { return windowTitle(); }
    QString dataFolder() const;
    void focusLetter();
    void setCaretFont();
    void attachRuler();
    // Loads `path` over the whole letter; true when it loaded. The letter is left as it was when
    // the file cannot be read.
    bool loadLetter(const QString &path);
    // Writes the whole letter to `path`, keeping the caret; true when it was written.
    bool writeLetter(const QString &path);
    // A letter that loaded from `path` becomes the window's letter, named by its file.
    void showLoaded(const QString &path);
    QString fileError() const;
    void tellPartsNotKept();
    // A letter whose file was cut off is never written over that file without the user's yes.
    bool mayWriteOver(const QString &path);
    bool contactDatabaseOpen();

    // The control's events and the letter's notifications.
    void onNewFile(qint16 &bSuccess);
    void onLoadFile(QString &sFileName, qint16 &bSuccess);
    void onSaveFile(QString &sFileName, qint16 &bSuccess);
    void onFont(QString &FontName, qint16 &FontBold, qint16 &FontItalic, qint16 &FontSize);
    void onChange(int kind, int edited, int position);
    void onClick(int button);
    void onKeyDown(int &keyCode, int shift);

    richtext::RichTextControl *m_atx = nullptr;
    letter::TrovelHost *m_trovel = nullptr;
    QToolBar *m_toolbar = nullptr;
    letter::RulerStrip *m_strip = nullptr;
    letter::LetterSpelling *m_spelling = nullptr;
    QStringList m_partsNotKept;
    QString m_incompleteFile; // the file of the letter shown, when it was cut off
    bool m_closing = false;
};
