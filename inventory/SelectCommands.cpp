// The Select menu of the inventory program: reorder and product-line highlighting, and the list
// of the highlighted items.

#include "inventory/PelkinController.h"

#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "inventory/ReorderRules.h"
#include "inventory/frmHighlightedItems.h"
#include "inventory/frmPLReOrder.h"
#include "shell/rules/InventoryLayout.h"

using namespace Qt::StringLiterals;

namespace {

void noRecordsMessage()
{
    ui::msgBox(u"There are no records in the grid"_s, ui::Buttons::OK, ui::Icon::Information);
}

} // namespace

// Every cell goes back to white through SelectNone with redraw off. Clearing ReorderHighlighted
// makes mnuSelectItemsToOrderDHI_Click refuse the list until another highlight command runs.
void PelkinController::mnuSelectNone_Click()
{
    withRedrawOff(pelkin::SelectNone);
    ReorderHighlighted = false;
}

void PelkinController::mnuSelectItemsToOrderAllProductLines_Click()
{
    // A last data row of 0 means the grid holds no record rows, so nothing is repainted and
    // ReorderHighlighted keeps its value.
    if (m_grid.LastDataRow() == 0) {
        noRecordsMessage();
        return;
    }
    int first = 0;
    withRedrawOff([&first](spread::Sheet &s) { first = pelkin::highlightAllToReorder(s); });
    // first stays 0 when highlightAllToReorder painted no row; only otherwise is activate called
    // with 1 and that first row.
    if (first > 0) {
        activate(1, first);
    }
    ReorderHighlighted = true;
}

// Both checks run before the request flag is set, so a refused request leaves the flags as they
// were. ReorderProductLine and HighlightProductLine each clear their own flag when they finish.
void PelkinController::openChooser(bool reorder)
{
    if (selectedCatagories().isEmpty()) {
        ui::msgBox(
            u"There are no catagories in the Selected Catagories list box\r\nof the Catagories dialog box."_s,
            ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    if (m_grid.LastDataRow() == 0) {
        noRecordsMessage();
        return;
    }
    (reorder ? ReorderLineRequested : HighlightLineRequested) = true;
    frmPLReOrder::Show();
}

void PelkinController::mnuSelectItemsToOrderBySpecificProductLine_Click()
{
    openChooser(true);
}

void PelkinController::mnuSelectProductLines_Click()
{
    openChooser(false);
}

void PelkinController::ReorderProductLine(const QString &chosenLine)
{
    int first = 0;
    // An empty chosenLine skips the clearing and the highlighting, but zeroStockPass still runs
    // and the flags are still set. Both vectors are built once, indexed by row, before
    // highlightRows asks pick about rows 1 to the last data row.
    if (!chosenLine.isEmpty()) {
        mnuSelectNone_Click();
        withRedrawOff([&](spread::Sheet &s) {
            const std::vector<bool> inLine = pelkin::rowsOfProductLine(s, chosenLine);
            const std::vector<bool> reorder = pelkin::rowsToReorder(s);
            first = pelkin::highlightRows(
                s, [&](int row) { return inLine[size_t(row)] && reorder[size_t(row)]; });
        });
    }
    withRedrawOff(pelkin::zeroStockPass);
    if (first > 0) {
        activate(1, first);
    }
    // SkipListSort makes the next items-list command copy in grid order and skip SortSS1.
    SkipListSort = true;
    ReorderHighlighted = true;
    ReorderLineRequested = false;
}

void PelkinController::HighlightProductLine(const QString &chosenLine)
{
    mnuSelectNone_Click();
    int first = 0;
    if (!chosenLine.isEmpty()) {
        withRedrawOff([&](spread::Sheet &s) {
            const std::vector<bool> inLine = pelkin::rowsOfProductLine(s, chosenLine);
            first = pelkin::highlightRows(s, [&inLine](int row) { return inLine[size_t(row)]; });
        });
    }
    withRedrawOff(pelkin::zeroStockPass);
    if (first > 0) {
        activate(1, first);
    }
    SkipListSort = true;
    ReorderHighlighted = true;
    HighlightLineRequested = false;
}

void PelkinController::mnuSelectItemsToOrderDHI_Click()
{
    if (m_grid.LastDataRow() == 0) {
        noRecordsMessage();
        return;
    }
    if (!ReorderHighlighted) {
        ui::msgBox(
            u"No Items or Records have been highlighted to indicate they have been selected for ReOrder."_s,
            ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    frmHighlightedItems &list = frmHighlightedItems::instance();
    // With grouping the records are placed where SortSS1 would put them. SkipListSort lasts for
    // one listing and is cleared here instead of sorting.
    const bool grouped = !SkipListSort;
    withRedrawOff([&list, grouped](spread::Sheet &s) { list.appendHighlighted(s, grouped); });
    if (SkipListSort) {
        SkipListSort = false;
    } else {
        list.SortSS1();
    }
    frmHighlightedItems::Show();
}
