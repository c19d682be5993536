#include "components/files/CrossProcessLock.h"

#include "components/files/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace files {

namespace {

// How often a waiting lock tries again; only a lock another program holds is waited for.
constexpr std::chrono::milliseconds kRetry{5};

QString named(const QString &path, const QString &why)
{
    return QFileInfo(path).fileName() + u": "_s + why;
}

} // namespace

CrossProcessLock::CrossProcessLock(const QString &path, Kind kind, std::chrono::milliseconds wait,
                                   Create create)
{
    const QByteArray name = QFile::encodeName(path);
    // Without blocking: a pipe under the name would otherwise hold the open until someone writes.
    const int flags = O_RDWR | O_CLOEXEC | O_NONBLOCK | (create == Create::No ? 0 : O_CREAT);
    const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = ::open(name.constData(), flags, 0644);
        if (fd < 0) {
            const int error = errno;
            m_missing = error == ENOENT && create == Create::No;
            m_reason = named(path, systemErrorText(error));
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            m_reason = named(path, notRegularFileText(st.st_mode));
            ::close(fd);
            return;
        }
        int error = 0;
        while (::flock(fd, operation) != 0) {
            error = errno;
            if (error != EINTR && (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)) {
                break;
            }
            error = 0;
            std::this_thread::sleep_for(kRetry);
        }
        if (error != 0) {
            m_busy = error == EWOULDBLOCK;
            m_reason = m_busy ? named(path, u"Another program holds this lock."_s)
                              : named(path, systemErrorText(error));
            ::close(fd);
            return;
        }
        // A file its last holder removed while this one waited is no lock any more: the one under
        // the name now is.
        struct stat now {};
        if (create == Create::AndRemove &&
            (::stat(name.constData(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        if (create == Create::AndRemove) {
            m_removed = path;
        }
        return;
    }
}

CrossProcessLock::~CrossProcessLock()
{
    release();
}

CrossProcessLock::CrossProcessLock(CrossProcessLock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_removed(std::move(other.m_removed)), m_busy(other.m_busy),
      m_missing(other.m_missing), m_reason(std::move(other.m_reason))
{
}

CrossProcessLock &CrossProcessLock::operator=(CrossProcessLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_removed = std::move(other.m_removed);
        m_busy = other.m_busy;
        m_missing = other.m_missing;
        m_reason = std::move(other.m_reason);
    }
    return *this;
}

void CrossProcessLock::release()
{
    if (m_fd >= 0) {
        // Removed while still held, so that nobody takes it in between.
        if (!m_removed.isEmpty()) {
            ::unlink(QFile::encodeName(m_removed).constData());
            m_removed.clear();
        }
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace files
