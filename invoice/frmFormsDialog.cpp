/*
 * Runs the invoice step of a sale. The dialog keeps a sale::Sale that SetFieldValues begins. OK
 * checks the tick, that the sale still waits, and that its quote window is open and in front, then
 * asks the six questions (askAnswers) and has the sale record the invoice. Once an invoice is
 * made, the held queue's print-later choice decides what follows: the dialog stays with Preview
 * Now, Print All and Cancel shown, or it unloads and opens the oldest held form, or it turns
 * print-later on and unloads. Only the buttons unload it; the close box and Escape are refused.
 */
#include "invoice/frmFormsDialog.h"

#include "components/basic/Text.h"
#include "components/ui/Dialogs.h"
#include "invoice/HeldForms.h"
#include "invoice/HeldQueue.h"
#include "shell/api/Correspondence.h"
#include "shell/api/ProgramState.h"
#include "shell/api/QuoteFigures.h"
#include "shell/api/QuoteWorkspace.h"
#include "shell/common/AppContext.h"
#include "shell/common/OwnedWindow.h"
#include "shell/common/WindowPlace.h"
#include "shell/documents/SalesStore.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using basic::kCrLf;

namespace {

using Answers = frmFormsDialog::Answers;

// The dialog's six questions; the purchase-order number must fit the correspondence log's field.
Answers askAnswers(const ContactShown &client)
{
    // Each answer is the input box's text as typed; of the six, only the purchase-order number is
    // checked before the answers go to the sale.
    Answers a;
    a.salesPerson = ui::inputBox(u"Please enter the name of the SalesPerson"_s + kCrLf +
                                     u"whose name will appear on the Invoice."_s,
                                 u"Name Of SalesPerson"_s);
    // The prompt names the client by First and Last, which come from the default-built contact
    // when makeInvoice finds no Correspondence port.
    const QString poPrompt = u"Please enter the Purchase Order Number"_s + kCrLf +
                             u"given to you by your client "_s + client.First + u" "_s + client.Last + kCrLf +
                             u"which will appear on the Invoice."_s;
    // Asks until the number fits: an entry one character longer than kPurchaseOrderWidth brings
    // the message with both lengths and then the same prompt again, while one of exactly that
    // width is taken.
    for (;;) {
        a.purchaseOrder = ui::inputBox(poPrompt, u"Purchase Order Number"_s);
        if (a.purchaseOrder.size() <= salesstore::kPurchaseOrderWidth) {
            break;
        }
        ui::msgBox(u"The Purchase Order Number can hold at most "_s +
                       QString::number(salesstore::kPurchaseOrderWidth) + u" characters; \""_s +
                       a.purchaseOrder + u"\" has "_s + QString::number(a.purchaseOrder.size()) + u"."_s +
                       kCrLf + u"Please enter it again."_s,
                   ui::Buttons::OK, ui::Icon::Exclamation);
    }
    a.dateShipped = ui::inputBox(u"Please enter the intended shipping date for the"_s + kCrLf +
                                     u"items quoted, which will appear on the Invoice."_s + kCrLf +
                                     u"Example: Month/Day/Year"_s,
                                 u"DateShipped"_s);
    a.shipVia = ui::inputBox(u"Please enter the method of shipment."_s + kCrLf +
                                 u"which will appear on the Invoice."_s + kCrLf +
                                 u"Example: Courier Name, Overnight, 1 Day, 2 Day"_s,
                             u"Shipped Via"_s);
    a.fobPoint = ui::inputBox(u"Please enter the destination to which freight is paid."_s + kCrLf +
                                  u"This is for the F.O.B. [Freight On Board] Point field of the Invoice."_s +
                                  kCrLf + u"Example: TaiWan, Toronto, New York"_s,
                              u"F.O.B Point"_s);
    a.terms =
        ui::inputBox(u"Please enter the terms of this transaction which will"_s + kCrLf +
                         u"appear on the Invoice. Example: PrePaid, COD, Certified Check, 30 Days, 60 Days, "
                         "90 Days"_s,
                     u"TERMS"_s);
    return a;
}

// The sale as a quote window reaches it.
class FormsPort final : public FormFields {
public:
    // Forwards straight to sale::sell; no dialog object is involved in this call.
    void sell(const SaleWindow &window) override { sale::sell(window); }
};

} // namespace

FormFields &frmFormsDialog::port()
{
    // One port for the whole program, built on the first call and handed to every caller by
    // reference.
    static FormsPort port;
    return port;
}

