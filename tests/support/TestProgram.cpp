/*
 * Runs each program test against a fresh temporary folder. SetUp creates the program, settings and
 * printed subfolders and then starts the application context through startAs, which a test may
 * call again with another title. TearDown first checks that every scripted dialog came, then
 * clears the print capture and resets the context. The helpers read the folders and captured jobs
 * from the same shared singletons.
 */
#include "tests/support/TestProgram.h"

#include "components/printing/PrintService.h"
#include "shell/common/AppContext.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace testsupport {

void ProgramTest::SetUp()
{
    // The gtest assert returns from SetUp, so no context is started on a temporary folder that
    // could not be made.
    ASSERT_TRUE(tempDir.isValid());
    QDir(tempDir.path()).mkpath(u"program"_s);
    QDir(tempDir.path()).mkpath(u"settings"_s);
    QDir(tempDir.path()).mkpath(u"printed"_s);
    startAs(u"Varnol"_s);
}

void ProgramTest::startAs(const QString &title)
{
    AppContext &ctx = AppContext::instance();
    // Resetting first lets a test call startAs a second time and begin from a clean context.
    ctx.reset();
    ctx.setSettingsFolder(tempDir.filePath(u"settings"_s));
    ctx.start(title, tempDir.filePath(u"program"_s));
    ctx.setFixedNow(fixedNow());
    // Print jobs are written as files into this folder; printedJobs reads them back from there.
    printing::PrintService::instance().setCaptureFolder(tempDir.filePath(u"printed"_s));
}

void ProgramTest::TearDown()
{
    // Verifies before the context is reset, so expected boxes that never came fail the test that
    // scripted them.
    dialogs.verify();
    printing::PrintService::instance().setCaptureFolder({});
    AppContext::instance().reset();
}

QString ProgramTest::programFolder() const
{
    return AppContext::instance().programFolder();
}

QString ProgramTest::programPath(const QString &relative) const
{
    return AppContext::instance().programPath(relative);
}

QStringList ProgramTest::printedJobs() const
{
    return printing::PrintService::instance().capturedJobs();
}

QDateTime ProgramTest::fixedNow()
{
    return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0));
}

void ProgramTest::makeSettingsUnwritable()
{
    // An empty plain file named "plain" makes "plain/settings" a path whose parent is a file, so
    // no folder can be created there.
    QFile plain(tempDir.filePath(u"plain"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    AppContext::instance().setSettingsFolder(tempDir.filePath(u"plain/settings"_s));
}

QString ProgramTest::settingsFailure(const QString &reason, const QString &after)
{
    // Lines are joined with CR LF to match the program's box text character for character; a
    // non-empty `after` follows the last sentence after one space.
    return u"Your settings could not be saved in the file\r\n"_s +
           AppContext::instance().settingsFile(u"Varnol"_s) + u"\r\n\r\n"_s + reason +
           u".\r\n\r\nThe settings saved before are unchanged."_s +
           (after.isEmpty() ? QString() : u' ' + after);
}

QString shippedSource(const QString &name)
{
    return buildProgramFolder() + u'/' + name;
}

} // namespace testsupport
