#include "tests/frame/FrameFixture.h"

#include "components/help/HelpWindow.h"
#include "components/spread/widget/vaSpread.h"
#include "invoice/frmPrintOptions.h"
#include "quote/frmMasterZoom.h"
#include "shell/api/QuoteWorkspace.h"
#include "shell/api/TaxesAndLabour.h"
#include "shell/api/Tutorial.h"
#include "shell/api/UserRecord.h"
#include "shell/common/AppContext.h"
#include "shell/common/Registry.h"
#include "shell/widgets/MaskEdBox.h"
#include "tests/support/PdfReader.h"
#include "tests/support/TabChain.h"
#include "tests/support/UserInput.h"
#include "windows/UserInfo.h"
#include "windows/frmAbout.h"
#include "windows/frmPreferences.h"
#include "windows/frmQuickStart.h"
#include "windows/frmSplash.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

using namespace Qt::StringLiterals;
using testsupport::FrameTest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

const QString kLimit = u"You can only have a maximum of 10 Childforms."_s;
const QString kFirstUse = u"If you wish to create a quote you must first\r"
                          "open a database of inventory first. To do this, click on the FileOpen button\r"
                          "above the Master Grid.  Click the [Cancel] button if you\r"
                          "need to load an inventory database. Click the [OK] button if you\r"
                          "are attempting something else."_s;

void store(const QString &section, const QString &key, const QString &value)
{
    Registry r;
    r.Appname = u"Varnol"_s;
    r.Section = section;
    r.Key = key;
    r.Setting = value;
    r.RegSave();
}

QString stored(const QString &section, const QString &key)
{
    Registry r;
    r.Appname = u"Varnol"_s;
    r.Section = section;
    r.Key = key;
    r.RegGet();
    return r.Setting;
}

// Writes a quote file (a sheet with one text in A1) and returns its path.
QString quoteFile(const QString &path, const QString &text)
{
    vaSpread grid;
    grid.setCol(1);
    grid.setRow(1);
    grid.setText(text);
    EXPECT_TRUE(grid.SaveToFile(path, false)) << grid.fileError().toStdString();
    return path;
}

// The help topics shipped with the program, put beside it.
void shipHelp()
{
    const QDir shipped(testsupport::shippedSource(u"help"_s));
    QDir(AppContext::instance().programFolder()).mkdir(u"help"_s);
    for (const QString &name : shipped.entryList(QDir::Files)) {
        QFile::copy(shipped.filePath(name), AppContext::instance().programPath(u"help/"_s + name));
    }
}

TEST_F(FrameTest, FirstStartInAnEmptyFolder)
{
    startShowingSplash();
    frmMain &main = mainForm();
    EXPECT_TRUE(main.isMaximized());
    EXPECT_EQ(main.windowTitle(), u"Varnol"_s);
    EXPECT_TRUE(QDir(programPath(u"Data"_s)).exists());
    EXPECT_TRUE(QDir(programPath(u"Forms"_s)).exists());
    EXPECT_EQ(QDir::currentPath(), programFolder());

    // The default print choices are in the hidden options window, and nothing is stored.
    ASSERT_TRUE(frmPrintOptions::isLoaded());
    frmPrintOptions &options = frmPrintOptions::instance();
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(options.TopMargin()->currentText(), u"1.00 inch"_s);
    EXPECT_EQ(options.BottomMargin()->currentText(), u"1.00 inch"_s);
    EXPECT_EQ(options.LeftMargin()->currentText(), u".75 inch"_s);
    EXPECT_EQ(options.RightMargin()->currentText(), u".75 inch"_s);
    EXPECT_TRUE(options.chkGridlines()->isChecked());
    EXPECT_TRUE(options.chkBorder()->isChecked());
    EXPECT_TRUE(options.chkColumnHeaders()->isChecked());
    EXPECT_FALSE(options.chkColor()->isChecked());
    EXPECT_TRUE(options.Option1()->isChecked());
    EXPECT_EQ(stored(u"frmPrintOptions"_s, u"TopMargin"_s), QString());

    // Quote window 1, untitled, offering only File Open >>.
    EXPECT_EQ(table().entryCount(), 1);
    ASSERT_NE(child(1), nullptr);
    EXPECT_EQ(child(1)->windowTitle(), u"VDoc1"_s);
    EXPECT_EQ(child(1)->Tag(), u"1"_s);
    EXPECT_FALSE(table().Changed(1));
    EXPECT_TRUE(child(1)->cmdFileOpen()->isEnabled());
    EXPECT_FALSE(child(1)->cmdFind()->isEnabled());
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);

    // The splash, and after its six seconds the user-information and tutorial windows.
    ASSERT_TRUE(frmSplash::isLoaded());
    EXPECT_TRUE(frmSplash::instance().isVisible());
    EXPECT_EQ(frmSplash::instance().Timer2()->interval(), 6000);
    EXPECT_FALSE(UserInfo::isLoaded() && UserInfo::instance().isVisible());
    frmSplash::instance().Timer2_Timer();
    flush();
    EXPECT_FALSE(frmSplash::isLoaded() && frmSplash::instance().isVisible());
    ASSERT_TRUE(UserInfo::isLoaded());
    EXPECT_TRUE(UserInfo::instance().isVisible());
    ASSERT_TRUE(frmQuickStart::isLoaded());
    EXPECT_TRUE(frmQuickStart::instance().isVisible());
}

