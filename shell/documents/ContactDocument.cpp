/*
 * Holds one shared document per database file and routes each window's reads and writes of the
 * contact database through its single connection. of() and find() look documents up in a
 * process-wide map of weak pointers keyed by fileKey(), so a document lives only while some
 * shared_ptr holds it. The constructor opens the file and tries to bring its schema up to date; a
 * failure is kept, and requireUpToDate() throws it later. The Sales readers build SQL around the
 * engine's row key, either over a key range or over a date span shaped by spanStatement(), and
 * hand each row to a callback through a SalesValues view of the running query.
 */
#include "shell/documents/ContactDocument.h"

#include "components/data/Database.h"
#include "components/data/Recordset.h"
#include "components/data/Sqlite.h"
#include "components/data/Transaction.h"
#include "components/data/widget/DataControl.h"

#include <QSqlQuery>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// The open documents by their file's key (its canonical path); each is held by its users.
std::map<QString, std::weak_ptr<ContactDocument>> &openDocuments()
{
    // A function-local static, built on first use; it holds weak pointers, so the map itself never
    // keeps a document open.
    static std::map<QString, std::weak_ptr<ContactDocument>> documents;
    return documents;
}

} // namespace

// When open() throws, the constructor, and with it of(), leaves by exception before any document
// is registered in the map.
ContactDocument::ContactDocument(const QString &path) : m_db(std::make_unique<data::Database>())
{
    m_db->open(path);
    try {
        contactdb::bringUpToDate(*m_db);
    } catch (const basic::BasicError &e) {
        // The file is read as it is; what needs its current shape is refused with the reason.
        m_outOfDate = e;
    }
    // Reached only after open() succeeded; a file that could not be brought up to date still gets
    // a document.
    setFile(path);
}

ContactDocument::~ContactDocument() = default;

std::shared_ptr<ContactDocument> ContactDocument::find(const QString &path)
{
    // fileKey() gives every name of one file the same key, so two paths to that file find the same
    // document; an expired weak pointer locks to null.
    const auto it = openDocuments().find(fileKey(path));
    return it == openDocuments().end() ? nullptr : it->second.lock();
}

std::shared_ptr<ContactDocument> ContactDocument::of(const QString &path)
{
    if (auto open = find(path)) {
        return open;
    }
    // The constructor is private, so std::make_shared cannot reach it; the document is built with
    // new and adopted by the shared_ptr.
    std::shared_ptr<ContactDocument> document(new ContactDocument(path));
    auto &documents = openDocuments();
    // Documents let go of meanwhile leave their entries behind; they go as the next one opens.
    std::erase_if(documents, [](const auto &entry) { return entry.second.expired(); });
    // Reached only when find() gave null, so this either adds the key or replaces an expired
    // entry.
    documents[fileKey(path)] = document;
    return document;
}

void ContactDocument::requireUpToDate() const
{
    if (m_outOfDate) {
        throw *m_outOfDate;
    }
}

void ContactDocument::bind(const std::shared_ptr<ContactDocument> &document, data::DataControl &control,
                           const QString &table)
{
    // The raw connection pointer travels in the same handle as the shared document that owns it.
    control.setDatabase({document, document->m_db.get()});
    // Only the table is given, with no condition, values or order, so the control sees every row
    // of it.
    control.setRecordSource({table, {}, {}, {}});
}

std::unique_ptr<data::Recordset> ContactDocument::contactsBy(const QString &orderBy)
{
    return std::make_unique<data::Recordset>(
        *m_db, data::RecordSource{contactdb::ContactsTable().name, {}, {}, orderBy});
}

data::RecordSource ContactDocument::correspondenceOf(const QString &first, const QString &last)
{
    // The names are bound as values rather than pasted into the SQL, so a name holding a quote
    // cannot change the statement.
    return {contactdb::CorrespondenceTable().name, u"\"First\" = ? AND \"Last\" = ?"_s, {first, last}, {}};
}

