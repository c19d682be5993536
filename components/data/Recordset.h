#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class QSqlQuery;

namespace data {

class Database;

// The rows a record set holds: every row of a table, or those for which `filter` holds (its "?"
// marks take `params` in order), in the stored order or ordered by one field. Values are always
// bound, never pasted into the statement.
struct RecordSource {
    QString table;
    QString filter;
    QVariantList params;
    QString orderBy;

    bool isEmpty() const { return table.isEmpty(); }
};

// A condition for the finds, with its "?" marks and their values.
struct Criteria {
    QString condition;
    QVariantList params;
};

// The condition that the field `quotedField` holds `value`, letter case of every alphabet ignored
// (basic::caseFolded; the fields' own comparison ignores ASCII case only). It keeps to the field's
// index: the field's comparison picks the rows that hold one of the spellings `value` may have
// (for a value of many letters beyond ASCII, the rows that begin as it may begin), and only their
// folded texts are compared.
Criteria caseBlindEquals(const QString &quotedField, const QString &value);
// The condition that each field (by its name) holds its value, as caseBlindEquals compares.
Criteria caseBlindEqualsAll(const std::vector<std::pair<QString, QString>> &fieldValues);

// Marks a row of a record set; a record set can return to it.
struct Bookmark {
    qint64 key = 0;
    QVariant sortValue; // the row's value of the order field
    bool valid = false;

    friend bool operator==(const Bookmark &a, const Bookmark &b)
    {
        return a.valid == b.valid && a.key == b.key;
    }
};

// One row: where it stands and its values in the table's field order.
struct Row {
    Bookmark bookmark;
    QVariantList values;
};

// A record set over one table of an open database. It holds only its current row and reads its
// neighbours when it moves, so every move, find and bookmark costs the same on a table of ten rows
// as on a table of a million (given an index on the order field and on the fields the finds test).
// Rows added by AddNew join in their place in the order (at the end of the stored order).
//
// Text compares and sorts as the table's fields do (without regard to letter case); a field
// without a value sorts before every other value.
//
// A row is stored or deleted only while it still holds what was read: when another writer (another
// program, window or connection) changed or deleted it since, Update, Delete and writeField are
// refused with ErrRowChanged or ErrRowDeleted, the record set's copy of the row is read again, and
// nothing is written. Row keys are never reused, so a stale key never reaches another row.
//
// Failures throw basic::BasicError with the layer's numbers (DataError.h).
class Recordset {
public:
    enum class EditMode { None, Edit, Add };

    // Opens the record set on its first row (no current row when it holds none).
    Recordset(Database &db, RecordSource source);
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    const RecordSource &source() const { return m_source; }
    Database &database() const { return m_db; }
    const QStringList &fieldNames() const { return m_fields; }
    // The position of a field by name (letter case ignored), -1 when there is none.
    int fieldIndex(const QString &name) const;

    // BOF and EOF: before the first row / after the last; both when the record set holds no row.
    bool isBOF() const { return m_place == Place::BeforeFirst || m_place == Place::Empty; }
    bool isEOF() const { return m_place == Place::AfterLast || m_place == Place::Empty; }
    // Whether there is a current row (not before the first, after the last, or deleted).
    bool hasCurrent() const { return m_place == Place::OnRow; }
    // The outcome of the last find.
    bool NoMatch() const { return m_noMatch; }

    // The current row's values; while editing, the values set so far. Without a current row:
    // ErrNoCurrentRecord.
    QVariant field(int index) const;
    QVariant field(const QString &name) const;
    const Row &currentRow() const;

    void MoveFirst();
    void MoveLast();
    // Past the last row: EOF; moving on from there is ErrNoCurrentRecord.
    void MoveNext();
    void MovePrevious();
    // Re-reads the record set from its source and stands on its first row.
    void Requery();

    // The finds search in the record set's order and make the match the current row; a find that
    // finds nothing sets NoMatch and leaves the current row where it was.
    void FindFirst(const Criteria &criteria);
    void FindLast(const Criteria &criteria);
    void FindNext(const Criteria &criteria);
    void FindPrevious(const Criteria &criteria);

    Bookmark bookmark() const;
    // Makes the row of `mark` current; a row that is gone is ErrInvalidBookmark.
    void setBookmark(const Bookmark &mark);
    // The row stored last by Update.
    Bookmark LastModified() const { return m_lastModified; }

    // Editing: AddNew starts a new row, Edit changes the current one; setField sets values; Update
    // stores them (a new row then stays where the record set stood before AddNew); CancelUpdate
    // drops them. Moving cancels an edit.
    EditMode editMode() const { return m_mode; }
    void AddNew();
    void Edit();
    void setField(const QString &name, const QVariant &value);
    void Update();
    void CancelUpdate();
    // Deletes the current row; the record set then has no current row until it moves.
    void Delete();

    // The number of rows.
    qint64 RecordCount();

    // Up to `limit` rows in order after `after` (from the first row when it is not valid), without
    // moving the current row. For grids that read a record set page by page.
    std::vector<Row> rowsAfter(const Bookmark &after, int limit);
    // The row of `mark` as stored now; none when it is gone, or when it no longer meets the filter
    // unless `anyRow` is set.
    std::optional<Row> readRow(const Bookmark &mark, bool anyRow = false);
    // Stores one field of the row `asRead` (as readRow or rowsAfter gave it), without moving the
    // current row; refused when the row changed since it was read.
    void writeField(const Row &asRead, const QString &name, const QVariant &value);

private:
    enum class Place { Empty, BeforeFirst, OnRow, AfterLast, Deleted };
    struct Part {
        QStringList conditions;
        QVariantList values;
        QString order;
    };

    std::vector<Row> fetch(const std::vector<Part> &parts, const Criteria *criteria, int limit);
    std::vector<Part> partsAfter(const Bookmark &mark) const;
    std::vector<Part> partsBefore(const Bookmark &mark) const;
    Part fromStart() const;
    Part fromEnd() const;
    std::optional<Row> one(const std::vector<Part> &parts, const Criteria *criteria = nullptr);
    void setCurrent(const Row &row);
    void findIn(const std::vector<Part> &parts, const Criteria &criteria);
    QSqlQuery &prepared(const QString &sql);
    QString ascending() const;
    // Runs `statement` (an UPDATE or DELETE of the table, with `values` for its "?" marks; the
    // condition on the row's key is added) on the row `asRead` only while it still holds what was
    // read, all in one transaction; otherwise refused (refuseStale) with nothing written.
    void writeUnchanged(const Row &asRead, const QString &statement, QVariantList values,
                        const QString &ifChanged, const QString &ifDeleted);
    // After a write that found its row changed or gone: reads the row again and throws the error
    // that says so, with what was not done in each case ("" when nothing needs saying).
    [[noreturn]] void refuseStale(const Bookmark &mark, const QString &ifChanged, const QString &ifDeleted);
    QString descending() const;

    Database &m_db;
    RecordSource m_source;
    QStringList m_fields;
    QString m_select;
    QString m_orderField; // quoted, "" for the stored order
    int m_orderIndex = -1;
    Place m_place = Place::Empty;
    Row m_row;
    bool m_noMatch = false;
    EditMode m_mode = EditMode::None;
    std::map<int, QVariant> m_buffer;
    Bookmark m_lastModified;
    std::map<QString, QSqlQuery> m_statements;
};

} // namespace data
