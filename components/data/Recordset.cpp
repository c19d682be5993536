/*
 * Reads and edits one table's rows as a record set with a current position, kept in a total order:
 * an optional order field, then the row key. No cursor stays open: each move runs a short keyed
 * query from the current row's bookmark and finishes it. A Part holds one such query's conditions,
 * values and order; fetch runs parts in turn, adding the source filter and any search criteria.
 * Edits are buffered by field index until Update. Update, Delete and writeField write a row only
 * after checking, under a transaction, that it is still stored as it was read.
 */
#include "components/data/Recordset.h"

#include "components/data/DataError.h"
#include "components/data/Database.h"
#include "components/data/Sqlite.h"
#include "components/data/Transaction.h"

#include "components/basic/Text.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace data {

namespace {

// The most spellings a value is looked up by; a value that has more is looked up by the
// beginnings that have at most kMostBeginnings: beyond a few ranges the engine would rather read the
// whole index in order than each range.
constexpr qsizetype kMostSpellings = 32;
constexpr qsizetype kMostBeginnings = 4;

// Spellings are built as lists of code points, so a letter beyond the Basic Multilingual Plane
// stays one element until it is turned back into text here.
QString fromUcs4(const QList<char32_t> &text)
{
    return QString::fromUcs4(text.constData(), text.size());
}

} // namespace

// The condition has two parts. The first can be answered from an index: the whole spellings by IN,
// or ranges over their beginnings. The second, the case-fold function of the field compared with
// the folded value, decides. Parameters follow their placeholders: spellings or range bounds
// first, the folded value last. For "Éa" the spellings are "Éa" and "éa", giving (f IN (?, ?)) AND
// fold(f) = ? bound to "Éa", "éa", "éa".
Criteria caseBlindEquals(const QString &quotedField, const QString &value)
{
    // The spellings: each letter beyond ASCII in each of its cases (the field's comparison takes
    // care of ASCII letters), as far as there are at most kMostSpellings of them.
    QList<QList<char32_t>> spellings{{}};
    QList<QList<char32_t>> beginnings = spellings;
    const QList<uint> letters = value.toUcs4();
    qsizetype spelled = 0;
    for (; spelled < letters.size(); ++spelled) {
        const char32_t c = letters.at(spelled);
        QList<char32_t> forms;
        if (c < 128) {
            forms.append(c);
        } else {
            for (const char32_t f : basic::sameCaseFolding(c)) {
                // An ASCII form is lowered, so it appears only once. For the Kelvin sign U+212A,
                // "K" and "k" both become "k", leaving the forms "k" and U+212A.
                const char32_t form = f < 128 ? QChar::toLower(f) : f;
                if (!forms.contains(form)) {
                    forms.append(form);
                }
            }
        }
        // The size is tested before the spellings are multiplied, so there are never more than 32
        // of them. Take six letters with two forms each: five give 32 spellings, and the sixth
        // would make 64. The loop then stops with `spelled` at 5, and `beginnings` holds the 4
        // spellings of the first two letters.
        if (spellings.size() * forms.size() > kMostSpellings) {
            break;
        }
        QList<QList<char32_t>> longer;
        longer.reserve(spellings.size() * forms.size());
        for (const QList<char32_t> &s : std::as_const(spellings)) {
            for (const char32_t f : std::as_const(forms)) {
                longer.append(s);
                longer.last().append(f);
            }
        }
        spellings = std::move(longer);
        // `beginnings` keeps the last set of spellings that had at most kMostBeginnings entries.
        // It is used only when the value could not be spelled in full.
        if (spellings.size() <= kMostBeginnings) {
            beginnings = spellings;
        }
    }
    Criteria c;
    QStringList picks;
    if (spelled == letters.size()) {
        QStringList marks;
        for (const QList<char32_t> &s : std::as_const(spellings)) {
            marks.append(u"?"_s);
            c.params.append(fromUcs4(s));
        }
        picks.append(quotedField + u" IN ("_s + marks.join(u", "_s) + u')');
    } else {
        // The texts that begin with a spelling of the beginning: from it up to it followed by the
        // last character there is.
        const QString last = QString::fromUcs4(U"\U0010FFFF", 1);
        for (const QList<char32_t> &s : std::as_const(beginnings)) {
            picks.append(u'(' + quotedField + u" >= ? AND "_s + quotedField + u" < ?)"_s);
            c.params.append(fromUcs4(s));
            c.params.append(QString(fromUcs4(s) + last));
        }
    }
    c.condition = u'(' + picks.join(u" OR "_s) + u") AND "_s + Sqlite::caseFoldFunction() + u'(' +
                  quotedField + u") = ?"_s;
    c.params.append(basic::caseFolded(value));
    return c;
}

