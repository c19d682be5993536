/*
 * Runs a body in a forked, traced copy of the test and calls beforeCall, numbered from 0, each
 * time that copy is about to change a file under a given folder. The copy stops itself and then
 * installs a seccomp filter that traps the calls in watched() and lets every other call run. The
 * test waits on every thread of the copy, reads each trapped call's registers and finds the file
 * through /proc. A watchdog thread kills the copy after two minutes. Off x86_64, nothing is traced
 * and a default run comes back.
 */
#include "tests/support/DiskCalls.h"

#include "tests/support/ChildProcess.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

#if defined(__x86_64__)

namespace {

// A call that names its file by a descriptor, or by a path (relative to a folder's descriptor, or
// to the working folder when it has none).
struct Watched {
    // The argument fields give an argument's position (0 for the first), or -1 when the call has
    // no argument of that kind.
    long number;
    int fdArg = -1;     // the descriptor of the file changed
    int pathArg = -1;   // the path of the file changed
    int dirfdArg = -1;  // the folder a relative path starts from
    bool opens = false; // an open: counted only when it makes or cuts the file
    int flagsArg = -1;
};

const std::vector<Watched> &watched()
{
    // openat, for example, has its path in argument 1, its folder in argument 0 and its flags in
    // argument 2. For link and linkat the new name is the one taken.
    static const std::vector<Watched> calls = {
        {__NR_write, 0},           {__NR_pwrite64, 0},
        {__NR_writev, 0},          {__NR_pwritev, 0},
        {__NR_pwritev2, 0},        {__NR_fsync, 0},
        {__NR_fdatasync, 0},       {__NR_sync_file_range, 0},
        {__NR_ftruncate, 0},       {__NR_fallocate, 0},
        {__NR_flock, 0},           {__NR_open, -1, 0, -1, true, 1},
        {__NR_creat, -1, 0},       {__NR_openat, -1, 1, 0, true, 2},
        {__NR_truncate, -1, 0},    {__NR_rename, -1, 0},
        {__NR_renameat, -1, 1, 0}, {__NR_renameat2, -1, 1, 0},
        {__NR_unlink, -1, 0},      {__NR_unlinkat, -1, 1, 0},
        {__NR_link, -1, 1},        {__NR_linkat, -1, 3, 2},
        {__NR_mkdir, -1, 0},       {__NR_mkdirat, -1, 1, 0},
        {__NR_rmdir, -1, 0},
    };
    return calls;
}

unsigned long long argument(const user_regs_struct &regs, int n)
{
    // The x86_64 system call convention passes arguments 0 to 5 in rdi, rsi, rdx, r10, r8 and r9.
    switch (n) {
    case 0: return regs.rdi;
    case 1: return regs.rsi;
    case 2: return regs.rdx;
    case 3: return regs.r10;
    case 4: return regs.r8;
    default: return regs.r9;
    }
}

QByteArray linkTarget(const QByteArray &link)
{
    char target[4096];
    // readlink does not end the text with a zero byte, so its returned length sizes the array; a
    // failure gives an empty path.
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, n) : QByteArray();
}

QByteArray stringAt(pid_t tid, unsigned long long address)
{
    const QByteArray mem = "/proc/" + QByteArray::number(tid) + "/mem";
    const int fd = ::open(mem.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    char text[4096];
    const ssize_t n = ::pread(fd, text, sizeof text - 1, off_t(address));
    ::close(fd);
    // The path ends at the first zero byte among the at most 4095 bytes read from the thread's
    // memory.
    return n > 0 ? QByteArray(text, qsizetype(::strnlen(text, size_t(n)))) : QByteArray();
}

// The file the stopped call of thread `tid` changes, as a path (empty: not known).
QByteArray changedFile(pid_t tid, const Watched &call, const user_regs_struct &regs)
{
    const QByteArray proc = "/proc/" + QByteArray::number(tid);
    if (call.fdArg >= 0) {
        return linkTarget(proc + "/fd/" + QByteArray::number(int(argument(regs, call.fdArg))));
    }
    QByteArray path = stringAt(tid, argument(regs, call.pathArg));
    // A relative path is joined to the folder behind the dirfd argument, or to the working folder
    // for AT_FDCWD or a call without one. unlinkat on a descriptor for /tmp/x with "a.db" gives
    // /tmp/x/a.db.
    if (!path.startsWith('/')) {
        const int dirfd = call.dirfdArg >= 0 ? int(argument(regs, call.dirfdArg)) : AT_FDCWD;
        path = (dirfd == AT_FDCWD ? linkTarget(proc + "/cwd")
                                  : linkTarget(proc + "/fd/" + QByteArray::number(dirfd))) +
               '/' + path;
    }
    return path;
}

bool changesTheDisk(const Watched &call, const user_regs_struct &regs)
{
    // An open counts only with O_CREAT or O_TRUNC; opening an existing file is left to the write
    // calls that follow.
    return !call.opens || (argument(regs, call.flagsArg) & (O_CREAT | O_TRUNC)) != 0;
}

// The filter of the copy: the watched calls stop it for the test, every other call runs.
void watchCalls()
{
    std::vector<sock_filter> filter;
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    const auto &calls = watched();
    for (size_t i = 0; i < calls.size(); ++i) {
        // Comparison i jumps over the remaining comparisons and the ALLOW to land on TRACE. With
        // 25 calls, the first skips 25 instructions and the last skips 1.
        const auto skip = __u8(calls.size() - i); // to the RET_TRACE after the last comparison
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(calls[i].number), __u8(skip), 0));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // A process without privileges may install a seccomp filter only after setting no-new-privs. A
    // failure ends the copy with code 3.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
        std::perror("seccomp");
        ::_exit(3);
    }
}

} // namespace

