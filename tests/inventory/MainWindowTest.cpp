// The program as the user starts it: the main window, its menus and layout, its close, and the
// About and splash windows.

#include "inventory/Twips.h"
#include "inventory/frmPelkin.h"
#include "tests/inventory/PelkinFixture.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

using namespace pelkintest;
using ui::Buttons;
using ui::Icon;

namespace {

const QStringList kGridMenuItems{u"mnufileSave"_s,
                                 u"mnuFileSaveAs"_s,
                                 u"mnuFilePrint"_s,
                                 u"mnuFileClose"_s,
                                 u"mnuSelectNone"_s,
                                 u"mnuSelectItemsToOrder"_s,
                                 u"mnuSelectProductLines"_s,
                                 u"mnuColumnCommandsHideColumn"_s,
                                 u"mnuColumnCommandsUnhideColumns"_s,
                                 u"mnuRowCommandsIncreaseMaxRows"_s};

class MainWindowTest : public PelkinTest {
protected:
    void SetUp() override
    {
        PelkinTest::SetUp();
        c.reset(); // the main window brings its own
        storeSelected({u"Bath"_s});
        PelkinProgram::Main();
        ASSERT_NE(PelkinProgram::MainForm(), nullptr);
    }
    static frmPelkin &main() { return *PelkinProgram::MainForm(); }
    // The splash gone and the main window active, as the user finds it after the start.
    static bool mainWindowReady()
    {
        pelkin::frmSplash::instance().Timer2_Timer();
        flush();
        return testsupport::activateWindow(&main());
    }
    // A click on a cell of the main window's grid.
    static void clickCell(int col, int row)
    {
        QTableView *view = main().SS1()->view();
        const QRect cell = view->visualRect(view->model()->index(row - 1, col - 1));
        testsupport::click(view->viewport(), cell.center());
    }
    // A list of two Bath records, written for the test and opened with Ctrl+O: its path.
    QString openTwoRecordList()
    {
        QString path = writeList(u"Stock.VSF"_s, {{u"Bath"_s, u"B-1"_s}, {u"Bath"_s, u"B-2"_s}});
        dialogs.expectOpenFile(path);
        testsupport::pressKey(Qt::Key_O, Qt::ControlModifier);
        return path;
    }
    // `text` typed into the in-stock cell of `row`: a click on it, the keys, Return.
    static void typeInStock(int row, const QString &text)
    {
        clickCell(inventory::InStock, row);
        testsupport::typeText(text);
        testsupport::pressKey(Qt::Key_Return);
    }
    static QStringList enabledGridItems()
    {
        QStringList on;
        for (const QString &name : kGridMenuItems) {
            QAction *a = main().menuItem(name);
            EXPECT_NE(a, nullptr) << name.toStdString();
            if (a && a->isEnabled()) {
                on.append(name);
            }
        }
        return on;
    }
};

TEST_F(MainWindowTest, StartsMaximisedWithAnEmptyGridAndTheSplashOnTop)
{
    EXPECT_EQ(main().windowTitle(), u"Varnol  INVENTORY"_s);
    EXPECT_TRUE(main().isMaximized());
    EXPECT_EQ(main().SS1()->MaxCols(), 18);
    EXPECT_EQ(main().SS1()->MaxRows(), 2000);
    EXPECT_EQ(main().SS1()->sheet()->text(1, 0), QString());
    EXPECT_TRUE(enabledGridItems().isEmpty());
    EXPECT_TRUE(main().menuItem(u"mnuFileNew"_s)->isEnabled());
    EXPECT_EQ(main().menuItem(u"mnuFileNew"_s)->shortcut(), QKeySequence(u"Ctrl+N"_s));
    EXPECT_EQ(main().cmdAddRecord()->toolTip(), u"Add New Record"_s);
    EXPECT_EQ(main().cmdDeleteRecord()->toolTip(), u"Delete Record"_s);
    EXPECT_EQ(main().Label2()->text(), u"File Open >>"_s);
    EXPECT_EQ(main().Label1()->text(), u"Cell Contents >>"_s);
    EXPECT_TRUE(main().Text1()->isReadOnly());
    EXPECT_TRUE(pelkin::frmSplash::instance().isVisible());
    EXPECT_EQ(pelkin::frmSplash::instance().Timer2()->interval(), 4000);
    EXPECT_FALSE(frmCatagories::isLoaded()); // lists are read when first needed
}

TEST_F(MainWindowTest, NewOpenAndCloseSwitchTheGridMenusAndShowTheFile)
{
    PelkinController &c = main().controller();
    c.mnuFileNew_Click();
    EXPECT_EQ(enabledGridItems(), kGridMenuItems);
    const QString path = writeList(u"Stock.VSF"_s, {{u"Bath"_s, u"B-1"_s}});
    dialogs.expectMessage(kUnsavedQuestion, Buttons::YesNo, Icon::Information, u"Pelkin"_s, ui::Answer::No)
        .expectOpenFile(path);
    c.mnuFileOpen_Click();
    EXPECT_EQ(main().Text2()->text(), path.toUpper());
    emit main().SS1()->CellClicked(2, 1);
    EXPECT_EQ(main().Text1()->text(), u"B-1"_s);
    c.mnuFileClose_Click();
    EXPECT_TRUE(enabledGridItems().isEmpty());
    EXPECT_EQ(main().Text2()->text(), QString());
    EXPECT_EQ(main().Text1()->text(), QString());
}

TEST_F(MainWindowTest, TheGridFollowsTheWindowsWidth)
{
    main().showNormal();
    main().resize(900, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(main().SS1()->width(), main().width() - pelkin::twips(&main(), 400));
    const int designHeight = pelkin::twips(&main(), 7155);
    EXPECT_EQ(main().SS1()->height(), designHeight); // a short window does not shorten the grid
    main().resize(1200, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(main().SS1()->width(), 1200 - pelkin::twips(&main(), 400));
    EXPECT_GT(main().SS1()->height(), designHeight);
}

TEST_F(MainWindowTest, ClosingTakesTheRecordWindowAlongAndLeavesTheOthersOpen)
{
    PelkinController &c = main().controller();
    c.mnuFileNew_Click();
    c.cmdAddRecord_Click();
    main().mnuAbout_Click();
    main().mnuSetupCatagories_Click();
    main().SS1()->sheet()->setText(1, 1, u"Bath"_s);
    c.mnuSelectProductLines_Click();
    ASSERT_TRUE(frmInvDetail::instance().isVisible());
    c.GridChanged = false;

    EXPECT_TRUE(main().close());
    flush();
    EXPECT_EQ(PelkinProgram::MainForm(), nullptr);
    EXPECT_EQ(PelkinController::current(), nullptr);
    EXPECT_FALSE(frmInvDetail::isLoaded());
    EXPECT_TRUE(pelkin::frmAbout::instance().isVisible());
    EXPECT_TRUE(frmCatagories::instance().isVisible());

    // The chooser stays too; with no grid left its OK only closes it.
    ASSERT_TRUE(frmPLReOrder::instance().isVisible());
    frmPLReOrder::instance().cmdOK_Click();
    flush();
    EXPECT_FALSE(frmPLReOrder::isLoaded());
}

TEST_F(MainWindowTest, TheRecordWindowStaysAboveTheMainWindowWhenTheGridIsClicked)
{
    ASSERT_TRUE(mainWindowReady());
    testsupport::pressKey(Qt::Key_N, Qt::ControlModifier);
    testsupport::click(main().cmdAddRecord());
    frmInvDetail &detail = frmInvDetail::instance();
    ASSERT_TRUE(detail.isVisible());
    clickCell(2, 3);
    EXPECT_EQ(main().controller().CurrentRow, 3);
    // A window of its own that the window system keeps above the maximised main window, neither
    // modal nor given minimise and maximise buttons.
    EXPECT_TRUE(detail.isVisible());
    EXPECT_TRUE(detail.isWindow());
    EXPECT_EQ(detail.parentWidget(), &main());
    EXPECT_EQ(detail.windowType(), Qt::Dialog);
    EXPECT_FALSE(detail.isModal());
    EXPECT_FALSE(detail.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST_F(MainWindowTest, SaveFromTheMenuShowsItsWorkInThePointerWhileTheWindowAnswers)
{
    ASSERT_TRUE(mainWindowReady());
    const QString path = openTwoRecordList();
    typeInStock(1, u"7"_s);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // File > Save, chosen in the menu (the keys through the menu wait for its fade, during which a
    // short write may end).
    main().menuItem(u"mnufileSave"_s)->trigger();
    ASSERT_TRUE(main().controller().savingInBackground());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // The grid takes keys while the list is written; what is typed now is no part of this save.
    typeInStock(2, u"9"_s);
    EXPECT_EQ(main().SS1()->sheet()->text(inventory::InStock, 2), u"9"_s);

    QTRY_VERIFY(!main().controller().savingInBackground());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(main().findChild<QStatusBar *>(), nullptr); // a short write shows no bar, and leaves none
    EXPECT_TRUE(main().controller().GridChanged);
    spread::Sheet onDisk;
    ASSERT_TRUE(onDisk.loadFromFile(path));
    EXPECT_EQ(onDisk.text(inventory::InStock, 1), u"7"_s);
    EXPECT_EQ(onDisk.text(inventory::InStock, 2), u"5"_s);
}

TEST_F(MainWindowTest, ASaveThatFailsOnAFullDiskIsToldAndClosingKeepsTheChange)
{
    ASSERT_TRUE(mainWindowReady());
    const QString path = openTwoRecordList();
    typeInStock(2, u"55"_s);
    ASSERT_TRUE(main().controller().GridChanged);

    // A full disk: no file of this program may grow past 4 KB for now (the program's start made
    // such a write fail with an error rather than end the program).
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const rlimit full{4096, before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    vaSpread probe;
    probe.setSheet(main().SS1()->sharedSheet());
    probe.SaveToFile(path, false); // fails as the save will, and leaves the file as it is
    const QString failure = u"Error: 75 Description: "_s + probe.fileError();
    // File > Save: the write fails in the background and says so; closing waits for the write,
    // asks, and a Yes whose save fails again keeps the window open with the change.
    dialogs.expectMessage(failure, Buttons::OK, Icon::Critical, u"frmPelkin.mnuFileSave"_s)
        .expectMessage(kClosingQuestion, Buttons::YesNo, Icon::Question, u"Pelkin"_s, ui::Answer::Yes)
        .expectMessage(failure, Buttons::OK, Icon::Critical, u"frmPelkin.mnuFileSave"_s);
    testsupport::pressKey(Qt::Key_F, Qt::AltModifier);
    testsupport::pressKey(Qt::Key_S);
    testsupport::pressKey(Qt::Key_Return);
    const bool closed = main().close();
    setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_FALSE(probe.fileError().isEmpty());
    EXPECT_FALSE(closed);
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(main().controller().GridChanged);
    EXPECT_EQ(main().SS1()->sheet()->text(inventory::InStock, 2), u"55"_s);
    spread::Sheet onDisk;
    ASSERT_TRUE(onDisk.loadFromFile(path));
    EXPECT_EQ(onDisk.text(inventory::InStock, 2), u"5"_s);
    EXPECT_EQ(QDir(programFolder()).entryList(QDir::Files | QDir::Hidden).filter(u".tmp"_s), QStringList());
}

TEST_F(MainWindowTest, ExitClosesTheWindowThroughItsClosingSteps)
{
    main().controller().mnuFileExit_Click();
    flush();
    EXPECT_EQ(PelkinProgram::MainForm(), nullptr);
}

TEST_F(MainWindowTest, AboutShowsOneModelessWindowWithTheProgramsCaptions)
{
    main().mnuAbout_Click();
    pelkin::frmAbout *about = &pelkin::frmAbout::instance();
    main().mnuAbout_Click();
    EXPECT_EQ(&pelkin::frmAbout::instance(), about);
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->windowTitle(), u"About Varnol INVENTORY"_s);
    EXPECT_EQ(about->lblTitle()->text(), u"Varnol INVENTORY"_s);
    EXPECT_EQ(about->lblVersion()->text(), u"Version 1.0.4"_s);
    EXPECT_EQ(
        about->lblDescription()->text(),
        u"Varnol INVENTORY is a component of Varnol.\r\nWith Varnol INVENTORY the user can use a predefined "
        "Template in creating an inventory database used strictly with the main Varnol program."_s);
    EXPECT_TRUE(about->lblDisclaimer()->text().startsWith(u"Warning: "_s));
    EXPECT_EQ(pelkin::frmSplash::instance().lblVersion()->text(), u"Version 1.04"_s);

    // System Info starts a tool found on the PATH, never one named in the settings.
    SectionSettings(u"RegSysInfo"_s, u"MSINFO"_s).write(u"PATH"_s, QCoreApplication::applicationFilePath());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", tempDir.filePath(u"nothing"_s).toUtf8());
    dialogs.expectMessage(u"System Information Is Unavailable At This Time"_s, Buttons::OK, Icon::None,
                          u"Pelkin"_s);
    about->cmdSysInfo()->click();
    qputenv("PATH", path);
    EXPECT_TRUE(dialogs.startedPrograms.isEmpty());

    about->cmdOK()->click();
    flush();
    EXPECT_FALSE(pelkin::frmAbout::isLoaded());
}

TEST_F(MainWindowTest, OnlyTheSplashsTimerClosesIt)
{
    pelkin::frmSplash &splash = pelkin::frmSplash::instance();
    QTest::keyClick(&splash, Qt::Key_Escape);
    QTest::keyClick(&splash, Qt::Key_Return);
    EXPECT_TRUE(splash.isVisible());
    splash.Timer2_Timer();
    flush();
    EXPECT_FALSE(pelkin::frmSplash::isLoaded());
    EXPECT_TRUE(main().isVisible()); // nothing else opens after it
}

} // namespace