// Joins one caseBlindEquals per field with AND. Each name is quoted in double quotes with inner
// quotes doubled, so a"b becomes "a""b". Parameters are appended in field order, as positional
// binding needs. An empty list gives an empty condition, which fetch leaves out.
Criteria caseBlindEqualsAll(const std::vector<std::pair<QString, QString>> &fieldValues)
{
    Criteria all;
    QStringList conditions;
    for (const auto &[field, value] : fieldValues) {
        QString quoted = field;
        const Criteria one = caseBlindEquals(u'"' + quoted.replace(u'"', u"\"\""_s) + u'"', value);
        conditions.append(one.condition);
        all.params.append(one.params);
    }
    all.condition = conditions.join(u" AND "_s);
    return all;
}

// Column 0 of the select is the row key and column i+1 is field i; fetch relies on this to split a
// row into its bookmark and its values. The order field is found through fieldIndex, so its letter
// case need not match, and an unknown name throws ErrEngine. Constructing runs a query and ends on
// the first row, or in Empty.
Recordset::Recordset(Database &db, RecordSource source) : m_db(db), m_source(std::move(source))
{
    m_fields = m_db.fieldNames(m_source.table);
    QStringList columns{Sqlite::rowKey()};
    for (const QString &f : std::as_const(m_fields)) {
        columns.append(m_db.quoted(f));
    }
    m_select = u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + m_db.quoted(m_source.table);
    if (!m_source.orderBy.isEmpty()) {
        m_orderIndex = fieldIndex(m_source.orderBy);
        if (m_orderIndex < 0) {
            throw dataError(ErrEngine, u"Unknown field '"_s + m_source.orderBy + u"'."_s);
        }
        m_orderField = m_db.quoted(m_fields.at(m_orderIndex));
    }
    MoveFirst();
}

Recordset::~Recordset() = default;

// An exact match wins over a case-blind one. With fields "Name" and "name", "name" gives 1 and
// "NAME" gives 0, the first case-blind match; no match gives -1.
int Recordset::fieldIndex(const QString &name) const
{
    const qsizetype exact = m_fields.indexOf(name);
    if (exact >= 0) {
        return static_cast<int>(exact);
    }
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The key after the order field makes the order total, so a bookmark (order value and key) names
// exactly one place in it. descending() is the exact reverse, which partsBefore depends on.
QString Recordset::ascending() const
{
    const QString key = Sqlite::rowKey();
    return m_orderField.isEmpty() ? key : QString(m_orderField + u", "_s + key);
}

QString Recordset::descending() const
{
    const QString key = Sqlite::rowKey();
    return m_orderField.isEmpty() ? QString(key + u" DESC"_s)
                                  : QString(m_orderField + u" DESC, "_s + key + u" DESC"_s);
}

Recordset::Part Recordset::fromStart() const
{
    return {{}, {}, ascending()};
}

Recordset::Part Recordset::fromEnd() const
{
    return {{}, {}, descending()};
}

// The rows after a row in the order (order field, then key): first those with an equal order
// value and a higher key, then those with a higher order value. A missing value sorts first.
std::vector<Recordset::Part> Recordset::partsAfter(const Bookmark &mark) const
{
    const QString key = Sqlite::rowKey();
    if (m_orderField.isEmpty()) {
        return {{{key + u" > ?"_s}, {mark.key}, key}};
    }
    // Comparisons with NULL are never true, so missing values need their own IS NULL part. After a
    // null mark come the remaining nulls by key, then every row that has a value.
    if (mark.sortValue.isNull()) {
        return {{{m_orderField + u" IS NULL"_s, key + u" > ?"_s}, {mark.key}, key},
                {{m_orderField + u" IS NOT NULL"_s}, {}, ascending()}};
    }
    return {{{m_orderField + u" = ?"_s, key + u" > ?"_s}, {mark.sortValue, mark.key}, key},
            {{m_orderField + u" > ?"_s}, {mark.sortValue}, ascending()}};
}

std::vector<Recordset::Part> Recordset::partsBefore(const Bookmark &mark) const
{
    const QString key = Sqlite::rowKey();
    const QString down = key + u" DESC"_s;
    if (m_orderField.isEmpty()) {
        return {{{key + u" < ?"_s}, {mark.key}, down}};
    }
    // Nulls sort first, so before a null mark there are only nulls with a lower key. Otherwise the
    // parts run: equal value with a lower key, then lower values in descending order, then every
    // null, which "< ?" never selects. fetch takes the parts in this order and stops once it has
    // enough rows.
    if (mark.sortValue.isNull()) {
        return {{{m_orderField + u" IS NULL"_s, key + u" < ?"_s}, {mark.key}, down}};
    }
    return {{{m_orderField + u" = ?"_s, key + u" < ?"_s}, {mark.sortValue, mark.key}, down},
            {{m_orderField + u" < ?"_s}, {mark.sortValue}, descending()},
            {{m_orderField + u" IS NULL"_s}, {}, down}};
}

// Statements are kept prepared and keyed by their text. Values and the LIMIT are bound, so every
// move of one shape reuses one statement; the returned query stays owned by the cache.
QSqlQuery &Recordset::prepared(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery q(m_db.connection());
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            throw Sqlite::error(q.lastError(), m_db.path());
        }
        it = m_statements.emplace(sql, std::move(q)).first;
    }
    return it->second;
}

