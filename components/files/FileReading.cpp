#include "components/files/FileReading.h"

#include "components/files/SystemError.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace files {

namespace {

ReadStatus refuse(QString *reason, ReadStatus status, const QString &text)
{
    if (reason) {
        *reason = text;
    }
    return status;
}

ReadStatus refuseErrno(QString *reason, int errorNumber)
{
    const ReadStatus status =
        (errorNumber == ENOENT || errorNumber == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
    return refuse(reason, status, systemErrorText(errorNumber));
}

// Opens `path` as a regular file; the descriptor reads blocking. -1 on refusal.
int openRegular(const QString &path, ReadStatus *status, QString *reason)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at first, so that nothing but a file is ever opened: opening a pipe waits for a
    // writer, and opening a device may start it.
    if (::stat(name.constData(), &st) != 0) {
        *status = refuseErrno(reason, errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        *status = refuse(reason, ReadStatus::NotRegular, notRegularFileText(st.st_mode));
        return -1;
    }
    // Without waiting, in case something else took the name in between; checked again once open.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *status = refuseErrno(reason, errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *status = refuse(reason, ReadStatus::NotRegular, notRegularFileText(st.st_mode));
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *status = ReadStatus::Ok;
    return fd;
}

} // namespace

ReadStatus openRegularFile(QFile &file, const QString &path, QString *reason)
{
    ReadStatus status = ReadStatus::Failed;
    const int fd = openRegular(path, &status, reason);
    if (fd < 0) {
        return status;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(reason, ReadStatus::Failed, file.errorString());
    }
    return ReadStatus::Ok;
}

ReadResult readRegularFile(const QString &path, qint64 maxSize)
{
    ReadResult result;
    const int fd = openRegular(path, &result.status, &result.reason);
    if (fd < 0) {
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > maxSize) {
        ::close(fd);
        result.status = ReadStatus::TooLarge;
        result.reason = systemErrorText(EFBIG);
        return result;
    }
    // One byte more than allowed tells a file that grew since it was looked at.
    const qint64 limit = maxSize + 1;
    result.bytes.resize(qsizetype(std::min<qint64>(st.st_size + 1, limit)));
    qsizetype filled = 0;
    for (;;) {
        if (filled == result.bytes.size()) {
            if (result.bytes.size() >= limit) {
                break;
            }
            result.bytes.resize(qsizetype(std::min<qint64>(limit, qint64(result.bytes.size()) * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, result.bytes.data() + filled, size_t(result.bytes.size() - filled));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            result = {ReadStatus::Failed, {}, systemErrorText(error)};
            return result;
        }
        if (n == 0) {
            break;
        }
        filled += n;
    }
    ::close(fd);
    if (filled > maxSize) {
        result = {ReadStatus::TooLarge, {}, systemErrorText(EFBIG)};
        return result;
    }
    result.bytes.truncate(filled);
    result.status = ReadStatus::Ok;
    return result;
}

} // namespace files