TEST_F(FrameTest, SecondaryWindowsBelongToTheMainWindowAndTheFirstRunTypesIntoUserInfo)
{
    start(); // the splash ends: the user form and the tutorial open
    frmMain &main = mainForm();
    QApplication::processEvents();
    // The first run's user information takes the keyboard, not the tutorial opened after it.
    UserInfo &user = UserInfo::instance();
    EXPECT_EQ(QApplication::activeWindow(), &user);
    EXPECT_EQ(user.focusWidget(), user.txtFirstName());
    EXPECT_TRUE(frmQuickStart::instance().isVisible());

    main.mnuViewPreferences_Click();
    main.mnuViewPrintOptions_Click();
    shipHelp();
    main.mnuHelpSearch_Click();
    main.mnuViewZoomMasterGrid_Click();
    const QList<QWidget *> secondary{&user,
                                     &frmQuickStart::instance(),
                                     &frmPreferences::instance(),
                                     &frmPrintOptions::instance(),
                                     help::openHelpWindow(),
                                     &frmMasterZoom::instance()};
    for (QWidget *w : secondary) {
        // Owned by the main window: the window system keeps it above it and minimises it with it.
        EXPECT_TRUE(w->isWindow()) << w->objectName().toStdString();
        EXPECT_EQ(w->parentWidget(), &main) << w->objectName().toStdString();
        ASSERT_NE(w->windowHandle(), nullptr) << w->objectName().toStdString();
        EXPECT_EQ(w->windowHandle()->transientParent(), main.windowHandle()) << w->objectName().toStdString();
        // Plain windows are left to go their own way by the window system; dialogs are not.
        EXPECT_EQ(w->windowType(), Qt::Dialog) << w->objectName().toStdString();
    }
    // The zoomed grid, a plain window that names no buttons, keeps minimise and maximise.
    EXPECT_TRUE(frmMasterZoom::instance().windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(FrameTest, TabFollowsTheLayoutInEveryWindow)
{
    start();
    frmMain &main = mainForm();
    UserInfo::Show();
    frmQuickStart::Show();
    frmPreferences::Show();
    frmPrintOptions::Show();
    frmAbout about(&main);
    about.show();
    shipHelp();
    main.mnuHelpSearch_Click();
    main.mnuViewZoomMasterGrid_Click();
    QApplication::processEvents();

    struct Case {
        QString name;
        QWidget *window;
    };
    const Case cases[] = {{u"user information"_s, &UserInfo::instance()},
                          {u"tutorial"_s, &frmQuickStart::instance()},
                          {u"About"_s, &about},
                          {u"help"_s, help::openHelpWindow()},
                          {u"zoomed master grid"_s, &frmMasterZoom::instance()},
                          {u"quote window"_s, child(1)}};
    for (const Case &c : cases) {
        ASSERT_NE(c.window, nullptr) << c.name.toStdString();
        EXPECT_EQ(testsupport::tabChainProblems(c.window).join(u", "_s).toStdString(), "")
            << c.name.toStdString();
    }
    // The print options keep their own order: the texts and their check boxes, what is printed,
    // the margins, then Cancel, the orientation and Save Settings.
    QStringList printOptions;
    for (const QWidget *w : testsupport::tabChain(&frmPrintOptions::instance())) {
        printOptions.append(w->objectName());
    }
    EXPECT_EQ(printOptions.join(u' ').toStdString(),
              "Text1 Text2 chkDate chkPageNumbers chkGridlines chkBorder chkColor chkColumnHeaders "
              "TopMargin BottomMargin LeftMargin RightMargin cmdCancel Option1 Option2 cmdSaveSettings");
    // The preferences, tab by tab.
    QTabWidget *tabs = frmPreferences::instance().SSTab1();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        EXPECT_EQ(testsupport::tabChainProblems(&frmPreferences::instance()).join(u", "_s).toStdString(), "")
            << tabs->tabText(i).toStdString();
    }
}

TEST_F(FrameTest, KnownUserGetsNoFirstRunWindows)
{
    store(u"UserInfo"_s, u"LastName"_s, u"Brandt"_s);
    start();
    EXPECT_FALSE(UserInfo::isLoaded() && UserInfo::instance().isVisible());
    EXPECT_FALSE(frmQuickStart::isLoaded());
}

TEST_F(FrameTest, FoldersAreMadeWhereMissing)
{
    struct Case {
        QStringList before;
        QStringList after;
    };
    const QList<Case> cases{
        {{u"Data"_s}, {u"Data"_s, u"Forms"_s}}, // "Forms" is made whenever it is missing
        {{u"Forms"_s}, {u"Data"_s, u"Forms"_s}},
        {{u"DATA"_s, u"forms"_s}, {u"DATA"_s, u"forms"_s}}, // any letter case counts
    };
    for (const Case &c : cases) {
        QDir folder(programFolder());
        for (const QString &entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QDir(folder.filePath(entry)).removeRecursively();
        }
        for (const QString &name : c.before) {
            folder.mkdir(name);
        }
        start();
        QStringList now = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        now.sort();
        EXPECT_EQ(now, c.after) << c.before.join(u',').toStdString();
        Module1::Shutdown();
        flush();
    }
}

TEST_F(FrameTest, StoredMarginsAreKeptAndStartSettingsRead)
{
    for (const auto &key : {u"TopMargin"_s, u"BottomMargin"_s, u"LeftMargin"_s, u"RightMargin"_s}) {
        store(u"frmPrintOptions"_s, key, u"2.00 inch"_s);
    }
    store(u"InventoryDB"_s, u"SourceFile"_s, programPath(u"Stock.VSF"_s));
    store(u"InventoryDB"_s, u"PartNumber"_s, u"PartNumber"_s);
    store(u"InvoiceNumber"_s, u"InvoiceNumber"_s, u"1042"_s);
    start();
    frmPrintOptions &options = frmPrintOptions::instance();
    EXPECT_EQ(options.LeftMargin()->currentText(), u"2.00 inch"_s);
    EXPECT_FALSE(options.chkGridlines()->isChecked());
    EXPECT_FALSE(options.Option1()->isChecked());

    EXPECT_EQ(table().InventorySourceFile(), programPath(u"Stock.VSF"_s));
    EXPECT_EQ(table().InventoryPartNumberField(), u"PartNumber"_s);
    EXPECT_EQ(table().InventoryRetailPriceField(), QString());
    EXPECT_EQ(state().LastInvoiceNumber, u"1042"_s);
    // The remembered source is not loaded into any window.
    EXPECT_TRUE(child(1)->Text9()->text().isEmpty());
    EXPECT_TRUE(child(1)->cmdFileOpen()->isEnabled());

    // The close writes the current inventory back, the never-stored one as "".
    table().setCurrentInventory(programPath(u"Other.VSF"_s), u"PartNumber"_s, QString());
    mainForm().close();
    flush();
    EXPECT_EQ(Module1::MainForm(), nullptr);
    EXPECT_EQ(stored(u"InventoryDB"_s, u"SourceFile"_s), programPath(u"Other.VSF"_s));
    EXPECT_EQ(stored(u"InventoryDB"_s, u"PartNumber"_s), u"PartNumber"_s);
    EXPECT_EQ(stored(u"InventoryDB"_s, u"RetailPrice"_s), QString());
}

// The ports the other windows reach: the main window's own, and those of the windows that load on
// first touch, which give what their controls show at that moment.
TEST_F(FrameTest, WindowsOfferTheirPortsFromTheStart)
{
    class FakeTutorial final : public Tutorial {
    public:
        void Show() override { ++shown; }
        int shown = 0;
    } tutorial;
    store(u"Preferences"_s, u"Text1"_s, u"GST"_s);
    store(u"UserInfo"_s, u"CompName"_s, u"Brandt Supply"_s);
    // A port a test filled before the start is kept.
    state().setPort<Tutorial>(&tutorial);
    startShowingSplash(); // its end would open the tutorial window for this nameless user

    EXPECT_EQ(state().port<QuoteWorkspace>(), static_cast<QuoteWorkspace *>(&mainForm()));
    ASSERT_NE(state().port<TaxesAndLabour>(), nullptr);
    EXPECT_FALSE(frmPreferences::isLoaded());
    EXPECT_EQ(state().port<TaxesAndLabour>()->values().tax1Name, u"GST"_s);
    ASSERT_TRUE(frmPreferences::isLoaded());
    EXPECT_FALSE(frmPreferences::instance().isVisible());
    frmPreferences::instance().mskRate()->setText(u"42.50"_s);
    EXPECT_EQ(state().port<TaxesAndLabour>()->values().labourRate, u"42.50"_s);
    ASSERT_NE(state().port<UserRecord>(), nullptr);
    EXPECT_EQ(state().port<UserRecord>()->values().CompName, u"Brandt Supply"_s);
    state().port<Tutorial>()->Show();
    EXPECT_EQ(tutorial.shown, 1);
    EXPECT_FALSE(frmQuickStart::isLoaded());

    Module1::Shutdown();
    EXPECT_EQ(state().port<QuoteWorkspace>(), nullptr);
    EXPECT_EQ(state().port<TaxesAndLabour>(), nullptr);
}

// A damaged settings file is told before the program reads it; the program starts on empty
// settings and the file is kept aside whole.
TEST_F(FrameTest, ADamagedSettingsFileIsToldAtStart)
{
    store(u"InvoiceNumber"_s, u"InvoiceNumber"_s, u"1004"_s);
    const QString file = AppContext::instance().settingsFile(u"Varnol"_s);
    QFile settings(file);
    ASSERT_TRUE(settings.open(QIODevice::Append));
    settings.write(QByteArray("\0\x01\xff\xfe garbage", 13));
    settings.close();
    dialogs.expectMessage(u"The settings file\r\n"_s + file +
                              u"\r\nis damaged and cannot be read: The file is not text.\r\n\r\n"
                              u"It was kept as Varnol.ini.damaged-2026-12-14 in the same folder, and Varnol "
                              u"starts with empty settings."_s,
                          Buttons::OK, Icon::Exclamation, u"Varnol"_s);
    start();
    dialogs.verify();
    EXPECT_EQ(state().LastInvoiceNumber, QString());
    EXPECT_TRUE(QFile::exists(file + u".damaged-2026-12-14"_s));
}

TEST_F(FrameTest, TenQuoteWindowsAtMost)
{
    start();
    frmMain &main = mainForm();
    for (int i = 2; i <= 10; ++i) {
        main.mnuFileNew_Click();
        EXPECT_EQ(activeNumber(), i);
        EXPECT_EQ(child(i)->windowTitle(), u"VDoc"_s + QString::number(i));
    }
    EXPECT_EQ(table().entryCount(), 10);

    dialogs.expectMessage(kLimit, Buttons::OK, Icon::None, u"Varnol"_s);
    main.mnuFileNew_Click();
    dialogs.expectMessage(kLimit, Buttons::OK, Icon::Information, u"Varnol"_s);
    main.mnuFileOpen_Click();
    dialogs.expectMessage(kLimit, Buttons::OK, Icon::None, u"Varnol"_s);
    main.tbToolBar_ButtonClick(u"New"_s);
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 10);
    EXPECT_EQ(table().entryCount(), 10);

    // Closing any one makes room again, and its number is used again.
    child(7)->close();
    flush();
    main.mnuFileNew_Click();
    EXPECT_EQ(activeNumber(), 7);
    EXPECT_EQ(table().entryCount(), 10);
}