// Values are bound by position, in the order their placeholders appear: filter params, criteria
// params, the part's values, and last the number of rows still wanted as LIMIT. With limit 1, an
// empty first part leaves LIMIT 1 for the second part; a first part that yields the row ends the
// loop before the second runs.
std::vector<Row> Recordset::fetch(const std::vector<Part> &parts, const Criteria *criteria, int limit)
{
    std::vector<Row> rows;
    for (const Part &part : parts) {
        if (static_cast<int>(rows.size()) >= limit) {
            break;
        }
        QStringList conditions;
        QVariantList values;
        if (!m_source.filter.isEmpty()) {
            conditions.append(u'(' + m_source.filter + u')');
            values.append(m_source.params);
        }
        if (criteria != nullptr && !criteria->condition.isEmpty()) {
            conditions.append(u'(' + criteria->condition + u')');
            values.append(criteria->params);
        }
        conditions.append(part.conditions);
        values.append(part.values);
        QString sql = m_select;
        if (!conditions.isEmpty()) {
            sql += u" WHERE "_s + conditions.join(u" AND "_s);
        }
        sql += u" ORDER BY "_s + part.order + u" LIMIT ?"_s;
        values.append(limit - static_cast<int>(rows.size()));
        QSqlQuery &q = prepared(sql);
        for (int i = 0; i < values.size(); ++i) {
            q.bindValue(i, values.at(i));
        }
        Sqlite::statementStarts();
        if (!q.exec()) {
            const basic::BasicError e = Sqlite::error(q.lastError(), m_db.path());
            q.finish();
            throw e;
        }
        // The key counts among the columns, so a row keeps columns - 1 values. The bookmark also
        // carries the order field's value, so the next move can start from it.
        const int columns = q.record().count();
        while (q.next()) {
            Row row;
            row.bookmark.key = q.value(0).toLongLong();
            row.bookmark.valid = true;
            row.values.reserve(columns - 1);
            for (int c = 1; c < columns; ++c) {
                row.values.append(q.value(c));
            }
            if (m_orderIndex >= 0) {
                row.bookmark.sortValue = row.values.at(m_orderIndex);
            }
            rows.push_back(std::move(row));
        }
        // The statement is finished whether or not the read failed, so a failed read leaves no
        // lock either.
        const QSqlError failure = q.lastError();
        // A finished statement holds no lock on the file.
        q.finish();
        if (failure.isValid()) {
            throw Sqlite::error(failure, m_db.path());
        }
    }
    return rows;
}

std::optional<Row> Recordset::one(const std::vector<Part> &parts, const Criteria *criteria)
{
    std::vector<Row> rows = fetch(parts, criteria, 1);
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front());
}

void Recordset::setCurrent(const Row &row)
{
    m_row = row;
    m_place = Place::OnRow;
}

// While editing, a buffered value wins. After AddNew an unset field reads as null and needs no
// current row; after Edit it falls through to the current row.
QVariant Recordset::field(int index) const
{
    if (m_mode != EditMode::None) {
        auto it = m_buffer.find(index);
        if (it != m_buffer.end()) {
            return it->second;
        }
        if (m_mode == EditMode::Add) {
            return {};
        }
    }
    if (m_place != Place::OnRow) {
        throw dataError(ErrNoCurrentRecord);
    }
    if (index < 0 || index >= m_row.values.size()) {
        throw dataError(ErrEngine, u"Item not found in this collection."_s);
    }
    return m_row.values.at(index);
}

