#pragma once

#include <QString>

// What the main window offers the other windows: the quote windows it holds (which one is active,
// whether another can be opened, which one the print commands print), saving a quote under a new
// name, opening a quote file in a new quote window, and the main window itself. The main window
// registers itself as the program's QuoteWorkspace when it is made.
class QuoteWorkspace {
public:
    virtual ~QuoteWorkspace() = default;

    // The number (1 to 10) of the active quote window; when no quote window is open, one is made
    // first the way File > New makes it, and its number is returned.
    virtual int WhatIsActiveFormNum() = 0;

    // Whether ten quote windows are open, so that no other can be opened.
    virtual bool tableFull() const = 0;
    // Whether the program holds only its first quote window and that window shows no inventory
    // source yet: whoever wants to quote must load one first.
    virtual bool awaitsFirstSource() const = 0;

    // The number of the quote window whose grids the print commands print (0 before any).
    virtual int CurrentFormNum() const = 0;
    virtual void setCurrentFormNum(int n) = 0;

    // Save As of the active quote window: asks whether the quote is for the client the contacts
    // window shows (No brings that window forward), asks for the file in "Data", saves the quote
    // grid to it and logs it for that client. True when the quote was saved; No, Cancel, a cancelled
    // dialog or a failed save (reported) are false and change nothing.
    virtual bool FileSaveAs() = 0;

    // Opens the quote file `path` in a new quote window, which becomes the active one. A file that
    // does not load is reported and leaves no window. Returns the new window's number, 0 when
    // nothing was opened. The caller checks the ten-window limit first (tableFull).
    virtual int OpenQuoteFile(const QString &path) = 0;

    // Shows the main window and brings it to the front.
    virtual void Show() = 0;

    // Closes the main window through its closing steps (the quote windows' questions included).
    // False when the user kept it open.
    virtual bool Unload() = 0;
};
