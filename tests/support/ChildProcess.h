#pragma once

#include <QtGlobal>

#include <functional>

namespace testsupport {

// Runs `body` in a forked copy of the test whose writes fail past `maxFileSize` bytes, as on a
// full disk: the file-size limit of the system (RLIMIT_FSIZE) with SIGXFSZ ignored, so that a
// write past it returns an error instead of ending the process. Expectations that fail in the
// copy fail the test; the copy's changes to files stay for the test to look at, its changes in
// memory do not. Returns once the copy has ended (it is stopped after two minutes).
void runWithFileSizeLimit(qint64 maxFileSize, const std::function<void()> &body);

// Runs `body` in a forked copy of the test and waits for it (two minutes at most). Returns its exit
// status (0 when `body` returned with no failed expectation), or minus the number of the signal
// that ended it (-9 for a kill).
int runInChild(const std::function<void()> &body);

// Ends a forked copy of the test once it has run `body`: with 0 when `body` returned with no failed
// expectation, 1 when one failed, 2 when it threw. What the copy printed is flushed first.
[[noreturn]] void runAndExit(const std::function<void()> &body);

// In a forked copy of the test: the copy kills itself (SIGKILL) when the program reaches the
// checkpoint named `name` (components/basic/Checkpoints.h), as a stop there would end it.
void killAtCheckpoint(const char *name);

// A forked copy of the test running `body` beside the test: a second program on the same files at
// the same time. The copy may stop at pause() until the test resumes it, so that the test (or a
// third copy) acts in between. Expectations that fail in the copy fail the test at finish(). Start
// it before the test opens a database, in a test process that has not run the program: the copy
// must inherit neither the test's connections nor threads (a pool Qt started would wait for ever).
class ChildRun {
public:
    explicit ChildRun(const std::function<void(ChildRun &)> &body);
    ~ChildRun();
    ChildRun(const ChildRun &) = delete;
    ChildRun &operator=(const ChildRun &) = delete;

    // In the copy: tells the test it has come here and waits until the test resumes it.
    void pause();
    // In the test: waits until the copy pauses; false when it ended first (or took two minutes).
    bool waitUntilPaused();
    void resume();
    // In the test: waits for the copy's end; its exit status as runInChild() returns it.
    int finish();
    // The copy's process number.
    int pid() const { return m_pid; }

private:
    int m_pid = -1;
    int m_toTest = -1;
    int m_toChild = -1;
};

// Whether the tests run with the rights to write where permissions forbid it (as root): a folder
// made read-only with chmod does not stop such a writer.
bool writesIgnorePermissions();

} // namespace testsupport
