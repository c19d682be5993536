/*
 * Finds a quote sheet's layout from its header row (row 0) and its label column. Columns are found
 * by exact header text, and summary rows by their label among the rows holding data. The rows
 * below the first summary row follow a fixed order that depends on which optional rows are
 * present. fieldValues gathers these for one sheet, and the remaining functions build labor text,
 * labor amounts and the quote's source text from row 1 of the Hidden column.
 */
#include "shell/rules/QuoteLayout.h"

#include "components/basic/Numbers.h"
#include "components/spread/Sheet.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quotelayout {

namespace {

// Headers are looked for among the first 25 columns ("Hidden" among 26).
constexpr int kSearchedColumns = 25;

} // namespace

bool isInventoryFile(const QString &path)
{
    return path.endsWith(u".VSF"_s, Qt::CaseInsensitive);
}

int findColumn(const spread::Sheet &sheet, const QString &header, int lastColumn)
{
    // The search never passes the sheet's last column; 0 means no column has the header, since
    // columns count from 1.
    const int last = std::min(lastColumn, sheet.maxCols());
    for (int c = 1; c <= last; ++c) {
        if (sheet.text(c, 0) == header) {
            return c;
        }
    }
    return 0;
}

int findRow(const spread::Sheet &sheet, int column, const QString &label)
{
    return findRow(sheet, column, label, label);
}

int findRow(const spread::Sheet &sheet, int column, const QString &label, const QString &orLabel)
{
    // A column outside the sheet finds no row (0) rather than reading beyond it.
    if (column < 1 || column > sheet.maxCols()) {
        return 0;
    }
    // Only rows holding data can hold a label.
    const int last = sheet.lastDataRow();
    for (int r = 1; r <= last; ++r) {
        if (sheet.isEmpty(column, r)) {
            continue;
        }
        const QString text = sheet.text(column, r);
        if (text == label || text == orLabel) {
            return r;
        }
    }
    return 0;
}

int firstSummaryRow(const spread::Sheet &sheet, int labelColumn)
{
    return findRow(sheet, labelColumn, kTotalCost, kTotal);
}

SummaryRows summaryRows(int totalCost, bool secondTax, bool untaxedLabor)
{
    SummaryRows rows;
    // Each row follows the one before, and an optional row takes a row only when present:
    // totalCost 20 with a second tax and no untaxed labor gives tax1 21, tax2 22, shipping 23,
    // grandTotal 24.
    int r = totalCost;
    rows.totalCost = r;
    rows.tax1 = ++r;
    if (secondTax) {
        rows.tax2 = ++r;
    }
    rows.shipping = ++r;
    if (untaxedLabor) {
        rows.labor = ++r;
    }
    rows.grandTotal = ++r;
    return rows;
}

FieldValues fieldValues(const spread::Sheet &sheet, const QString &partNumberHeader,
                        const QString &retailPriceHeader)
{
    // A missing Cost or Description column is reported as 26, one past the searched columns,
    // rather than 0.
    const auto orBeyond = [](int column) { return column != 0 ? column : kSearchedColumns + 1; };
    FieldValues f;
    f.PartNumberColumn = findColumn(sheet, partNumberHeader, kSearchedColumns);
    f.QtyColumn = findColumn(sheet, kQty, kSearchedColumns);
    f.SubTotalColumn = findColumn(sheet, kSubTotal, kSearchedColumns);
    f.CostColumn = orBeyond(findColumn(sheet, kCost, kSearchedColumns));
    f.RetailPriceColumn = findColumn(sheet, retailPriceHeader, kSearchedColumns);
    f.DescriptionColumn = orBeyond(findColumn(sheet, kDescription, kSearchedColumns));
    if (f.PartNumberColumn != 0) {
        const int first = firstSummaryRow(sheet, f.PartNumberColumn);
        // Items stand in rows 1 to the row above the first summary label: a label in row 8 gives 7
        // items, and no label gives 0.
        f.ItemCount = first > 0 ? first - 1 : 0;
        f.LaborRowPresent = findRow(sheet, f.PartNumberColumn, kLabor) != 0;
    }
    return f;
}

QString laborText(float hours, const QString &rateText)
{
    return basic::singleText(hours) + u" Hrs. Labor @ $"_s + rateText + u"\\ HOUR"_s;
}

basic::Currency laborAmount(double hours, double rate)
{
    return basic::Currency::rounded(hours * rate, 2);
}

QString quoteSource(const spread::Sheet &sheet)
{
    // This is searched among 26 columns, one more than the other headers.
    const int hidden = findColumn(sheet, kHidden, kSearchedColumns + 1);
    return hidden != 0 ? sheet.text(hidden, 1) : QString();
}

} // namespace quotelayout
