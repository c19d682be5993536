/*
 * Writes invoices into the contact database and tracks each recorded invoice's print state and
 * stock state. write() checks the part numbers, picks the next invoice number, then inserts the
 * invoice record and its Sales rows and marks the matching correspondence row. record() commits
 * that work inside a Work transaction; check() lets the guard roll it back and keeps only the
 * number. The invoice record carries a State (queued, printed, held) and a StockState, which goes
 * from the owning run's session to kStockLowered through stockToLower(), takeOverStock() and
 * setStockLowered(). The reading methods return an empty result while the document is not up to
 * date.
 */
#include "shell/documents/SalesStore.h"

#include "components/basic/BasicError.h"
#include "components/basic/Checkpoints.h"
#include "components/data/DataError.h"
#include "components/data/Database.h"
#include "components/data/Recordset.h"
#include "components/data/Schema.h"
#include "components/data/Sqlite.h"
#include "components/data/Transaction.h"
#include "shell/documents/ContactDocument.h"
#include "shell/rules/InvoiceNumbering.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace salesstore {

namespace {

// The invoices' own records (contactdb::InvoicesTable()).
const QString &invoices()
{
    return contactdb::InvoicesTable().name;
}

// Where the stock of an invoice's sale stands: "" for none to lower, kStockLowered once it is, and
// while it is not, the run that lowers it (the one that made the invoice, or one that took it
// over after that run stopped).
inline const QString kStockLowered = u"LOWERED"_s;

// Gives the text stored in the State column for each State; the three texts are what the UPDATE
// and SELECT statements below compare against.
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

// Builds one row per line whose Sold is set and skips the others. Every row repeats the client's
// first name, last name and company, and the same date.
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

SalesStore::SalesStore(std::shared_ptr<ContactDocument> document)
    : m_document(std::move(document)), m_db(&m_document->database())
{
}

SalesStore::SalesStore(const QString &path) : SalesStore(ContactDocument::of(path)) {}

SalesStore::~SalesStore() = default;

// Takes the newest record by row key, which is insertion order, not numeric order. Returns "" when
// the table is empty or the document is not up to date.
QString SalesStore::lastInvoiceNumber()
{
    if (!m_document->isUpToDate()) {
        return {};
    }
    QSqlQuery q =
        m_db->run(u"SELECT "_s + m_db->quoted(u"Number"_s) + u" FROM "_s + m_db->quoted(invoices()) +
                  u" ORDER BY "_s + data::Sqlite::rowKey() + u" DESC LIMIT 1"_s);
    return q.next() ? q.value(0).toString() : QString();
}

Recorded SalesStore::record(const NewInvoice &invoice, const QString &settingsLast)
{
    // The guard spans the whole of write(), so a throw at any step leaves no invoice, Sales row or
    // mark behind.
    Work work(*m_db);
    Recorded recorded = write(invoice, settingsLast, true);
    // The commit comes before the checkpoint and the change notes, so anything reacting to them
    // reads data already stored.
    work.commit();
    basic::checkpoint("invoice.committed");
    // Listeners are told only about tables this call actually changed.
    if (!invoice.rows.empty()) {
        m_document->noteSalesChanged();
    }
    if (recorded.marked) {
        m_document->noteCorrespondenceChanged();
    }
    return recorded;
}

QString SalesStore::check(const NewInvoice &invoice, const QString &settingsLast)
{
    // Never committed: the guard undoes every write when it ends.
    Work work(*m_db);
    // The number comes from the database as it stands now; if another invoice is recorded before
    // record() runs, record() can give a different number.
    return write(invoice, settingsLast, false).number;
}

Recorded SalesStore::write(const NewInvoice &invoice, const QString &settingsLast, bool checkpoints)
{
    const auto step = [checkpoints](const char *name) {
        if (checkpoints) {
            basic::checkpoint(name);
        }
    };
    // All part numbers are checked before anything is written. For example, a 41-character
    // PartSold throws ErrFieldTooSmall and names the field's limit of 40.
    for (const SaleRow &row : invoice.rows) {
        if (row.PartSold.size() > kPartSoldWidth) {
            throw basic::BasicError(
                data::ErrFieldTooSmall,
                u"The part number \""_s + row.PartSold + u"\" has "_s + QString::number(row.PartSold.size()) +
                    u" characters, but the field PartSold of the table Sales holds at most "_s +
                    QString::number(kPartSoldWidth) +
                    u". Give the item a shorter part number in the price list."_s);
        }
    }
    // Writing requires an up-to-date document, whereas the readers just return empty. The check
    // runs inside the open transaction.
    m_document->requireUpToDate();
    const QString number = [&] {
        QSqlQuery last =
            m_db->run(u"SELECT "_s + m_db->quoted(u"Number"_s) + u" FROM "_s + m_db->quoted(invoices()) +
                      u" ORDER BY "_s + data::Sqlite::rowKey() + u" DESC LIMIT 1"_s);
        const QString databaseLast = last.next() ? last.value(0).toString() : QString();
        const QString used = u"SELECT 1 FROM "_s + m_db->quoted(invoices()) + u" WHERE "_s +
                             m_db->quoted(u"Number"_s) + u" = ?"_s;
        // The next number is derived from the settings' last number and the database's last
        // number. The callback runs one SELECT per candidate, so a number already held in the
        // table is passed over.
        return invoicenumbers::next(settingsLast, databaseLast,
                                    [&](const QString &n) { return m_db->run(used, {n}).next(); });
    }();

    Recorded recorded;
    recorded.number = number;
    // Only the copy stored in Form carries the number; the caller's invoice is left unchanged.
    Invoice numbered = invoice.invoice;
    numbered.InvoiceNumber = number;
    // StockState starts as the recording session, so that run owns lowering the stock. It is ""
    // when the invoice has no stock, which keeps the record out of stockToLower().
    recorded.record = m_db->insert(
        invoices(),
        {{u"Number"_s, number},
         {u"Issued"_s, invoice.issued.toString(Qt::ISODate)},
         {u"State"_s, stateText(State::Queued)},
         {u"Session"_s, invoice.session},
         {u"Form"_s, QString::fromUtf8(invoicerecord::toText(numbered))},
         {u"Quote"_s, invoice.quoteFile},
         {u"Stock"_s, invoice.stock ? QString::fromUtf8(soldstock::toText(*invoice.stock)) : QString()},
         {u"StockState"_s, invoice.stock ? invoice.session : QString()}});
    step("invoice.recorded");
    for (const SaleRow &row : invoice.rows) {
        m_db->insert(contactdb::SalesTable().name, {{u"First"_s, row.First},
                                                    {u"Last"_s, row.Last},
                                                    {u"Company"_s, row.Company},
                                                    {u"Dates"_s, row.Dates.toString(Qt::ISODate)},
                                                    {u"PartSold"_s, row.PartSold},
                                                    {u"Qty"_s, row.Qty},
                                                    {u"Cost"_s, row.Cost.raw()},
                                                    {u"RetailPrice"_s, row.RetailPrice.raw()},
                                                    {u"SubTotal"_s, row.SubTotal.raw()}});
    }

    step("invoice.sales-rows");
    // The log of the contact lists its rows in the order they were logged; the first that logged
    // this quote file for this contact is marked.
    data::Recordset log(*m_db,
                        {contactdb::CorrespondenceTable().name,
                         m_db->quoted(u"First"_s) + u" = ? AND "_s + m_db->quoted(u"Last"_s) + u" = ?"_s,
                         {invoice.first, invoice.last},
                         {}});
    // Only the first row whose file and last name match is marked; the break stops any later
    // duplicates from being marked too.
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
    step("invoice.marked");
    return recorded;
}

// Lists records whose StockState names a run, meaning it is neither "" nor kStockLowered, ordered
// by row key.
std::vector<StockToLower> SalesStore::stockToLower()
{
    std::vector<StockToLower> result;
    if (!m_document->isUpToDate()) {
        return result;
    }
    const QString state = m_db->quoted(u"StockState"_s);
    QSqlQuery q = m_db->run(u"SELECT "_s + data::Sqlite::rowKey() + u", "_s + m_db->quoted(u"Number"_s) +
                                u", "_s + state + u", "_s + m_db->quoted(u"Stock"_s) + u" FROM "_s +
                                m_db->quoted(invoices()) + u" WHERE "_s + state + u" <> '' AND "_s + state +
                                u" <> ? ORDER BY "_s + data::Sqlite::rowKey(),
                            {kStockLowered});
    while (q.next()) {
        // A Stock text that soldstock::fromText cannot read is skipped without an error.
        auto stock = soldstock::fromText(q.value(3).toString().toUtf8());
        if (stock) {
            result.push_back(
                {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), std::move(*stock)});
        }
    }
    return result;
}

