#include "components/files/FileWriting.h"

#include "components/basic/Checkpoints.h"
#include "components/files/CrossProcessLock.h"
#include "components/files/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

using namespace Qt::StringLiterals;

namespace files {

namespace {

// A temporary file of ours untouched for this long was left by a write that never finished: a
// write of the largest file keeps changing its temporary file until it is done.
constexpr qint64 kStaleAfterSeconds = 3600;
constexpr qint64 kStaleLookIntervalSeconds = 300;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool fail(QString *reason, const QString &text)
{
    if (reason) {
        *reason = text;
    }
    return false;
}

bool failWith(QString *reason, int errorNumber)
{
    return fail(reason, systemErrorText(errorNumber));
}

// The file a write to `path` replaces: a link is followed to the file it names, so that the link
// stays a link.
QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty()) {
            return canonical;
        }
    }
    return path;
}

// Checks that `target` may be replaced. `mode` gets the permissions the new file takes over,
// none when there is no file yet.
bool mayReplace(const QString &target, mode_t *mode, bool *exists, QString *reason)
{
    struct stat st {};
    *exists = false;
    if (::stat(native(target).constData(), &st) != 0) {
        return errno == ENOENT || failWith(reason, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return fail(reason, notRegularFileText(st.st_mode));
    }
    // A file the user may not write stays as it is, though the folder would let us replace it.
    if (::access(native(target).constData(), W_OK) != 0) {
        return failWith(reason, errno);
    }
    *exists = true;
    *mode = st.st_mode & 07777;
    return true;
}

// Which of `paths` some process (this one included) holds open: its open files are listed under
// /proc. Processes of other users cannot be looked into; their files are not ours to remove anyway.
QSet<QByteArray> heldOpen(const QSet<QByteArray> &paths)
{
    QSet<QByteArray> held;
    DIR *processes = ::opendir("/proc");
    if (processes == nullptr) {
        return held;
    }
    while (const dirent *process = ::readdir(processes)) {
        if (process->d_name[0] < '1' || process->d_name[0] > '9') {
            continue;
        }
        const QByteArray fdFolder = QByteArray("/proc/") + QByteArray(process->d_name) + "/fd/";
        DIR *fds = ::opendir(fdFolder.constData());
        if (fds == nullptr) {
            continue;
        }
        while (const dirent *fd = ::readdir(fds)) {
            char target[4096];
            const QByteArray link = fdFolder + fd->d_name;
            const ssize_t n = ::readlink(link.constData(), target, sizeof target);
            if (n > 0 && paths.contains(QByteArray(target, n))) {
                held.insert(QByteArray(target, n));
            }
        }
        ::closedir(fds);
    }
    ::closedir(processes);
    return held;
}

// The new files of our own writers are held (a CrossProcessLock on each) from before anything is
// written into them until they are renamed or removed: one that nobody holds was left by a write
// that was stopped, and goes at the next look whatever its age. Their names have "w-" before the
// random word; the new files handed to another writer (newFileBeside) have not.
const QRegularExpression &heldNewFileName()
{
    static const QRegularExpression held(u"^\\..+\\.w-[0-9a-z]{1,13}\\.tmp$"_s);
    return held;
}

// Removes the new file `path` of one of our writers when no writer holds it. Its writer, should it
// be between making the file and taking its lock, finds the file gone and makes another.
void removeUnlessHeld(const QString &path)
{
    const QByteArray name = native(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        return;
    }
    const CrossProcessLock probe(path, CrossProcessLock::Kind::Exclusive, {}, CrossProcessLock::Create::No);
    if (probe.held()) {
        ::unlink(name.constData());
    }
}

void removeStaleTemporaries(const QString &folder, bool always = false)
{
    static std::mutex mutex;
    static QHash<QString, qint64> lastLook;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        auto it = lastLook.find(folder);
        if (!always && it != lastLook.end() && now - it.value() < kStaleLookIntervalSeconds) {
            return;
        }
        lastLook.insert(folder, now);
    }
    static const QRegularExpression ours(u"^\\..+\\.[0-9a-z]{1,13}\\.tmp(-journal|-wal|-shm)?$"_s);
    const QStringList names =
        QDir(folder).entryList({u".*.tmp"_s, u".*.tmp-journal"_s, u".*.tmp-wal"_s, u".*.tmp-shm"_s},
                               QDir::Files | QDir::Hidden | QDir::System);
    QSet<QByteArray> stale;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    for (const QString &name : names) {
        if (heldNewFileName().match(name).hasMatch()) {
            removeUnlessHeld(folder + u'/' + name);
            continue;
        }
        if (!ours.match(name).hasMatch()) {
            continue;
        }
        const QByteArray path = native(canonicalFolder + u'/' + name);
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            now - st.st_mtime >= kStaleAfterSeconds) {
            stale.insert(path);
        }
    }
    if (stale.isEmpty()) {
        return;
    }
    const QSet<QByteArray> held = heldOpen(stale);
    for (const QByteArray &path : std::as_const(stale)) {
        if (!held.contains(path)) {
            ::unlink(path.constData());
        }
    }
}

