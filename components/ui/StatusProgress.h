#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace ui {

// A long load, save or sort in a window's status bar: the busy pointer for its whole lifetime, and
// once the work has run for about 0.3 s the text and a progress bar. Each step lets the windows
// repaint (keys and clicks wait until the work is done). A window without a status bar of its own
// gets one for the time of the work.
//
// Work on another thread while the window answers (a save in the background) shows the pointer
// of work in the background instead, and after about 0.3 s the text and a busy bar, without steps.
class StatusProgress final {
public:
    enum class Work {
        Waited,     // the window waits for the work: busy pointer, steps show the progress
        Background, // the window answers meanwhile: the pointer of background work, a busy bar
    };

    StatusProgress(QWidget *window, const QString &text, Work work = Work::Waited);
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
    bool m_shown = false;
    bool m_madeStatusBar = false;
    bool m_barWasVisible = true;
    QPointer<QLabel> m_label;
    QPointer<QProgressBar> m_bar;
    std::unique_ptr<QTimer> m_showLater;
};

} // namespace ui
