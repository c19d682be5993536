#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

namespace ui {

// A long load, save or sort in a window's status bar: the busy pointer for its whole lifetime, and
// once the work has run for about 0.3 s the text and a progress bar. Each step lets the windows
// repaint (keys and clicks wait until the work is done). A window without a status bar of its own
// gets one for the time of the work.
class StatusProgress final {
public:
    StatusProgress(QWidget *window, const QString &text);
    ~StatusProgress();
    StatusProgress(const StatusProgress &) = delete;
    StatusProgress &operator=(const StatusProgress &) = delete;

    // `done` of `total` (bytes, rows: any unit) are done; a total of 0 shows the bar busy.
    void step(qint64 done, qint64 total);
    // The step as a callable for the engines' progress callbacks.
    std::function<void(qint64, qint64)> callback();
    // Lets the windows repaint without a step (while waiting for work on another thread).
    void keepPainting();

    // Whether the bar is showing (the work ran long enough).
    bool shown() const { return m_bar != nullptr; }

private:
    void show();

    QPointer<QMainWindow> m_window;
    QString m_text;
    QElapsedTimer m_clock;
    qint64 m_lastPaint = 0;
    bool m_madeStatusBar = false;
    bool m_barWasVisible = true;
    QPointer<QLabel> m_label;
    QPointer<QProgressBar> m_bar;
};

} // namespace ui
