#pragma once

#include "components/basic/Numbers.h"
#include "shell/rules/FieldValues.h"

#include <QString>

namespace spread {
class Sheet;
} // namespace spread

// Where a quote keeps what: the rules by which the quote commands write a quote grid and by which
// the sale, the invoice and grid printing read it back.
//
// Row 0 holds the column headers, copied from the inventory source; items stand one per row from
// row 1. Columns are found by the exact text of their header. The user adds "Qty" and "SubTotal";
// the column right of "SubTotal" is headed "Hidden", stays hidden, and holds the inventory source's
// path in row 1 and the labour hours in the LABOR row. Below the items stand the summary rows, labels
// in column 1 and amounts in the SubTotal column: either one "TOTAL" row, or the set "TOTAL COST",
// tax 1, tax 2 (only with a second tax), "S & H", "LABOR" (only when labour is not taxed) and
// "GRAND TOTAL". Taxed labour stands as a "LABOR" row directly above "TOTAL COST" and counts as an
// item. Every row above the first "TOTAL COST" or "TOTAL" label is an item row.
namespace quotelayout {

inline const QString kQty = QStringLiteral("Qty");
inline const QString kSubTotal = QStringLiteral("SubTotal");
inline const QString kHidden = QStringLiteral("Hidden");
inline const QString kCost = QStringLiteral("Cost");
inline const QString kDescription = QStringLiteral("Description");
inline const QString kPartNumber = QStringLiteral("PartNumber");
inline const QString kRetailPrice = QStringLiteral("RetailPrice");

inline const QString kTotal = QStringLiteral("TOTAL");
inline const QString kTotalCost = QStringLiteral("TOTAL COST");
inline const QString kShipping = QStringLiteral("S & H");
inline const QString kLabor = QStringLiteral("LABOR");
inline const QString kGrandTotal = QStringLiteral("GRAND TOTAL");

// Whether `path` names an inventory source file: it ends in ".VSF", in any letter case.
bool isInventoryFile(const QString &path);

// The first of columns 1 to `lastColumn` whose header (row 0) is exactly `header`; 0 when none is.
int findColumn(const spread::Sheet &sheet, const QString &header, int lastColumn);

// The first row, from row 1 down to the last row of the grid, whose cell in `column` reads
// exactly `label`, or either of two labels; 0 when none does.
int findRow(const spread::Sheet &sheet, int column, const QString &label);
int findRow(const spread::Sheet &sheet, int column, const QString &label, const QString &orLabel);

// The first summary row: the first row whose label (in `labelColumn`, the part-number column) reads
// "TOTAL COST" or "TOTAL"; 0 when the quote has none.
int firstSummaryRow(const spread::Sheet &sheet, int labelColumn);

// The positions of a set of summary rows whose "TOTAL COST" row is `totalCost`; a row the set does
// not have is 0. `secondTax`: the set has a tax-2 row; `untaxedLabor`: a LABOR row below "S & H".
struct SummaryRows {
    int totalCost = 0;
    int tax1 = 0;
    int tax2 = 0;
    int shipping = 0;
    int labor = 0;
    int grandTotal = 0;
};
SummaryRows summaryRows(int totalCost, bool secondTax, bool untaxedLabor);

// What the sale hands to the invoice: the columns of a quote, found among columns 1 to 25 by their
// headers (the part-number, Qty, SubTotal and retail-price columns 0 when missing; the Cost and
// Description columns, which a quote may lack, 26), the number of item rows (above the first summary
// row; 0 without one) and whether some row of the part-number column reads "LABOR".
FieldValues fieldValues(const spread::Sheet &sheet, const QString &partNumberHeader,
                        const QString &retailPriceHeader);

// The labour row's description: "2.5 Hrs. Labor @ $45\ HOUR" (the quote's LABOR row, and the
// invoice's labour line when the hours are asked again).
QString laborText(float hours, const QString &rateText);

// The labour row's amount: the hours times the hourly rate, rounded once to cents as the quote
// shows it (basic::Currency::rounded). Throws basic::BasicError 6 when it is out of range.
basic::Currency laborAmount(double hours, double rate);

// The inventory source a quote was priced from: row 1 of its "Hidden" column (among columns 1 to
// 26); "" when it has none.
QString quoteSource(const spread::Sheet &sheet);

} // namespace quotelayout
