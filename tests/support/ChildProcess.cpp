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

void runWithFileSizeLimit(qint64 maxFileSize, const std::function<void()> &body)
{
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

int runInChild(const std::function<void()> &body)
{
    std::fflush(nullptr);
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return 255;
    }
    if (pid == 0) {
        int status = 0;
        try {
            body();
            status = ::testing::Test::HasFailure() ? 1 : 0;
        } catch (const std::exception &e) {
            std::cerr << "exception in the child: " << e.what() << '\n';
            status = 2;
        } catch (...) {
            status = 2;
        }
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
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
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

bool writesIgnorePermissions()
{
    return ::geteuid() == 0;
}

} // namespace testsupport