// Works as a compare-and-set: the UPDATE matches only while StockState still equals `from`.
// Suppose two runs both read session "A" and both try to take over. The first changes the row and
// gets 1 affected row. The second no longer matches and gets 0, so it returns false.
bool SalesStore::takeOverStock(qint64 record, const QString &from, const QString &session)
{
    Work work(*m_db);
    const QString state = m_db->quoted(u"StockState"_s);
    QSqlQuery q = m_db->run(u"UPDATE "_s + m_db->quoted(invoices()) + u" SET "_s + state + u" = ? WHERE "_s +
                                data::Sqlite::rowKey() + u" = ? AND "_s + state + u" = ?"_s,
                            {session, record, from});
    const bool taken = q.numRowsAffected() == 1;
    work.commit();
    return taken;
}

// Sets the state unconditionally, with no check of which run holds it. After this the record no
// longer appears in stockToLower().
void SalesStore::setStockLowered(qint64 record)
{
    Work work(*m_db);
    m_db->run(u"UPDATE "_s + m_db->quoted(invoices()) + u" SET "_s + m_db->quoted(u"StockState"_s) +
                  u" = ? WHERE "_s + data::Sqlite::rowKey() + u" = ?"_s,
              {kStockLowered, record});
    work.commit();
}

// Matches session and quote file exactly; it is true as soon as any one record matches.
bool SalesStore::recordedBy(const QString &session, const QString &quoteFile)
{
    if (!m_document->isUpToDate()) {
        return false;
    }
    return m_db
        ->run(u"SELECT 1 FROM "_s + m_db->quoted(invoices()) + u" WHERE "_s + m_db->quoted(u"Session"_s) +
                  u" = ? AND "_s + m_db->quoted(u"Quote"_s) + u" = ? LIMIT 1"_s,
              {session, quoteFile})
        .next();
}

