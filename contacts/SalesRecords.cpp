#include "contacts/SalesRecords.h"

#include "components/basic/Dates.h"
#include "components/basic/Numbers.h"
#include "components/data/Database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace contacts {

namespace {

enum Field { First, Last, Company, Dates, PartSold, Qty, Cost, RetailPrice, SubTotal };

QDate storedDate(const QVariant &stored)
{
    const QString text = stored.toString();
    return QDate::fromString(text.left(10), u"yyyy-MM-dd"_s);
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
    case Dates: {
        const QDate date = storedDate(stored);
        return date.isValid() ? basic::formatMmmDdYyyy(date) : stored.toString();
    }
    case Qty: return QString::number(stored.toLongLong());
    case Cost:
    case RetailPrice:
    case SubTotal: return basic::formatAmount(basic::Currency::fromRaw(stored.toLongLong()).toDouble());
    default: return stored.toString();
    }
}

reports::ReportDefinition salesReportDefinition(const QString &companyName, const QString &subtitle)
{
    using reports::ColumnKind;
    reports::ReportDefinition d;
    d.title = companyName.isEmpty() ? u"Sales Report"_s : u"Sales Report for "_s + companyName;
    d.subtitle = subtitle;
    d.columns = {{u"Dates"_s, u"Dates"_s, 1150, ColumnKind::Date, false},
                 {u"First"_s, u"First"_s, 1050, ColumnKind::Text, false},
                 {u"Last"_s, u"Last"_s, 1150, ColumnKind::Text, false},
                 {u"Company"_s, u"Company"_s, 1700, ColumnKind::Text, false},
                 {u"PartSold"_s, u"PartSold"_s, 1600, ColumnKind::Text, false},
                 {u"Qty"_s, u"Qty"_s, 600, ColumnKind::Number, true},
                 {u"Cost"_s, u"Cost"_s, 1100, ColumnKind::Amount, false},
                 {u"RetailPrice"_s, u"RetailPrice"_s, 1200, ColumnKind::Amount, false},
                 {u"SubTotal"_s, u"SubTotal"_s, 1250, ColumnKind::Amount, true}};
    d.groupColumn = 0;
    return d;
}

reports::Report salesReport(data::Database &db, const QDate &first, const QDate &last,
                            const QString &companyName, const QDate &today)
{
    const QString subtitle = first == last ? QString(u"Sales on "_s + basic::formatMmmDdYyyy(first))
                                           : QString(u"Sales from "_s + basic::formatMmmDdYyyy(first) +
                                                     u" to "_s + basic::formatMmmDdYyyy(last));
    reports::ReportDefinition definition = salesReportDefinition(companyName, subtitle);
    auto rows = std::make_shared<reports::ReportRows>(int(definition.columns.size()));
    // Dates are stored as "yyyy-MM-dd", perhaps with a time after it: a day is every text from its
    // own date up to the next day's.
    QSqlQuery query =
        db.run(u"SELECT Dates, First, Last, Company, PartSold, Qty, Cost, RetailPrice, SubTotal "
               u"FROM Sales WHERE Dates >= ? AND Dates < ? ORDER BY Dates, rowid"_s,
               {first.toString(u"yyyy-MM-dd"_s), last.addDays(1).toString(u"yyyy-MM-dd"_s)});
    static const int fieldOf[] = {Dates, First, Last, Company, PartSold, Qty, Cost, RetailPrice, SubTotal};
    QStringList cells;
    while (query.next()) {
        cells.clear();
        for (int c = 0; c < 9; ++c) {
            cells.append(salesCellText(fieldOf[c], query.value(c)));
        }
        rows->append(cells);
    }
    return reports::Report(std::move(definition), std::move(rows), basic::formatMmmDdYyyy(today));
}

} // namespace contacts
