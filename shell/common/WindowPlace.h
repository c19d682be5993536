#pragma once

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <functional>

// Where windows place themselves when they load. Sizes are the window's frame as laid out.
namespace windowplace {

inline QRect screenArea(const QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The size of a window with its frame (title bar and borders). A window that was never shown has no
// frame yet: the frame of the window it belongs to stands in for its own (a frameless window has
// none).
inline QSize frameSize(const QWidget *w)
{
    if (w->isVisible() || w->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        return w->frameGeometry().size().expandedTo(w->size());
    }
    QMargins frame;
    const QWidget *owner = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr;
    if (owner != nullptr && owner->windowHandle() != nullptr) {
        frame = owner->windowHandle()->frameMargins();
    }
    return w->size().grownBy(frame);
}

// The place of a frame of `frame` size centred on `area`.
inline QPoint centred(const QSize &frame, const QRect &area)
{
    return area.topLeft() + QPoint((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2);
}

// Puts a window's frame where `place` says for the frame's size once the window system has framed
// it, unless it stands there already or was moved meanwhile; then it lets the window go.
class FramePlacing final : public QObject {
public:
    FramePlacing(QWidget *window, std::function<QPoint(QSize)> place)
        : QObject(window), m_place(std::move(place)), m_placed(window->pos())
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = static_cast<QWidget *>(watched);
        const bool placed = event->type() == QEvent::Move || event->type() == QEvent::Show;
        if (placed && w->isVisible() && w->frameGeometry().size() != w->size()) {
            w->removeEventFilter(this);
            deleteLater();
            const QPoint place = m_place(w->frameGeometry().size());
            if (w->pos() == m_placed && place != m_placed) {
                w->move(place);
            }
        }
        return false;
    }

private:
    std::function<QPoint(QSize)> m_place;
    QPoint m_placed;
};

// Places a window that is not shown yet where `place` says for the size of its frame, title bar and
// borders included. Until it is shown it has no frame, so the frame of the window it belongs to
// stands in for its own; once the window system has framed it, it is placed again should its own
// frame differ.
inline void placeFrame(QWidget *w, std::function<QPoint(QSize)> place)
{
    w->move(place(frameSize(w)));
    if (!w->isVisible()) {
        new FramePlacing(w, std::move(place));
    }
}

// left = (screen width - window width) / leftDivisor, top = (screen height - window height) / 2,
// the window's width and height with its frame.
inline void place(QWidget *w, double leftDivisor = 2.0)
{
    w->adjustSize();
    const QRect screen = screenArea(w);
    placeFrame(w, [screen, leftDivisor](QSize frame) {
        const int left = screen.x() + static_cast<int>((screen.width() - frame.width()) / leftDivisor);
        const int top = screen.y() + (screen.height() - frame.height()) / 2;
        return QPoint(qMax(screen.x(), left), qMax(screen.y(), top));
    });
}

// Centres a window that is not shown yet on `area`, its frame included.
inline void centreFrame(QWidget *w, const QRect &area)
{
    placeFrame(w, [area](QSize frame) { return centred(frame, area); });
}

} // namespace windowplace
