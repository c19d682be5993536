#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Where windows place themselves when they load. Sizes are the window's frame as laid out.
namespace windowplace {

inline QRect screenArea(const QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// left = (screen width - window width) / leftDivisor, top = (screen height - window height) / 2.
inline void place(QWidget *w, double leftDivisor = 2.0)
{
    w->adjustSize();
    const QRect screen = screenArea(w);
    const QSize size = w->frameGeometry().size().expandedTo(w->size());
    const int left = screen.x() + static_cast<int>((screen.width() - size.width()) / leftDivisor);
    const int top = screen.y() + (screen.height() - size.height()) / 2;
    w->move(qMax(screen.x(), left), qMax(screen.y(), top));
}

} // namespace windowplace
