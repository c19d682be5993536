#include "components/ui/BackgroundTask.h"

#include "components/ui/StatusProgress.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>

namespace ui {

BackgroundTask::BackgroundTask(QObject *parent) : QObject(parent) {}

BackgroundTask::~BackgroundTask()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void BackgroundTask::start(std::function<void()> work, std::function<void()> then)
{
    wait();
    m_done = false;
    m_then = std::move(then);
    m_thread = std::thread([this, work = std::move(work)] {
        work();
        m_done = true;
        QMetaObject::invokeMethod(this, &BackgroundTask::finish, Qt::QueuedConnection);
    });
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
    if (!m_thread.joinable()) {
        return; // finished already through wait()
    }
    m_thread.join();
    std::function<void()> then = std::move(m_then);
    m_then = nullptr;
    if (then) {
        then();
    }
}

} // namespace ui
