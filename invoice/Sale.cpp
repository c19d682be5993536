#include "invoice/Sale.h"

#include "components/basic/BasicError.h"
#include "components/basic/Checkpoints.h"
#include "components/basic/Text.h"
#include "components/files/FileReading.h"
#include "components/files/FileWriting.h"
#include "components/ui/Dialogs.h"
#include "invoice/HeldForms.h"
#include "invoice/HeldQueue.h"
#include "invoice/SalePlan.h"
#include "invoice/frmFormsDialog.h"
#include "shell/api/Correspondence.h"
#include "shell/api/ProgramState.h"
#include "shell/api/QuoteFigures.h"
#include "shell/api/TaxesAndLabour.h"
#include "shell/api/UserRecord.h"
#include "shell/common/AppContext.h"
#include "shell/common/SharedRegistries.h"
#include "shell/documents/ContactDocument.h"
#include "shell/documents/PriceList.h"
#include "shell/rules/InvoiceNumbering.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

using namespace Qt::StringLiterals;
using basic::kCr;
using basic::kCrLf;

namespace sale {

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

// The settings that hold the last invoice number, as the user finds them.
QString numberSetting()
{
    return u"The setting \"InvoiceNumber\" in the section [InvoiceNumber] of the settings file "_s +
           AppContext::instance().programTitle() + u".ini"_s;
}

// The last invoice made from `quoteFile` in the open contact database, or a sold mark on its log
// (an invoice with no number known); none when the quote was never sold.
std::optional<FormFields::Sold> soldBefore(const QString &quoteFile)
{
    Correspondence *contacts = programState().port<Correspondence>();
    std::shared_ptr<ContactDocument> database = contacts != nullptr ? contacts->document() : nullptr;
    if (!database || quoteFile.isEmpty()) {
        return std::nullopt;
    }
    try {
        salesstore::SalesStore store(std::move(database));
        if (const auto sold = store.soldBefore(quoteFile)) {
            return FormFields::Sold{sold->number, sold->issued};
        }
    } catch (const basic::BasicError &) {
        // A database that cannot be read here refuses the sale's own check with its reason.
    }
    return std::nullopt;
}

// A note in "Forms" that a sale waits for its invoice, so that a run stopped before the invoice was
// recorded is told at the next start that nothing was sold. The note (".sale" and the name of the
// run's lock) names the run, the quote and the client; the invoice's record, which names the same
// run and quote, tells a sale recorded just before the stop from one that was not.
inline const QString kPrefix = u".sale"_s;
constexpr qint64 kMaxNote = qint64(64) * 1024;

QString notePath(const QString &session)
{
    return heldforms::formsFolder() + u'/' + kPrefix + session;
}

// This run has a sale of `quoteFile` to `client` waiting for its invoice (replaces an earlier note).
void noteBegin(const QString &quoteFile, const QString &client)
{
    const QString session = heldforms::session();
    const QJsonObject o{{u"session"_s, session}, {u"quote"_s, quoteFile}, {u"client"_s, client}};
    // A note that cannot be written only costs the message at the next start.
    files::writeFileAtomically(notePath(session), QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The sale waiting ended: its invoice was recorded, or it was refused or left.
void noteEnd()
{
    QFile::remove(notePath(heldforms::session()));
}

// A sale of a stopped run, as its note names it.
struct Stopped {
    QString session;
    QString quoteFile;
    QString client;
};
// The notes of runs that have ended, each removed once read.
std::vector<Stopped> takeStopped()
{
    std::vector<Stopped> stopped;
    const QString folder = heldforms::formsFolder();
    for (const QString &name :
         QDir(folder).entryList({kPrefix + u".session-*.lock"_s}, QDir::Files | QDir::Hidden)) {
        const QString session = name.mid(kPrefix.size());
        if (session == heldforms::session() || !heldforms::runEnded(session)) {
            continue;
        }
        const QString path = folder + u'/' + name;
        const files::ReadResult read = files::readRegularFile(path, kMaxNote);
        const QJsonObject o = QJsonDocument::fromJson(read.bytes).object();
        if (read.ok() && o.value(u"session"_s).toString() == session) {
            stopped.push_back({session, o.value(u"quote"_s).toString(), o.value(u"client"_s).toString()});
        }
        QFile::remove(path);
    }
    return stopped;
}

// What lowering a stopped sale's stock came to.
struct StockResult {
    bool written = false; // every item reads its stock after the sale now
    bool lowered = false; // this call took some stock off (else it was off already)
    QStringList unsure;   // parts whose stock another program changed since: left alone
    QString reason;       // why the file could not be read or written
};
// Takes the stock of a sale that was recorded but not written off (a stopped run) off its price
// list, each item only when the file still holds its stock before the sale; the windows that show
// the file show what was written.
StockResult lowerStock(const SoldStock &sold)
{
    StockResult result;
    std::shared_ptr<PriceList> list = PriceList::of(sold.priceList);
    QString error;
    const std::shared_ptr<const PriceListContent> base = list->content(&error);
    if (!base) {
        result.reason = error;
        return result;
    }
    std::shared_ptr<spread::Sheet> edited = base->copy();
    const soldstock::TakenOff taken =
        soldstock::takeOff(sold, *edited, base->index(sold.partColumn), soldstock::Taken::Unknown);
    result.unsure = taken.unsure;
    std::set<int> rows;
    for (const soldstock::StockChange &change : taken.changes) {
        rows.insert(change.row);
    }
    if (rows.empty()) {
        result.written = true;
        return result;
    }
    const FileResult saved = list->save(edited, base, {.rows = std::move(rows), .partsAsRead = true});
    result.written = saved.ok();
    result.lowered = saved.ok();
    result.reason = saved.reason;
    return result;
}

} // namespace

void sell(const FormFields::SaleWindow &window)
{
    ProgramState &state = programState();
    QuoteFigures *quote = state.figures(window.window);
    if (quote == nullptr) {
        return;
    }
    saleplan::Inputs in;
    static_cast<FormFields::SaleWindow &>(in) = window;
    if (Correspondence *contacts = state.port<Correspondence>()) {
        in.databaseOpen = contacts->document() != nullptr;
        if (in.databaseOpen) {
            in.client = contacts->CurrentContact();
        }
    }
    if (in.databaseOpen && !in.untitled) {
        in.soldBefore = soldBefore(quote->quoteFile());
    }

    const saleplan::Plan plan = saleplan::plan(in);
    for (const saleplan::Message &message : plan.messages) {
        if (message.question) {
            if (ui::msgBox(message.text, ui::Buttons::YesNo, message.icon, message.title,
                           message.defaultNo ? 2 : 1) != ui::Answer::Yes) {
                quote->disarmSale();
                return;
            }
        } else {
            ui::msgBox(message.text, ui::Buttons::OK, message.icon, message.title);
        }
    }
    switch (plan.outcome) {
    case saleplan::Outcome::Disarm: quote->disarmSale(); return;
    case saleplan::Outcome::Stop: return;
    case saleplan::Outcome::Sold: break;
    }

    // Nothing is lowered yet: the stock is lowered once the invoice is recorded, the sale's one
    // commit point (Sale::record). A sale the invoice cannot record stops here, having changed
    // nothing.
    basic::checkpoint("sale.planned");
    const size_t backOrders = state.BackOrderTable.size();
    state.BackOrderTable.insert(state.BackOrderTable.end(), plan.backOrders.begin(), plan.backOrders.end());
    if (!frmFormsDialog::instance().SetFieldValues(plan.fields, plan.stock)) {
        // Refused before anything changed: Sale stays armed for another try.
        state.BackOrderTable.resize(backOrders);
        return;
    }
    frmFormsDialog::Show();
    quote->disarmSale();
}

bool Sale::begin(const FieldValues &fields, std::vector<soldstock::StockChange> stock)
{
    m_fields = fields;
    m_stock = std::move(stock);
    m_pending = false;
    if (!check()) {
        return false;
    }
    m_pending = true;
    if (QuoteFigures *quote = programState().figures(fields.QuoteWindow)) {
        Correspondence *contacts = programState().port<Correspondence>();
        const ContactShown client = contacts != nullptr ? contacts->CurrentContact() : ContactShown{};
        noteBegin(quote->quoteFile(), client.First + u' ' + client.Last);
    }
    return true;
}

void Sale::leave()
{
    m_pending = false;
    noteEnd();
}

std::optional<SoldStock> Sale::soldStock(QuoteFigures &quote) const
{
    return quote.soldStock(m_stock);
}

bool Sale::check()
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
        refused(e, u"frmVDoc.cmdSale"_s);
        return false;
    }
    return true;
}

