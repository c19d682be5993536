#pragma once

#include "invoice/InvoiceLines.h"
#include "shell/api/FormFields.h"
#include "shell/documents/SalesStore.h"
#include "shell/rules/SoldStock.h"

#include <QString>

#include <memory>
#include <vector>

class ContactDocument;
class QuoteFigures;

namespace basic {
class BasicError;
} // namespace basic

// The sale of a quote, in one place: its plan (invoice/SalePlan.h) told to the user, the check
// that its invoice can be recorded, the invoice's record in the contact database (the sale's one
// commit point: the Sales rows, the number, the "SOLD" mark and the stock to lower together), the
// stock written off the price list once that record exists, and, at the next start, the stock of a
// sale that a stopped run recorded but did not write. The quote window hands its quote over
// (FormFields::sell); the invoice dialog asks the user's answers and shows what came of them.
namespace sale {

// Sells the quote of a quote window to the client shown: the plan's messages in order, then, when
// it sells, the back orders added, the check, and the invoice dialog shown with the sale waiting in
// it. Nothing is lowered until the invoice is recorded.
void sell(const FormFields::SaleWindow &window);

// The answers to the six questions of the invoice dialog's OK.
struct Answers {
    QString salesPerson;
    QString purchaseOrder;
    QString dateShipped;
    QString shipVia;
    QString fobPoint;
    QString terms;
};

// The sale that waits for its invoice in the invoice dialog.
class Sale {
public:
    // Takes the sale of the quote laid out as `fields`, whose plan changes the InStock cells
    // `stock` of its window's master grid, once its check passed: its invoice worked out and
    // recorded, then undone. A new sale replaces an earlier one. False, after telling the user
    // why, when the invoice could not be made: no sale waits then and nothing has changed.
    bool begin(const FieldValues &fields, std::vector<soldstock::StockChange> stock);
    // The sale waiting ended with no invoice (its quote window was closed).
    void leave();

    // The values the sale was taken with, and whether it still waits for its invoice.
    const FieldValues &fields() const { return m_fields; }
    bool pending() const { return m_pending; }
    // The InStock cells the sale's plan changes, in the order the items stand.
    const std::vector<soldstock::StockChange> &stock() const { return m_stock; }

    enum class Result {
        Made,    // the invoice is recorded and queued
        Stopped, // something the invoice needs was refused before anything was written: told, the sale waits
        Ended,   // the record was refused: told with "Nothing was sold", no sale waits any more
    };
    // Makes the invoice with the user's `answers`: worked out whole, then recorded in one
    // transaction, numbered and queued, its back orders taken, and its stock written off the price
    // list (or left to the next start, which is told).
    Result record(const Answers &answers);

private:
    // The invoice of the sale worked out, nothing written: its lines, its record and the database
    // that records it. `priceLabour`: labour is priced again when an item above it is late (OK
    // asks the hours); without it the invoice is only checked. Throws basic::BasicError.
    struct Planned {
        invoicelines::Result made;
        salesstore::NewInvoice record;
        std::shared_ptr<ContactDocument> database;
    };
    Planned planInvoice(const Answers &answers, bool priceLabour);
    // The check of the sale before anything changes; false after telling the user why.
    bool check();
    // The stock the sale takes off its window's price list (QuoteFigures::soldStock).
    std::optional<SoldStock> soldStock(QuoteFigures &quote) const;

    FieldValues m_fields;
    std::vector<soldstock::StockChange> m_stock;
    bool m_pending = false;
};

// Tells the user why a sale was refused and that nothing was sold, in a box titled `title`.
void refused(const basic::BasicError &e, const QString &title);

// The start's step for the sales a stopped run left, on the open contact database `contacts`
// (null when none is open). First the stock: a sale whose invoice was never recorded is told to
// have sold nothing, and the stock of every sale a stopped run recorded but did not write off is
// taken off its price list, each by one run only (the one that takes it over) and never twice;
// without an open database that waits for a start that opens it (the contacts window has told
// why). Then the invoices: those a stopped run left queued are held, and the held invoices are
// offered for printing (heldforms::startupStep).
void finishStopped(const std::shared_ptr<ContactDocument> &contacts);

} // namespace sale
