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

// Runs `body` in a forked copy of the test: another process, as another program is, working on
// the same files. Expectations that fail in the copy fail the test. Returns once it has ended.
void runInOtherProcess(const std::function<void()> &body);

// Whether the tests run with the rights to write where permissions forbid it (as root): a folder
// made read-only with chmod does not stop such a writer.
bool writesIgnorePermissions();

} // namespace testsupport
