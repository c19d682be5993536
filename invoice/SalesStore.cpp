/*
 * Keeps invoices and their sale records in the contact database. record() numbers a new invoice
 * and inserts its Invoices row with state QUEUED, the session and the numbered invoice as text. It
 * then inserts the Sales rows and marks the quote's correspondence entry SOLD, all in one
 * transaction with checkpoints between the steps. setState() and setStates() later move invoices
 * to another state, and unfinished() lists those still QUEUED. The Invoices table is created by
 * the first record(); before that, the readers return empty results.
 */
#include "invoice/SalesStore.h"

#include "components/basic/BasicError.h"
#include "components/basic/Checkpoints.h"
#include "components/data/Database.h"
#include "components/data/Recordset.h"
#include "components/data/Schema.h"
#include "components/data/Sqlite.h"
#include "components/data/Transaction.h"
#include "shell/rules/InvoiceNumbering.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace salesstore {

namespace {

// The invoices' own records: one row per invoice made.
inline const QString kInvoices = u"Invoices"_s;

const data::TableDef &invoicesTable()
{
    using data::FieldType;
    // Built once on first use. Issued is declared DateTime but is written as ISO text, and Session
    // and Form are memos.
    static const data::TableDef table{kInvoices,
                                      {{u"Number"_s, FieldType::Text, 20, false},
                                       {u"Issued"_s, FieldType::DateTime},
                                       {u"State"_s, FieldType::Text, 10, false},
                                       {u"Session"_s, FieldType::Memo},
                                       {u"Form"_s, FieldType::Memo, 0, false}}};
    return table;
}

// The stored text of each state; the empty fallback is reached only for a value outside the enum.
QString stateText(State state)
{
    switch (state) {
    case State::Queued: return u"QUEUED"_s;
    case State::Printed: return u"PRINTED"_s;
    case State::Held: return u"HELD"_s;
    }
    return {};
}

// The statements below run inside one transaction: all of them are stored, or none.
using Work = data::Transaction;

} // namespace

// Lines with no Sold part give no row; each row repeats the client's first name, last name and
// company and the one date given.
std::vector<SaleRow> salesRows(const std::vector<InvoiceLine> &lines, const ContactShown &client,
                               const QDate &date)
{
    std::vector<SaleRow> rows;
    for (const InvoiceLine &line : lines) {
        if (!line.Sold) {
            continue;
        }
        const SoldLine &sold = *line.Sold;
        rows.push_back({client.First, client.Last, client.Company, date, line.PartNumber, sold.Qty,
                        sold.UnitCost, sold.UnitPrice, sold.Amount});
    }
    return rows;
}

SalesStore::SalesStore(const QString &path) : m_db(std::make_unique<data::Database>())
{
    m_db->open(path);
}

SalesStore::~SalesStore() = default;

// The table and its indexes on Number and State are created together, only when the table is
// missing; record() calls this inside its transaction.
void SalesStore::ensureRecordTable()
{
    if (!m_db->tableNames().contains(kInvoices)) {
        m_db->createTable(invoicesTable());
        m_db->createIndex({u"InvoicesNumber"_s, kInvoices, {u"Number"_s}});
        m_db->createIndex({u"InvoicesState"_s, kInvoices, {u"State"_s}});
    }
}

// "Last" means the most recently inserted row by row key, not the highest number; the result is
// empty when there is no table or no row.
QString SalesStore::lastInvoiceNumber()
{
    if (!m_db->tableNames().contains(kInvoices)) {
        return {};
    }
    QSqlQuery q = m_db->run(u"SELECT "_s + m_db->quoted(u"Number"_s) + u" FROM "_s + m_db->quoted(kInvoices) +
                            u" ORDER BY "_s + data::Sqlite::rowKey() + u" DESC LIMIT 1"_s);
    return q.next() ? q.value(0).toString() : QString();
}