// A new file beside `target`, created with the permissions a new file gets (the umask applies).
// With `hold`, a file of our own writers: held by `hold` until the caller lets go of it, after its
// rename or removal.
int createBeside(const QString &target, QString *created, int *errorNumber, CrossProcessLock *hold = nullptr)
{
    const QFileInfo info(target);
    removeStaleTemporaries(info.absolutePath());
    // Short enough that the name stays within the system's limit whatever the target's length.
    const QString stem =
        info.absolutePath() + u"/."_s + info.fileName().left(120) + (hold != nullptr ? u".w-"_s : u"."_s);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            stem + QString::number(QRandomGenerator::global()->generate64() >> 16, 36) + u".tmp"_s;
        const int fd = ::open(native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 && hold != nullptr) {
            // Another program's look may take it for left over before it is held: then it is gone
            // (it has no name any more) and another is made.
            *hold = CrossProcessLock(name, CrossProcessLock::Kind::Exclusive, std::chrono::seconds(1),
                                     CrossProcessLock::Create::No);
            struct stat st {};
            const bool named = ::fstat(fd, &st) == 0 && st.st_nlink > 0;
            if (!hold->held() || !named) {
                if (named) {
                    ::unlink(native(name).constData());
                }
                hold->release();
                ::close(fd);
                continue;
            }
        }
        if (fd >= 0) {
            *created = name;
            return fd;
        }
        if (errno != EEXIST && errno != EINTR) {
            *errorNumber = errno;
            return -1;
        }
    }
    *errorNumber = EEXIST;
    return -1;
}

int writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return EIO;
        }
        data += n;
        size -= n;
    }
    return 0;
}

// The rename is on the disk once the folder is: a crash right after a save keeps the new file.
// A file system that cannot flush a folder has nothing to lose by it.
void syncFolderOf(const QString &path)
{
    const int fd =
        ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The file a rename replaces, held open across the rename when it is large: the disk then lets go
// of the old copy's blocks when it is closed, on a thread of its own, and the save does not wait
// for that (a few hundred milliseconds for a file of some hundred megabytes).
class ReplacedFile {
public:
    explicit ReplacedFile(const QString &target)
    {
        constexpr qint64 kLarge = qint64(32) << 20;
        struct stat st {};
        const QByteArray path = native(target);
        if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kLarge) {
            return;
        }
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(std::exchange(m_fd, -1));
        }
    }
    ~ReplacedFile()
    {
        if (m_fd < 0) {
            return;
        }
        try {
            std::thread([fd = m_fd] { ::close(fd); }).detach();
        } catch (const std::system_error &) {
            ::close(m_fd); // no thread to be had: the save waits after all
        }
    }
    ReplacedFile(const ReplacedFile &) = delete;
    ReplacedFile &operator=(const ReplacedFile &) = delete;

private:
    int m_fd = -1;
};

// Flushes and closes `fd` (a new file named `created`) and renames it over `target`. Removes it
// on failure. A file flushed already (`synced`) is not flushed again: even a flush with nothing
// left to write makes the disk empty its cache.
bool finish(int fd, const QString &created, const QString &target, QString *reason, bool synced = false)
{
    int error = synced || ::fsync(fd) == 0 ? 0 : errno;
    // The close reports what some file systems (NFS among them) learn only then.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    basic::checkpoint("file.written");
    const ReplacedFile replaced(target);
    if (error == 0 && ::rename(native(created).constData(), native(target).constData()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(native(created).constData());
        return failWith(reason, error);
    }
    basic::checkpoint("file.replaced");
    syncFolderOf(target);
    return true;
}

} // namespace

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(native(m_created).constData());
    }
}

bool AtomicFileWriter::open(const QString &path, QString *reason)
{
    m_target = resolvedTarget(path);
    mode_t mode = 0;
    bool exists = false;
    if (!mayReplace(m_target, &mode, &exists, reason)) {
        return false;
    }
    int error = 0;
    m_fd = createBeside(m_target, &m_created, &error, &m_hold);
    if (m_fd < 0) {
        return failWith(reason, error);
    }
    if (exists) {
        ::fchmod(m_fd, mode);
    }
    m_error = 0;
    m_written = 0;
    m_handedToDisk = 0;
    return true;
}

bool AtomicFileWriter::write(const char *data, qsizetype size)
{
    if (m_fd >= 0 && m_error == 0) {
        m_error = writeAll(m_fd, data, size);
        m_synced = false;
        m_written += size;
        // A large file goes to the disk while the rest is being written, not all at the flush:
        // the disk is asked to start on every few megabytes written (without waiting for it).
        constexpr qint64 kWriteBehind = qint64(8) << 20;
        if (m_error == 0 && m_written - m_handedToDisk >= kWriteBehind) {
            ::sync_file_range(m_fd, m_handedToDisk, m_written - m_handedToDisk, SYNC_FILE_RANGE_WRITE);
            m_handedToDisk = m_written;
        }
    }
    return m_fd >= 0 && m_error == 0;
}