bool diskCallsSupported()
{
    return true;
}

DiskCallRun followDiskCalls(const QString &folder, const std::function<void()> &body,
                            const std::function<void(int call)> &beforeCall)
{
    DiskCallRun run;
    // The path is canonical and ends in a slash, so a file in /tmp/abc does not match /tmp/ab, and
    // symlinked folders compare like the paths /proc gives.
    const QByteArray root = QFile::encodeName(QFileInfo(folder).canonicalFilePath()) + '/';
    std::fflush(nullptr);
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return run;
    }
    // The child asks to be traced and stops, so the parent can set the trace options before the
    // filter exists. Without PTRACE_O_TRACESECCOMP, a SECCOMP_RET_TRACE call would fail instead of
    // stopping.
    if (pid == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        watchCalls();
        runAndExit(body);
    }

    int status = 0;
    // The clone and fork options make new threads and processes of the copy traced too, and
    // EXITKILL kills the copy if the test process dies.
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        ADD_FAILURE() << "the copy did not stop for the test";
        return run;
    }
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK |
                 PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);

    // A copy that runs too long is killed from a thread of its own: the test waits for its stops.
    std::atomic<bool> ended = false;
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The kill makes the waitpid loop below see the copy's end and leave.
        if (!ended) {
            ::kill(pid, SIGKILL);
        }
    });
    for (;;) {
        // -1 with __WALL waits for any traced thread or process of the copy, clone threads
        // included.
        const pid_t tid = ::waitpid(-1, &status, __WALL);
        if (tid < 0) {
            break;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            // Only the end of the first copy ends the loop; the ends of its threads and children
            // are skipped.
            if (tid == pid) {
                run.status = WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
                break;
            }
            continue;
        }
        if (!WIFSTOPPED(status)) {
            continue;
        }
        // The ptrace event sits in bits 16 and up of the status; 0 means a plain signal stop.
        const int event = status >> 16;
        int signal = 0;
        if (event == PTRACE_EVENT_SECCOMP) {
            user_regs_struct regs{};
            ::ptrace(PTRACE_GETREGS, tid, nullptr, &regs);
            for (const Watched &call : watched()) {
                if (call.number == long(regs.orig_rax)) {
                    if (changesTheDisk(call, regs) && changedFile(tid, call, regs).startsWith(root)) {
                        // The thread is still stopped before its call, so beforeCall sees the disk
                        // as it was before this change.
                        beforeCall(run.calls++);
                    }
                    break;
                }
            }
        } else if (event == 0 && WSTOPSIG(status) != SIGSTOP && WSTOPSIG(status) != SIGTRAP) {
            signal = WSTOPSIG(status);
        }
        // The signal goes as a whole word, as the call reads its last argument.
        ::ptrace(PTRACE_CONT, tid, nullptr, static_cast<long>(signal));
    }
    // Without this flag, join would wait out the full two minutes.
    ended = true;
    watchdog.join();
    return run;
}

#else

// diskCallsSupported lets a test skip when these calls cannot be followed.
bool diskCallsSupported()
{
    return false;
}

DiskCallRun followDiskCalls(const QString &, const std::function<void()> &, const std::function<void(int)> &)
{
    return {};
}

#endif

} // namespace testsupport
