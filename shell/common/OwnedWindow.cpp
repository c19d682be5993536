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
    // Reparenting keeps a window a window only with its flags given again.
    w->setParent(owner, w->windowFlags() | Qt::Window);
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
