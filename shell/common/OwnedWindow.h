#pragma once

#include <QWidget>

// A program's secondary windows belong to its main window: the window system keeps them above it
// (a click on a maximised main window never buries them), minimises and restores them with it,
// and they are destroyed with it. A secondary window calls belongToMainWindow(this) in its
// constructor, before it is first shown.
namespace ownedwindows {

// The program's main window, which owns its secondary windows; null while there is none.
void setMainWindow(QWidget *main);
QWidget *mainWindow();

// Makes the top-level window `w` belong to `owner`: a plain window becomes a dialog of its owner
// (the kind of window the window system keeps above its owner), keeping its title-bar buttons and
// its place. Nothing happens without an owner.
void belongTo(QWidget *w, QWidget *owner);
// belongTo(w, mainWindow()).
void belongToMainWindow(QWidget *w);

} // namespace ownedwindows
