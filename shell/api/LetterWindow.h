#pragma once

#include <QString>

// What the letter window offers the contacts window. The program has one letter window; each
// member loads it hidden first when it is not loaded.
class LetterWindow {
public:
    virtual ~LetterWindow() = default;

    // Shows the window modeless and brings it to the front.
    virtual void Show() = 0;

    // The caption: "Varnol  Untitled" (two blanks) just after loading, "Varnol Untitled" for a new
    // letter, "Varnol " and the path once a letter was saved or opened.
    virtual QString Caption() = 0;
    virtual void setCaption(const QString &caption) = 0;

    // While true, the next save writes over the open letter's file and logs no correspondence row.
    virtual bool SaveExistingFile() = 0;
    virtual void setSaveExistingFile(bool on) = 0;

    // The path of the open letter, "" while it is untitled.
    virtual QString PFileName() = 0;
    virtual void setPFileName(const QString &path) = 0;

    // Opens the letter file `sFileName` (asking first about a changed named letter) and reports a
    // failure itself.
    virtual void RemoteOpen(const QString &sFileName) = 0;

    // The window's document-file control Trovel1: its modified flag, New (false when the user
    // cancelled its save question), and the file name a later Save writes to.
    virtual bool GetModified() = 0;
    virtual bool FileNew() = 0;
    virtual void SetModified(bool bModified) = 0;
    virtual void LetPathFileName(const QString &NewFileName) = 0;

    // Closes the window through its own closing question. False when the user kept it open; a
    // window that is not loaded closes at once.
    virtual bool Unload() = 0;
};
