#pragma once

#include "components/reports/Report.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>

class ContactDocument;

namespace contacts {

// The fields of a Sales row in the table's order.
const QStringList &salesFields();
// How a stored value of Sales field `field` (by its place in salesFields) is shown: dates as
// "mmm/dd/yyyy", amounts as "1,234.50", quantities as whole numbers, texts as they stand.
QString salesCellText(int field, const QVariant &stored);
// Whether a Sales field is shown at the right of its cell (quantities and amounts).
bool salesFieldIsNumber(int field);

// The built-in sales report: its title ("Sales Report for " and the company name, or "Sales
// Report" without one), the nine columns from Dates to SubTotal, grouped by date, with the
// quantities and subtotals totalled.
reports::ReportDefinition salesReportDefinition(const QString &companyName, const QString &subtitle);

// The Sales rows of one day, or of the days `first` to `last` (none when `first` lies after
// `last`), oldest first, as a report. The dates are bound whole, never as two-digit years. The rows
// are counted at once and read through `document` (which the report keeps open) as its pages are
// shown. Throws basic::BasicError when the database cannot be read.
reports::Report salesReport(std::shared_ptr<ContactDocument> document, const QDate &first, const QDate &last,
                            const QString &companyName, const QDate &today);

} // namespace contacts
