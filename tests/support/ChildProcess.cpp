#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace testsupport {

namespace {

// Forks; the child runs `prepare` (false: it ends with status 3) and `body`, and ends with 0 when
// no expectation failed in it. The parent waits for it (two minutes at most).
void runForked(const char *what, const std::function<bool()> &prepare, const std::function<void()> &body)
{
    std::fflush(nullptr);
    std::cout.flush();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        int status = 0;
        if (!prepare()) {
            status = 3;
        } else {
            try {
                body();
                status = ::testing::Test::HasFailure() ? 1 : 0;
            } catch (const std::exception &e) {
                std::cerr << "exception in the child: " << e.what() << '\n';
                status = 2;
            } catch (...) {
                status = 2;
            }
        }
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        // No exit handlers and no destructors: they belong to the parent's copy of everything.
        ::_exit(status);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            FAIL() << "the child " << what << " did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the child " << what << " ended by signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child " << what << " failed (see its output above)";
}

} // namespace

void runWithFileSizeLimit(qint64 maxFileSize, const std::function<void()> &body)
{
    const auto limit = [maxFileSize] {
        const rlimit l{rlim_t(maxFileSize), rlim_t(maxFileSize)};
        if (::setrlimit(RLIMIT_FSIZE, &l) != 0 || std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
            std::cerr << "the file-size limit could not be set\n";
            return false;
        }
        return true;
    };
    runForked("with the file-size limit", limit, body);
}

void runInOtherProcess(const std::function<void()> &body)
{
    runForked(
        "process", [] { return true; }, body);
}

bool writesIgnorePermissions()
{
    return ::geteuid() == 0;
}

} // namespace testsupport