TEST_F(FrameTest, FreeNumbersAreReusedLowestFirst)
{
    start();
    frmMain &main = mainForm();
    for (int i = 2; i <= 5; ++i) {
        main.mnuFileNew_Click();
    }
    // Window 2 had changes that were discarded.
    child(2)->quote().setChanged(true);
    dialogs.expectMessage(
        u"The text in the Detail Grid named VDoc2 has changed.\rDo you want to save the changes?"_s,
        Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::No);
    child(4)->close();
    child(2)->close();
    flush();
    EXPECT_EQ(openNumbers(), (QList<int>{1, 3, 5}));

    main.mnuFileNew_Click();
    EXPECT_EQ(activeNumber(), 2);
    EXPECT_EQ(child(2)->windowTitle(), u"VDoc2"_s);
    EXPECT_FALSE(table().Changed(2));
    main.mnuFileNew_Click();
    EXPECT_EQ(activeNumber(), 4);
    main.mnuFileNew_Click();
    EXPECT_EQ(activeNumber(), 6);
    EXPECT_EQ(table().entryCount(), 6);
}

TEST_F(FrameTest, FileCloseAndTheActiveWindow)
{
    start();
    frmMain &main = mainForm();
    main.mnuFileNew_Click();
    main.mnuFileNew_Click();
    main.mdiArea()->setActiveSubWindow(child(2));
    main.mdiArea()->setActiveSubWindow(child(3));
    // The window used before the closed one comes forward.
    main.mnuFileClose_Click();
    flush();
    EXPECT_EQ(activeNumber(), 2);
    main.mdiArea()->setActiveSubWindow(child(1));
    main.mnuFileClose_Click();
    flush();
    EXPECT_EQ(openNumbers(), QList<int>{2});
    main.mnuFileClose_Click();
    flush();
    EXPECT_TRUE(openNumbers().isEmpty());
    EXPECT_FALSE(table().AnyChildOpen());

    // With none open, File > Close makes one and closes it again.
    main.mnuFileClose_Click();
    flush();
    EXPECT_TRUE(openNumbers().isEmpty());
    // The active-window question makes a window when none is open.
    EXPECT_EQ(activeNumber(), 1);
    EXPECT_EQ(openNumbers(), QList<int>{1});
}

