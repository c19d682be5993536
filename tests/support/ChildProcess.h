#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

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

// Runs each of `bodies` in a forked copy of the test of its own, all let go at the same moment once
// every copy is made, as programs started at once; waits for them all (two minutes at most).
// Returns each one's status as runInChild does.
std::vector<int> runInChildrenAtOnce(const std::vector<std::function<void()>> &bodies);

// Whether the tests run with the rights to write where permissions forbid it (as root): a folder
// made read-only with chmod does not stop such a writer.
bool writesIgnorePermissions();

} // namespace testsupport
