#include "components/ui/WindowStacking.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace ui {

void keepAboveTopmostWindows(QWidget *dialog)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w != dialog && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
            w->windowHandle() != nullptr) {
            dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            // The window system keeps a dialog above the window it stands for: a click on the
            // topmost window, which the dialog blocks, then cannot raise it over the dialog.
            dialog->winId();
            dialog->windowHandle()->setTransientParent(w->windowHandle());
            return;
        }
    }
}

} // namespace ui
