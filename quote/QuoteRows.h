#pragma once

#include "components/basic/Numbers.h"

#include <QString>

#include <optional>

namespace spread {
class Sheet;
} // namespace spread

// The commands that shape a quote grid: the quantity and amount columns and the summary rows
// (see shell/rules/QuoteLayout.h for the layout they write). They work on the sheet and on the
// values the window hands them (the active column, the selected row, the tax and labour
// settings), and tell the window what happened; the window shows the messages.
namespace quoterows {

enum class Outcome {
    Done,
    NoHeaderRow,         // the grid has no header row yet: nothing to say
    QtyExists,           // "Sorry, but only one Quantity column is permitted."
    NoItems,             // no item in row 1 yet
    SubTotalExists,      // "Sorry, but only one SubTotal column is permitted."
    NoQtyColumn,         // "Quantities Column Doesn't Exist. ..."
    MissingQuantity,     // an item without a quantity: `col`, `row` name its cell
    DataRightOfSubTotal, // the new amount column has data to its right
    TotalExists,         // "Sorry, but only one Total row is permitted."
    NoSubTotalColumn,    // "SubTotal Column doesn't exist."
    SetExists,           // a "TOTAL COST" (or, with labour, a "LABOR") row is there already
    NoRowSelected,       // "No Row Has Been Selected!"
    BadSecondTaxRate,    // the tax-2 percent is not a number: nothing was written
};

struct Result {
    Outcome outcome = Outcome::Done;
    int col = 0;
    int row = 0;
};

// "+ Qty Column": inserts the "Qty" column at `activeCol` (whole numbers from 1, left-aligned).
// Needs a header row and an item in row 1; refuses a second one.
Result addQtyColumn(spread::Sheet &sheet, int activeCol);

// "+ SubT Column": inserts the "SubTotal" column at `activeCol` with the formula quantity times
// retail price in every item row (the rows down to the first whose column 1 is empty), heads the
// column right of it "Hidden" (hidden, `sourcePath` in row 1) and gives the retail-price column
// (headed `retailPriceHeader`) two decimals. Needs a "Qty" column left of it and a quantity on
// every item; the amount column must be the last column holding data, so a column that holds data
// at `activeCol` or right of it is refused (DataRightOfSubTotal) and the quote stays as it was.
Result addSubTotalColumn(spread::Sheet &sheet, int activeCol, const QString &retailPriceHeader,
                         const QString &sourcePath);

// Deletes column 1 when its header is "ID" or "ProductLine", so that the part-number column is
// column 1 and holds the summary labels. True when it did. The summary commands below do it
// themselves, once they know they write their rows: a command that refuses changes nothing.
bool dropLeadingColumn(spread::Sheet &sheet);

// "+ Totals Row": refuses a second "TOTAL" row; then drops the leading column and writes "TOTAL"
// with the sum of the amounts above into `selectedRow` (none: NoRowSelected).
Result addTotalRow(spread::Sheet &sheet, std::optional<int> selectedRow);

// The tax settings as the preferences show them.
struct Taxes {
    QString name1;
    QString name2;
    QString percent1; // as typed, shown in the rows' labels
    QString percent2;
    double rate1 = 0; // the rates as fractions, used in the formulas
    double rate2 = 0;
    bool taxOnTax = false; // tax 2 is charged on tax 1 too
};

// The labour row: its amount (in cents: quotelayout::laborAmount()), the hours and the hourly rate
// as typed.
struct Labor {
    bool taxed = false;
    basic::Currency amount;
    float hours = 0;
    QString rateText;
};

// "+ T && T": refuses a second set; then drops the leading column and writes "TOTAL COST", the tax
// rows, "S & H" and "GRAND TOTAL" from `selectedRow` down.
Result addTaxesAndTotals(spread::Sheet &sheet, const Taxes &taxes, std::optional<int> selectedRow);

// "+ L && T && T": the same set with a "LABOR" row, above "TOTAL COST" when labour is taxed, below
// "S & H" when it is not; refuses when a "TOTAL COST" or "LABOR" row is there.
Result addLaborTaxesAndTotals(spread::Sheet &sheet, const Taxes &taxes, const Labor &labor,
                              std::optional<int> selectedRow);

} // namespace quoterows
