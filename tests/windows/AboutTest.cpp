/*
 * Tests the About window: its labels and default button, closing by OK or Escape, and the System
 * Info button. That button looks on the PATH for one of several system information tools and
 * starts it through the scripted dialogs; when it finds none, or the start fails, it shows a
 * message instead. The fixture points PATH at a bin folder inside the test's temporary folder, so
 * only tools the test writes there are found. TearDown puts the saved PATH back.
 */
#include "shell/common/AboutBase.h"
#include "shell/common/ProgramVersion.h"
#include "tests/support/TestProgram.h"
#include "windows/frmAbout.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class AboutTest : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Saved before it is replaced, so TearDown can restore it; otherwise later tests would
        // search only the temporary bin folder.
        m_path = qgetenv("PATH");
        QDir(tempDir.path()).mkpath(u"bin"_s);
        qputenv("PATH", tempDir.filePath(u"bin"_s).toUtf8());
    }
    void TearDown() override
    {
        qputenv("PATH", m_path);
        ProgramTest::TearDown();
    }
    // An executable of this name on the PATH.
    QString putTool(const QString &name)
    {
        // A shell script holding only a shebang line, made executable for its owner so a PATH
        // search accepts it. The full path is returned so a test can compare it with what was
        // started.
        QString path = tempDir.filePath(u"bin/"_s + name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    void expectUnavailable()
    {
        // The box StartSysInfo shows when it cannot start a tool. It is queued before each call
        // that should fail.
        dialogs.expectMessage(u"System Information Is Unavailable At This Time"_s, ui::Buttons::OK,
                              ui::Icon::None, u"Varnol"_s);
    }
    QByteArray m_path;
};

TEST_F(AboutTest, ShowsNameVersionAndDescription)
{
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), u"About Varnol"_s);
    EXPECT_EQ(about.lblVersion()->text(), u"Version 1.0.4"_s);
    EXPECT_EQ(programversion::versionText(), u"Version 1.0.4"_s);
    EXPECT_EQ(about.lblTitle()->text(), u"Varnol"_s);
    EXPECT_TRUE(about.lblDescription()->text().endsWith(u"Visit our web site to keep current at: "_s));
    EXPECT_EQ(about.cmdSysInfo()->text(), u"&System Info..."_s);
    EXPECT_TRUE(about.cmdOK()->isDefault());
}

TEST_F(AboutTest, OkAndEscapeCloseTheWindow)
{
    for (bool escape : {false, true}) {
        frmAbout about;
        about.show();
        ASSERT_TRUE(about.isVisible());
        if (escape) {
            QTest::keyClick(&about, Qt::Key_Escape);
        } else {
            about.cmdOK()->click();
        }
        EXPECT_FALSE(about.isVisible()) << escape;
    }
}

TEST_F(AboutTest, SystemInfoStartsTheFirstToolFoundOnThePath)
{
    putTool(u"gnome-system-monitor"_s);
    // The tool written second is the one expected. So the choice follows StartSysInfo's own order
    // of preference, not the order the files were created.
    const QString preferred = putTool(u"hardinfo"_s);
    frmAbout about;
    about.cmdSysInfo()->click();
    ASSERT_EQ(dialogs.startedPrograms.size(), 1);
    EXPECT_EQ(dialogs.startedPrograms[0].first, preferred);
    // The tool is started with no arguments.
    EXPECT_TRUE(dialogs.startedPrograms[0].second.isEmpty());
}

TEST_F(AboutTest, SystemInfoUnavailableWhenNoToolIsFoundOrItFailsToStart)
{
    // The bin folder is still empty, so nothing is started and the message is shown.
    expectUnavailable();
    AboutBase::StartSysInfo();
    EXPECT_TRUE(dialogs.startedPrograms.isEmpty());

    putTool(u"kinfocenter"_s);
    // Now a tool is found but its start is reported as failed: one start is recorded and the
    // message comes again.
    dialogs.programsStart = false;
    expectUnavailable();
    AboutBase::StartSysInfo();
    EXPECT_EQ(dialogs.startedPrograms.size(), 1);
}

} // namespace
