#pragma once

#include <QString>

// What the main window offers the other windows: the active quote window, saving a quote under a
// new name, opening a quote file in a new quote window, and the main window itself. The main
// window registers itself as the program's QuoteWorkspace when it is made.
class QuoteWorkspace {
public:
    virtual ~QuoteWorkspace() = default;

    // The number (1 to 10) of the active quote window; when no quote window is open, one is made
    // first the way File > New makes it, and its number is returned.
    virtual int WhatIsActiveFormNum() = 0;

    // Save As of the active quote window: asks whether the quote is for the client the contacts
    // window shows (No brings that window forward), asks for the file in "Data", saves the quote
    // grid to it and logs it for that client. True when the quote was saved; No, Cancel, a cancelled
    // dialog or a failed save (reported) are false and change nothing.
    virtual bool FileSaveAs() = 0;

    // Opens the quote file `path` in a new quote window, which becomes the active one. A file that
    // does not load is reported and leaves no window. Returns the new window's number, 0 when
    // nothing was opened. The caller checks the ten-window limit first (ProgramState::tableFull).
    virtual int OpenQuoteFile(const QString &path) = 0;

    // Shows the main window and brings it to the front.
    virtual void Show() = 0;

    // Closes the main window through its closing steps (the quote windows' questions included).
    // False when the user kept it open.
    virtual bool Unload() = 0;
};
