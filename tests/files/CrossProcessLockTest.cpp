#include "components/files/CrossProcessLock.h"
#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using files::CrossProcessLock;

namespace {

using namespace std::chrono_literals;

// A lock whose holder is killed is free at once, however its file was left; while it is held,
// another program and another lock of the same program wait and give up, and a descriptor of the
// file opened and closed beside it does not let go of it.
TEST(CrossProcessLockTest, HeldUntilItsHolderEndsHoweverItEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u".Stock.VSF.lock"_s);
    testsupport::ChildRun holder([&](testsupport::ChildRun &run) {
        const CrossProcessLock lock(path, CrossProcessLock::Kind::Exclusive, 0ms);
        EXPECT_TRUE(lock.held());
        run.pause();
        ::pause();
    });
    ASSERT_TRUE(holder.waitUntilPaused());
    const int other = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ::close(other);
    for (const CrossProcessLock::Kind kind :
         {CrossProcessLock::Kind::Exclusive, CrossProcessLock::Kind::Shared}) {
        const CrossProcessLock waited(path, kind, 50ms);
        EXPECT_FALSE(waited.held());
        EXPECT_TRUE(waited.busy());
        EXPECT_TRUE(waited.reason().startsWith(u".Stock.VSF.lock: "_s)) << waited.reason().toStdString();
    }

    ::kill(holder.pid(), SIGKILL);
    EXPECT_EQ(holder.finish(), -SIGKILL);
    CrossProcessLock mine(path, CrossProcessLock::Kind::Exclusive, 0ms);
    EXPECT_TRUE(mine.held());
    const int again = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    ::close(again);
    EXPECT_TRUE(CrossProcessLock(path, CrossProcessLock::Kind::Shared, 0ms).busy());
    mine.release();
    EXPECT_TRUE(CrossProcessLock(path, CrossProcessLock::Kind::Shared, 0ms).held());
    EXPECT_TRUE(CrossProcessLock(dir.filePath(u"none"_s), CrossProcessLock::Kind::Shared, 0ms,
                                 CrossProcessLock::Create::No)
                    .missing());
}

// A lock whose file its holder removes as it lets go: a program that waited on that file takes
// the lock on a file under the name anew, and holds it alone; nothing stays behind.
TEST(CrossProcessLockTest, ALockRemovedByItsHolderIsTakenAnewAndHeldAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u".Stock.VSF.lock"_s);
    const auto removing = [&](std::chrono::milliseconds wait) {
        return CrossProcessLock(path, CrossProcessLock::Kind::Exclusive, wait,
                                CrossProcessLock::Create::AndRemove);
    };
    testsupport::ChildRun first([&](testsupport::ChildRun &run) {
        const CrossProcessLock lock = removing(0ms);
        EXPECT_TRUE(lock.held());
        run.pause();
    });
    ASSERT_TRUE(first.waitUntilPaused());
    testsupport::ChildRun next([&](testsupport::ChildRun &run) {
        const CrossProcessLock lock = removing(20s);
        EXPECT_TRUE(lock.held());
        run.pause();
    });
    QThread::msleep(100); // the next one waits on the first one's file
    first.resume();
    EXPECT_EQ(first.finish(), 0);
    ASSERT_TRUE(next.waitUntilPaused());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(removing(0ms).busy());
    next.resume();
    EXPECT_EQ(next.finish(), 0);
    EXPECT_FALSE(QFile::exists(path));
}

// A pipe, a folder or a link to a pipe under the lock's name is refused at once with its name:
// nothing waits for it, and nothing is put in its place.
TEST(CrossProcessLockTest, APipeOrAFolderIsRefusedAtOnceByName)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(u".a.lock"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString folder = dir.filePath(u".b.lock"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString link = dir.filePath(u".c.lock"_s);
    ASSERT_TRUE(QFile::link(pipe, link));
    const struct {
        QString path;
        QString reason;
    } cases[] = {{pipe, u".a.lock: Is a named pipe, not a file"_s},
                 {folder, u".b.lock: Is a directory"_s},
                 {link, u".c.lock: Is a named pipe, not a file"_s}};
    for (const auto &c : cases) {
        const CrossProcessLock lock(c.path, CrossProcessLock::Kind::Exclusive, 10s);
        EXPECT_FALSE(lock.held());
        EXPECT_FALSE(lock.busy());
        EXPECT_EQ(lock.reason(), c.reason);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