data::RecordSource ContactDocument::correspondenceOfNone()
{
    // The condition 0 is false for every row, which gives a source on the same table that holds no
    // records.
    return {contactdb::CorrespondenceTable().name, u"0"_s, {}, {}};
}

qint64 ContactDocument::logCorrespondence(const std::vector<std::pair<QString, QVariant>> &values)
{
    // The signal follows only an insert that returned; an insert that throws emits nothing.
    const qint64 key = m_db->insert(contactdb::CorrespondenceTable().name, values);
    emit correspondenceChanged();
    return key;
}

qint64 ContactDocument::deleteContact(data::Recordset &contacts)
{
    // First and Last are read while the contact is still the current row, before Delete() removes
    // it.
    data::Database &db = contacts.database();
    const QVariant first = contacts.field(u"First"_s);
    const QVariant last = contacts.field(u"Last"_s);
    // One transaction covers the contact's delete and the log's delete; commit() is reached only
    // when both statements have returned.
    data::Transaction transaction(db);
    contacts.Delete();
    qint64 removed = 0;
    // A contact whose First or Last is null keeps its log, because no name can be matched with =
    // against NULL.
    if (!first.isNull() && !last.isNull()) {
        const QVariantList names{first, last};
        const QString byName =
            u" WHERE "_s + db.quoted(u"First"_s) + u" = ? AND "_s + db.quoted(u"Last"_s) + u" = ?"_s;
        // The check runs after the contact's own delete, so it finds only other contacts of the
        // same name; when one is found, removed stays 0.
        if (!db.run(u"SELECT 1 FROM "_s + db.quoted(contactdb::ContactsTable().name) + byName + u" LIMIT 1"_s,
                    names)
                 .next()) {
            removed =
                db.run(u"DELETE FROM "_s + db.quoted(contactdb::CorrespondenceTable().name) + byName, names)
                    .numRowsAffected();
        }
    }
    transaction.commit();
    // Emitted after the commit, and only when log rows went; the contact's own delete raises no
    // signal here.
    if (removed > 0) {
        emit correspondenceChanged();
    }
    return removed;
}

// --- The Sales rows ---------------------------------------------------------------------------------

namespace {

const QString &salesTable()
{
    return contactdb::SalesTable().name;
}

} // namespace

QVariant ContactDocument::SalesValues::value(int at) const
{
    // Reads column `at` of whatever row the query currently stands on, so a SalesValues is
    // meaningful only inside the take() call of the loop that steps its query.
    return m_query.value(at);
}

