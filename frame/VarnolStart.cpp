#include "frame/VarnolStart.h"

#include "contacts/frmDocument.h"
#include "frame/frmMain.h"
#include "invoice/Sale.h"
#include "invoice/frmFormsDialog.h"
#include "invoice/frmPrintOptions.h"
#include "letter/frmCover.h"
#include "shell/api/Correspondence.h"
#include "shell/api/GridPrinting.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"
#include "shell/common/LoadedWindow.h"
#include "shell/common/SettingsCommand.h"
#include "shell/documents/ContactDocument.h"
#include "shell/documents/PriceList.h"
#include "windows/UserInfo.h"
#include "windows/frmPreferences.h"
#include "windows/frmQuickStart.h"
#include "windows/frmSplash.h"

#include <QApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace Module1 {

namespace {

// The main window while it is open.
QPointer<frmMain> &mainForm()
{
    static QPointer<frmMain> form;
    return form;
}

// The windows that load on first touch offer their ports from the start; a port already filled
// (a test's fake) is left as it is.
void offerPorts()
{
    ProgramState &state = programState();
    if (state.port<TaxesAndLabour>() == nullptr) {
        state.setPort(&frmPreferences::port());
    }
    if (state.port<UserRecord>() == nullptr) {
        state.setPort(&UserInfo::port());
    }
    if (state.port<Tutorial>() == nullptr) {
        state.setPort(&frmQuickStart::port());
    }
    if (state.port<Correspondence>() == nullptr) {
        state.setPort(&frmDocument::port());
    }
    if (state.port<GridPrinting>() == nullptr) {
        state.setPort(&frmPrintOptions::port());
    }
    if (state.port<LetterWindow>() == nullptr) {
        state.setPort(&frmCover::port());
    }
    if (state.port<FormFields>() == nullptr) {
        state.setPort(&frmFormsDialog::port());
    }
}

} // namespace

frmMain *MainForm()
{
    return mainForm().data();
}

void Main()
{
    // A damaged settings file is told and kept aside before anything reads the settings.
    SettingsCommand::checkAtStart(AppContext::instance().programTitle());
    offerPorts();

    // 1. The main window, loaded and shown maximised with quote window 1.
    mainForm() = new frmMain();
    mainForm()->setAttribute(Qt::WA_DeleteOnClose);
    // Every window without a picture of its own (message boxes, dialogs) shows the program's.
    QApplication::setWindowIcon(mainForm()->windowIcon());
    mainForm()->Form_Load();
    mainForm()->showMaximized();

    // 2. The contacts window, whose load reopens the contact database and tells when it cannot.
    programState().port<Correspondence>()->Show();
    // 3.-5. What a stopped run left of its sales is finished: the stock they recorded is taken off,
    // and invoices held over from the last session (and any a stopped run left in the contact
    // database) are offered for printing. It works on the database the contacts window opened,
    // through its document, and never opens the file on its own.
    sale::finishStopped(programState().port<Correspondence>()->document());

    // 6. The splash; its timer opens the first-run windows.
    frmSplash::showAtStart();
}

void End()
{
    // A price list still being written back ends first: its failure is told, nothing is cut off.
    PriceList::finishAllSaves();
    loadedwindows::discardAll();
    programState().reset();
    // The main window is closing (it deletes itself once its close has finished).
    mainForm().clear();
    QCoreApplication::quit();
}

void Shutdown()
{
    PriceList::finishAllSaves();
    loadedwindows::discardAll();
    if (mainForm()) {
        delete mainForm().data();
    }
    programState().reset();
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
