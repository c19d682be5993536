#pragma once

#include "components/pages/PagePrinting.h"
#include "components/reports/Report.h"

#include <QByteArray>
#include <QString>

namespace reports {

// The report's rows as CSV that spreadsheets open with the same cells: UTF-8 with a byte-order
// mark, a heading row, fields separated by commas and quoted when they hold a comma, a quote or a
// line break, lines ended by CR LF. Amounts are written without thousands separators ("1234.50")
// and dates as "yyyy-mm-dd", so that they arrive as numbers and dates.
QByteArray csvText(const Report &report);
bool exportCsv(const Report &report, const QString &path, QString *reason = nullptr);

// The report's pages as a PDF file, whole or not at all.
pages::PrintResult exportPdf(const Report &report, const QString &path,
                             const pages::PrintProgress &progress = {});

} // namespace reports
