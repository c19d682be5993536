#pragma once

#include "components/basic/Numbers.h"
#include "shell/documents/ContactShown.h"
#include "shell/rules/Invoice.h"
#include "shell/rules/SoldStock.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class ContactDocument;

namespace data {
class Database;
} // namespace data

// What an invoice writes into the contact database (through the database's document), with no
// window involved: one Sales row for
// each line sold, the "SOLD" mark with the purchase-order number on the correspondence row that
// logged the quote, and the invoice's own record (its number, its content and whether it has been
// printed or held), all in one transaction. The record is what makes invoice numbers unique and
// lets an invoice made just before the program was stopped still be printed.
namespace salesstore {

// The width of the correspondence log's purchase-order field.
inline constexpr int kPurchaseOrderWidth = 10;
// The width of the Sales table's part-number field: a price list may hold longer part numbers,
// which no sale can record.
inline constexpr int kPartSoldWidth = 40;

// One row of the table "Sales".
struct SaleRow {
    QString First;
    QString Last;
    QString Company;
    QDate Dates;
    QString PartSold;
    qint64 Qty = 0;
    basic::Currency Cost;
    basic::Currency RetailPrice;
    basic::Currency SubTotal;

    friend bool operator==(const SaleRow &, const SaleRow &) = default;
};

// The Sales rows of an invoice's lines sold to `client` on `date`: every line sold (items in stock
// and partly available ones; not back-ordered items, not the labour line), in line order, with the
// numbers the line carries (InvoiceLine::Sold): the amount is the one printed, in cents.
std::vector<SaleRow> salesRows(const std::vector<InvoiceLine> &lines, const ContactShown &client,
                               const QDate &date);

// Where an invoice stands: waiting in the queue of the program that made it, printed, or written
// to a held-invoice file.
enum class State { Queued, Printed, Held };

// A note of where one invoice stands.
struct StateNote {
    qint64 record = 0;
    State state = State::Printed;
};

// What one invoice records.
struct NewInvoice {
    // The invoice, without its number yet: record() gives it one.
    Invoice invoice;
    std::vector<SaleRow> rows;
    // The sold quote's file and the contact it was logged for, for the "SOLD" mark.
    QString quoteFile;
    QString first;
    QString last;
    // The purchase-order number written with the mark (at most kPurchaseOrderWidth characters).
    QString purchaseOrder;
    // The program run that queues the invoice (HeldInvoiceFiles::session()).
    QString session;
    QDate issued;
    // The stock the sale takes off its price list, written once the invoice is recorded.
    std::optional<SoldStock> stock;
};

struct Recorded {
    // The invoice's number and its record in the database.
    QString number;
    qint64 record = 0;
    // A correspondence row was marked "SOLD".
    bool marked = false;
};

// An invoice whose sale's stock was not yet lowered in its price list.
struct StockToLower {
    qint64 record = 0;
    QString number;
    // The run that lowers it: the one that made the invoice, or a later one that took it over.
    QString session;
    SoldStock stock;
};

// An invoice made earlier from a quote file.
struct SoldBefore {
    // "" when the quote's log is marked "SOLD" but no invoice of it is recorded.
    QString number;
    QDate issued;
};

// An invoice recorded as queued, with the run that queued it.
struct Unfinished {
    qint64 record = 0;
    QString session;
    Invoice invoice;
};

class SalesStore {
public:
    // Works on the contact database of `document`, through its connection; after a commit the
    // document tells what changed (salesChanged, correspondenceChanged).
    explicit SalesStore(std::shared_ptr<ContactDocument> document);
    // The same on the document of the database file `path` (ContactDocument::of). Throws
    // basic::BasicError (components/data's numbers) when it cannot be opened.
    explicit SalesStore(const QString &path);
    ~SalesStore();
    SalesStore(const SalesStore &) = delete;
    SalesStore &operator=(const SalesStore &) = delete;

    // The number of the invoice the database recorded last; "" when it holds none.
    QString lastInvoiceNumber();

    // Records `invoice` in one transaction, all or nothing: its number (the one after the higher
    // of `settingsLast` and the last one recorded, never one the database holds already), its
    // record, its Sales rows and the mark on the first correspondence row of invoice.first and
    // invoice.last (exactly, letter case included) that logged invoice.quoteFile. Throws
    // basic::BasicError when anything is refused; the database is then as it was.
    Recorded record(const NewInvoice &invoice, const QString &settingsLast);
    // Everything record() would do, undone before it returns: throws as record() would, so that a
    // sale is refused before anything changed. Returns the number the invoice would get.
    QString check(const NewInvoice &invoice, const QString &settingsLast);

    // The sales whose stock is still to be lowered (oldest first); a record whose stock cannot be
    // read is left out.
    std::vector<StockToLower> stockToLower();
    // Takes over lowering the stock of `record` for the run `session`, when the run named `from`
    // still has it: false when another run took it over first.
    bool takeOverStock(qint64 record, const QString &from, const QString &session);
    // Notes that the stock of `record` is lowered.
    void setStockLowered(qint64 record);

    // Whether the run `session` recorded an invoice of `quoteFile`.
    bool recordedBy(const QString &session, const QString &quoteFile);

    // The last invoice made from `quoteFile`; none when the quote was never sold.
    std::optional<SoldBefore> soldBefore(const QString &quoteFile);

    // Notes that the invoice of `record` was printed or held. Held notes only an invoice still
    // queued: one printed meanwhile stays printed, whichever note comes last.
    void setState(qint64 record, State state);
    // The same for several invoices, in one transaction.
    void setStates(const std::vector<qint64> &records, State state);
    void setStates(const std::vector<StateNote> &notes);
    // Notes that the held invoices numbered `numbers` (printed from their held-invoice files) were
    // printed, in one transaction; a number no held invoice has changes nothing.
    void setHeldPrinted(const QStringList &numbers);

    // The invoices recorded as queued, oldest first. A record whose content cannot be read is
    // left out.
    std::vector<Unfinished> unfinished();

private:
    // record() without its transaction; `checkpoints`: marks its steps for the crash tests.
    Recorded write(const NewInvoice &invoice, const QString &settingsLast, bool checkpoints);

    std::shared_ptr<ContactDocument> m_document;
    data::Database *m_db;
};

} // namespace salesstore
