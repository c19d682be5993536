#include "contacts/SalesRecords.h"

#include "components/basic/Dates.h"
#include "components/basic/Numbers.h"
#include "components/data/Database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace contacts {

namespace {

enum Field { First, Last, Company, Dates, PartSold, Qty, Cost, RetailPrice, SubTotal };

// "1,234.50" from ten-thousandths, the half cent away from zero: what "###,##0.00" shows, without
// going through a floating-point number (reports format hundreds of thousands of them).
QString amountText(qint64 raw)
{
    const bool negative = raw < 0;
    const quint64 cents = (quint64(negative ? -raw : raw) + 50) / 100;
    QString whole = QString::number(cents / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) {
        whole.insert(i, u',');
    }
    const quint64 rest = cents % 100;
    QString out;
    out.reserve(whole.size() + 4);
    if (negative && cents != 0) {
        out.append(u'-');
    }
    out.append(whole);
    out.append(u'.');
    out.append(QChar(u'0' + int(rest / 10)));
    out.append(QChar(u'0' + int(rest % 10)));
    return out;
}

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
    case SubTotal: return amountText(stored.toLongLong());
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
