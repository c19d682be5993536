/*
 * Converts an Invoice to and from the compact JSON record the contact database keeps. Tables of
 * record names and member pointers drive both directions, so one table entry both writes a field
 * and reads it back. Reading refuses the whole record on any mismatch: a wrong format or version,
 * a missing field or one of the wrong type, a text over 64 Ki characters, too many lines or
 * totals, or a bad Sold object. No partial invoice is ever returned.
 */
#include "shell/rules/Invoice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace invoicerecord {

namespace {

inline const QString kFormat = u"Varnol invoice"_s;
constexpr int kVersion = 1;
// Bounds of what a recorded invoice may hold.
constexpr qsizetype kMaxBytes = qsizetype(16) * 1024 * 1024;
constexpr qsizetype kMaxLines = 100000;
constexpr qsizetype kMaxTotals = 16;
constexpr qsizetype kMaxText = qsizetype(64) * 1024;

// The invoice's texts by their names in the record.
struct TextField {
    const char16_t *name;
    QString Invoice::*member;
};
// Every name listed here must be present in a record as a string, or fromText refuses the record.
const TextField kTextFields[] = {
    {u"FormName", &Invoice::FormName},
    {u"YourCompanyName", &Invoice::YourCompanyName},
    {u"SalesPerson", &Invoice::SalesPerson},
    {u"YourStreetAddress", &Invoice::YourStreetAddress},
    {u"YourCity", &Invoice::YourCity},
    {u"YourProvState", &Invoice::YourProvState},
    {u"YourPCZip", &Invoice::YourPCZip},
    {u"PhoneNum", &Invoice::PhoneNum},
    {u"FaxNum", &Invoice::FaxNum},
    {u"ClientCompanyName", &Invoice::ClientCompanyName},
    {u"ClientStreet", &Invoice::ClientStreet},
    {u"ClientCity", &Invoice::ClientCity},
    {u"ClientProvState", &Invoice::ClientProvState},
    {u"ClientCountry", &Invoice::ClientCountry},
    {u"ClientPCZip", &Invoice::ClientPCZip},
    {u"InvoiceNumber", &Invoice::InvoiceNumber},
    {u"PurchaseOrderNum", &Invoice::PurchaseOrderNum},
    {u"DateShipped", &Invoice::DateShipped},
    {u"ShipVia", &Invoice::ShipVia},
    {u"FOBPoint", &Invoice::FOBPoint},
    {u"Terms", &Invoice::Terms},
};

struct LineField {
    const char16_t *name;
    QString InvoiceLine::*member;
};
const LineField kLineFields[] = {
    {u"Quantity", &InvoiceLine::Quantity},     {u"Description", &InvoiceLine::Description},
    {u"UnitPrice", &InvoiceLine::UnitPrice},   {u"Amount", &InvoiceLine::Amount},
    {u"PartNumber", &InvoiceLine::PartNumber}, {u"UnitCost", &InvoiceLine::UnitCost},
};

std::optional<QString> textOf(const QJsonValue &value)
{
    // A missing key reads as undefined, so it fails the string test just as a number or an object
    // does.
    if (!value.isString() || value.toString().size() > kMaxText) {
        return std::nullopt;
    }
    return value.toString();
}

// A line's numbers: the quantity as a JSON number, the amounts as the texts Currency writes, exact.
struct MoneyField {
    const char16_t *name;
    basic::Currency SoldLine::*member;
};
const MoneyField kMoneyFields[] = {
    {u"UnitCost", &SoldLine::UnitCost},
    {u"UnitPrice", &SoldLine::UnitPrice},
    {u"Amount", &SoldLine::Amount},
};
// Whole numbers a JSON number holds exactly.
constexpr double kMaxExactWhole = 9007199254740992.0;

QJsonObject soldObject(const SoldLine &sold)
{
    QJsonObject o;
    // The quantity goes out as a JSON number; soldOf takes it back only as a whole number no
    // larger than 2^53, where a double holds each one exactly.
    o[u"Qty"_s] = double(sold.Qty);
    for (const MoneyField &f : kMoneyFields) {
        // Money is written as Currency's own text rather than as a JSON number, and soldOf reads
        // it back with Currency::fromText.
        o[QString::fromUtf16(f.name)] = (sold.*f.member).toString();
    }
    return o;
}

std::optional<SoldLine> soldOf(const QJsonValue &value)
{
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    const QJsonValue qty = o.value(u"Qty"_s);
    const double q = qty.toDouble();
    if (!qty.isDouble() || q != std::floor(q) || std::abs(q) > kMaxExactWhole) {
        return std::nullopt;
    }
    SoldLine sold;
    sold.Qty = qint64(q);
    for (const MoneyField &f : kMoneyFields) {
        const auto text = textOf(o.value(QString::fromUtf16(f.name)));
        // A missing or oversized text and a text fromText refuses all end as none, and one bad
        // amount refuses the whole line.
        const auto amount = text ? basic::Currency::fromText(*text) : std::nullopt;
        if (!amount) {
            return std::nullopt;
        }
        sold.*f.member = *amount;
    }
    return sold;
}

} // namespace