TEST_F(FrameTest, FileOpenAsksFirstThenOpensIntoANewWindow)
{
    start();
    frmMain &main = mainForm();
    const QString path = quoteFile(programPath(u"Data/Smith.VTS"_s), u"Widget"_s);

    dialogs.expectMessage(kFirstUse, Buttons::OKCancel, Icon::Information, u"Varnol"_s, Answer::Cancel);
    main.mnuFileOpen_Click();
    EXPECT_EQ(openNumbers(), QList<int>{1});

    dialogs.expectMessage(kFirstUse, Buttons::OKCancel, Icon::Information, u"Varnol"_s, Answer::OK);
    dialogs.expectOpenFile(path, [this](const ui::FileDialogRequest &r) {
        EXPECT_EQ(r.title, u"Open"_s);
        EXPECT_EQ(r.filter, u"Varnol file (*.VTS)|*.VTS"_s);
        EXPECT_EQ(r.folder, programPath(u"Data"_s));
    });
    main.mnuFileOpen_Click();
    EXPECT_EQ(openNumbers(), (QList<int>{1, 2}));
    EXPECT_EQ(activeNumber(), 2);
    EXPECT_EQ(child(2)->windowTitle(), path.toUpper());
    EXPECT_EQ(table().ChildQuoteFile(2), path);
    EXPECT_FALSE(table().Changed(2));
    child(2)->vaSpread2()->setCol(1);
    child(2)->vaSpread2()->setRow(1);
    EXPECT_EQ(child(2)->vaSpread2()->Text(), u"Widget"_s);
    EXPECT_EQ(child(1)->windowTitle(), u"VDoc1"_s);
    EXPECT_EQ(table().ChildQuoteFile(1), QString());

    // With two entries no question comes; a cancelled dialog is silent and starts at the file
    // chosen last.
    dialogs.expectOpenFile(std::nullopt,
                           [&path](const ui::FileDialogRequest &r) { EXPECT_EQ(r.fileName, path); });
    main.mnuFileOpen_Click();
    EXPECT_EQ(openNumbers(), (QList<int>{1, 2}));
}

