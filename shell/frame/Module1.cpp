#include "shell/frame/Module1.h"

#include "components/help/Help.h"
#include "invoice/frmPrintOptions.h"
#include "shell/common/AppContext.h"
#include "shell/common/SettingsCommand.h"
#include "shell/frame/Module2.h"
#include "shell/frame/frmMain.h"
#include "shell/windows/UserInfo.h"
#include "shell/windows/frmPreferences.h"
#include "shell/windows/frmQuickStart.h"
#include "shell/windows/frmSplash.h"

#include <QApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace Module1 {

QString LastInvoiceNumber;

namespace {

QPointer<frmMain> g_mainForm;

// Every window other than the main window that may be loaded, destroyed without its closing steps.
void discardWindows()
{
    frmSplash::discard();
    frmQuickStart::discard();
    UserInfo::discard();
    frmPreferences::discard();
    frmPrintOptions::discard();
    help::closeHelp();
}

} // namespace

frmMain *MainForm()
{
    return g_mainForm.data();
}

Registry &RegInventoryDB()
{
    return AppContext::instance().sharedRegistry(u"RegInventoryDB"_s);
}

Registry &RegInvoiceNumber()
{
    return AppContext::instance().sharedRegistry(u"RegInvoiceNumber"_s);
}

void Main()
{
    // A damaged settings file is told and kept aside before anything reads the settings.
    SettingsCommand::checkAtStart(AppContext::instance().programTitle());
    // 1. The main window, loaded and shown maximised with quote window 1.
    g_mainForm = new frmMain();
    g_mainForm->setAttribute(Qt::WA_DeleteOnClose);
    g_mainForm->Form_Load();
    g_mainForm->showMaximized();

    // 2. Here the contacts window is shown, which reopens the contact database.
    // 3. From here on a step that fails is passed over.
    // 4.-5. Here invoice forms held over from the last session are offered for printing.

    // 6. The splash; its timer opens the first-run windows.
    frmSplash::showAtStart();
}

void End()
{
    discardWindows();
    Module2::clearTable();
    LastInvoiceNumber.clear();
    // The main window is closing (it deletes itself once its close has finished).
    g_mainForm.clear();
    QCoreApplication::quit();
}

void Shutdown()
{
    discardWindows();
    if (g_mainForm) {
        delete g_mainForm.data();
    }
    Module2::clearTable();
    LastInvoiceNumber.clear();
}

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Varnol"_s);
    // The program ends when the main window has closed, whatever else is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    AppContext::instance().start(u"Varnol"_s);
    Main();
    const int rc = QApplication::exec();
    Shutdown();
    return rc;
}

} // namespace Module1