// The invoice record wins: the newest one for the file gives its number and date. Issued is stored
// as ISO text, and its first 10 characters are the date part.
std::optional<SoldBefore> SalesStore::soldBefore(const QString &quoteFile)
{
    if (!m_document->isUpToDate()) {
        return std::nullopt;
    }
    {
        QSqlQuery q =
            m_db->run(u"SELECT "_s + m_db->quoted(u"Number"_s) + u", "_s + m_db->quoted(u"Issued"_s) +
                          u" FROM "_s + m_db->quoted(invoices()) + u" WHERE "_s + m_db->quoted(u"Quote"_s) +
                          u" = ? ORDER BY "_s + data::Sqlite::rowKey() + u" DESC LIMIT 1"_s,
                      {quoteFile});
        if (q.next()) {
            return SoldBefore{q.value(0).toString(),
                              QDate::fromString(q.value(1).toString().left(10), Qt::ISODate)};
        }
    }
    {
        // The fallback looks for any correspondence row marked "SOLD" for this file, for any
        // contact. It returns an empty SoldBefore, with no number and no date.
        const QString &log = contactdb::CorrespondenceTable().name;
        QSqlQuery q = m_db->run(u"SELECT 1 FROM "_s + m_db->quoted(log) + u" WHERE "_s +
                                    m_db->quoted(u"Path/FileName"_s) + u" = ? AND "_s +
                                    m_db->quoted(u"SaleIndicator"_s) + u" = ? LIMIT 1"_s,
                                {quoteFile, u"SOLD"_s});
        if (q.next()) {
            return SoldBefore{};
        }
    }
    return std::nullopt;
}

