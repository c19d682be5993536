/*
 * Sends input the way the window system would. Keys and typed text go to the QWindow of the
 * application's active window, and clicks go to the top-level window at a mapped point.
 * activateWindow and focus prepare that path by showing, raising and activating the window and
 * then waiting until it is active. When no window is active, pressKey and typeText send nothing.
 */
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testsupport {

namespace {

QWindow *activeWindow()
{
    // Null when the application has no active window. The key helpers then drop their input, so a
    // test must activate a window first.
    QWidget *window = QApplication::activeWindow();
    return window != nullptr ? window->windowHandle() : nullptr;
}

} // namespace

bool activateWindow(QWidget *window)
{
    // Any widget may be passed; only its top-level window is shown and activated.
    window = window->window();
    if (!window->isVisible()) {
        window->show();
    }
    window->raise();
    window->activateWindow();
    // Waits, with QTest's timeout, until the window system reports the window active.
    return QTest::qWaitForWindowActive(window);
}

bool focus(QWidget *widget)
{
    if (!activateWindow(widget)) {
        return false;
    }
    widget->setFocus(Qt::MouseFocusReason);
    // Lets the focus-in events be delivered before focus is checked.
    QCoreApplication::processEvents();
    // Focus counts as given when the widget, its focus proxy or any child of it holds it, as with
    // an editable combo box's inner text box.
    return widget->hasFocus() || (widget->focusProxy() != nullptr && widget->focusProxy()->hasFocus()) ||
           widget->isAncestorOf(QApplication::focusWidget());
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QWindow *window = activeWindow()) {
        QTest::keyClick(window, key, modifiers);
    }
}

void typeText(const QString &text)
{
    QWindow *window = activeWindow();
    if (window == nullptr) {
        return;
    }
    for (const QChar c : text) {
        // ASCII characters go through QTest's key mapping; any other character is sent as an
        // unknown key that carries the character as its text.
        if (c.unicode() < 128) {
            QTest::keyClick(window, c.toLatin1());
        } else {
            // A letter beyond ASCII, as a keyboard layout of its alphabet gives it: a key
            // whose text is the letter.
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void click(QWidget *widget, QPoint pos)
{
    QWidget *top = widget->window();
    // A null point means the centre, so a click at exactly the widget's top-left corner (0, 0)
    // cannot be asked for.
    if (pos.isNull()) {
        pos = widget->rect().center();
    }
    if (QWindow *window = top->windowHandle()) {
        // The point is mapped into top-level coordinates because the event goes to the window,
        // which routes it to the widget under that spot.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, pos));
    }
}

} // namespace testsupport
