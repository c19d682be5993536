#include "invoice/frmFormsDialog.h"

#include "components/basic/BasicError.h"
#include "components/basic/Checkpoints.h"
#include "components/basic/Numbers.h"
#include "components/basic/Text.h"
#include "components/ui/Dialogs.h"
#include "invoice/HeldForms.h"
#include "invoice/HeldQueue.h"
#include "invoice/InvoiceLines.h"
#include "invoice/SaleNote.h"
#include "shell/api/Correspondence.h"
#include "shell/api/ProgramState.h"
#include "shell/api/QuoteFigures.h"
#include "shell/api/QuoteWorkspace.h"
#include "shell/api/TaxesAndLabour.h"
#include "shell/api/UserRecord.h"
#include "shell/common/AppContext.h"
#include "shell/common/OwnedWindow.h"
#include "shell/common/SharedRegistries.h"
#include "shell/common/WindowPlace.h"
#include "shell/documents/ContactDocument.h"
#include "shell/documents/SalesStore.h"
#include "shell/rules/InvoiceNumbering.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using basic::kCr;
using basic::kCrLf;

namespace {

const QString kErrorTitle = u"frmFormsDialog.OKButton"_s;
const QString kNothingSold = u"Nothing was sold: no stock was lowered and no Invoice was recorded."_s +
                             kCrLf + u"Click 'Sale' on the quote to try again."_s;

void errorBox(const basic::BasicError &e, const QString &title = kErrorTitle)
{
    ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical, title);
}

QString joined(const QString &first, const QString &second)
{
    return second.isEmpty() ? first : first + u", "_s + second;
}

using Answers = frmFormsDialog::Answers;

// The dialog's six questions; the purchase-order number must fit the correspondence log's field.
Answers askAnswers(const ContactShown &client)
{
    Answers a;
    a.salesPerson = ui::inputBox(u"Please enter the name of the SalesPerson"_s + kCrLf +
                                     u"whose name will appear on the Invoice."_s,
                                 u"Name Of SalesPerson"_s);
    const QString poPrompt = u"Please enter the Purchase Order Number"_s + kCrLf +
                             u"given to you by your client "_s + client.First + u" "_s + client.Last + kCrLf +
                             u"which will appear on the Invoice."_s;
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

// The dialog as the sale reaches it.
class FormsPort final : public FormFields {
public:
    bool SetFieldValues(const FieldValues &values) override
    {
        return frmFormsDialog::instance().SetFieldValues(values);
    }
    void Show() override { frmFormsDialog::Show(); }
    std::optional<Sold> soldBefore(const QString &quoteFile) override
    {
        Correspondence *contacts = programState().port<Correspondence>();
        std::shared_ptr<ContactDocument> database = contacts != nullptr ? contacts->document() : nullptr;
        if (!database || quoteFile.isEmpty()) {
            return std::nullopt;
        }
        try {
            salesstore::SalesStore store(std::move(database));
            if (const auto sold = store.soldBefore(quoteFile)) {
                return Sold{sold->number, sold->issued};
            }
        } catch (const basic::BasicError &) {
            // A database that cannot be read here refuses the sale's own check with its reason.
        }
        return std::nullopt;
    }
};

// The settings that hold the last invoice number, as the user finds them.
QString numberSetting()
{
    return u"The setting \"InvoiceNumber\" in the section [InvoiceNumber] of the settings file "_s +
           AppContext::instance().programTitle() + u".ini"_s;
}

} // namespace

