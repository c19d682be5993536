/*
 * Pastes one master-grid row into a quote grid using the grids' own copy and paste actions.
 * pasteFirstSelectedRow narrows the master's selection to one row and copies it. It gives a
 * headerless quote the master's headers, finds the target row, pastes there and clears both
 * selections. The report functions only show message boxes.
 */
#include "quote/PasteSelection.h"

#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "shell/rules/InventoryLayout.h"
#include "shell/rules/QuoteLayout.h"

using namespace Qt::StringLiterals;

namespace pasteselection {

namespace {

int headerColumn(const spread::Sheet &sheet, const QString &header)
{
    // Searches the header row across all of the sheet's columns; the callers here read 0 as "no
    // such column".
    return quotelayout::findColumn(sheet, header, sheet.maxCols());
}

// The first row whose part number is empty; without a part-number column, the first row holding
// no data at all. 0 when every row is taken.
int targetRow(const spread::Sheet &sheet, const QString &partNumberHeader)
{
    // With a part-number column, only that cell decides. For example, if rows 1 to 3 have part
    // numbers and row 4's is blank, the result is 4 even when row 4 holds other data.
    const int j = headerColumn(sheet, partNumberHeader);
    for (int r = 1; r <= sheet.maxRows(); ++r) {
        if (j != 0) {
            if (sheet.isEmpty(j, r)) {
                return r;
            }
            continue;
        }
        bool empty = true;
        // The loop stops at the first filled cell, so a row counts as empty only when all its
        // columns are empty.
        for (int c = 1; c <= sheet.maxCols() && empty; ++c) {
            empty = sheet.isEmpty(c, r);
        }
        if (empty) {
            return r;
        }
    }
    return 0;
}

// Selects the whole of `row` as a block.
void selectRow(vaSpread &grid, int row)
{
    grid.setRow(row);
    grid.setRow2(row);
    grid.setCol(1);
    grid.setCol2(grid.MaxCols());
    grid.setAction(vaSpread::ActionSelectBlock);
}

} // namespace

bool hasQtyColumn(const vaSpread &quote)
{
    return headerColumn(*quote.sheet(), quotelayout::kQty) != 0;
}

void copyHeaders(const vaSpread &master, vaSpread &quote)
{
    const spread::Sheet &from = *master.sheet();
    spread::Sheet &to = *quote.sheet();
    const int cols = qMin(from.maxCols(), to.maxCols());
    for (int c = 1; c <= cols; ++c) {
        to.setText(c, 0, from.text(c, 0));
        // The items keep the widths the price list gives its columns.
        to.setColumnWidth(c, from.columnWidth(c));
    }
}

Result pasteFirstSelectedRow(vaSpread &master, vaSpread &quote, const QString &partNumberHeader,
                             const QString &sourcePath)
{
    if (!master.IsBlockSelected()) {
        return Result::NoSelection;
    }
    // Only the block's first row is used. The block is narrowed to that row across every column
    // before the copy, so a multi-row selection still pastes one row.
    selectRow(master, master.SelBlockRow());
    master.setAction(vaSpread::ActionCopy);

    const spread::Sheet &sheet = *quote.sheet();
    bool headerless = true;
    for (int c = 1; c <= sheet.maxCols() && headerless; ++c) {
        headerless = sheet.isEmpty(c, 0);
    }
    // Row 0 counts as missing only when every header cell is empty. The headers are copied before
    // targetRow runs, so a fresh quote finds its part-number column through the master's headers.
    if (headerless) {
        copyHeaders(master, quote);
    }

    const int k = targetRow(*quote.sheet(), partNumberHeader);
    if (k == 0) {
        return Result::QuoteFull;
    }
    selectRow(quote, k);
    quote.setAction(vaSpread::ActionPaste);
    // The vendor cell is cleared after the paste, so it overwrites the pasted value, and only for
    // inventory source files.
    if (quotelayout::isInventoryFile(sourcePath)) {
        quote.sheet()->setText(inventory::VendorID1, k, QString());
    }
    quote.setAction(vaSpread::ActionDeselectBlock);
    master.setAction(vaSpread::ActionDeselectBlock);
    return Result::Pasted;
}

void reportQtyRefusal()
{
    ui::msgBox(u"The proceedure to create a quote is to select\r"
               u"all records from the inventory database first\r"
               u"and paste them into the Detail Grid.  Then you\r"
               u"insert your Quantities column and SubTotals column.\r"
               u"If you tried to add an additional record from the database,\r"
               u"after having inserted a Quantities Column and/or the SubTotals\r"
               u"column in the Detail Grid, then you will not be permitted to add\r"
               u"new records to your quote.\r"
               u"If you have made this mistake and you want to add more records\r"
               u"you must start with a fresh new form by clicking on File/New."_s,
               ui::Buttons::OK, ui::Icon::Information);
}

void reportNoSelection()
{
    ui::msgBox(u"Please Select A Row First Before Attempting a Copy & Paste Operation."_s);
}

} // namespace pasteselection