QVariant Recordset::field(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0) {
        throw dataError(ErrEngine, u"Item not found in this collection."_s);
    }
    return field(index);
}

const Row &Recordset::currentRow() const
{
    if (m_place != Place::OnRow) {
        throw dataError(ErrNoCurrentRecord);
    }
    return m_row;
}

// Moving drops any pending AddNew or Edit. A set with no rows gives Place::Empty rather than an
// error.
void Recordset::MoveFirst()
{
    CancelUpdate();
    if (auto row = one({fromStart()})) {
        setCurrent(*row);
    } else {
        m_place = Place::Empty;
    }
}

void Recordset::MoveLast()
{
    CancelUpdate();
    if (auto row = one({fromEnd()})) {
        setCurrent(*row);
    } else {
        m_place = Place::Empty;
    }
}

// From Empty or BeforeFirst the first row is read again, since rows may have appeared meanwhile.
// If there is still none, Empty throws ErrNoCurrentRecord and BeforeFirst becomes AfterLast. From
// a deleted row the move starts from its bookmark, which m_row still holds.
void Recordset::MoveNext()
{
    CancelUpdate();
    switch (m_place) {
    case Place::AfterLast: throw dataError(ErrNoCurrentRecord);
    case Place::Empty:
    case Place::BeforeFirst:
        if (auto row = one({fromStart()})) {
            setCurrent(*row);
        } else if (m_place == Place::Empty) {
            throw dataError(ErrNoCurrentRecord);
        } else {
            m_place = Place::AfterLast;
        }
        return;
    case Place::OnRow:
    case Place::Deleted:
        if (auto row = one(partsAfter(m_row.bookmark))) {
            setCurrent(*row);
        } else {
            m_place = Place::AfterLast;
        }
        return;
    }
}

// Mirrors MoveNext from the other end: AfterLast and Empty read the last row again, and
// BeforeFirst throws.
void Recordset::MovePrevious()
{
    CancelUpdate();
    switch (m_place) {
    case Place::BeforeFirst: throw dataError(ErrNoCurrentRecord);
    case Place::Empty:
    case Place::AfterLast:
        if (auto row = one({fromEnd()})) {
            setCurrent(*row);
        } else if (m_place == Place::Empty) {
            throw dataError(ErrNoCurrentRecord);
        } else {
            m_place = Place::BeforeFirst;
        }
        return;
    case Place::OnRow:
    case Place::Deleted:
        if (auto row = one(partsBefore(m_row.bookmark))) {
            setCurrent(*row);
        } else {
            m_place = Place::BeforeFirst;
        }
        return;
    }
}

// Reads the first row again under the source's filter and forgets the last find's result.
void Recordset::Requery()
{
    m_noMatch = false;
    MoveFirst();
}

// A miss only sets NoMatch and leaves the position where it was, though pending edits are still
// dropped.
void Recordset::findIn(const std::vector<Part> &parts, const Criteria &criteria)
{
    CancelUpdate();
    if (auto row = one(parts, &criteria)) {
        setCurrent(*row);
        m_noMatch = false;
    } else {
        m_noMatch = true;
    }
}

void Recordset::FindFirst(const Criteria &criteria)
{
    findIn({fromStart()}, criteria);
}

void Recordset::FindLast(const Criteria &criteria)
{
    findIn({fromEnd()}, criteria);
}

// Searches after the current or deleted row. At AfterLast nothing follows, so no query runs; from
// Empty or BeforeFirst the search starts at the first row.
void Recordset::FindNext(const Criteria &criteria)
{
    switch (m_place) {
    case Place::OnRow:
    case Place::Deleted: findIn(partsAfter(m_row.bookmark), criteria); return;
    case Place::AfterLast: m_noMatch = true; return;
    default: findIn({fromStart()}, criteria); return;
    }
}

void Recordset::FindPrevious(const Criteria &criteria)
{
    switch (m_place) {
    case Place::OnRow:
    case Place::Deleted: findIn(partsBefore(m_row.bookmark), criteria); return;
    case Place::BeforeFirst: m_noMatch = true; return;
    default: findIn({fromEnd()}, criteria); return;
    }
}

Bookmark Recordset::bookmark() const
{
    return currentRow().bookmark;
}

