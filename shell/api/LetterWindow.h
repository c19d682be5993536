#pragma once

#include <QString>

// What the letter window offers the contacts window: a new letter, a logged letter reopened, and
// its closing. The program has one letter window; each member loads it hidden first when it is
// not loaded. Its caption reads "Varnol Untitled" for a new letter and "Varnol " and the path once
// a letter was saved or opened.
class LetterWindow {
public:
    virtual ~LetterWindow() = default;

    // Shows the window modeless and brings it to the front.
    virtual void Show() = 0;

    // Write A Cover Letter: unless the window already holds a new letter ("Varnol Untitled"), it
    // starts one. A named letter changed since it was loaded or saved is first offered for saving
    // (Yes, No, Cancel); a Yes writes it over its own file and logs no correspondence row. Whatever
    // the answer, the window then holds a new, unchanged, untitled letter. Does not show the window.
    virtual void newLetter() = 0;

    // Reopens the logged letter `path` (the path names an existing file): a named letter changed
    // since it was loaded or saved is first offered for saving over its own file (Yes, No). Once the
    // file loaded, a later Save writes to it; a file that does not load is reported by the window and
    // becomes no save target. Shows the window first.
    virtual void openLogged(const QString &path) = 0;

    // Closes the window through its own closing question about a changed letter. False when the
    // user kept it open; a window that is not loaded closes at once.
    virtual bool Unload() = 0;
};