frmFormsDialog::frmFormsDialog()
    : m_label1(new QLabel(this)), m_frame1(new QGroupBox(u"Available Forms"_s, this)),
      m_check1(new QCheckBox(u"Invoice "_s, m_frame1)), m_okButton(new QPushButton(u"OK"_s, this)),
      m_cmdCancel(new QPushButton(u"Cancel"_s, this)),
      m_cmdShowPreview(new QPushButton(u"Preview Now"_s, this)),
      m_cmdPrintAll(new QPushButton(u"Print All"_s, this))
{
    setObjectName(u"frmFormsDialog"_s);
    setWindowTitle(u"Forms"_s);
    // A fixed dialog frame: a title and a close box, no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    ownedwindows::belongToMainWindow(this);
    m_label1->setObjectName(u"Label1"_s);
    m_frame1->setObjectName(u"Frame1"_s);
    m_check1->setObjectName(u"Check1"_s);
    m_okButton->setObjectName(u"OKButton"_s);
    m_cmdCancel->setObjectName(u"cmdCancel"_s);
    m_cmdShowPreview->setObjectName(u"cmdShowPreview"_s);
    m_cmdPrintAll->setObjectName(u"cmdPrintAll"_s);

    m_label1->setText(
        u"The Invoice form is what you include with the items to be shipped giving details of the sale. "
        u"Since it "
        "is possible that one or more items in your original quote may not be available InStock, and thereby "
        "placed on BackOrder, you must complete the Invoice form in order to provide an accurate record of "
        "the "
        "sale to your client and to the 'Sale' table of the contact database.  Please check the Invoice "
        "checkbox.  Then click OK. "_s);
    m_label1->setWordWrap(true);
    m_label1->setFixedWidth(300);

    auto *frameLayout = new QVBoxLayout(m_frame1);
    frameLayout->addWidget(m_check1);

    auto *left = new QVBoxLayout;
    left->addWidget(m_label1);
    left->addWidget(m_frame1);
    left->addStretch(1);

    auto *buttons = new QVBoxLayout;
    // Auto-default is off on every button, so only OK, made the default below, answers Enter.
    for (QPushButton *b : {m_okButton, m_cmdCancel, m_cmdShowPreview, m_cmdPrintAll}) {
        b->setMinimumWidth(96);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The stretch goes in at index 2, after OK and Cancel, so Preview Now and Print All sit apart
    // at the bottom.
    buttons->insertStretch(2, 1);
    m_okButton->setDefault(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(16);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only OK shows at first; the other three appear once an invoice is made while print-later is
    // on.
    for (QPushButton *b : {m_cmdCancel, m_cmdShowPreview, m_cmdPrintAll}) {
        b->setVisible(false);
    }
    connect(m_okButton, &QPushButton::clicked, this, &frmFormsDialog::OKButton_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmFormsDialog::cmdCancel_Click);
    connect(m_cmdShowPreview, &QPushButton::clicked, this, &frmFormsDialog::cmdShowPreview_Click);
    connect(m_cmdPrintAll, &QPushButton::clicked, this, &frmFormsDialog::cmdPrintAll_Click);
    Form_Load();
}

frmFormsDialog::~frmFormsDialog() = default;

void frmFormsDialog::Form_Load()
{
    windowplace::place(this);
}

bool frmFormsDialog::SetFieldValues(const FieldValues &values, std::vector<soldstock::StockChange> stock)
{
    // When the sale's own check fails, the dialog is unloaded before false returns to the caller.
    if (!m_sale.begin(values, std::move(stock))) {
        unload();
        return false;
    }
    // A new sale's invoice comes first: the buttons for held invoices wait until it is made.
    for (QPushButton *b : {m_cmdCancel, m_cmdShowPreview, m_cmdPrintAll}) {
        b->setVisible(false);
    }
    return true;
}

void frmFormsDialog::OKButton_Click()
{
    // Without the tick, OK does nothing and shows no message.
    if (!m_check1->isChecked()) {
        return;
    }
    // A sale already recorded keeps the dialog open but refuses a second invoice.
    if (!m_sale.pending()) {
        ui::msgBox(u"The Invoice for this sale has already been made."_s + kCrLf +
                       u"Each sale makes one Invoice: click 'Sale' on a quote to make another."_s,
                   ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    ProgramState &state = programState();
    const int w = m_sale.fields().QuoteWindow;
    // No figures for the sale's window means its quote was closed. The sale is left and the dialog
    // unloads, because nothing can be made from that quote.
    if (state.figures(w) == nullptr) {
        ui::msgBox(u"The quote window of this sale has been closed, so no Invoice can be made for it."_s,
                   ui::Buttons::OK, ui::Icon::Exclamation);
        m_sale.leave();
        unload();
        return;
    }
    QuoteWorkspace *workspace = state.port<QuoteWorkspace>();
    // With no QuoteWorkspace port this check is skipped. Otherwise the sale's window must be the
    // active one, and the dialog stays open for another OK.
    if (workspace != nullptr && workspace->WhatIsActiveFormNum() != w) {
        ui::msgBox(u"The Invoice is made from the quote of this sale, in the window "_s +
                       state.figures(w)->caption() + u"."_s + kCrLf +
                       u"Bring that quote window to the front, then click OK again."_s,
                   ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    // makeInvoice has already shown its message and, for an ended sale, unloaded the dialog.
    if (!makeInvoice()) {
        return;
    }

    // Print-later was already chosen, so the new invoice waits in the held queue. The dialog
    // stays, now with the held-form buttons, so the user may preview or print.
    if (HeldQueue::instance().printLater()) {
        ui::msgBox(
            u"Earlier, you had chosen to view the forms later in the day, therefore,"_s + kCrLf +
                u"all forms will automatically be placed in the holding area. Before you can"_s + kCrLf +
                u"exit the program, you will be prompted to print off the forms."_s + kCrLf +
                u"If you've changed your mind and want to Preview the forms now,"_s + kCrLf +
                u"return to the Forms dialog box and click on 'Preview Now' button."_s + kCrLf +
                u"Or if you wish to Print all forms without Previewing, click on the PrintAll button."_s,
            ui::Buttons::OK, ui::Icon::Information);
        for (QPushButton *b : {m_cmdShowPreview, m_cmdPrintAll, m_cmdCancel}) {
            b->setVisible(true);
        }
        return;
    }
    // Yes unloads first and then opens the oldest held form, which is not this sale's invoice when
    // older forms wait.
    if (ui::msgBox(u"Do you wish to preview the forms now?"_s + kCrLf +
                       u"If yes then click on the [YES] button. If you want to wait"_s + kCrLf +
                       u"and print off all forms later in the day click [NO]."_s,
                   ui::Buttons::YesNo, ui::Icon::Information) == ui::Answer::Yes) {
        unload();
        heldforms::showOldest();
        return;
    }
    ui::msgBox(u"Your forms will be placed in a holding area. Before you can"_s + kCrLf +
                   u"exit the program, you will be prompted to print off the forms."_s,
               ui::Buttons::OK, ui::Icon::Information);
    // No turns print-later on, so the next sale's OK takes the branch above and keeps the dialog
    // open.
    HeldQueue::instance().choosePrintLater();
    unload();
}

bool frmFormsDialog::makeInvoice()
{
    Correspondence *contacts = programState().port<Correspondence>();
    // The questions still run without a Correspondence port, using a default-built contact.
    const ContactShown client = contacts != nullptr ? contacts->CurrentContact() : ContactShown{};
    const Answers answers = askAnswers(client);
    // Made goes on to preview or hold; Stopped keeps the dialog open for another OK; Ended unloads
    // it.
    switch (m_sale.record(answers)) {
    case sale::Sale::Result::Made: return true;
    case sale::Sale::Result::Stopped: return false;
    case sale::Sale::Result::Ended: unload(); return false;
    }
    // Reached only for a result outside the three cases, which is treated like Stopped.
    return false;
}

void frmFormsDialog::cmdShowPreview_Click()
{
    // An empty queue gives a message and still unloads the dialog.
    if (HeldQueue::instance().empty()) {
        ui::msgBox(u"Sorry, there are no forms to view at this time."_s, ui::Buttons::OK,
                   ui::Icon::Information);
        unload();
        return;
    }
    // As with Yes after OK, the dialog unloads before the preview opens.
    unload();
    heldforms::showOldest();
}

void frmFormsDialog::cmdPrintAll_Click()
{
    // Only a true result unloads the dialog; on false it stays up with its held-form buttons.
    if (heldforms::printAll(u"frmFormsDialog.cmdPrintAll"_s)) {
        unload();
    }
}

void frmFormsDialog::cmdCancel_Click()
{
    unload();
}

void frmFormsDialog::refuseClose()
{
    ui::msgBox(u"You cannot Cancel this dialog box.  You are committed"_s + kCrLf +
                   u"to creating an Invoice.  In doing so, you are assured accurate"_s + kCrLf +
                   u"sales records."_s,
               ui::Buttons::OK, ui::Icon::Exclamation);
}

void frmFormsDialog::closeEvent(QCloseEvent *event)
{
    // The dialog leaves the screen only through its own buttons (unload), never by a close.
    event->ignore();
    refuseClose();
}

void frmFormsDialog::reject()
{
    // Escape reaches reject, which in QDialog would hide the dialog; here it only warns.
    refuseClose();
}