// With anyRow the source filter is set aside for this one read, so a row that no longer meets the
// filter is still found. m_source is restored on both the normal and the throwing path, because
// fetch reads the filter from it. An invalid bookmark reads nothing.
std::optional<Row> Recordset::readRow(const Bookmark &mark, bool anyRow)
{
    if (!mark.valid) {
        return std::nullopt;
    }
    const Part part{{Sqlite::rowKey() + u" = ?"_s}, {mark.key}, Sqlite::rowKey()};
    if (!anyRow) {
        return one({part});
    }
    const RecordSource kept = m_source;
    m_source.filter.clear();
    m_source.params.clear();
    std::optional<Row> row;
    try {
        row = one({part});
    } catch (...) {
        m_source = kept;
        throw;
    }
    m_source = kept;
    return row;
}

// The row is read through the filter, so a deleted row, or one that has left the filter, throws
// ErrInvalidBookmark and the position stays as it was.
void Recordset::setBookmark(const Bookmark &mark)
{
    CancelUpdate();
    auto row = readRow(mark);
    if (!row) {
        throw dataError(ErrInvalidBookmark);
    }
    setCurrent(*row);
}

// Needs no current row: fields not set before Update are left out of the insert.
void Recordset::AddNew()
{
    CancelUpdate();
    m_mode = EditMode::Add;
}

void Recordset::Edit()
{
    CancelUpdate();
    if (m_place != Place::OnRow) {
        throw dataError(ErrNoCurrentRecord);
    }
    m_mode = EditMode::Edit;
}

// The buffer is keyed by field index: a field set twice keeps the last value, and two names that
// fieldIndex maps to one field share one slot.
void Recordset::setField(const QString &name, const QVariant &value)
{
    if (m_mode == EditMode::None) {
        throw dataError(ErrNotEditing);
    }
    const int index = fieldIndex(name);
    if (index < 0) {
        throw dataError(ErrEngine, u"Item not found in this collection."_s);
    }
    m_buffer[index] = value;
}

// After AddNew the buffered fields are inserted, and an empty buffer inserts the defaults. The new
// row's bookmark, with the buffered order value or null, becomes m_lastModified, but the position
// does not move to it. After Edit an empty buffer writes nothing, yet m_lastModified still becomes
// the current row.
void Recordset::Update()
{
    if (m_mode == EditMode::None) {
        throw dataError(ErrNotEditing);
    }
    if (m_mode == EditMode::Add) {
        std::vector<std::pair<QString, QVariant>> values;
        values.reserve(m_buffer.size());
        for (const auto &[index, value] : m_buffer) {
            values.emplace_back(m_fields.at(index), value);
        }
        Bookmark mark;
        mark.key = m_db.insert(m_source.table, values);
        mark.valid = true;
        if (m_orderIndex >= 0) {
            auto it = m_buffer.find(m_orderIndex);
            mark.sortValue = it != m_buffer.end() ? it->second : QVariant();
        }
        m_lastModified = mark;
    } else {
        if (!m_buffer.empty()) {
            QStringList sets;
            QVariantList values;
            for (const auto &[index, value] : m_buffer) {
                sets.append(m_db.quoted(m_fields.at(index)) + u" = ?"_s);
                values.append(value);
            }
            writeUnchanged(m_row,
                           u"UPDATE "_s + m_db.quoted(m_source.table) + u" SET "_s + sets.join(u", "_s),
                           values, u"your changes were not saved"_s, u"your changes were not saved"_s);
            // The row is read again through the filter, so the set shows what was stored.
            if (auto row = readRow(m_row.bookmark)) {
                m_row = *row;
            } else {
                // A row that no longer meets the filter has left the record set.
                m_place = Place::Deleted;
            }
        }
        m_lastModified = m_row.bookmark;
    }
    m_buffer.clear();
    m_mode = EditMode::None;
}

void Recordset::CancelUpdate()
{
    m_buffer.clear();
    m_mode = EditMode::None;
}

// The row stays in m_row with Place::Deleted, so the next move continues from its place. With an
// empty ifDeleted, a row already gone reads "...deleted this record after it was shown here."
void Recordset::Delete()
{
    CancelUpdate();
    if (m_place != Place::OnRow) {
        throw dataError(ErrNoCurrentRecord);
    }
    writeUnchanged(m_row, u"DELETE FROM "_s + m_db.quoted(m_source.table), {}, u"it was not deleted"_s,
                   QString());
    m_place = Place::Deleted;
}

