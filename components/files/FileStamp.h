#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace files {

class AtomicFileWriter;

// What one look at a file tells of it: which file stands under the name (its device and number;
// every atomic write puts a new one there), its size, when its content was last written and when
// the file last changed in any way (which no program can set back), to the nanosecond. Two stamps
// of a file are equal while nobody has written it.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    // The stamp of `path` now (a link is followed); one that does not exist for a name with
    // nothing under it.
    static FileStamp of(const QString &path);

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

enum class CommitOutcome {
    Committed,     // the finished file now stands under the target's name
    TargetChanged, // the target is no longer what the writer read: nothing was replaced
    Failed,        // the system refused (the reason says why): nothing was replaced
};

// Commits `file` (opened, written and best flushed with sync(), outside any lock) as
// AtomicFileWriter::commit does, but only while `stillAsRead()` says that its target still holds
// what the writer read. The check and the rename run under a lock beside the target that every
// writer through this function takes, so that two writers (two programs) can never both pass the
// check on the same version and lose one's changes. Unless it was committed, the new file goes
// with `file`. `afterCommit` (optional) runs still under the lock once the new file stands, so that
// its stamp can be taken before anyone else writes.
CommitOutcome commitUnlessChanged(AtomicFileWriter &file, const std::function<bool()> &stillAsRead,
                                  QString *reason = nullptr, const std::function<void()> &afterCommit = {});

} // namespace files
