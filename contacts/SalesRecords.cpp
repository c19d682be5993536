#include "contacts/SalesRecords.h"

#include "components/basic/Dates.h"
#include "components/basic/Numbers.h"
#include "shell/documents/ContactDocument.h"

#include <algorithm>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace contacts {

namespace {

enum Field { First, Last, Company, Dates, PartSold, Qty, Cost, RetailPrice, SubTotal };

// The text of a stored date; the rows of a day follow each other, so the last one is kept.
QString dateText(const QVariant &stored)
{
    thread_local QString lastStored;
    thread_local QString lastText;
    const QString text = stored.toString();
    if (text != lastStored) {
        const QDate date = QDate::fromString(text.left(10), u"yyyy-MM-dd"_s);
        lastText = date.isValid() ? basic::formatMmmDdYyyy(date) : text;
        lastStored = text;
    }
    return lastText;
}

} // namespace

const QStringList &salesFields()
{
    static const QStringList fields{u"First"_s, u"Last"_s, u"Company"_s,     u"Dates"_s,   u"PartSold"_s,
                                    u"Qty"_s,   u"Cost"_s, u"RetailPrice"_s, u"SubTotal"_s};
    return fields;
}

bool salesFieldIsNumber(int field)
{
    return field >= Qty;
}

QString salesCellText(int field, const QVariant &stored)
{
    if (stored.isNull()) {
        return {};
    }
    switch (field) {
    case Dates: return dateText(stored);
    case Qty: return QString::number(stored.toLongLong());
    case Cost:
    case RetailPrice:
    case SubTotal: return basic::Currency::fromRaw(stored.toLongLong()).amountText();
    default: return stored.toString();
    }
}

reports::ReportDefinition salesReportDefinition(const QString &companyName, const QString &subtitle)
{
    using reports::ColumnKind;
    reports::ReportDefinition d;
    d.title = companyName.isEmpty() ? u"Sales Report"_s : u"Sales Report for "_s + companyName;
    d.subtitle = subtitle;
    // Company names are the longest texts of a sale; part numbers and first names are short.
    d.columns = {{u"Dates"_s, u"Dates"_s, 1150, ColumnKind::Date, false},
                 {u"First"_s, u"First"_s, 950, ColumnKind::Text, false},
                 {u"Last"_s, u"Last"_s, 1100, ColumnKind::Text, false},
                 {u"Company"_s, u"Company"_s, 2300, ColumnKind::Text, false},
                 {u"PartSold"_s, u"PartSold"_s, 1300, ColumnKind::Text, false},
                 {u"Qty"_s, u"Qty"_s, 600, ColumnKind::Number, true},
                 {u"Cost"_s, u"Cost"_s, 1000, ColumnKind::Amount, false},
                 {u"RetailPrice"_s, u"RetailPrice"_s, 1150, ColumnKind::Amount, false},
                 {u"SubTotal"_s, u"SubTotal"_s, 1250, ColumnKind::Amount, true}};
    d.groupColumn = 0;
    return d;
}

namespace {

// The largest quantity shown as a number: one of sixteen digits or more shows as none.
constexpr qint64 kLargestQuantity = 999'999'999'999'999;

// What a stored value adds to a total, as its shown text counts: an amount its cents, a quantity
// its whole number (none when it shows as none); nothing for an empty field or any other field.
qint64 totalValue(int field, const QVariant &stored)
{
    switch (field) {
    case Qty: {
        const qint64 qty = stored.toLongLong();
        return qty < -kLargestQuantity || qty > kLargestQuantity ? 0 : qty;
    }
    case Cost:
    case RetailPrice:
    case SubTotal: return basic::Currency::fromRaw(stored.toLongLong()).cents();
    default: return 0;
    }
}

// The Sales rows of a span of dates as a report reads them: counted by date at the start, and
// read a page at a time, in the order of the dates and then of their keys. Rows written after the
// start are not part of the report.
class SalesRows final : public reports::ReportSource {
public:
    SalesRows(std::shared_ptr<ContactDocument> document, const QString &from, QString to)
        : m_document(std::move(document)), m_to(std::move(to))
    {
        const std::optional<ContactDocument::SalesKeys> keys = m_document->salesKeys();
        m_lastKey = keys ? keys->last : 0;
        for (const auto &[dates, rows] : m_document->salesDays({from, m_to, m_lastKey, std::nullopt})) {
            m_runs.push_back({dates, m_rows});
            m_rows += rows;
        }
    }

