#pragma once

#include <QString>

#include <chrono>

namespace files {

// The one lock that programs on this machine take to work on a shared file in turn (a price list's
// write and its writers' turns, the held-invoice forms, the mark of a running program). It is an
// flock on a small file of its own: the system lets go of it however its holder ends, a kill
// included, so a lock is never left held by a program that is gone, whatever the file holds.
// It belongs to its open file: closing another descriptor of the same file does not let go of it,
// and two locks of one process on one file keep each other out as two programs' locks do.
// The file must be a plain file: a folder, pipe or device under its name is refused with its name
// and never waited for; opening it never blocks.
class CrossProcessLock {
public:
    enum class Kind { Exclusive, Shared };
    // Whether the lock's file is made when it is missing, and whether its holder removes it when
    // it lets go (a lock whose file must not stay behind): a program that waited for the file
    // removed meanwhile takes the lock on the file under the name then.
    enum class Create { Yes, No, AndRemove };

    CrossProcessLock() = default;
    // Takes the lock on the file `path`, waiting up to `wait` while another holds it (no wait:
    // one try). Whether it is held, and else why, the lock tells.
    CrossProcessLock(const QString &path, Kind kind, std::chrono::milliseconds wait,
                     Create create = Create::Yes);
    ~CrossProcessLock();
    CrossProcessLock(CrossProcessLock &&other) noexcept;
    CrossProcessLock &operator=(CrossProcessLock &&other) noexcept;
    CrossProcessLock(const CrossProcessLock &) = delete;
    CrossProcessLock &operator=(const CrossProcessLock &) = delete;

    bool held() const { return m_fd >= 0; }
    // Another program (or another lock of this one) held it for the whole wait.
    bool busy() const { return m_busy; }
    // Not held and the file is not there (only with Create::No).
    bool missing() const { return m_missing; }
    // Why it is not held, naming the file: busy, or what the system refused.
    const QString &reason() const { return m_reason; }
    // Lets go of the lock (the file stays, unless it was taken with Create::AndRemove).
    void release();

private:
    int m_fd = -1;
    QString m_removed;
    bool m_busy = false;
    bool m_missing = false;
    QString m_reason;
};

} // namespace files
