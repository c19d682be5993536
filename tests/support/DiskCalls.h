#pragma once

#include <QString>

#include <functional>

namespace testsupport {

// What a run under followDiskCalls() came to: its exit status as runInChild() gives it, and how
// many of the system calls that can change the disk under the folder it came to.
struct DiskCallRun {
    int status = 255;
    int calls = 0;
};

// Runs `body` in a forked copy of the test that the test follows at every system call that can
// change what is on the disk under `folder` (a file made or cut short, a write, a flush, a rename,
// a removal, a folder made, a lock taken), in every thread of the copy. Before each such call the
// copy waits while `beforeCall` runs in the test with the call's number (from 0): the disk then
// holds what a kill of the copy just before that call would leave. The disk changes only at those
// calls, so the states seen there, and the one the copy leaves at its end, are every state on the
// disk that a kill at any moment can leave. Two minutes at most. Start it in a test process without
// threads of the program (as runInChild()).
DiskCallRun followDiskCalls(const QString &folder, const std::function<void()> &body,
                            const std::function<void(int call)> &beforeCall);
// Whether followDiskCalls() can follow a copy here (Linux on x86-64).
bool diskCallsSupported();

} // namespace testsupport