FormFields &frmFormsDialog::port()
{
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
    for (QPushButton *b : {m_okButton, m_cmdCancel, m_cmdShowPreview, m_cmdPrintAll}) {
        b->setMinimumWidth(96);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->insertStretch(2, 1);
    m_okButton->setDefault(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(16);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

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

bool frmFormsDialog::SetFieldValues(const FieldValues &values)
{
    m_fields = values;
    m_salePending = false;
    if (!checkSale()) {
        unload();
        return false;
    }
    m_salePending = true;
    if (QuoteFigures *quote = programState().figures(values.QuoteWindow)) {
        Correspondence *contacts = programState().port<Correspondence>();
        const ContactShown client = contacts != nullptr ? contacts->CurrentContact() : ContactShown{};
        salenote::begin(quote->quoteFile(), client.First + u' ' + client.Last);
    }
    // A new sale's invoice comes first: the buttons for held invoices wait until it is made.
    for (QPushButton *b : {m_cmdCancel, m_cmdShowPreview, m_cmdPrintAll}) {
        b->setVisible(false);
    }
    return true;
}

bool frmFormsDialog::checkSale()
{
    try {
        const Planned planned = planInvoice(Answers{}, false);
        salesstore::SalesStore store(planned.database);
        // A damaged last number in the settings is passed over for the database's, and said so;
        // with no number in the database either, no number can be trusted and nothing is sold.
        const QString settingsLast = HeldQueue::instance().lastInvoiceNumber();
        if (!settingsLast.isEmpty() && !invoicenumbers::isNumber(settingsLast)) {
            const QString databaseLast = store.lastInvoiceNumber();
            const QString problem = numberSetting() + u" holds \""_s + settingsLast +
                                    u"\", which is not an Invoice number (a positive whole number)."_s;
            if (!invoicenumbers::isNumber(databaseLast)) {
                ui::msgBox(problem + kCrLf +
                               u"The contact database records no Invoice to number from, so no Invoice can "
                               "be made and nothing was sold."_s +
                               kCrLf +
                               u"Enter the number of the last Invoice issued in that setting, then click "
                               "'Sale' again."_s,
                           ui::Buttons::OK, ui::Icon::Critical, kErrorTitle);
                return false;
            }
            ui::msgBox(problem + kCrLf +
                           u"The Invoice is numbered after the last Invoice the contact database "
                           "records, "_s +
                           databaseLast.trimmed() + u"."_s,
                       ui::Buttons::OK, ui::Icon::Information);
        }
        store.check(planned.record, settingsLast);
    } catch (const basic::BasicError &e) {
        saleRefused(e, u"frmVDoc.cmdSale"_s);
        return false;
    }
    return true;
}

void frmFormsDialog::saleRefused(const basic::BasicError &e, const QString &title)
{
    ui::msgBox(basic::errorBoxText(e) + kCrLf + kCrLf + kNothingSold, ui::Buttons::OK, ui::Icon::Critical,
               title);
}

void frmFormsDialog::OKButton_Click()
{
    if (!m_check1->isChecked()) {
        return;
    }
    if (!m_salePending) {
        ui::msgBox(u"The Invoice for this sale has already been made."_s + kCrLf +
                       u"Each sale makes one Invoice: click 'Sale' on a quote to make another."_s,
                   ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    ProgramState &state = programState();
    const int w = m_fields.QuoteWindow;
    if (state.figures(w) == nullptr) {
        ui::msgBox(u"The quote window of this sale has been closed, so no Invoice can be made for it."_s,
                   ui::Buttons::OK, ui::Icon::Exclamation);
        m_salePending = false;
        salenote::end();
        unload();
        return;
    }
    QuoteWorkspace *workspace = state.port<QuoteWorkspace>();
    if (workspace != nullptr && workspace->WhatIsActiveFormNum() != w) {
        ui::msgBox(u"The Invoice is made from the quote of this sale, in the window "_s +
                       state.figures(w)->caption() + u"."_s + kCrLf +
                       u"Bring that quote window to the front, then click OK again."_s,
                   ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    if (!makeInvoice()) {
        return;
    }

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
    HeldQueue::instance().choosePrintLater();
    unload();
}

frmFormsDialog::Planned frmFormsDialog::planInvoice(const Answers &answers, bool priceLabour)
{
    ProgramState &state = programState();
    QuoteFigures *quote = state.figures(m_fields.QuoteWindow);
    if (quote == nullptr) {
        throw basic::BasicError(basic::ErrObjectVariableNotSet,
                                u"The quote window of this sale has been closed."_s);
    }
    const QDate saleDate = AppContext::instance().today();
    Correspondence *contacts = state.port<Correspondence>();
    UserRecord *user = state.port<UserRecord>();
    TaxesAndLabour *preferences = state.port<TaxesAndLabour>();
    const ContactShown client = contacts != nullptr ? contacts->CurrentContact() : ContactShown{};
    const UserDetails sender = user != nullptr ? user->values() : UserDetails{};

    Planned p;
    Invoice &invoice = p.record.invoice;
    invoice.FormName = HeldQueue::instance().nextFormName();
    invoice.YourCompanyName = sender.CompName;
    invoice.YourStreetAddress = joined(sender.CompAddress1, sender.CompAddress2);
    invoice.YourCity = sender.City;
    invoice.YourProvState = sender.ProvState;
    invoice.YourPCZip = sender.PCodeZip;
    invoice.PhoneNum = sender.Phone;
    invoice.FaxNum = sender.Fax;
    invoice.ClientCompanyName = client.Company;
    invoice.ClientStreet = joined(client.Address1, client.Address2);
    invoice.ClientCity = client.City;
    invoice.ClientProvState = client.ProvState;
    invoice.ClientCountry = client.Country;
    invoice.ClientPCZip = client.PCodeZip;
    invoice.SalesPerson = answers.salesPerson;
    invoice.PurchaseOrderNum = answers.purchaseOrder;
    invoice.DateShipped = answers.dateShipped;
    invoice.ShipVia = answers.shipVia;
    invoice.FOBPoint = answers.fobPoint;
    invoice.Terms = answers.terms;

    invoicelines::Inputs in;
    in.quote = &quote->sheet(QuoteGrid::Detail);
    in.fields = m_fields;
    if (preferences != nullptr) {
        in.preferences = preferences->values();
        in.rate1 = preferences->Conv1();
        in.rate2 = preferences->Conv2();
    }
    // The check before the sale asks nothing: labour priced again changes no Sales row.
    p.made = invoicelines::build(in, state.BackOrderTable, [quote, priceLabour] {
        if (!priceLabour) {
            return invoicelines::LaborPrice{basic::Currency{}, quote->LaborHours()};
        }
        quote->setChangePrompt(true);
        const basic::Currency amount = quote->LaborCost();
        quote->setChangePrompt(false);
        return invoicelines::LaborPrice{amount, quote->LaborHours()};
    });
    invoice.HoldA = p.made.lines;
    invoice.HoldB = p.made.totals;
    invoice.LaborCosts = p.made.LaborCosts;
    p.record.rows = salesstore::salesRows(p.made.lines, client, saleDate);

    p.database = contacts != nullptr ? contacts->document() : nullptr;
    if (!p.database) {
        throw basic::BasicError(
            basic::ErrObjectVariableNotSet,
            u"There is no database open in Vadoruzo Raradav. Open the contact database, then "
            "click OK again."_s);
    }
    p.record.quoteFile = quote->quoteFile();
    p.record.first = client.First;
    p.record.last = client.Last;
    p.record.purchaseOrder = answers.purchaseOrder;
    p.record.session = heldforms::session();
    p.record.issued = saleDate;
    p.record.stock = quote->soldStock();
    return p;
}

bool frmFormsDialog::makeInvoice()
{
    ProgramState &state = programState();
    QuoteFigures *quote = state.figures(m_fields.QuoteWindow);
    Correspondence *contacts = state.port<Correspondence>();
    const ContactShown client = contacts != nullptr ? contacts->CurrentContact() : ContactShown{};
    const Answers answers = askAnswers(client);

    // Everything is worked out before anything is written: a refusal changes nothing.
    Planned planned;
    try {
        planned = planInvoice(answers, true);
    } catch (const basic::BasicError &e) {
        errorBox(e);
        return false;
    }
    Invoice &invoice = planned.record.invoice;

    // The invoice's record is the sale's one commit point: the Sales rows, the number, the sold
    // mark and the stock to lower are stored together or not at all.
    salesstore::Recorded recorded;
    try {
        salesstore::SalesStore store(planned.database);
        recorded = store.record(planned.record, HeldQueue::instance().lastInvoiceNumber());
    } catch (const basic::BasicError &e) {
        // Nothing was recorded and no stock lowered: the sale ends here, so that a fault that does
        // not go away never holds the user in this dialog.
        saleRefused(e, kErrorTitle);
        m_salePending = false;
        salenote::end();
        unload();
        return false;
    }

    // The database holds the invoice: from here on it exists, and its number is spent.
    invoice.InvoiceNumber = recorded.number;
    HeldQueue::instance().setLastInvoiceNumber(recorded.number);
    Registry &numbers = RegInvoiceNumber();
    numbers.Key = u"InvoiceNumber"_s;
    numbers.Setting = recorded.number;
    numbers.RegSave();
    basic::checkpoint("invoice.numbered");
    state.BackOrderTable = planned.made.backOrders;
    HeldQueue::instance().queue({invoice, planned.database->path(), recorded.record});
    m_salePending = false;
    salenote::end();
    basic::checkpoint("invoice.queued");

    // Then the stock: written to the price list now, or, when that fails or the run stops first,
    // at the next start from the invoice's record.
    if (planned.record.stock) {
        if (quote->lowerSoldStock(*planned.record.stock)) {
            try {
                salesstore::SalesStore(planned.database).setStockLowered(recorded.record);
                basic::checkpoint("sale.noted");
            } catch (const basic::BasicError &) {
                // The next start finds the stock lowered in the file and notes it then.
            }
        } else {
            ui::msgBox(u"Invoice "_s + recorded.number +
                           u" is recorded, but the stock it sold could not be "
                           "taken off "_s +
                           QFileInfo(planned.record.stock->priceList).fileName() + u" now."_s + kCrLf +
                           u"Varnol takes it off when it starts next."_s,
                       ui::Buttons::OK, ui::Icon::Exclamation);
        }
    }

    if (recorded.marked) {
        quote->disarmSale();
        ui::msgBox(u"A record of sale has been saved based on the items"_s + kCr +
                       u"indicated in the currently displayed quote."_s,
                   ui::Buttons::OK, ui::Icon::Information);
    }
    return true;
}

void frmFormsDialog::cmdShowPreview_Click()
{
    if (HeldQueue::instance().empty()) {
        ui::msgBox(u"Sorry, there are no forms to view at this time."_s, ui::Buttons::OK,
                   ui::Icon::Information);
        unload();
        return;
    }
    unload();
    heldforms::showOldest();
}

void frmFormsDialog::cmdPrintAll_Click()
{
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
    refuseClose();
}