TEST_F(FrameTest, AQuoteFileThatDoesNotLoadIsReported)
{
    start();
    frmMain &main = mainForm();
    main.mnuFileNew_Click();
    QFile damaged(programPath(u"Data/Broken.VTS"_s));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a sheet");
    damaged.close();

    vaSpread reader;
    ASSERT_FALSE(reader.LoadSheetFile(damaged.fileName()));
    dialogs.expectOpenFile(damaged.fileName());
    dialogs.expectMessage(u"75 Description: "_s + reader.fileError() + u"Source: Varnol"_s, Buttons::OK,
                          Icon::Critical, u"Varnol"_s);
    main.mnuFileOpen_Click();
    flush();
    // No window is left holding the path, and its number is free again.
    EXPECT_EQ(openNumbers(), (QList<int>{1, 2}));
    for (int n = 1; n <= QuoteWindowTable::MaxChildForms; ++n) {
        EXPECT_TRUE(table().ChildQuoteFile(n).isEmpty());
    }
    EXPECT_EQ(table().FindFreeChild(), 3);
}

TEST_F(FrameTest, ClosingTheProgramAsksEachChangedWindowInTurn)
{
    start();
    frmMain &main = mainForm();
    main.mnuFileNew_Click();
    main.mnuFileNew_Click();
    child(1)->quote().setChanged(true);
    child(3)->quote().setChanged(true);
    const QString q1 =
        u"The text in the Detail Grid named VDoc1 has changed.\rDo you want to save the changes?"_s;
    const QString q3 =
        u"The text in the Detail Grid named VDoc3 has changed.\rDo you want to save the changes?"_s;

    // Cancel at the second window keeps every window and the program.
    dialogs.expectMessage(q1, Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::No);
    dialogs.expectMessage(q3, Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::Cancel);
    EXPECT_FALSE(main.close());
    flush();
    ASSERT_NE(Module1::MainForm(), nullptr);
    EXPECT_EQ(openNumbers(), (QList<int>{1, 2, 3}));

    // No to both ends the program.
    dialogs.expectMessage(q1, Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::No);
    dialogs.expectMessage(q3, Buttons::YesNoCancel, Icon::None, u"Varnol"_s, Answer::No);
    main.mnuFileExit_Click();
    flush();
    EXPECT_EQ(Module1::MainForm(), nullptr);
    EXPECT_EQ(table().entryCount(), 0);
}

TEST_F(FrameTest, ProgramEndDiscardsOtherWindowsWithoutAsking)
{
    start();
    ASSERT_TRUE(UserInfo::instance().isVisible());
    UserInfo::instance().txtFirstName()->setText(u"Typed but never saved"_s);
    mainForm().close();
    flush();
    EXPECT_FALSE(UserInfo::isLoaded());
    EXPECT_FALSE(frmQuickStart::isLoaded());
    EXPECT_FALSE(frmPrintOptions::isLoaded());
    EXPECT_EQ(stored(u"UserInfo"_s, u"FirstName"_s), QString());
}

