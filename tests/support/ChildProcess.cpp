/*
 * Runs test code in a forked copy of the test process and turns how that copy ended into a status
 * the test can check. forkRunning flushes output and forks. The child goes through runAndExit,
 * which maps the body's outcome to exit code 0, 1 or 2. The parent polls in waitForChild with a
 * two-minute limit. ChildRun adds two pipes, so pause, waitUntilPaused and resume can pass control
 * back and forth before finish collects the status.
 */
#include "tests/support/ChildProcess.h"

#include "components/basic/Checkpoints.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace testsupport {

void runWithFileSizeLimit(qint64 maxFileSize, const std::function<void()> &body)
{
    // The limit and the ignored SIGXFSZ apply only in the child, so the test process keeps writing
    // normally. Exit code 3 separates a failed setup from a failed body.
    const int status = runInChild([&] {
        const rlimit limit{rlim_t(maxFileSize), rlim_t(maxFileSize)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
            std::cerr << "the file-size limit could not be set\n";
            std::cerr.flush();
            ::_exit(3);
        }
        body();
    });
    ASSERT_GE(status, 0) << "the child with the file-size limit ended by signal " << -status;
    EXPECT_EQ(status, 0) << "the child with the file-size limit failed (see its output above)";
}

void runAndExit(const std::function<void()> &body)
{
    int status = 0;
    try {
        body();
        // A failed EXPECT does not throw, so it is read from HasFailure and turned into exit code
        // 1.
        status = ::testing::Test::HasFailure() ? 1 : 0;
    } catch (const std::exception &e) {
        std::cerr << "exception in the child: " << e.what() << '\n';
        status = 2;
    } catch (...) {
        status = 2;
    }
    std::cout.flush();
    std::cerr.flush();
    // _exit skips the C library's own flushing, so buffered output must be written here or it is
    // lost.
    std::fflush(nullptr);
    ::_exit(status);
}

namespace {

const char *g_killAt = nullptr;

void killAtChosen(const char *name)
{
    // Only one name is kept; a later killAtCheckpoint call replaces it.
    if (g_killAt != nullptr && std::strcmp(name, g_killAt) == 0) {
        ::raise(SIGKILL);
    }
}

} // namespace

void killAtCheckpoint(const char *name)
{
    g_killAt = name;
    basic::setCheckpointHook(&killAtChosen);
}

namespace {

pid_t forkRunning(const std::function<void()> &body)
{
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
    } else if (pid == 0) {
        runAndExit(body);
    }
    return pid;
}

constexpr auto kChildTime = std::chrono::minutes(2);

// Waits for the copy `pid` (two minutes at most, then it is killed); its status as runInChild().
int waitForChild(pid_t pid)
{
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kChildTime;
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the child did not end";
            return 255;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A death by signal gives minus the signal number (-9 for SIGKILL); a normal end gives the
    // exit code. 255 marks a timeout or a failed fork.
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

} // namespace

int runInChild(const std::function<void()> &body)
{
    const pid_t pid = forkRunning(body);
    return pid < 0 ? 255 : waitForChild(pid);
}

ChildRun::ChildRun(const std::function<void(ChildRun &)> &body)
{
    int toTest[2];
    int toChild[2];
    if (::pipe2(toTest, O_CLOEXEC) != 0 || ::pipe2(toChild, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    m_pid = forkRunning([&] {
        ::close(toTest[0]);
        ::close(toChild[1]);
        // In the child the fields hold the child's own ends (the write end towards the test, the
        // read end from it). The parent sets its fields after fork returns.
        m_toTest = toTest[1];
        m_toChild = toChild[0];
        body(*this);
    });
    ::close(toTest[1]);
    ::close(toChild[0]);
    m_toTest = toTest[0];
    m_toChild = toChild[1];
}

ChildRun::~ChildRun()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    for (const int fd : {m_toTest, m_toChild}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void ChildRun::pause()
{
    char c = 'p';
    // The child writes one byte and then blocks reading until the test writes one back. A broken
    // pipe ends the child with code 4.
    if (::write(m_toTest, &c, 1) != 1 || ::read(m_toChild, &c, 1) != 1) {
        ::_exit(4);
    }
}

bool ChildRun::waitUntilPaused()
{
    pollfd p{m_toTest, POLLIN, 0};
    char c = 0;
    return ::poll(&p, 1, int(std::chrono::milliseconds(kChildTime).count())) == 1 &&
           ::read(m_toTest, &c, 1) == 1;
}

void ChildRun::resume()
{
    const char c = 'r';
    if (::write(m_toChild, &c, 1) != 1) {
        ADD_FAILURE() << "the child could not be resumed";
    }
}

int ChildRun::finish()
{
    if (m_pid <= 0) {
        return 255;
    }
    const int status = waitForChild(m_pid);
    // Clearing the pid keeps the destructor from killing and waiting for a process that has
    // already been reaped.
    m_pid = -1;
    return status;
}

bool writesIgnorePermissions()
{
    return ::geteuid() == 0;
}

} // namespace testsupport
