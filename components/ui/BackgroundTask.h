#pragma once

#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace ui {

class StatusProgress;

// Work that runs on a thread of its own while the window answers: a file written from a copy of
// what the window shows, say. What follows the work (a message, a flag) runs on the window's thread,
// from its event loop once the work is done, or at once from wait(). Work that throws (out of
// memory, say) has ended too: what follows it is told the exception, and the program goes on.
class BackgroundTask final : public QObject {
    Q_OBJECT
public:
    explicit BackgroundTask(QObject *parent = nullptr);
    // Waits for work still running (its `then` is not run: the one who waits is gone).
    ~BackgroundTask() override;

    // What follows a work: `failure` is the exception that ended it, null when it returned.
    using Then = std::function<void(std::exception_ptr failure)>;

    // Starts `work`; `then` runs afterwards on this object's thread. Waits first for the work
    // started before, and runs its `then`.
    void start(std::function<void()> work, Then then);
    bool running() const { return m_pending; }
    // Returns once the work has ended and its `then` has run. The windows repaint meanwhile
    // (through `progress` when given); keys and clicks wait.
    void wait(StatusProgress *progress = nullptr);

private:
    void finish();

    std::thread m_thread;
    std::atomic<bool> m_done{false};
    // Started, and what follows it has not run yet.
    bool m_pending = false;
    Then m_then;
    std::exception_ptr m_failure;
};

} // namespace ui