std::optional<ContactDocument::SalesKeys> ContactDocument::salesKeys()
{
    const QString table = m_db->quoted(salesTable());
    const QString key = data::Sqlite::rowKey();
    // Each bound on its own, so that the engine reads it off the edge of the table.
    QSqlQuery q = m_db->run(u"SELECT (SELECT MIN("_s + key + u") FROM "_s + table + u"), (SELECT MAX("_s +
                            key + u") FROM "_s + table + u')');
    // MIN over an empty table is NULL; that is how an empty table is told apart from one whose
    // first key is 0.
    if (!q.next() || q.value(0).isNull()) {
        return std::nullopt;
    }
    return SalesKeys{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

void ContactDocument::readSalesByKey(qint64 from, qint64 last, int limit, const TakeSales &take)
{
    QStringList fields;
    // Every field of SalesTable() in its defined order, so take() sees values at the same places
    // the header numbers fields by.
    for (const data::FieldDef &field : contactdb::SalesTable().fields) {
        fields.append(m_db->quoted(field.name));
    }
    const QString key = data::Sqlite::rowKey();
    // Both bounds are inclusive: with from 5, last 9 and limit 3 over keys 5, 7, 8, 9, the rows 5,
    // 7 and 8 are read.
    QSqlQuery q =
        m_db->run(u"SELECT "_s + fields.join(u", "_s) + u" FROM "_s + m_db->quoted(salesTable()) +
                      u" WHERE "_s + key + u" >= ? AND "_s + key + u" <= ? ORDER BY "_s + key + u" LIMIT ?"_s,
                  {from, last, limit});
    const SalesValues values(q);
    while (q.next()) {
        take(values);
    }
}

std::pair<qint64, qint64> ContactDocument::countSalesByKey(qint64 from, qint64 last, int limit)
{
    const QString key = data::Sqlite::rowKey();
    // The LIMIT is applied in the inner select, before counting; with no rows MAX is NULL, whose
    // toLongLong() gives 0.
    QSqlQuery q = m_db->run(u"SELECT COUNT(*), MAX("_s + key + u") FROM (SELECT "_s + key + u" FROM "_s +
                                m_db->quoted(salesTable()) + u" WHERE "_s + key + u" >= ? AND "_s + key +
                                u" <= ? ORDER BY "_s + key + u" LIMIT ?)"_s,
                            {from, last, limit});
    if (!q.next()) {
        return {0, 0};
    }
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

std::vector<qint64> ContactDocument::salesKeysEvery(qint64 from, qint64 last, qint64 counted, int every)
{
    // Row n (counted from 1 in key order) is numbered n - 1 + counted; with counted 3 and every 5,
    // rows 3, 8 and 13 are picked, since their numbers are 5, 10 and 15.
    const QString key = data::Sqlite::rowKey();
    // The engine numbers the rows and hands over the keys asked for alone.
    QSqlQuery q =
        m_db->run(u"SELECT "_s + key + u" FROM (SELECT "_s + key + u", row_number() OVER (ORDER BY "_s + key +
                      u") AS n FROM "_s + m_db->quoted(salesTable()) + u" WHERE "_s + key + u" >= ? AND "_s +
                      key + u" <= ?) WHERE (n - 1 + ?) % ? = 0"_s,
                  {from, last, counted, every});
    std::vector<qint64> keys;
    while (q.next()) {
        keys.push_back(q.value(0).toLongLong());
    }
    return keys;
}

qint64 ContactDocument::salesRowCount()
{
    // COUNT(*) returns one row even for an empty table; the 0 covers only a query that gives no
    // row.
    QSqlQuery q = m_db->run(u"SELECT COUNT(*) FROM "_s + m_db->quoted(salesTable()));
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 ContactDocument::salesRowCount(qint64 from, qint64 last)
{
    const QString key = data::Sqlite::rowKey();
    QSqlQuery q = m_db->run(u"SELECT COUNT(*) FROM "_s + m_db->quoted(salesTable()) + u" WHERE "_s + key +
                                u" >= ? AND "_s + key + u" <= ?"_s,
                            {from, last});
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 ContactDocument::salesRowsOutside(qint64 from, qint64 last)
{
    const QString count =
        u"SELECT COUNT(*) FROM "_s + m_db->quoted(salesTable()) + u" WHERE "_s + data::Sqlite::rowKey();
    qint64 outside = 0;
    // Each text is made a QString here: a string-builder expression would keep references to
    // parts that are gone before the loop's body runs.
    for (const auto &[sql, key] :
         {std::pair{QString(count + u" < ?"_s), from}, std::pair{QString(count + u" > ?"_s), last}}) {
        // With from 10 and last 20, this adds the rows below key 10 to those above key 20; keys 10
        // through 20 are never counted.
        QSqlQuery q = m_db->run(sql, {key});
        outside += q.next() ? q.value(0).toLongLong() : 0;
    }
    return outside;
}

QString ContactDocument::salesField(int field) const
{
    // at() throws std::out_of_range for a field number outside the table's fields.
    return m_db->quoted(contactdb::SalesTable().fields.at(size_t(field)).name);
}

std::pair<QString, QVariantList> ContactDocument::spanStatement(const SalesSpan &span, const QString &select,
                                                                const QString &grouped) const
{
    const QString key = data::Sqlite::rowKey();
    const QString dates = salesField(kSalesDates);
    // from is included and to excluded; the key bound leaves out rows written after lastKey was
    // taken.
    const QString rows = u"SELECT "_s + select + u" FROM "_s + m_db->quoted(salesTable()) + u" WHERE "_s +
                         dates + u" >= ? AND "_s + dates + u" < ? AND "_s + key + u" <= ?"_s;
    // A grouped statement ignores the page. In every shape the values follow the order of the
    // placeholders.
    if (!grouped.isEmpty()) {
        return {rows + u" GROUP BY "_s + grouped + u" ORDER BY "_s + grouped,
                {span.from, span.to, span.lastKey}};
    }
    // Without a page no ORDER BY is added, so rows come in whatever order the engine reads them.
    if (!span.page) {
        return {rows, {span.from, span.to, span.lastKey}};
    }
    // Ordering by the date and then by the key gives a fixed sequence, so the same skip and count
    // select the same rows on every call.
    return {rows + u" ORDER BY "_s + dates + u", "_s + key + u" LIMIT ? OFFSET ?"_s,
            {span.from, span.to, span.lastKey, span.page->count, span.page->skip}};
}

QSqlQuery ContactDocument::runSpan(const SalesSpan &span, const QString &select, const QString &grouped)
{
    const auto [sql, values] = spanStatement(span, select, grouped);
    return m_db->run(sql, values);
}

std::vector<std::pair<QVariant, qint64>> ContactDocument::salesDays(const SalesSpan &span)
{
    const QString dates = salesField(kSalesDates);
    // The index on the dates answers this alone, without reading a row.
    QSqlQuery q = runSpan(span, dates + u", COUNT(*)"_s, dates);
    std::vector<std::pair<QVariant, qint64>> days;
    while (q.next()) {
        days.emplace_back(q.value(0), q.value(1).toLongLong());
    }
    return days;
}

void ContactDocument::readSalesByDate(const SalesSpan &span, const std::vector<int> &fields,
                                      const TakeSales &take)
{
    QStringList names;
    for (const int field : fields) {
        names.append(salesField(field));
    }
    // An empty grouping text picks either the paged shape or the unordered one, according to
    // span.page.
    QSqlQuery q = runSpan(span, names.join(u", "_s), {});
    const SalesValues values(q);
    while (q.next()) {
        take(values);
    }
}

std::optional<QVariantList> ContactDocument::salesTotals(const SalesSpan &span,
                                                         const std::vector<SalesTotal> &totals)
{
    QStringList fields;
    QStringList sums;
    for (const SalesTotal &total : totals) {
        // Each field is listed once even when several totals read it, so the page's subquery has
        // no repeated columns.
        const QString name = salesField(total.field);
        if (!fields.contains(name)) {
            fields.append(name);
        }
        switch (total.kind) {
        case SalesTotal::Kind::Sum: sums.append(u"SUM(%1)"_s.arg(name)); break;
        case SalesTotal::Kind::Min: sums.append(u"MIN(%1)"_s.arg(name)); break;
        case SalesTotal::Kind::Max: sums.append(u"MAX(%1)"_s.arg(name)); break;
        case SalesTotal::Kind::CentsSum:
            // Each amount in cents by the rule it is shown by (basic::Currency::cents(), the
            // connection's function); a value that is not a whole number passes through it and
            // turns the sum into a real number.
            sums.append(u"SUM(%1(%2))"_s.arg(data::Sqlite::centsFunction(), name));
            break;
        }
    }
    QSqlQuery q;
    if (span.page) {
        // The page's rows in their order first, then added up.
        const auto [rows, values] = spanStatement(span, fields.join(u", "_s), {});
        // The outer sums name the quoted fields, which are the subquery's columns; LIMIT and
        // OFFSET cut the page before anything is added up.
        q = m_db->run(u"SELECT "_s + sums.join(u", "_s) + u" FROM ("_s + rows + u')', values);
    } else {
        // Over whole stored dates no order is needed: the dates bound the rows.
        q = runSpan(span, sums.join(u", "_s), {});
    }
    if (!q.next()) {
        return std::nullopt;
    }
    QVariantList values;
    // One value per total, in the order of totals, however many distinct fields the totals read.
    for (int i = 0; i < int(totals.size()); ++i) {
        values.append(q.value(i));
    }
    return values;
}
