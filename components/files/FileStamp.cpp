/*
 * Records a file's identity, size and times, and commits an AtomicFileWriter only while its target
 * is still what the caller read. commitUnlessChanged takes an exclusive lock on a hidden file
 * beside the target, so that among writers going through it the caller's stillAsRead check and the
 * commit happen with no other writer in between. The lock is taken with Create::AndRemove, so its
 * file goes when it is let go. afterCommit runs while the lock is still held, since the lock lives
 * until the function returns.
 */
#include "components/files/FileStamp.h"

#include "components/files/CrossProcessLock.h"
#include "components/files/FileWriting.h"
#include "components/files/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace files {

namespace {

// A writer waits this long for another to finish its check and rename (which take milliseconds).
constexpr std::chrono::milliseconds kLockWait{10000};

QString lockPathFor(const QString &target)
{
    QFileInfo info(target);
    // A link's lock goes beside the file it names, so writers through the link and through the
    // real path share one lock; a broken link has no canonical path and keeps the lock beside the
    // link.
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty()) {
        info = QFileInfo(info.canonicalFilePath());
    }
    // For "/data/prices.db" the lock is "/data/.prices.db.lock"; the name is cut to 120 characters
    // before the suffix.
    return info.absolutePath() + u"/."_s + info.fileName().left(120) + u".lock"_s;
}

} // namespace

FileStamp FileStamp::of(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // A failed stat, whatever its cause, gives a default-constructed stamp.
        return {};
    }
    FileStamp s;
    s.exists = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    // Seconds times a billion plus the nanoseconds: 2 s and 5 ns give 2000000005.
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + qint64(st.st_ctim.tv_nsec);
    return s;
}

CommitOutcome commitUnlessChanged(AtomicFileWriter &file, const std::function<bool()> &stillAsRead,
                                  QString *reason, const std::function<void()> &afterCommit)
{
    const QString &target = file.target();
    const CrossProcessLock lock(lockPathFor(target), CrossProcessLock::Kind::Exclusive, kLockWait,
                                CrossProcessLock::Create::AndRemove);
    if (!lock.held()) {
        if (reason) {
            *reason = lock.busy() ? u"Another program is saving this file; try again in a moment."_s
                                  : u"No lock could be made beside the file: "_s + lock.reason();
        }
        return CommitOutcome::Failed;
    }
    // A folder, pipe or device under the name is refused as a write, whatever was read.
    struct stat st {};
    // A target that is not there passes this check, so a first save can go ahead.
    if (::stat(QFile::encodeName(target).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (reason) {
            *reason = notRegularFileText(st.st_mode);
        }
        return CommitOutcome::Failed;
    }
    if (!stillAsRead()) {
        return CommitOutcome::TargetChanged;
    }
    if (!file.commit(reason)) {
        return CommitOutcome::Failed;
    }
    if (afterCommit) {
        // Run under the lock, so no other writer commits before it finishes.
        afterCommit();
    }
    return CommitOutcome::Committed;
}

} // namespace files