    int columnCount() const override { return int(std::size(ReportFields)); }
    qsizetype rowCount() const override { return m_rows; }

    std::vector<std::pair<qsizetype, qsizetype>> groups(int column) const override
    {
        if (column != 0) {
            return ReportSource::groups(column);
        }
        // Stored dates that show the same day (one with a time after it) are one group.
        std::vector<std::pair<qsizetype, qsizetype>> groups;
        QString shown;
        for (size_t k = 0; k < m_runs.size(); ++k) {
            const qsizetype end = k + 1 < m_runs.size() ? m_runs[k + 1].first : m_rows;
            const QString day = salesCellText(Dates, m_runs[k].dates);
            if (groups.empty() || day != shown) {
                groups.emplace_back(m_runs[k].first, 0);
                shown = day;
            }
            groups.back().second += end - m_runs[k].first;
        }
        return groups;
    }

    std::shared_ptr<const reports::ReportRows> read(qsizetype first, qsizetype count) const override
    {
        auto rows = std::make_shared<reports::ReportRows>(columnCount());
        QStringList cells;
        select(std::vector<int>(std::begin(ReportFields), std::end(ReportFields)), first, count,
               [&](const ContactDocument::SalesValues &values) {
                   cells.clear();
                   for (int c = 0; c < columnCount(); ++c) {
                       cells.append(salesCellText(ReportFields[c], values.value(c)));
                   }
                   rows->append(cells);
               });
        return rows;
    }

    std::vector<qint64> sums(qsizetype first, qsizetype count,
                             const std::vector<reports::ReportColumn> &columns) const override
    {
        // Only the summed fields are read; each value counts as its shown text does (totalValue).
        std::vector<qint64> sums(columns.size(), 0);
        std::vector<std::pair<size_t, int>> summed; // report column, Sales field
        std::vector<int> list;
        for (size_t c = 0; c < columns.size(); ++c) {
            const qsizetype field = salesFields().indexOf(columns[c].field);
            if (columns[c].summed && field >= 0) {
                list.push_back(int(field));
                summed.emplace_back(c, int(field));
            }
        }
        if (summed.empty()) {
            return sums;
        }
        if (databaseSums(first, count, columns, summed, &sums)) {
            return sums;
        }
        select(list, first, count, [&](const ContactDocument::SalesValues &values) {
            for (size_t i = 0; i < summed.size(); ++i) {
                const auto [c, field] = summed[i];
                const qint64 value = totalValue(field, values.value(int(i)));
                if (__builtin_add_overflow(sums[c], value, &sums[c])) {
                    sums[c] =
                        value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
                }
            }
        });
        return sums;
    }

private:
    static constexpr int ReportFields[] = {Dates, First, Last,        Company, PartSold,
                                           Qty,   Cost,  RetailPrice, SubTotal};
    struct Run {
        QVariant dates; // the stored date, as the table holds it
        qsizetype first = 0;
    };

