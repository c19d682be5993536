#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

namespace ui {

class StatusProgress;

// Work that runs on a thread of its own while the window answers: a file written from a copy of
// what the window shows, say. What follows the work (a message, a flag) runs on the window's thread,
// from its event loop once the work is done, or at once from wait().
class BackgroundTask final : public QObject {
    Q_OBJECT
public:
    explicit BackgroundTask(QObject *parent = nullptr);
    // Waits for work still running (its `then` is not run: the one who waits is gone).
    ~BackgroundTask() override;

    // Starts `work`; `then` runs afterwards on this object's thread. Waits first for the work
    // started before, and runs its `then`.
    void start(std::function<void()> work, std::function<void()> then);
    bool running() const { return m_thread.joinable(); }
    // Returns once the work has ended and its `then` has run. The windows repaint meanwhile
    // (through `progress` when given); keys and clicks wait.
    void wait(StatusProgress *progress = nullptr);

private:
    void finish();

    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::function<void()> m_then;
};

} // namespace ui