TEST_F(FrameTest, MenuTreeAndToolbar)
{
    start();
    const frmMain &main = mainForm();
    struct Item {
        QString name;
        QString caption;
        QString shortcut;
        bool enabled;
    };
    const QList<Item> items{
        {u"mnuFileNew"_s, u"&New"_s, u"Ctrl+N"_s, true},
        {u"mnuFileOpen"_s, u"&Open"_s, u"Ctrl+O"_s, true},
        {u"mnuFileClose"_s, u"&Close"_s, {}, true},
        {u"mnuFileSave"_s, u"&Save"_s, {}, true},
        {u"mnuFileSaveAs"_s, u"Save &As..."_s, {}, true},
        {u"mnuFilePrintDetailGrid"_s, u"Detail Grid"_s, {}, true},
        {u"mnuFilePrintMasterGrid"_s, u"Master Grid"_s, {}, true},
        {u"mnuFileExit"_s, u"E&xit"_s, {}, true},
        {u"mnuEditCut"_s, u"Cu&t"_s, u"Ctrl+X"_s, true},
        {u"mnuEditCopy"_s, u"&Copy"_s, u"Ctrl+C"_s, true},
        {u"mnuEditPaste"_s, u"&Paste"_s, u"Ctrl+V"_s, true},
        {u"mnuViewZoomMasterGrid"_s, u"Master Grid"_s, {}, true},
        {u"mnuViewCalculator"_s, u"Windows Calculator"_s, {}, true},
        {u"mnuViewMendrel"_s, u"Vadoruzo Raradav"_s, {}, true},
        {u"mnuViewPreferences"_s, u"Preferences"_s, {}, true},
        {u"mnuViewPrintOptions"_s, u"Print Options"_s, {}, true},
        {u"mnuViewFormsPreview"_s, u"Preview"_s, {}, true},
        {u"mnuViewFormsPrintAll"_s, u"Print All"_s, {}, true},
        {u"mnuWindowCascade"_s, u"&Cascade"_s, {}, true},
        {u"mnuWindowTileHorizontal"_s, u"Tile &Horizontal"_s, {}, true},
        {u"mnuWindowTileVertical"_s, u"Tile &Vertical"_s, {}, true},
        {u"mnuWindowArrangeIcons"_s, u"&Arrange Icons"_s, {}, true},
        {u"mnuHelpSearch"_s, u"&Search For Help On..."_s, {}, true},
        {u"mnuHelpQuickStartTutorial"_s, u"QuickStart Tutorial..."_s, {}, true},
        {u"mnuHelpAbout"_s, u"&About "_s, {}, true},
    };
    for (const Item &item : items) {
        const QAction *a = main.menuItem(item.name);
        ASSERT_NE(a, nullptr) << item.name.toStdString();
        EXPECT_EQ(a->text(), item.caption) << item.name.toStdString();
        EXPECT_EQ(a->shortcut().toString(), item.shortcut) << item.name.toStdString();
        EXPECT_EQ(a->isEnabled(), item.enabled) << item.name.toStdString();
    }
    EXPECT_EQ(main.menu(u"mnuViewForms"_s)->title(), u"Forms "_s);
    EXPECT_EQ(main.menu(u"mnuFilePrint"_s)->title(), u"&Print..."_s);
    QStringList top;
    for (const QMenu *m : {main.menu(u"mnuFile"_s), main.menu(u"mnuEdit"_s), main.menu(u"mnuView"_s),
                           main.menu(u"mnuWindow"_s), main.menu(u"mnuHelp"_s)}) {
        top.append(m->title());
    }
    EXPECT_EQ(top, (QStringList{u"&File"_s, u"&Edit"_s, u"&View"_s, u"&Window"_s, u"&Help"_s}));

    QStringList keys;
    for (const QAction *a : main.tbToolBar()->actions()) {
        keys.append(a->isSeparator() ? u"|"_s : a->objectName() + (a->isEnabled() ? u""_s : u"-"_s));
        if (!a->isSeparator()) {
            EXPECT_EQ(a->toolTip(), a->objectName());
            EXPECT_TRUE(main.imlIcons().contains(a->objectName()));
        }
    }
    EXPECT_EQ(keys, (QStringList{u"New"_s, u"Open"_s, u"Save"_s, u"|"_s, u"Copy"_s, u"Cut"_s, u"Paste"_s,
                                 u"Help"_s}));
}

TEST_F(FrameTest, WindowMenuListsAndActivatesQuoteWindows)
{
    start();
    frmMain &main = mainForm();
    main.mnuFileNew_Click();
    QMenu *window = main.menu(u"mnuWindow"_s);
    emit window->aboutToShow();
    QList<QAction *> listed;
    for (QAction *a : window->actions()) {
        if (a->isCheckable()) {
            listed.append(a);
        }
    }
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[0]->text().endsWith(u"VDoc1"_s));
    EXPECT_TRUE(listed[1]->isChecked());
    listed[0]->trigger();
    EXPECT_EQ(activeNumber(), 1);
}

TEST_F(FrameTest, ArrangementsTileTheWindows)
{
    start();
    frmMain &main = mainForm();
    main.resize(1200, 900);
    main.mnuFileNew_Click();
    main.mnuFileNew_Click();
    const QRect area = main.mdiArea()->viewport()->rect();

    main.mnuWindowTileVertical_Click();
    int left = 0;
    for (int n = 1; n <= 3; ++n) {
        const QRect g = child(n)->geometry();
        EXPECT_EQ(g.left(), left);
        EXPECT_EQ(g.height(), area.height());
        left = g.right() + 1;
    }
    EXPECT_EQ(left, area.width());

    main.mnuWindowTileHorizontal_Click();
    int top = 0;
    for (int n = 1; n <= 3; ++n) {
        const QRect g = child(n)->geometry();
        EXPECT_EQ(g.top(), top);
        EXPECT_EQ(g.width(), area.width());
        top = g.bottom() + 1;
    }
    EXPECT_EQ(top, area.height());

    main.mnuWindowCascade_Click();
    EXPECT_LT(child(1)->geometry().top(), child(3)->geometry().top());
}

TEST_F(FrameTest, QuoteWindowsOpenLargeEnoughForBothGridsOrMaximisedOnASmallScreen)
{
    start();
    frmMain &main = mainForm();
    main.showNormal();
    main.resize(1366, 768 - 60); // a laptop screen less the desktop's panel and the title bar
    QApplication::processEvents();
    const QRect area = main.mdiArea()->viewport()->rect();
    main.mnuFileNew_Click();
    // Quote window 1, made before the frame had its size, and a new one alike: as large as the
    // area allows, with room to cascade the next ones.
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        frmVDoc *w = child(n);
        EXPECT_TRUE(area.contains(w->geometry()));
        EXPECT_GT(w->width(), area.width() * 4 / 5);
        EXPECT_GT(w->height(), area.height() * 3 / 4);
        // Both grids show rows enough to work in: a found item among its neighbours, a quote of
        // several items with its totals.
        for (const auto &[grid, rows] : {std::pair{w->vaSpread1(), 5}, std::pair{w->vaSpread2(), 8}}) {
            const QTableView *view = grid->view();
            EXPECT_GE(view->indexAt(QPoint(0, view->viewport()->height() - 1)).row() + 1, rows)
                << grid->objectName().toStdString();
            EXPECT_GE(view->columnAt(view->viewport()->width() - 1) + 1, 10)
                << grid->objectName().toStdString();
        }
    }

    // An area that cannot hold the window's design size: the new window opens maximised.
    main.resize(700, 480);
    QApplication::processEvents();
    main.mnuFileNew_Click();
    EXPECT_TRUE(child(3)->isMaximized());
}

