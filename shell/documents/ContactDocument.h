#pragma once

#include "shell/documents/ContactTables.h"
#include "shell/documents/Document.h"

#include "components/basic/BasicError.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSqlQuery;

namespace data {
class DataControl;
class Database;
class Recordset;
struct RecordSource;
} // namespace data

namespace salesstore {
class SalesStore;
} // namespace salesstore

// The document of a contact database (ContactTables.h) is the one owner of its file in the program: every
// window that reads or writes the file reaches it through the document of that file (of()), which holds the
// program's one connection to it, the tables' definitions, the readers of the sales rows and the writers that
// touch more than one window's rows; each writer tells what it changed through the signals. The connection is
// its own: windows bind their data controls and record sets through it, and read the sales through its typed
// readers. The document lives while someone holds it; the last to let go closes the connection. It is used
// from the program's main thread.
class ContactDocument final : public Document {
    Q_OBJECT
public:
    ~ContactDocument() override;
    ContactDocument(const ContactDocument &) = delete;
    ContactDocument &operator=(const ContactDocument &) = delete;

    // The document of the database file `path`: the one open already (the same file by any of its
    // names), or opened now, a database of an older version brought up to date on the way
    // (contactdb::bringUpToDate). Throws basic::BasicError when the file cannot be opened.
    static std::shared_ptr<ContactDocument> of(const QString &path);
    // The document of `path` while one is open, else null.
    static std::shared_ptr<ContactDocument> find(const QString &path);

    // Why the file is only read: it is of an older version and could not be brought up to date
    // when it was opened (a read-only file or folder, another program writing, a view in the place
    // of a table). "" when the file is up to date. Invoices are then neither recorded nor read.
    QString readOnlyReason() const { return m_outOfDate ? m_outOfDate->description() : QString(); }
    bool isUpToDate() const { return !m_outOfDate.has_value(); }
    // Throws why the file is only read (readOnlyReason, with its number) when it is.
    void requireUpToDate() const;

    // Binds `control` to the table `table` of the document's file; the control keeps the document
    // open while it is bound.
    static void bind(const std::shared_ptr<ContactDocument> &document, data::DataControl &control,
                     const QString &table);
    // A record set of every contact in the order of the field `orderBy` (for Find).
    std::unique_ptr<data::Recordset> contactsBy(const QString &orderBy);
    // The record source of the correspondence logged for the contact `first` `last` (exactly as
    // stored), and of none.
    static data::RecordSource correspondenceOf(const QString &first, const QString &last);
    static data::RecordSource correspondenceOfNone();

    // --- Writers ---

    // Logs one correspondence row with `values` (field names and values); returns its key.
    qint64 logCorrespondence(const std::vector<std::pair<QString, QVariant>> &values);

    // Deletes the current contact of `contacts` (a record set on the table Contacts of this
    // document) together with the correspondence logged under its first and last name (compared as
    // the log compares them, without regard to letter case), so that no later contact of that name
    // inherits it. The log stays when another contact of the same name remains: it is theirs as
    // much. Sales rows stay: they record what was sold. Refused, with nothing changed, when another
    // writer changed or deleted the contact since it was read (data::ErrRowChanged,
    // data::ErrRowDeleted); without a current contact, basic::ErrNoCurrentRecord. Returns the number
    // of log rows deleted. Throws basic::BasicError.
    qint64 deleteContact(data::Recordset &contacts);

    // --- The Sales rows, read ---
    //
    // Fields are named by their place in contactdb::SalesTable(). A key is the engine's number of
    // a row: rows written later have higher keys. Every reader throws basic::BasicError when the
    // database fails.

    // The values of one row read, in the order of the fields asked for.
    class SalesValues {
    public:
        QVariant value(int at) const;

    private:
        friend class ContactDocument;
        explicit SalesValues(const QSqlQuery &query) : m_query(query) {}
        const QSqlQuery &m_query;
    };
    using TakeSales = std::function<void(const SalesValues &)>;

    struct SalesKeys {
        qint64 first = 0;
        qint64 last = 0;
    };
    // The first and last key of the table Sales; none while it holds no row.
    std::optional<SalesKeys> salesKeys();
    // Every field of the rows whose keys run from `from` to `last`, at most `limit` of them, in
    // the order of their keys.
    void readSalesByKey(qint64 from, qint64 last, int limit, const TakeSales &take);
    // How many of those rows there are, and the key of the last of them (0 for none); the
    // engine steps over them without reading them.
    std::pair<qint64, qint64> countSalesByKey(qint64 from, qint64 last, int limit);
    // The rows whose keys run from `from` to `last` numbered from `counted` on: the keys of those
    // whose number is a multiple of `every`.
    std::vector<qint64> salesKeysEvery(qint64 from, qint64 last, qint64 counted, int every);
    // How many rows the table holds; with keys given, how many of them lie from `from` to `last`,
    // or outside those keys.
    qint64 salesRowCount();
    qint64 salesRowCount(qint64 from, qint64 last);
    qint64 salesRowsOutside(qint64 from, qint64 last);

    // The rows of the stored dates from `from` (included) to `to` (excluded) whose keys are at
    // most `lastKey`; with a page, `count` of them from the `skip`th on, in the order of the dates
    // and then of the keys; without one, all of them, in no order.
    struct SalesSpan {
        QVariant from;
        QVariant to;
        qint64 lastKey = 0;
        struct Page {
            qint64 skip = 0;
            qint64 count = 0;
        };
        std::optional<Page> page;
    };
    // The stored dates of a span (no page) with their numbers of rows, in the order of the dates.
    std::vector<std::pair<QVariant, qint64>> salesDays(const SalesSpan &span);
    // The fields `fields` of the rows of a span.
    void readSalesByDate(const SalesSpan &span, const std::vector<int> &fields, const TakeSales &take);
    // What the engine adds up over the rows of a span: one value per total asked for.
    struct SalesTotal {
        enum class Kind {
            Sum,
            Min,
            Max,
            // Amounts in ten-thousandths added up in cents, each rounded half away from zero.
            CentsSum,
        };
        Kind kind = Kind::Sum;
        int field = 0;
    };
    // None when the engine gives no row.
    std::optional<QVariantList> salesTotals(const SalesSpan &span, const std::vector<SalesTotal> &totals);

signals:
    // Correspondence rows were added, changed ("SOLD") or deleted.
    void correspondenceChanged();
    // Sales rows were added.
    void salesChanged();

private:
    explicit ContactDocument(const QString &path);

    // The writers of the invoices' records and the check of the file's tables work on the
    // connection itself, and tell what they changed through the document's signals.
    friend class salesstore::SalesStore;
    friend bool contactdb::IsContactDatabase(const QString &path, QString *reason);
    data::Database &database() { return *m_db; }
    void noteSalesChanged() { emit salesChanged(); }
    void noteCorrespondenceChanged() { emit correspondenceChanged(); }

    // The place of the field Dates in the table Sales.
    static constexpr int kSalesDates = 3;
    // The field `field` of the table Sales, quoted for a statement.
    QString salesField(int field) const;
    // The statement of `select` over the rows of a span, with its values; `grouped`: grouped by
    // that and in its order.
    std::pair<QString, QVariantList> spanStatement(const SalesSpan &span, const QString &select,
                                                   const QString &grouped) const;
    QSqlQuery runSpan(const SalesSpan &span, const QString &select, const QString &grouped);

    std::unique_ptr<data::Database> m_db;
    std::optional<basic::BasicError> m_outOfDate;
};
