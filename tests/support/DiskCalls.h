#pragma once

#include <QString>

#include <functional>

namespace testsupport {

// What a run under runStoppedAtDiskCalls() came to: its exit status as runInChild() gives it, and
// how many of the system calls that can change the disk under the folder it came to.
struct DiskCallRun {
    int status = 255;
    int calls = 0;
};

// Runs `body` in a forked copy of the test that the test follows at every system call that can
// change what is on the disk under `folder` (a file made or cut short, a write, a flush, a rename,
// a removal, a folder made, a lock taken), in every thread of the copy, and kills it just before
// the call numbered `killAt` (from 0; -1: never). The disk changes only at those calls, so the
// copies killed before each of them, and one that runs to its end, leave every state on the disk
// that a kill at any moment can leave. Two minutes at most. Start it in a test process without
// threads of the program (as runInChild()).
DiskCallRun runStoppedAtDiskCalls(const QString &folder, int killAt, const std::function<void()> &body);
// Whether runStoppedAtDiskCalls() can follow a copy here (Linux on x86-64).
bool diskCallsSupported();

} // namespace testsupport
