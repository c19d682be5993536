#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One line of an invoice, made from one item row of the sold quote. Every cell is a text ready to
// print; the page shows the first four, the Sales rows take the part number and the unit cost.
struct InvoiceLine {
    QString Quantity;
    QString Description; // for a back-ordered item, the back-order notice
    QString UnitPrice;
    QString Amount; // may be empty
    QString PartNumber;
    QString UnitCost;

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
// before the program was stopped can still be printed: JSON with a format name and a version.
namespace invoicerecord {

QByteArray toText(const Invoice &invoice);
// The invoice a text holds; none for a text that is not one (another format or version, a
// damaged text, more lines or longer texts than an invoice can hold).
std::optional<Invoice> fromText(const QByteArray &text);

} // namespace invoicerecord