void refused(const basic::BasicError &e, const QString &title)
{
    ui::msgBox(basic::errorBoxText(e) + kCrLf + kCrLf + kNothingSold, ui::Buttons::OK, ui::Icon::Critical,
               title);
}

Sale::Planned Sale::planInvoice(const Answers &answers, bool priceLabour)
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
    p.record.stock = soldStock(*quote);
    return p;
}

Sale::Result Sale::record(const Answers &answers)
{
    ProgramState &state = programState();
    QuoteFigures *quote = state.figures(m_fields.QuoteWindow);

    // Everything is worked out before anything is written: a refusal changes nothing.
    Planned planned;
    try {
        planned = planInvoice(answers, true);
    } catch (const basic::BasicError &e) {
        errorBox(e);
        return Result::Stopped;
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
        refused(e, kErrorTitle);
        leave();
        return Result::Ended;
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
    leave();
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
    return Result::Made;
}

namespace {

// The sales a stopped run recorded in the open contact database `contacts` but did not write off
// their price list: their stock is taken off now, each by one run only (the one that takes it
// over), and never twice; and the sales whose invoice it never recorded are told to have sold
// nothing. Without an open database nothing is done: the contacts window has told why, and the
// sales wait for a start that opens it.
void lowerStoppedStock(const std::shared_ptr<ContactDocument> &contacts)
{
    if (!contacts) {
        return;
    }
    const QString session = heldforms::session();
    QStringList told;
    QStringList unsold;
    try {
        salesstore::SalesStore store(contacts);
        for (const Stopped &stopped : takeStopped()) {
            if (!store.recordedBy(stopped.session, stopped.quoteFile)) {
                unsold.append(QFileInfo(stopped.quoteFile).fileName() + u" for "_s + stopped.client);
            }
        }
        for (const salesstore::StockToLower &sold : store.stockToLower()) {
            // A run that still runs lowers its own; another took over first when the claim fails.
            if (sold.session != session && (!heldforms::runEnded(sold.session) ||
                                            !store.takeOverStock(sold.record, sold.session, session))) {
                continue;
            }
            basic::checkpoint("stock.taken");
            const StockResult result = lowerStock(sold.stock);
            const QString list = QFileInfo(sold.stock.priceList).fileName();
            const QString invoice = u"Invoice "_s + sold.number;
            if (!result.written) {
                told.append(invoice + u": the stock it sold could not be taken off "_s + list + u" ("_s +
                            result.reason + u"). Varnol tries again when it starts next."_s);
                continue;
            }
            store.setStockLowered(sold.record);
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

void finishStopped(const std::shared_ptr<ContactDocument> &contacts)
{
    lowerStoppedStock(contacts);
    heldforms::startupStep(contacts);
}

} // namespace sale
