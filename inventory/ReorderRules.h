#pragma once

// Reorder selection: which records need ordering, and the colours that mark them. A highlighted
// record row is cyan in every cell; an InStock cell of 0 or less is pink on top of that.

#include "components/spread/Sheet.h"

#include <QString>

#include <functional>
#include <vector>

namespace pelkin {

// Whether the record in `row` is to be reordered: its InStock, rounded to a whole number (halves
// to the even neighbour), is below its ReOrderLevel rounded the same way. An empty cell counts
// as 0. Values of any size take part.
bool needsReorder(const spread::Sheet &sheet, int row);
// needsReorder() for every row from 0 to the last data row (row 0, the headers, is never chosen),
// read a column at a time.
std::vector<bool> rowsToReorder(const spread::Sheet &sheet);
// For the same rows: whether the row's ProductLine shows `line` exactly (never, for "").
std::vector<bool> rowsOfProductLine(const spread::Sheet &sheet, const QString &line);

// Every cell white, then the zero-stock mark on each record row's InStock cell that holds a value
// of 0 or less (an empty one stays white).
void SelectNone(spread::Sheet &sheet);

// Paints cyan every row from 1 to the last data row that `pick` chooses, whole rows. Returns the
// first row painted, 0 when none was.
int highlightRows(spread::Sheet &sheet, const std::function<bool(int row)> &pick);

// Select > Items to Order > All ProductLines: every cell white, the records needsReorder() chooses
// highlighted, then zeroStockPass(). Returns the first row highlighted, 0 when none was.
int highlightAllToReorder(spread::Sheet &sheet);

// After highlighting: each InStock cell of 0 or less becomes pink, also inside a cyan row and
// also when it is empty but coloured. Never removes a pink mark.
void zeroStockPass(spread::Sheet &sheet);

// Whether `row` is highlighted (its PartNumber cell is cyan).
bool isHighlighted(const spread::Sheet &sheet, int row);

// --- The items-to-reorder list ---

// The list's columns: where each one's text comes from in the price list.
inline constexpr int kListColumns = 12;
int listSourceColumn(int listColumn);
// The list column holding InStock.
inline constexpr int kListInStock = 6;
// Rows a new list starts with.
inline constexpr int kListRows = 500;

// Gives an empty sheet the list's layout: 12 columns with their headers and cell types, and 500
// rows.
void setupItemsList(spread::Sheet &list);
// Copies the highlighted records of `grid` into `list`, after the rows it holds already, growing
// the list when it is full. Returns how many were copied. They go in grid order, or, with
// `grouped`, in the order sortItemsList() then gives them (by product line, stable), so that the
// sort finds them in place. `listed`, when given, gets every listed row in the order the records
// were listed: the rows held before, then the new ones in grid order.
int copyHighlightedRecords(const spread::Sheet &grid, spread::Sheet &list, bool grouped = false,
                           std::vector<int> *listed = nullptr);
// The list's zero-stock mark: an InStock of 0 or less turns pink, as in the price list: a buyer
// sees at once what is out of stock or owed to back orders.
void markListZeroStock(spread::Sheet &list);
// Groups the list by product line (whole rows, ascending).
void sortItemsList(spread::Sheet &list);

} // namespace pelkin