    // The sums of the summed columns (report column, Sales field) over rows [first, first +
    // count), added up by the database, into `sums`: each value as its shown text counts (a
    // quantity as it stands, an amount in cents, the half cent away from zero). False when the
    // database cannot give them exactly (a field or kind shown otherwise, a value that is not a
    // whole number, a quantity too large to show as one, a sum past the engine's range): the
    // rows are then summed one by one.
    bool databaseSums(qsizetype first, qsizetype count, const std::vector<reports::ReportColumn> &columns,
                      const std::vector<std::pair<size_t, int>> &summed, std::vector<qint64> *sums) const
    {
        using Total = ContactDocument::SalesTotal;
        std::vector<Total> totals;
        for (const auto &[c, field] : summed) {
            if (field == Qty && columns[c].kind == reports::ColumnKind::Number) {
                totals.insert(
                    totals.end(),
                    {{Total::Kind::Sum, field}, {Total::Kind::Min, field}, {Total::Kind::Max, field}});
            } else if ((field == Cost || field == RetailPrice || field == SubTotal) &&
                       columns[c].kind == reports::ColumnKind::Amount) {
                // Each amount in cents by the rule the rows are shown by (basic::Currency::cents(),
                // the connection's function); a value that is not a whole number passes through it
                // and turns the sum into a real number, which is refused below.
                totals.push_back({Total::Kind::CentsSum, field});
            } else {
                return false;
            }
        }
        std::optional<ContactDocument::SalesSpan> span = range(first, count, true);
        if (!span) {
            return true; // no rows: every sum 0
        }
        std::optional<QVariantList> q;
        try {
            q = m_document->salesTotals(*span, totals);
        } catch (const std::exception &) {
            return false; // a sum past the engine's range, say; the rows one by one tell
        }
        if (!q) {
            return false;
        }
        const auto whole = [](const QVariant &v, qint64 *out) {
            if (v.isNull()) {
                *out = 0;
                return true;
            }
            const auto type = v.typeId();
            *out = v.toLongLong();
            return type == QMetaType::LongLong || type == QMetaType::Int;
        };
        std::vector<qint64> found(sums->size(), 0);
        int at = 0;
        for (const auto &[c, field] : summed) {
            qint64 sum = 0;
            if (!whole(q->value(at++), &sum)) {
                return false;
            }
            if (field == Qty) {
                // A quantity of sixteen digits or more shows as no number and counts as none.
                qint64 low = 0;
                qint64 high = 0;
                if (!whole(q->value(at++), &low) || !whole(q->value(at++), &high) ||
                    low < -kLargestQuantity || high > kLargestQuantity) {
                    return false;
                }
            }
            found[c] = sum;
        }
        *sums = std::move(found);
        return true;
    }

    // Reads `fields` of rows [first, first + count) and hands each row to `take`.
    void select(const std::vector<int> &fields, qsizetype first, qsizetype count,
                const ContactDocument::TakeSales &take) const
    {
        if (const std::optional<ContactDocument::SalesSpan> span = range(first, count, false)) {
            m_document->readSalesByDate(*span, fields, take);
        }
    }

    // Rows [first, first + count) as the document reads them: from the first row of the stored
    // date the range starts in, skipping the rows before it; for `totals` over whole stored dates
    // (a group, the whole report), those dates alone, which need no order. None when the range
    // holds no row.
    std::optional<ContactDocument::SalesSpan> range(qsizetype first, qsizetype count, bool totals) const
    {
        first = std::max<qsizetype>(0, first);
        count = std::min(count, m_rows - first);
        if (count <= 0) {
            return std::nullopt;
        }
        const auto byFirst = [](qsizetype row, const Run &r) { return row < r.first; };
        const auto run = std::prev(std::upper_bound(m_runs.begin(), m_runs.end(), first, byFirst));
        if (totals && run->first == first) {
            const auto next = std::upper_bound(m_runs.begin(), m_runs.end(), first + count - 1, byFirst);
            if (next == m_runs.end() ? first + count == m_rows : next->first == first + count) {
                return ContactDocument::SalesSpan{
                    run->dates, next == m_runs.end() ? QVariant(m_to) : next->dates, m_lastKey, std::nullopt};
            }
        }
        return ContactDocument::SalesSpan{run->dates, m_to, m_lastKey,
                                          ContactDocument::SalesSpan::Page{first - run->first, count}};
    }

    std::shared_ptr<ContactDocument> m_document;
    QString m_to;
    qint64 m_lastKey = 0;
    std::vector<Run> m_runs;
    qsizetype m_rows = 0;
};

} // namespace

reports::Report salesReport(std::shared_ptr<ContactDocument> document, const QDate &first, const QDate &last,
                            const QString &companyName, const QDate &today)
{
    const QString subtitle = first == last ? QString(u"Sales on "_s + basic::formatMmmDdYyyy(first))
                                           : QString(u"Sales from "_s + basic::formatMmmDdYyyy(first) +
                                                     u" to "_s + basic::formatMmmDdYyyy(last));
    reports::ReportDefinition definition = salesReportDefinition(companyName, subtitle);
    // Dates are stored as "yyyy-MM-dd", perhaps with a time after it: a day is every text from its
    // own date up to the next day's.
    auto rows = std::make_shared<SalesRows>(std::move(document), first.toString(u"yyyy-MM-dd"_s),
                                            last.addDays(1).toString(u"yyyy-MM-dd"_s));
    return reports::Report(std::move(definition),
                           std::shared_ptr<const reports::ReportSource>(std::move(rows)),
                           basic::formatMmmDdYyyy(today));
}

} // namespace contacts
