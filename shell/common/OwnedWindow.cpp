#include "shell/common/OwnedWindow.h"

#include <QPointer>

namespace ownedwindows {

namespace {

QPointer<QWidget> &mainSlot()
{
    static QPointer<QWidget> main;
    return main;
}

} // namespace

void setMainWindow(QWidget *main)
{
    mainSlot() = main;
}

QWidget *mainWindow()
{
    return mainSlot().data();
}

void belongTo(QWidget *w, QWidget *owner)
{
    if (w == nullptr || owner == nullptr || w == owner || w->parentWidget() == owner) {
        return;
    }
    const bool visible = w->isVisible();
    const QPoint place = w->pos();
    const bool placed = w->testAttribute(Qt::WA_Moved);
    // The window system keeps a dialog (or a tool window) above the window it belongs to; a plain
    // window goes its own way, so an owned plain window becomes a dialog of its owner, keeping its
    // title-bar buttons. Reparenting keeps a window a window only with its flags given again.
    Qt::WindowFlags flags = w->windowFlags() | Qt::Window;
    if ((flags & Qt::WindowType_Mask) == Qt::Window) {
        // A window that names no buttons of its own keeps a plain window's: a dialog's lack
        // minimise and maximise.
        constexpr Qt::WindowFlags Buttons = Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        if ((flags & (Buttons | Qt::CustomizeWindowHint)) == Qt::WindowFlags()) {
            flags |= Buttons;
        }
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
    }
    w->setParent(owner, flags);
    if (placed) {
        w->move(place);
    }
    if (visible) {
        w->show(); // a new parent hides a shown window
    }
}

void belongToMainWindow(QWidget *w)
{
    belongTo(w, mainWindow());
}

} // namespace ownedwindows
