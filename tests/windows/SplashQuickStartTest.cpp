/*
 * Tests the start-up splash and the Quick Start tutorial window, both single instances created on
 * demand, and the hand-off between them. When the splash timer fires, the splash unloads; when
 * neither user name is stored, the User Info window and the tutorial then open. The tutorial reads
 * QuickStart.rtf from the program folder into a read-only rich text control and reports any load
 * failure in a box. TearDown discards all three windows. storeUser writes the name keys UserInfo
 * reads, and shipTutorial copies the shipped tutorial into the program folder.
 */
#include "components/richtext/RichTextControl.h"
#include "shell/common/AppContext.h"
#include "tests/support/TestProgram.h"
#include "windows/UserInfo.h"
#include "windows/frmQuickStart.h"
#include "windows/frmSplash.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QTimerEvent>

using namespace Qt::StringLiterals;

namespace {

class SplashQuickStartTest : public testsupport::ProgramTest {
protected:
    void TearDown() override
    {
        frmSplash::discard();
        frmQuickStart::discard();
        UserInfo::discard();
        ProgramTest::TearDown();
    }
    void storeUser(const QString &first, const QString &last)
    {
        QSettings s(AppContext::instance().settingsFile(u"Varnol"_s), QSettings::IniFormat);
        s.setValue(u"UserInfo/FirstName"_s, first);
        s.setValue(u"UserInfo/LastName"_s, last);
    }
    void shipTutorial()
    {
        // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
        QFile::remove(programPath(u"QuickStart.rtf"_s));
        ASSERT_TRUE(QFile::copy(testsupport::sourceFolder() + u"/resources/shipped/QuickStart.rtf"_s,
                                programPath(u"QuickStart.rtf"_s)));
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(SplashQuickStartTest, SplashShowsVersionAndStartsItsTimerWhenShown)
{
    frmSplash::showAtStart();
    frmSplash &splash = frmSplash::instance();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.lblVersion()->text(), u"Version 1.0.4"_s);
    EXPECT_EQ(splash.lblProductName()->text(), u"Varnol"_s);
    EXPECT_EQ(splash.Timer2()->interval(), frmSplash::SplashInterval);
    EXPECT_EQ(frmSplash::SplashInterval, 6000);
    EXPECT_TRUE(splash.Timer2()->isActive());
    // startMark stays 0 until the first timer tick, which sets it (checked greater than 0 later).
    EXPECT_EQ(splash.startMark(), 0.0);
    // Only the timer ends it: no key does.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyClick(&splash, key);
        EXPECT_TRUE(splash.isVisible()) << key;
    }
    EXPECT_TRUE(splash.Timer2()->isActive());
}

TEST_F(SplashQuickStartTest, FirstRunOpensUserInfoAndTheTutorialAfterTheSplash)
{
    shipTutorial();
    frmSplash::showAtStart();
    // Calls the tick slot directly instead of waiting the 6000 ms interval.
    frmSplash::instance().Timer2_Timer();
    EXPECT_FALSE(frmSplash::isLoaded());
    ASSERT_TRUE(UserInfo::isLoaded());
    EXPECT_TRUE(UserInfo::instance().isVisible());
    ASSERT_TRUE(frmQuickStart::isLoaded());
    EXPECT_TRUE(frmQuickStart::instance().isVisible());
}

TEST_F(SplashQuickStartTest, AStoredNameOpensNothingAfterTheSplash)
{
    const struct {
        QString first;
        QString last;
    } cases[] = {{u"Sam"_s, u"Reyes"_s}, {u"Sam"_s, QString()}, {QString(), u"Reyes"_s}};
    for (const auto &c : cases) {
        storeUser(c.first, c.last);
        frmSplash::showAtStart();
        frmSplash &splash = frmSplash::instance();
        splash.Timer2_Timer();
        EXPECT_GT(splash.startMark(), 0.0);
        // The mark set by the first tick makes a second tick do nothing.
        splash.Timer2_Timer(); // a later tick does nothing
        EXPECT_FALSE(frmSplash::isLoaded());
        // UserInfo was read, stays loaded and hidden.
        ASSERT_TRUE(UserInfo::isLoaded());
        EXPECT_FALSE(UserInfo::instance().isVisible());
        EXPECT_FALSE(frmQuickStart::isLoaded());
        // Runs the splash's deferred deletion, then drops UserInfo so the next case loads it again
        // from the store.
        flushDeletes();
        UserInfo::discard();
    }
}

TEST_F(SplashQuickStartTest, SplashClosesByItselfAfterItsInterval)
{
    storeUser(u"Sam"_s, u"Reyes"_s);
    frmSplash::showAtStart();
    QTimer *timer = frmSplash::instance().Timer2();
    ASSERT_TRUE(timer->isActive());
    // The event the timer gets when its interval has passed, without waiting the interval.
    QTimerEvent elapsed(timer->timerId());
    // QTimer treats a timer event carrying its own id as its timeout, so this runs the splash's
    // timeout path at once.
    QCoreApplication::sendEvent(timer, &elapsed);
    EXPECT_FALSE(frmSplash::isLoaded());
}

TEST_F(SplashQuickStartTest, TutorialShowsTheShippedTextReadOnly)
{
    shipTutorial();
    frmQuickStart &q = frmQuickStart::Show();
    EXPECT_EQ(q.windowTitle(), u"Quick Start Tutorial"_s);
    // LoadFileAction reports how the last file load went, with FileOk meaning the tutorial text
    // was read.
    EXPECT_EQ(q.ATX321()->EditMode(), richtext::RichTextControl::ReadOnly);
    EXPECT_EQ(q.ATX321()->LoadFileAction(), richtext::RichTextControl::FileOk);
    EXPECT_TRUE(q.ATX321()->Text().contains(u"Paste Selection"_s));
    EXPECT_EQ(q.cmdLeft()->text(), u"<<"_s);
    EXPECT_EQ(q.cmdRight()->text(), u">>"_s);
    EXPECT_EQ(q.mnuClose()->text(), u"Close"_s);
    // Showing it again brings the same window forward.
    EXPECT_EQ(&frmQuickStart::Show(), &q);

    q.mnuClose()->trigger();
    EXPECT_FALSE(frmQuickStart::isLoaded());
    flushDeletes();
}

// A missing tutorial text, or a pipe under its name (reported at once, not waited on).
TEST_F(SplashQuickStartTest, UnreadableTutorialFileIsReportedAndTheWindowStaysEmpty)
{
    const QString path = programPath(u"QuickStart.rtf"_s);
    QFile::remove(path);
    // A missing file and a pipe each give their own error text. The second case creates the pipe
    // at the path the first case left empty.
    const std::pair<bool, QString> cases[] = {{false, u"File not found"_s},
                                              {true, u"Path/File access error"_s}};
    for (const auto &[pipe, description] : cases) {
        SCOPED_TRACE(description.toStdString());
        if (pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        // The box's title is the fixed text shown, not the program title. Each case queues its
        // expectation before Show.
        dialogs.expectMessage(u"Error loading QuickStart.rtf file "_s + description, ui::Buttons::OK,
                              ui::Icon::Critical, u"QuickStart.Form1.Load"_s);
        frmQuickStart &q = frmQuickStart::Show();
        EXPECT_TRUE(q.isVisible());
        EXPECT_EQ(q.ATX321()->EditMode(), richtext::RichTextControl::ReadOnly);
        EXPECT_TRUE(q.ATX321()->Text().isEmpty());
        q.mnuClose()->trigger();
        flushDeletes();
    }
    // Each failed load also beeps once.
    EXPECT_EQ(dialogs.beeps, 2);
}

TEST_F(SplashQuickStartTest, ALongTutorialOpensWithoutLayingOutTheWholeText)
{
    // A tutorial file of 60,000 paragraphs: the window shows its first screen, the rest of the
    // text is laid out later, in steps, while the window answers.
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 60000; ++i) {
        rtf += "Step " + QByteArray::number(i) + " of the tutorial\\par\n";
    }
    rtf += "}";
    QFile file(programPath(u"QuickStart.rtf"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rtf);
    file.close();
    frmQuickStart &q = frmQuickStart::Show();
    ASSERT_EQ(q.ATX321()->LoadFileAction(), richtext::RichTextControl::FileOk);
    EXPECT_TRUE(q.ATX321()->Text().endsWith(u"Step 59999 of the tutorial"_s));
    EXPECT_EQ(q.ATX321()->document()->lastBlock().layout()->lineCount(), 0);
}

TEST_F(SplashQuickStartTest, TutorialPlacesItselfRightOrLeftAndFollowsTheWidth)
{
    // Against the screen's right edge; on the left a hundredth of the two widths from it.
    EXPECT_DOUBLE_EQ(frmQuickStart::rightPlace(1366, 309), 1057);
    EXPECT_DOUBLE_EQ(frmQuickStart::leftPlace(1024, 337), 13.61);
    shipTutorial();
    frmQuickStart &q = frmQuickStart::Show();
    const QPoint opened = q.pos();
    // The left button moves the window left at the same height, and the right button returns it to
    // where it opened.
    q.cmdLeft()->click();
    EXPECT_LT(q.x(), opened.x());
    EXPECT_EQ(q.y(), opened.y());
    q.cmdRight()->click();
    EXPECT_EQ(q.pos(), opened);

    const int height = q.ATX321()->height();
    q.resize(q.width() + 100, q.height() + 50);
    // Lets the resize and layout events run before the sizes are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(q.ATX321()->width(), q.centralWidget()->width());
    EXPECT_EQ(q.Frame1()->width(), q.centralWidget()->width());
    // The text control and the frame follow the new width, while the control's height does not
    // change.
    EXPECT_EQ(q.ATX321()->height(), height);
}

} // namespace