// The check and the write happen in one transaction, whose outermost level takes the write lock,
// so no other writer can change the row between comparison and write. The key is appended last to
// match the WHERE placeholder. A row found changed or gone, or one the write reaches nowhere, goes
// to refuseStale, which always throws.
void Recordset::writeUnchanged(const Row &asRead, const QString &statement, QVariantList values,
                               const QString &ifChanged, const QString &ifDeleted)
{
    // The row is compared as this record set reads it, not as its bytes are stored: a text another
    // program stored in an encoding of its own reads the same each time, but never matches what it
    // reads as when bound again. Letter case counts, though the fields compare without it: a name
    // another writer only capitalised is a change too.
    const auto same = [](const QVariant &a, const QVariant &b) {
        // Values must match in type and in nullness: an int 5 against a qlonglong 5, or a null
        // text against an empty one, counts as a change.
        return a.metaType() == b.metaType() && a.isNull() == b.isNull() && (a.isNull() || a == b);
    };
    Transaction transaction(m_db);
    const std::optional<Row> stored = readRow(asRead.bookmark, true);
    if (!stored || !std::ranges::equal(stored->values, asRead.values, same)) {
        refuseStale(asRead.bookmark, ifChanged, ifDeleted);
    }
    values.append(asRead.bookmark.key);
    const QSqlQuery q = m_db.run(statement + u" WHERE "_s + Sqlite::rowKey() + u" = ?"_s, values);
    if (q.numRowsAffected() == 0) {
        refuseStale(asRead.bookmark, ifChanged, ifDeleted);
    }
    transaction.commit();
}

// Always throws. Pending edits are dropped; if the refused row is the current one, the set is
// brought up to date. A gone row becomes Place::Deleted. A changed row is shown as now stored, or
// becomes Deleted when it no longer meets the filter. The error carries the caller's text of what
// was not done.
void Recordset::refuseStale(const Bookmark &mark, const QString &ifChanged, const QString &ifDeleted)
{
    m_buffer.clear();
    m_mode = EditMode::None;
    const std::optional<Row> stored = readRow(mark, true);
    const bool current = m_place != Place::Empty && m_row.bookmark.valid && m_row.bookmark.key == mark.key;
    if (!stored) {
        if (current) {
            m_place = Place::Deleted;
        }
        throw dataError(ErrRowDeleted, ifDeleted);
    }
    if (current) {
        if (const std::optional<Row> inSet = m_source.filter.isEmpty() ? stored : readRow(mark)) {
            setCurrent(*inSet);
        } else {
            m_place = Place::Deleted;
        }
    }
    throw dataError(ErrRowChanged, ifChanged);
}

// Counts the rows that meet the source filter with a fresh query; the position and any find
// criteria play no part.
qint64 Recordset::RecordCount()
{
    QString sql = u"SELECT count(*) FROM "_s + m_db.quoted(m_source.table);
    if (!m_source.filter.isEmpty()) {
        sql += u" WHERE "_s + m_source.filter;
    }
    QSqlQuery q = m_db.run(sql, m_source.params);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Returns up to `limit` rows in order after `after`, or from the first row when it is invalid,
// without moving the position. A limit of zero or less runs no query. Passing the last row of one
// call gives the next batch.
std::vector<Row> Recordset::rowsAfter(const Bookmark &after, int limit)
{
    if (limit <= 0) {
        return {};
    }
    return after.valid ? fetch(partsAfter(after), nullptr, limit) : fetch({fromStart()}, nullptr, limit);
}

// Writes one field of a row as the caller read it, with the same stale-row check as Update, and
// without Edit. When that row is the current one, it is read again through the filter and
// refreshed if it still meets it.
void Recordset::writeField(const Row &asRead, const QString &name, const QVariant &value)
{
    const int index = fieldIndex(name);
    if (index < 0) {
        throw dataError(ErrEngine, u"Item not found in this collection."_s);
    }
    const Bookmark mark = asRead.bookmark;
    writeUnchanged(asRead,
                   u"UPDATE "_s + m_db.quoted(m_source.table) + u" SET "_s + m_db.quoted(m_fields.at(index)) +
                       u" = ?"_s,
                   {value}, u"your change was not saved"_s, u"your change was not saved"_s);
    if (m_place == Place::OnRow && m_row.bookmark.key == mark.key) {
        if (auto row = readRow(mark)) {
            m_row = *row;
        }
    }
}

} // namespace data
