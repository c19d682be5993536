#include "frame/VarnolStart.h"

#include "components/basic/BasicError.h"
#include "components/basic/Checkpoints.h"
#include "components/ui/Dialogs.h"
#include "contacts/frmDocument.h"
#include "frame/frmMain.h"
#include "invoice/HeldForms.h"
#include "invoice/SaleNote.h"
#include "invoice/frmFormsDialog.h"
#include "invoice/frmPrintOptions.h"
#include "letter/frmCover.h"
#include "quote/SalePlan.h"
#include "shell/api/Correspondence.h"
#include "shell/api/GridPrinting.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"
#include "shell/common/LoadedWindow.h"
#include "shell/common/SettingsCommand.h"
#include "shell/documents/ContactDocument.h"
#include "shell/documents/PriceList.h"
#include "shell/documents/SalesStore.h"
#include "windows/UserInfo.h"
#include "windows/frmPreferences.h"
#include "windows/frmQuickStart.h"
#include "windows/frmSplash.h"

#include <QApplication>
#include <QFileInfo>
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

// The sales a stopped run recorded in the open contact database `contacts` but did not write off
// their price list: their stock is taken off now, each by one run only (the one that takes it
// over), and never twice. Without an open database nothing is done: the contacts window has told
// why, and the sales wait for a start that opens it.
void lowerStockOfStoppedSales(const std::shared_ptr<ContactDocument> &contacts)
{
    if (!contacts) {
        return;
    }
    const QString session = heldforms::session();
    QStringList told;
    QStringList unsold;
    try {
        salesstore::SalesStore store(contacts);
        for (const salenote::Stopped &sale : salenote::takeStopped()) {
            if (!store.recordedBy(sale.session, sale.quoteFile)) {
                unsold.append(QFileInfo(sale.quoteFile).fileName() + u" for "_s + sale.client);
            }
        }
        for (const salesstore::StockToLower &sale : store.stockToLower()) {
            // A run that still runs lowers its own; another took over first when the claim fails.
            if (sale.session != session && (!heldforms::runEnded(sale.session) ||
                                            !store.takeOverStock(sale.record, sale.session, session))) {
                continue;
            }
            basic::checkpoint("stock.taken");
            const saleplan::StockResult result = saleplan::lowerStock(sale.stock);
            const QString list = QFileInfo(sale.stock.priceList).fileName();
            const QString invoice = u"Invoice "_s + sale.number;
            if (!result.written) {
                told.append(invoice + u": the stock it sold could not be taken off "_s + list + u" ("_s +
                            result.reason + u"). Varnol tries again when it starts next."_s);
                continue;
            }
            store.setStockLowered(sale.record);
            if (result.lowered) {
                told.append(invoice + u": the stock it sold has now been taken off "_s + list + u"."_s);
            }
            if (!result.unsure.isEmpty()) {
                told.append(invoice + u": another program changed the stock of "_s +
                            result.unsure.join(u", "_s) + u" in "_s + list +
                            u" since, so Varnol cannot tell whether this sale was taken off it. Please check "
                            "that stock."_s);
            }
        }
    } catch (const basic::BasicError &e) {
        told.append(basic::errorBoxText(e));
    }
    if (!unsold.isEmpty()) {
        ui::msgBox(u"A sale was not finished before Varnol last closed: its Invoice was not recorded, so "
                   "nothing was sold and no stock was lowered."_s +
                       u"\r\n"_s + unsold.join(u"\r\n"_s),
                   ui::Buttons::OK, ui::Icon::Information);
    }
    if (!told.isEmpty()) {
        ui::msgBox(u"Varnol was stopped during a sale, after its Invoice was recorded."_s + u"\r\n"_s +
                       told.join(u"\r\n"_s),
                   ui::Buttons::OK, ui::Icon::Information);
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
    // 3.-5. The stock of sales a stopped run recorded is taken off; invoices held over from the
    // last session (and any a stopped run left in the contact database) are offered for printing.
    // Both work on the database the contacts window opened, through its document; none opens the
    // file on its own.
    const std::shared_ptr<ContactDocument> contacts = programState().port<Correspondence>()->document();
    lowerStockOfStoppedSales(contacts);
    heldforms::startupStep(contacts);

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