TEST_F(FrameTest, TenWindowsCascadeAsTheyOpenScrollWhenTiledAndFitWhenCascaded)
{
    start();
    frmMain &main = mainForm();
    for (int i = 0; i < 9; ++i) {
        main.mnuFileNew_Click();
    }
    // Each new window opens a step below and right of the one before it, on a place of its own.
    const QPoint step = child(2)->pos() - child(1)->pos();
    EXPECT_GT(step.x(), 0);
    EXPECT_EQ(step.x(), step.y());
    QList<QPoint> places;
    for (int n = 1; n <= 10; ++n) {
        EXPECT_FALSE(places.contains(child(n)->pos())) << n;
        places.append(child(n)->pos());
    }

    // Tiled, each window is smaller than its controls, and scrolls to the lowest of them.
    main.mnuWindowTileHorizontal_Click();
    QApplication::processEvents();
    for (int n = 1; n <= 10; ++n) {
        frmVDoc *w = child(n);
        auto *scroll = w->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << n;
        scroll->ensureWidgetVisible(w->Text2());
        const QRect shown(w->Text2()->mapTo(scroll->viewport(), QPoint(0, 0)), w->Text2()->size());
        const QRect viewport = scroll->viewport()->rect();
        EXPECT_TRUE(viewport.top() <= shown.top() && shown.bottom() <= viewport.bottom()) << n;
        EXPECT_TRUE(viewport.intersects(shown)) << n;
    }

    // Cascaded after tiling, every window lies within the frame.
    main.mnuWindowCascade_Click();
    const QRect area = main.mdiArea()->viewport()->rect();
    for (int n = 1; n <= 10; ++n) {
        EXPECT_TRUE(area.contains(child(n)->geometry()))
            << n << ": " << child(n)->x() << "," << child(n)->y() << " " << child(n)->width() << "x"
            << child(n)->height() << " in " << area.width() << "x" << area.height();
    }
    // The window used last is in front.
    EXPECT_EQ(main.mdiArea()->currentSubWindow(), child(10));
    EXPECT_EQ(child(10)->pos(), area.topLeft() + 9 * step);
}

TEST_F(FrameTest, CalculatorIsTheFirstFoundOnThePath)
{
    start();
    frmMain &main = mainForm();
    const QByteArray savedPath = qgetenv("PATH");
    const QString bin = tempDir.filePath(u"bin"_s);
    QDir().mkpath(bin);
    qputenv("PATH", QFile::encodeName(bin));

    dialogs.expectMessage(u"Calculator program [Calc.exe] is listed in the Windows Directory. "
                          "Cannot find the Windows directory on the current drive, "
                          "therefore, the calculator will not be available."_s,
                          Buttons::OK, Icon::Information, u"Varnol"_s);
    main.mnuViewCalculator_Click();
    EXPECT_TRUE(dialogs.startedPrograms.isEmpty());

    // Two calculators: the one listed first wins.
    for (const auto &name : {u"xcalc"_s, u"galculator"_s}) {
        QFile program(bin + u'/' + name);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    main.mnuViewCalculator_Click();
    ASSERT_EQ(dialogs.startedPrograms.size(), 1);
    EXPECT_EQ(dialogs.startedPrograms[0].first, bin + u"/galculator"_s);

    dialogs.programsStart = false;
    dialogs.expectMessage(u"53 File not found"_s, Buttons::OK, Icon::Critical,
                          u"frmMain.mnuViewCalculator"_s);
    main.mnuViewCalculator_Click();
    qputenv("PATH", savedPath);
}

TEST_F(FrameTest, HelpSearchOpensTheKeywordIndexOrSaysThereIsNone)
{
    start();
    ASSERT_FALSE(QFileInfo::exists(frmMain::helpFolder())) << frmMain::helpFolder().toStdString();
    dialogs.expectMessage(
        u"Unable to display Help Contents. There is no Help associated with this project."_s, Buttons::OK,
        Icon::Information, u"Varnol"_s);
    mainForm().tbToolBar_ButtonClick(u"Help"_s);

    shipHelp();
    mainForm().menuItem(u"mnuHelpSearch"_s)->trigger();
    const QWidget *helpWindow = nullptr;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"HelpWindow"_s) {
            helpWindow = w;
        }
    }
    ASSERT_NE(helpWindow, nullptr);
    EXPECT_TRUE(helpWindow->isVisible());
}

TEST_F(FrameTest, ViewAndHelpMenusShowTheirWindows)
{
    start();
    mainForm().menuItem(u"mnuViewPreferences"_s)->trigger();
    ASSERT_TRUE(frmPreferences::isLoaded());
    EXPECT_TRUE(frmPreferences::instance().isVisible());
    mainForm().menuItem(u"mnuHelpQuickStartTutorial"_s)->trigger();
    ASSERT_TRUE(frmQuickStart::isLoaded());
    EXPECT_TRUE(frmQuickStart::instance().isVisible());
}

