#include "components/ui/WindowStacking.h"

#include <QApplication>
#include <QWidget>

namespace ui {

void keepAboveTopmostWindows(QWidget *dialog)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows) {
        if (w != dialog && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            return;
        }
    }
}

} // namespace ui
