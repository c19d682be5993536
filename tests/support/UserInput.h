#pragma once

// Input the way a user gives it: keys go to the window the user works in and from there to its
// focused widget, through every event filter on the way; clicks land on the spot of the screen.
// A test that hands a key straight to an inner widget can pass while the window ignores the user.

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace testsupport {

// Shows `window` (when hidden) and makes it the active window, as a click on its title would.
// False when the window system did not activate it.
bool activateWindow(QWidget *window);

// Gives `widget` the focus the way a click into it or Tab does, after activating its window.
bool focus(QWidget *widget);

// A key pressed and released on the keyboard: delivered to the active window, which hands it to
// its focused widget.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Typed characters, one key each.
void typeText(const QString &text);

// A click of the left mouse button on `widget` at `pos` (its centre when null), delivered as the
// user's mouse delivers it: to the window, at that spot, which hands it to what lies under it.
void click(QWidget *widget, QPoint pos = {});

} // namespace testsupport