Recorded SalesStore::record(const NewInvoice &invoice, const QString &settingsLast)
{
    // Numbering, every insert and the correspondence mark all run under this one transaction and
    // are stored together at commit().
    Work work(*m_db);
    ensureRecordTable();
    // invoicenumbers::next gets the last number kept in settings, the last one inserted here, and
    // a probe that reports whether a candidate number already has a row.
    const QString number = [&] {
        QSqlQuery last =
            m_db->run(u"SELECT "_s + m_db->quoted(u"Number"_s) + u" FROM "_s + m_db->quoted(kInvoices) +
                      u" ORDER BY "_s + data::Sqlite::rowKey() + u" DESC LIMIT 1"_s);
        const QString databaseLast = last.next() ? last.value(0).toString() : QString();
        const QString used = u"SELECT 1 FROM "_s + m_db->quoted(kInvoices) + u" WHERE "_s +
                             m_db->quoted(u"Number"_s) + u" = ?"_s;
        return invoicenumbers::next(settingsLast, databaseLast,
                                    [&](const QString &n) { return m_db->run(used, {n}).next(); });
    }();

    Recorded recorded;
    recorded.number = number;
    // The stored form is given the chosen number, so the Form text and the Number column agree.
    Invoice numbered = invoice.invoice;
    numbered.InvoiceNumber = number;
    recorded.record =
        m_db->insert(kInvoices, {{u"Number"_s, number},
                                 {u"Issued"_s, invoice.issued.toString(Qt::ISODate)},
                                 {u"State"_s, stateText(State::Queued)},
                                 {u"Session"_s, invoice.session},
                                 {u"Form"_s, QString::fromUtf8(invoicerecord::toText(numbered))}});
    // The named checkpoints mark each step reached between the first insert and the commit.
    basic::checkpoint("invoice.recorded");
    for (const SaleRow &row : invoice.rows) {
        m_db->insert(u"Sales"_s, {{u"First"_s, row.First},
                                  {u"Last"_s, row.Last},
                                  {u"Company"_s, row.Company},
                                  {u"Dates"_s, row.Dates.toString(Qt::ISODate)},
                                  {u"PartSold"_s, row.PartSold},
                                  {u"Qty"_s, row.Qty},
                                  {u"Cost"_s, row.Cost.raw()},
                                  {u"RetailPrice"_s, row.RetailPrice.raw()},
                                  {u"SubTotal"_s, row.SubTotal.raw()}});
    }

    basic::checkpoint("invoice.sales-rows");
    // The log of the contact lists its rows in the order they were logged; the first that logged
    // this quote file for this contact is marked.
    data::Recordset log(
        *m_db, {u"Correspondence"_s, u"\"First\" = ? AND \"Last\" = ?"_s, {invoice.first, invoice.last}, {}});
    // The log rows of this first and last name are read in logged order; only the first whose path
    // matches the quote file is marked. When none matches, marked stays false and the invoice is
    // still committed.
    for (; !log.isEOF(); log.MoveNext()) {
        if (log.field(u"Path/FileName"_s).toString() == invoice.quoteFile &&
            log.field(u"Last"_s).toString() == invoice.last) {
            // Each write finds the row as the one before left it; a row another program changed
            // meanwhile is refused, and the whole invoice with it.
            log.writeField(log.currentRow(), u"SaleIndicator"_s, u"SOLD"_s);
            log.writeField(log.currentRow(), u"ClientPONumber"_s, invoice.purchaseOrder);
            recorded.marked = true;
            break;
        }
    }
    basic::checkpoint("invoice.marked");
    work.commit();
    basic::checkpoint("invoice.committed");
    return recorded;
}

void SalesStore::setState(qint64 record, State state)
{
    // One record in its own transaction.
    setStates({record}, state);
}

void SalesStore::setStates(const std::vector<qint64> &records, State state)
{
    // All records change in one transaction; a record number with no row simply updates nothing.
    Work work(*m_db);
    const QString sql = u"UPDATE "_s + m_db->quoted(kInvoices) + u" SET "_s + m_db->quoted(u"State"_s) +
                        u" = ? WHERE "_s + data::Sqlite::rowKey() + u" = ?"_s;
    for (const qint64 record : records) {
        m_db->run(sql, {stateText(state), record});
    }
    work.commit();
}

std::vector<Unfinished> SalesStore::unfinished()
{
    std::vector<Unfinished> result;
    if (!m_db->tableNames().contains(kInvoices)) {
        return result;
    }
    QSqlQuery q =
        m_db->run(u"SELECT "_s + data::Sqlite::rowKey() + u", "_s + m_db->quoted(u"Session"_s) + u", "_s +
                      m_db->quoted(u"Form"_s) + u" FROM "_s + m_db->quoted(kInvoices) + u" WHERE "_s +
                      m_db->quoted(u"State"_s) + u" = ? ORDER BY "_s + data::Sqlite::rowKey(),
                  {stateText(State::Queued)});
    // Rows come in insertion order. A row whose Form text cannot be read back as an invoice is
    // skipped, so it is never offered again by this list.
    while (q.next()) {
        auto invoice = invoicerecord::fromText(q.value(2).toString().toUtf8());
        if (invoice) {
            result.push_back({q.value(0).toLongLong(), q.value(1).toString(), std::move(*invoice)});
        }
    }
    return result;
}

} // namespace salesstore
