#pragma once

#include "components/basic/Numbers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a line sold is, as numbers: the Sales rows take it as it is. The amount is the one printed,
// in cents.
struct SoldLine {
    qint64 Qty = 0;
    basic::Currency UnitCost;
    basic::Currency UnitPrice;
    basic::Currency Amount;

    friend bool operator==(const SoldLine &, const SoldLine &) = default;
};

// One line of an invoice, made from one item row of the sold quote. Every cell is a text ready to
// print; the page shows the first four. A line sold (an item in stock, or the part of one that was)
// carries its money as numbers too, made once with its texts: the Sales rows are made from them,
// never from the texts printed.
struct InvoiceLine {
    QString Quantity;
    QString Description; // for a back-ordered item, the back-order notice
    QString UnitPrice;
    QString Amount; // may be empty
    QString PartNumber;
    QString UnitCost;
    // None on a back-ordered item and on the labour line.
    std::optional<SoldLine> Sold = std::nullopt;

    friend bool operator==(const InvoiceLine &, const InvoiceLine &) = default;
};

// One invoice as printed: the sender, the client, the six answers of the invoice dialog, its
// number, its lines and its totals. The invoice dialog fills it once; afterwards only JustPrint
// changes. It is a value: the queue of held invoices, the page layout, the held-invoice files and
// the database's record of the invoice each read the same fields.
struct Invoice {
    // "Form", a blank and the held-forms count when the invoice was made ("Form 1").
    QString FormName;
    // Laying the invoice out prints it instead of showing it.
    bool JustPrint = false;

    QString YourCompanyName;
    QString SalesPerson;
    QString YourStreetAddress;
    QString YourCity;
    QString YourProvState;
    QString YourPCZip;
    QString PhoneNum;
    QString FaxNum;

    QString ClientCompanyName;
    QString ClientStreet;
    QString ClientCity;
    QString ClientProvState;
    QString ClientCountry;
    QString ClientPCZip;

    QString InvoiceNumber;
    QString PurchaseOrderNum;
    QString DateShipped;
    QString ShipVia;
    QString FOBPoint;
    QString Terms;

    // -1 when the totals carry a separate labour amount, else 0.
    int LaborCosts = 0;
    // The lines, in the quote's order.
    std::vector<InvoiceLine> HoldA;
    // The totals, top to bottom; the last is the amount due. 1, 4, 5 or 6 entries.
    QStringList HoldB;

    int RowNumber() const { return int(HoldA.size()); }

    friend bool operator==(const Invoice &, const Invoice &) = default;
};

// The text form in which the contact database records an invoice, so that an invoice made just
// before the program was stopped can still be printed: JSON with a format name and a version. A
// line sold keeps its numbers ("Sold"); a record written before lines had them reads with none.
namespace invoicerecord {

QByteArray toText(const Invoice &invoice);
// The invoice a text holds; none for a text that is not one (another format or version, a
// damaged text, more lines or longer texts than an invoice can hold).
std::optional<Invoice> fromText(const QByteArray &text);

} // namespace invoicerecord
