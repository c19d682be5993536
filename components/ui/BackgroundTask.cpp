#include "components/ui/BackgroundTask.h"

#include "components/ui/StatusProgress.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <utility>

namespace ui {

BackgroundTask::BackgroundTask(QObject *parent) : QObject(parent) {}

BackgroundTask::~BackgroundTask()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void BackgroundTask::start(std::function<void()> work, Then then)
{
    wait();
    m_done = false;
    m_failure = nullptr;
    m_then = std::move(then);
    m_pending = true;
    try {
        m_thread = std::thread([this, work = std::move(work)] {
            // An exception leaving a thread ends the program: it goes to what follows the work.
            try {
                work();
            } catch (...) {
                m_failure = std::current_exception();
            }
            m_done = true;
            QMetaObject::invokeMethod(this, &BackgroundTask::finish, Qt::QueuedConnection);
        });
    } catch (...) {
        // No thread for the work (no room left for its stack, say): the work failed.
        m_failure = std::current_exception();
        m_done = true;
        QMetaObject::invokeMethod(this, &BackgroundTask::finish, Qt::QueuedConnection);
    }
}

void BackgroundTask::wait(StatusProgress *progress)
{
    while (m_thread.joinable() && !m_done) {
        if (progress) {
            progress->keepPainting();
        } else {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    finish();
}

void BackgroundTask::finish()
{
    if (!m_pending) {
        return; // finished already through wait()
    }
    m_pending = false;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    Then then = std::move(m_then);
    m_then = nullptr;
    std::exception_ptr failure = std::exchange(m_failure, nullptr);
    if (then) {
        then(std::move(failure));
    }
}

} // namespace ui