// The tutorial stays above the main window as a window of it, and never above a dialog: it is not
// kept above every window, so a dialog opened later stands above it. Its buttons move it while
// Preferences is open: >> to the right edge of the screen, << to the left.
TEST_F(FrameTest, TheTutorialStaysAboveTheMainWindowButNeverAboveADialog)
{
    store(u"UserInfo"_s, u"LastName"_s, u"Brandt"_s);
    start();
    frmMain &main = mainForm();
    main.menuItem(u"mnuHelpQuickStartTutorial"_s)->trigger();
    main.menuItem(u"mnuViewPreferences"_s)->trigger();
    frmQuickStart &tutorial = frmQuickStart::instance();
    ASSERT_TRUE(tutorial.isVisible());
    ASSERT_TRUE(frmPreferences::instance().isVisible());
    EXPECT_FALSE(tutorial.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_NE(tutorial.windowHandle(), nullptr);
    EXPECT_EQ(tutorial.windowHandle()->transientParent(), main.windowHandle());

    const QRect screen = tutorial.screen()->geometry();
    testsupport::click(tutorial.cmdLeft());
    EXPECT_LT(tutorial.frameGeometry().left(), screen.left() + screen.width() / 10);
    testsupport::click(tutorial.cmdRight());
    EXPECT_EQ(tutorial.frameGeometry().right(), screen.right());
    EXPECT_TRUE(frmPreferences::instance().isVisible());
}

TEST_F(FrameTest, PrintOptionsShowsForTheActiveWindow)
{
    start();
    frmMain &main = mainForm();
    main.mnuFileNew_Click();
    main.mnuFileClose_Click();
    main.mnuFileClose_Click();
    flush();
    // With no quote window open, one is made first.
    main.mnuViewPrintOptions_Click();
    EXPECT_EQ(table().CurrentFormNum(), 1);
    EXPECT_EQ(openNumbers(), QList<int>{1});
    EXPECT_TRUE(frmPrintOptions::instance().isVisible());
}

} // namespace

namespace {

// File > Print... > Detail Grid prints the active quote's grid with the print options the start
// put in (default margins, grid lines, border, column headers, the printer's orientation), and
// the print closes the print options window.
TEST_F(FrameTest, FilePrintPrintsTheActiveQuotesGrid)
{
    store(u"UserInfo"_s, u"LastName"_s, u"Brandt"_s);
    start();
    frmMain &main = mainForm();
    ui::PrintDialogResult ok;
    ok.accepted = true;
    dialogs.expectPrint(ok);
    main.menuItem(u"mnuFilePrintDetailGrid"_s)->trigger();
    flush();
    ASSERT_EQ(printedJobs().size(), 1);
    EXPECT_EQ(testsupport::pdfPageCount(printedJobs().constFirst()), 1);
    EXPECT_FALSE(frmPrintOptions::isLoaded());
}

// Print options saved as they come, with only a header typed: every print after it prints. A margin
// left empty takes the default the start puts in (1.00 inch above and below, .75 inch at the
// sides), and with no orientation chosen the grid prints in the printer's orientation.
TEST_F(FrameTest, PrintOptionsSavedWithOnlyAHeaderStillPrint)
{
    store(u"UserInfo"_s, u"LastName"_s, u"Brandt"_s);
    start();
    frmMain &main = mainForm();
    const auto openOptions = [&main] {
        main.menuItem(u"mnuViewPrintOptions"_s)->trigger();
        return &frmPrintOptions::instance();
    };
    // The start's defaults are not stored: Cancel, and the window opens again on the settings.
    testsupport::click(openOptions()->cmdCancel());
    flush();
    frmPrintOptions *options = openOptions();
    ASSERT_TRUE(options->TopMargin()->currentText().isEmpty());
    ASSERT_TRUE(testsupport::focus(options->Text1()));
    testsupport::typeText(u"Acme Supply"_s);
    testsupport::click(options->cmdSaveSettings());
    flush();

    const vaSpread *grid = child(1)->vaSpread2();
    ui::PrintDialogResult ok;
    ok.accepted = true;
    const struct {
        QString topMargin; // typed into the top margin box before saving ("" leaves the box as it is)
        int top;
    } cases[] = {{QString(), 1440}, {QString(), 1440}, {u".5 inch"_s, 720}};
    for (const auto &c : cases) {
        if (!c.topMargin.isEmpty()) {
            options = openOptions();
            ASSERT_TRUE(testsupport::focus(options->TopMargin()));
            testsupport::typeText(c.topMargin);
            testsupport::click(options->cmdSaveSettings());
            flush();
        }
        const qsizetype printed = printedJobs().size();
        dialogs.expectPrint(ok);
        main.menuItem(u"mnuFilePrintDetailGrid"_s)->trigger();
        flush();
        EXPECT_EQ(printedJobs().size(), printed + 1) << c.top;
        EXPECT_TRUE(grid->PrintHeader().startsWith(u"/c Acme Supply /r "_s))
            << grid->PrintHeader().toStdString();
        EXPECT_EQ((QList<int>{grid->PrintMarginTop(), grid->PrintMarginBottom(), grid->PrintMarginLeft(),
                              grid->PrintMarginRight()}),
                  (QList<int>{c.top, 1440, 1080, 1080}));
        EXPECT_FALSE(frmPrintOptions::isLoaded());
    }
}

} // namespace