void SalesStore::setState(qint64 record, State state)
{
    setStates({record}, state);
}

// Turns the record list into notes that all share the same state.
void SalesStore::setStates(const std::vector<qint64> &records, State state)
{
    std::vector<StateNote> notes;
    notes.reserve(records.size());
    for (const qint64 record : records) {
        notes.push_back({record, state});
    }
    setStates(notes);
}

void SalesStore::setStates(const std::vector<StateNote> &notes)
{
    Work work(*m_db);
    const QString sql = u"UPDATE "_s + m_db->quoted(invoices()) + u" SET "_s + m_db->quoted(u"State"_s) +
                        u" = ? WHERE "_s + data::Sqlite::rowKey() + u" = ?"_s;
    const QString whileQueued = sql + u" AND "_s + m_db->quoted(u"State"_s) + u" = ?"_s;
    for (const StateNote &note : notes) {
        // Held changes only a record that is still QUEUED, while Printed and Queued overwrite
        // whatever is there. So printed-then-held ends PRINTED, and held-then-printed also ends
        // PRINTED.
        if (note.state == State::Held) {
            m_db->run(whileQueued, {stateText(note.state), note.record, stateText(State::Queued)});
        } else {
            m_db->run(sql, {stateText(note.state), note.record});
        }
    }
    work.commit();
}

// Matches by invoice number and only while the state is HELD, so queued or already printed records
// keep their state. An empty list opens no transaction.
void SalesStore::setHeldPrinted(const QStringList &numbers)
{
    if (numbers.isEmpty() || !m_document->isUpToDate()) {
        return;
    }
    Work work(*m_db);
    const QString sql = u"UPDATE "_s + m_db->quoted(invoices()) + u" SET "_s + m_db->quoted(u"State"_s) +
                        u" = ? WHERE "_s + m_db->quoted(u"Number"_s) + u" = ? AND "_s +
                        m_db->quoted(u"State"_s) + u" = ?"_s;
    for (const QString &number : numbers) {
        m_db->run(sql, {stateText(State::Printed), number, stateText(State::Held)});
    }
    work.commit();
}

// Returns the records still QUEUED, oldest first, each with its session and its Form parsed back
// into an Invoice.
std::vector<Unfinished> SalesStore::unfinished()
{
    std::vector<Unfinished> result;
    if (!m_document->isUpToDate()) {
        return result;
    }
    QSqlQuery q =
        m_db->run(u"SELECT "_s + data::Sqlite::rowKey() + u", "_s + m_db->quoted(u"Session"_s) + u", "_s +
                      m_db->quoted(u"Form"_s) + u" FROM "_s + m_db->quoted(invoices()) + u" WHERE "_s +
                      m_db->quoted(u"State"_s) + u" = ? ORDER BY "_s + data::Sqlite::rowKey(),
                  {stateText(State::Queued)});
    while (q.next()) {
        // A Form text that invoicerecord::fromText cannot read is skipped.
        auto invoice = invoicerecord::fromText(q.value(2).toString().toUtf8());
        if (invoice) {
            result.push_back({q.value(0).toLongLong(), q.value(1).toString(), std::move(*invoice)});
        }
    }
    return result;
}

} // namespace salesstore
