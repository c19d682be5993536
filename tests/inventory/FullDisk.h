#pragma once

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelkintest {

// Runs `body` in a child process in which no file can grow past `bytes`, so writes fail as they do
// on a full disk (SIGXFSZ ignored: the write returns an error instead). Returns the child's exit
// code, which `body` gives; -1 when the child did not end normally.
inline int withFileSizeLimit(rlim_t bytes, const std::function<int()> &body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace pelkintest
