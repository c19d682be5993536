#pragma once

#include "shell/documents/PriceList.h"

#include <QString>

#include <functional>

class QWidget;
class ShownPriceList;

// What the windows that show a price list (the quote windows and the zoom window) tell the user
// about it: a write-back of their master grid, a file that does not load.
namespace pricelistboxes {

// Asks the price list `shown` to write the window's sheet back (every window that shows the file
// then shows what was written) and reports, in boxes of the asking window, what kept it from being
// written: a path that does not name an inventory source file (".VSF" in any letter case), changes
// that cannot be joined to what another program saved meanwhile, or a write the system refused
// (an error box titled `errorTitle`). The window keeps its changes then. Shows the wait pointer
// while it works.
FileResult writeBack(ShownPriceList &shown, const QString &errorTitle);

// The same write on a thread of its own (ShownPriceList::startSave): it returns at once and the
// window answers meanwhile. Until the write has ended the pointer shows work in the background, and
// a write that runs long shows in the status bar of `window`'s main window. The boxes come once
// the write has ended, whether or not the window is still open; `then` runs after them while the
// window is.
void startWriteBack(ShownPriceList &shown, const QString &errorTitle, QWidget *window,
                    std::function<void(const FileResult &)> then);

// Shows the price list `path` in `shown` (reading the file unless the windows share it unchanged),
// with the wait pointer, and a long reading's progress in the status bar of `window`'s main
// window. A file that does not load is reported in an error box titled `title` and changes nothing
// (false).
bool show(ShownPriceList &shown, const QString &path, const QString &title, QWidget *window);

// The error box of a source file that does not load, titled `title`: the number, " Description: "
// and the loader's reason.
void reportLoadFailure(const QString &path, const QString &reason, const QString &title);

} // namespace pricelistboxes