QByteArray toText(const Invoice &invoice)
{
    QJsonObject o;
    // The format name and version are what fromText checks first; a record of another version is
    // refused, not converted.
    o[u"format"_s] = kFormat;
    o[u"version"_s] = kVersion;
    for (const TextField &f : kTextFields) {
        o[QString::fromUtf16(f.name)] = invoice.*f.member;
    }
    o[u"JustPrint"_s] = invoice.JustPrint;
    o[u"LaborCosts"_s] = invoice.LaborCosts;
    QJsonArray lines;
    for (const InvoiceLine &line : invoice.HoldA) {
        QJsonObject l;
        for (const LineField &f : kLineFields) {
            l[QString::fromUtf16(f.name)] = line.*f.member;
        }
        // Only a line that carries numbers gets a "Sold" key; on reading, its absence means none.
        if (line.Sold) {
            l[u"Sold"_s] = soldObject(*line.Sold);
        }
        lines.append(l);
    }
    o[u"HoldA"_s] = lines;
    o[u"HoldB"_s] = QJsonArray::fromStringList(invoice.HoldB);
    // QJsonObject keeps its keys sorted, so the record's key order does not follow the tables.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<Invoice> fromText(const QByteArray &text)
{
    if (text.size() > kMaxBytes) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    // toInt(-1) makes a missing or non-whole version fail the comparison with 1.
    if (o.value(u"format"_s).toString() != kFormat || o.value(u"version"_s).toInt(-1) != kVersion) {
        return std::nullopt;
    }
    Invoice invoice;
    for (const TextField &f : kTextFields) {
        const auto value = textOf(o.value(QString::fromUtf16(f.name)));
        if (!value) {
            return std::nullopt;
        }
        invoice.*f.member = *value;
    }
    const QJsonValue justPrint = o.value(u"JustPrint"_s);
    const QJsonValue laborCosts = o.value(u"LaborCosts"_s);
    // Both flags must be present with the right JSON type; a missing one refuses the record
    // instead of falling back to a default.
    if (!justPrint.isBool() || !laborCosts.isDouble()) {
        return std::nullopt;
    }
    invoice.JustPrint = justPrint.toBool();
    // Any number other than -1 reads as 0, which keeps the -1-or-0 rule: 5 reads as 0.
    invoice.LaborCosts = laborCosts.toInt() == -1 ? -1 : 0;
    const QJsonValue lines = o.value(u"HoldA"_s);
    const QJsonValue totals = o.value(u"HoldB"_s);
    // The line and total counts are checked before any line is read, so an oversized array is
    // refused at once.
    if (!lines.isArray() || !totals.isArray() || lines.toArray().size() > kMaxLines ||
        totals.toArray().size() > kMaxTotals) {
        return std::nullopt;
    }
    const QJsonArray lineValues = lines.toArray();
    for (const auto &value : lineValues) {
        if (!value.isObject()) {
            return std::nullopt;
        }
        InvoiceLine line;
        for (const LineField &f : kLineFields) {
            const auto cell = textOf(value.toObject().value(QString::fromUtf16(f.name)));
            if (!cell) {
                return std::nullopt;
            }
            line.*f.member = *cell;
        }
        const QJsonValue sold = value.toObject().value(u"Sold"_s);
        // An absent "Sold" leaves the line without numbers, as for a back-ordered or labour line
        // or an older record. A value that is present but is not a valid object, null included,
        // refuses the record.
        if (!sold.isUndefined()) {
            line.Sold = soldOf(sold);
            if (!line.Sold) {
                return std::nullopt;
            }
        }
        invoice.HoldA.push_back(std::move(line));
    }
    const QJsonArray totalValues = totals.toArray();
    // Each total must be a string of at most 64 Ki characters; their count was already kept to 16
    // or fewer.
    for (const auto &value : totalValues) {
        const auto entry = textOf(value);
        if (!entry) {
            return std::nullopt;
        }
        invoice.HoldB.append(*entry);
    }
    return invoice;
}

} // namespace invoicerecord