bool AtomicFileWriter::sync()
{
    if (m_fd >= 0 && m_error == 0 && !m_synced) {
        m_error = ::fsync(m_fd) == 0 ? 0 : errno;
        m_synced = m_error == 0;
    }
    return m_fd >= 0 && m_error == 0;
}

bool AtomicFileWriter::commit(QString *reason)
{
    if (m_fd < 0) {
        return fail(reason, systemErrorText(EBADF));
    }
    const int fd = std::exchange(m_fd, -1);
    if (m_error != 0) {
        ::close(fd);
        ::unlink(native(m_created).constData());
        m_hold.release();
        return failWith(reason, m_error);
    }
    const bool done = finish(fd, m_created, m_target, reason, m_synced);
    m_hold.release();
    return done;
}

bool writeFileAtomically(const QString &path, QByteArrayView bytes, QString *reason)
{
    AtomicFileWriter file;
    if (!file.open(path, reason)) {
        return false;
    }
    file.write(bytes.data(), bytes.size());
    return file.commit(reason);
}

bool writeNewFileAtomically(const QString &path, QByteArrayView bytes, QString *reason, bool *taken)
{
    if (taken) {
        *taken = false;
    }
    const auto takenName = [&] {
        if (taken) {
            *taken = true;
        }
        return failWith(reason, EEXIST);
    };
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        return takenName();
    }
    QString created;
    int error = 0;
    CrossProcessLock hold;
    const int fd = createBeside(path, &created, &error, &hold);
    if (fd < 0) {
        return failWith(reason, error);
    }
    error = writeAll(fd, bytes.data(), bytes.size());
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    basic::checkpoint("file.written");
    if (error == 0) {
        // The name is taken only if nothing stands there: never in place of another file.
        if (::renameat2(AT_FDCWD, native(created).constData(), AT_FDCWD, native(path).constData(),
                        RENAME_NOREPLACE) != 0) {
            error = errno;
            if (error == EINVAL || error == ENOSYS) {
                // A file system without the no-replace rename: a second link is just as exclusive.
                error = ::link(native(created).constData(), native(path).constData()) == 0 ? 0 : errno;
                if (error == 0) {
                    ::unlink(native(created).constData());
                }
            }
        }
    }
    if (error != 0) {
        ::unlink(native(created).constData());
        if (error == EEXIST) {
            return takenName();
        }
        return failWith(reason, error);
    }
    basic::checkpoint("file.replaced");
    syncFolderOf(path);
    return true;
}

bool writeNewFilesAtomically(std::vector<NewFile> &files)
{
    // Enough writers to keep the disk's queue full, never more than there are files.
    constexpr size_t MostWriters = 8;
    std::atomic<size_t> next = 0;
    const auto writeSome = [&files, &next] {
        for (size_t i = next++; i < files.size(); i = next++) {
            NewFile &file = files[i];
            file.reason.clear();
            file.written = writeNewFileAtomically(file.path, file.bytes, &file.reason, &file.taken);
        }
    };
    std::vector<std::thread> writers;
    const size_t count = std::min(MostWriters, files.size());
    for (size_t w = 1; w < count; ++w) {
        try {
            writers.emplace_back(writeSome);
        } catch (const std::system_error &) {
            break; // no further thread now: the writers there are write the rest
        }
    }
    writeSome();
    for (std::thread &writer : writers) {
        writer.join();
    }
    return std::all_of(files.begin(), files.end(), [](const NewFile &file) { return file.written; });
}

void removeStoppedWrites(const QString &folder)
{
    removeStaleTemporaries(folder, true);
}

QString newFileBeside(const QString &target, QString *reason)
{
    QString created;
    int error = 0;
    const int fd = createBeside(resolvedTarget(target), &created, &error);
    if (fd < 0) {
        failWith(reason, error);
        return {};
    }
    ::close(fd);
    return created;
}

bool commitFinishedFile(const QString &finished, const QString &target, QString *reason)
{
    const QString resolved = resolvedTarget(target);
    mode_t mode = 0;
    bool exists = false;
    if (!mayReplace(resolved, &mode, &exists, reason)) {
        ::unlink(native(finished).constData());
        return false;
    }
    const int fd = ::open(native(finished).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        ::unlink(native(finished).constData());
        return failWith(reason, error);
    }
    if (exists) {
        ::fchmod(fd, mode);
    }
    return finish(fd, finished, resolved, reason);
}

QString whyWritesFail(const QString &partial)
{
    const int fd = ::open(native(partial).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        return systemErrorText(errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return systemErrorText(error);
    }
    // Large enough to need new blocks on the disk, not only the last block's free end.
    const QByteArray trial(qsizetype(256) * 1024, '\0');
    int error = writeAll(fd, trial.constData(), trial.size());
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::ftruncate(fd, st.st_size) != 0 && error == 0) {
        error = errno;
    }
    ::close(fd);
    return error == 0 ? QString() : systemErrorText(error);
}

} // namespace files
