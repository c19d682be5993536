// The build's program folder and the source tree, as the build configured them. They are compiled
// here alone: no other file's compile command names the tree's own folder, so that another clone
// or worktree of the same sources analyzes and compiles the rest of the test support from the
// caches (scripts/analyze.py, ccache) instead of again.
#include "tests/support/TestProgram.h"

namespace testsupport {

QString buildProgramFolder()
{
    return QStringLiteral(VARNOL_TEST_PROGRAM_DIR);
}

QString sourceFolder()
{
    return QStringLiteral(VARNOL_TEST_SOURCE_DIR);
}

} // namespace testsupport
