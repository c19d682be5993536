#pragma once

#include <QString>

class vaSpread;

// Paste Selection, shared by the quote window and the zoomed master grid: the first row of the
// block selected in a master grid goes, through the clipboard, into the first row of the quote
// whose part number is empty.
namespace pasteselection {

enum class Result {
    Pasted,
    QuoteFull,   // every row of the quote has a part number: nothing is pasted, nothing said
    NoSelection, // no block is selected in the master grid
};

// Whether the quote grid has a "Qty" column: items can no longer be added.
bool hasQtyColumn(const vaSpread &quote);

// Copies the master grid's header row into the quote grid's, with the master's column widths, as far
// as both have columns: a quote's items stand under the price list's headers.
void copyHeaders(const vaSpread &master, vaSpread &quote);

// Copies the first selected row of `master` (all its columns) and pastes it into the first row of
// `quote` whose cell under the header `partNumberHeader` is empty (without such a header, the first
// row with no data at all). A quote grid without a header row (cleared) gets the master's first, as
// a new quote window has it. From an inventory source file (`sourcePath` ending in ".VSF") the
// vendor's number of the item (column 14) is left out. Both grids are left without a selection.
Result pasteFirstSelectedRow(vaSpread &master, vaSpread &quote, const QString &partNumberHeader,
                             const QString &sourcePath);

// The refusal once the quote has its quantities, and the message when no row is selected.
void reportQtyRefusal();
void reportNoSelection();

} // namespace pasteselection
