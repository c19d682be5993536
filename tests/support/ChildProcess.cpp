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

namespace {

// Forks a copy of the test that runs `body` and ends with its status; -1 when the fork failed.
// Given a pipe `gate`, the copy first waits until every write end of it is closed.
pid_t forkChild(const std::function<void()> &body, const int *gate = nullptr)
{
    std::fflush(nullptr);
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return -1;
    }
    if (pid == 0) {
        int status = 0;
        if (gate != nullptr) {
            ::close(gate[1]);
            char c = 0;
            while (::read(gate[0], &c, 1) > 0) {
            }
            ::close(gate[0]);
        }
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
    return pid;
}

// Waits for the child `pid` until `deadline`, then kills it.
int waitForChild(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    int status = 0;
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

} // namespace

int runInChild(const std::function<void()> &body)
{
    const pid_t pid = forkChild(body);
    return pid < 0 ? 255 : waitForChild(pid, std::chrono::steady_clock::now() + std::chrono::minutes(2));
}

std::vector<int> runInChildrenAtOnce(const std::vector<std::function<void()>> &bodies)
{
    int gate[2];
    if (::pipe(gate) != 0) {
        ADD_FAILURE() << "pipe failed";
        return std::vector<int>(bodies.size(), 255);
    }
    std::vector<pid_t> pids;
    pids.reserve(bodies.size());
    for (const auto &body : bodies) {
        pids.push_back(forkChild(body, gate));
    }
    // The copies have closed their write ends of the gate: it opens for all of them now.
    ::close(gate[0]);
    ::close(gate[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    std::vector<int> statuses;
    statuses.reserve(pids.size());
    for (const pid_t pid : pids) {
        statuses.push_back(pid < 0 ? 255 : waitForChild(pid, deadline));
    }
    return statuses;
}

bool writesIgnorePermissions()
{
    return ::geteuid() == 0;
}

} // namespace testsupport
