/*
 * Wraps the grid control for the inventory window. It registers itself as the current controller
 * and counts every change to the sheet through three sheet signals. Grid events and the record
 * buttons set the shared values CurrentRow, AddingRecord and GridChanged, which saveRecord and the
 * delete command then read. The record rules are pelkin functions run through withRedrawOff, and
 * setText1 and setText2 emit boxesChanged so the window's locked boxes follow.
 */
#include "inventory/PelkinController.h"

#include "components/basic/Numbers.h"
#include "components/spread/Sheet.h"
#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "components/ui/StatusProgress.h"
#include "inventory/CategoryLists.h"
#include "inventory/RecordRules.h"
#include "inventory/frmCatagories.h"
#include "inventory/frmInvDetail.h"
#include "shell/rules/InventoryLayout.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

// A function-local static holds the controller made last. Because it is a QPointer, it reads null
// once that controller is destroyed, so current() returns null rather than a dangling pointer.
QPointer<PelkinController> &currentSlot()
{
    static QPointer<PelkinController> controller;
    return controller;
}

} // namespace

QString PelkinController::caption()
{
    return u"Varnol  INVENTORY"_s;
}

PelkinController::PelkinController(vaSpread &grid, QObject *parent) : QObject(parent), m_grid(grid)
{
    // Each new controller replaces the one before it here; an older controller that still exists
    // is no longer current.
    currentSlot() = this;
    // Every change to the sheet counts, so that a save that ends after more changes were made
    // leaves the list changed.
    const auto count = [this] { ++m_sheetChanges; };
    // The lambda's context is this controller, so Qt disconnects these counters when it is
    // destroyed.
    connect(grid.sheet(), &spread::Sheet::cellsChanged, this, count);
    connect(grid.sheet(), &spread::Sheet::layoutChanged, this, count);
    connect(grid.sheet(), &spread::Sheet::columnChanged, this, count);
}

PelkinController::~PelkinController() = default;

PelkinController *PelkinController::current()
{
    return currentSlot().data();
}

spread::Sheet &PelkinController::sheet() const
{
    return *m_grid.sheet();
}

void PelkinController::setText1(const QString &text)
{
    m_text1 = text;
    emit boxesChanged();
}

void PelkinController::setText2(const QString &text)
{
    m_text2 = text;
    emit boxesChanged();
}

void PelkinController::setGridMenus(bool enabled)
{
    m_gridMenus = enabled;
    emit gridMenusChanged(enabled);
}

void PelkinController::withRedrawOff(const std::function<void(spread::Sheet &)> &rule)
{
    // The previous redraw state is restored rather than forced on, so a rule run inside another
    // redraw-off pass does not repaint early.
    const bool was = m_grid.Redraw();
    m_grid.setRedraw(false);
    rule(sheet());
    m_grid.setRedraw(was);
}

void PelkinController::activate(int col, int row)
{
    // Col and Row must be set before the action, because the activate action works on the grid's
    // current cell.
    m_grid.setCol(col);
    m_grid.setRow(row);
    m_grid.setAction(vaSpread::ActionActivateCell);
}

// --- Record rules ---

void PelkinController::TemplateHeaders()
{
    withRedrawOff(pelkin::TemplateHeaders);
}

void PelkinController::TemplateCellTypes()
{
    // A lambda is used because pelkin::TemplateCellTypes is also called with a start row, so its
    // bare name does not bind to this one-argument function type.
    withRedrawOff([](spread::Sheet &sheet) { pelkin::TemplateCellTypes(sheet); });
}

void PelkinController::CheckFormulas()
{
    withRedrawOff(pelkin::CheckFormulas);
}

void PelkinController::SS1Sort()
{
    withRedrawOff(pelkin::SS1Sort);
}

void PelkinController::CheckZeroValues()
{
    withRedrawOff(pelkin::CheckZeroValues);
}

QStringList PelkinController::selectedCatagories()
{
    return frmCatagories::selectedItems();
}

void PelkinController::firstLaunchMessage()
{
    ui::msgBox(u"When launching Inventory for the first time, you must create the catagories from which you "
               "intend to use for your specific inventory database file. Default catagories are "
               "available,however, if you wish, you can create your own. Click on Setup/Catagories."_s,
               ui::Buttons::OK, ui::Icon::Information);
}

// --- Column and Row commands ---

void PelkinController::mnuColumnCommandsHideColumn_Click()
{
    // setColumnHidden(bool) acts on the grid's current column, so the active column is made
    // current first.
    m_grid.setCol(m_grid.ActiveCol());
    m_grid.setColumnHidden(true);
    m_grid.setAction(vaSpread::ActionDeselectBlock);
}

void PelkinController::mnuColumnCommandsUnhideColumns_Click()
{
    m_grid.setRow(0);
    // Columns run from 1 to MaxCols inclusive; row 0 is the header row that the test reads.
    for (int c = 1; c <= m_grid.MaxCols(); ++c) {
        // A column headed "Hidden" (exactly) stays as it is.
        if (sheet().text(c, 0) != u"Hidden"_s) {
            m_grid.setColumnHidden(c, false);
        }
    }
}

void PelkinController::IncreaseMaxRows(int rows)
{
    // The test is written as MaxRows > limit - rows so that MaxRows + rows is never computed past
    // the limit. For example, with MaxRows at limit - 5 and rows 10, nothing is added and only the
    // message is shown.
    if (m_grid.MaxRows() > pelkin::kMaxGridRows - rows) {
        ui::msgBox(u"The grid cannot hold more than "_s + QString::number(pelkin::kMaxGridRows) + u" rows."_s,
                   ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    m_grid.setMaxRows(m_grid.MaxRows() + rows);
    // Added rows only get their cell types when a file is shown or the grid has changed.
    if (!m_text2.isEmpty() || GridChanged) {
        TemplateCellTypes();
    }
}

void PelkinController::mnuCellCommandsClearGrid_Click()
{
    withRedrawOff(pelkin::clearGrid);
    m_grid.setAction(vaSpread::ActionDeselectBlock);
    // Emptying Text2 clears the open-file box and emits boxesChanged.
    setText2(QString());
}

// --- The grid's events ---

void PelkinController::SS1_CellChanged(int, int)
{
    GridChanged = true;
}

void PelkinController::SS1_CellClicked(int col, int row)
{
    // Deletion and saveRecord use this row as the selected record.
    CurrentRow = row;
    m_grid.setCol(col);
    m_grid.setRow(row);
    const QString formula = m_grid.Formula();
    // A cell with a formula shows the formula in Text1; any other cell shows its text.
    setText1(formula.isEmpty() ? m_grid.Text() : formula);
    if (selectedCatagories().isEmpty()) {
        firstLaunchMessage();
    }
}

void PelkinController::SS1_CellDoubleClicked(int col, int row)
{
    CurrentRow = row;
    // A demo file needs no categories, so only other grids stop at the first-launch message.
    if (selectedCatagories().isEmpty() && !inventory::isDemoFile(CurrentFileName)) {
        firstLaunchMessage();
        return;
    }
    // With no file and no new grid, there is nothing to edit.
    if (CurrentFileName.isEmpty() && !NewGrid) {
        return;
    }
    if (sheet().text(inventory::ProductLine, row).isEmpty() &&
        sheet().text(inventory::PartNumber, row).isEmpty()) {
        // A row with neither product line nor part number is blank, so the detail window's save
        // appends a new record.
        AddingRecord = true;
    }
    if (col == inventory::Cost || col == inventory::MarginPercent) {
        // These cells are edited in place; the value is kept to put back a zero left in them.
        const QString text = sheet().text(col, row);
        const QString zero = col == inventory::Cost ? u"0.00"_s : u"0"_s;
        // An empty or zero cell leaves the kept value alone, so PrevCost always holds the last
        // nonzero value. For example, "12.50" sets PrevCost to 12.5, while "0.00" keeps the
        // earlier value.
        if (!text.isEmpty() && text != zero) {
            (col == inventory::Cost ? PrevCost : PrevMargin) = float(pelkin::cellValue(sheet(), col, row));
        }
        // Cost and Margin% are edited in the grid itself, so no record is appended.
        AddingRecord = false;
        return;
    }
    frmInvDetail &detail = frmInvDetail::instance();
    // The part number is cleared before the row's fields are loaded into the detail window.
    detail.strCurrentPartNumber.clear();
    detail.setFields(pelkin::recordFields(sheet(), row));
    frmInvDetail::Show();
}

void PelkinController::SS1_CellLeaving(int col, int row, int, int, bool *)
{
    const bool cost = col == inventory::Cost;
    if (!cost && col != inventory::MarginPercent) {
        return;
    }
    // The test compares exact text, "0.00" for Cost and "0" for Margin%, and any other text is
    // left as typed.
    if (sheet().text(col, row) != (cost ? u"0.00"_s : u"0"_s)) {
        return;
    }
    // If no value was kept yet, the cell gets the text of 0.
    sheet().setText(col, row, basic::singleText(cost ? PrevCost : PrevMargin));
    ui::msgBox(u"You cannot leave a zero value in a cell under the "_s + (cost ? u"Cost"_s : u"Margin%"_s) +
                   u" column. The previous value will be returned to the cell. You can change the value to "
                   "something other than zero if you wish."_s,
               ui::Buttons::OK, ui::Icon::Information);
}

// --- The record buttons ---

void PelkinController::cmdAddRecord_Click()
{
    if (inventory::isDemoFile(CurrentFileName)) {
        // A demo file fills the detail window's product-line list with the demo lines and skips
        // the category check.
        frmInvDetail::instance().Combo1()->addItems(inventory::demoProductLines());
    } else if (selectedCatagories().isEmpty()) {
        firstLaunchMessage();
        return;
    }
    if (CurrentFileName.isEmpty() && !NewGrid) {
        return;
    }
    AddingRecord = true;
    frmInvDetail::Show();
}

bool PelkinController::showsDemoList() const
{
    return inventory::isDemoFile(CurrentFileName);
}

RecordGrid::Saved PelkinController::saveRecord(const QStringList &fields, const QString &appendedPartNumber)
{
    // recordTarget chooses the row and whether to overwrite or append; a row below 1 means there
    // is no record to write.
    const pelkin::RecordTarget target =
        pelkin::recordTarget(sheet(), appendedPartNumber, AddingRecord, CurrentRow);
    if (target.row < 1) {
        return Saved::NoRecord;
    }
    m_grid.setRedraw(false);
    // The row count before is kept so that only rows added by makeRoomForRecord get their cell
    // types.
    const int rowsBefore = sheet().maxRows();
    if (pelkin::makeRoomForRecord(sheet(), target.row)) {
        pelkin::TemplateCellTypes(sheet(), rowsBefore + 1);
    }
    pelkin::writeRecord(sheet(), target.row, fields);
    m_grid.setRedraw(true);
    Saved saved = Saved::Overwritten;
    if (target.way == pelkin::WriteWay::Overwrite) {
        // An overwrite only sets the zero-stock mark when a file is shown or the grid is new.
        if (!CurrentFileName.isEmpty() || NewGrid) {
            pelkin::markZeroStock(sheet(), target.row);
        }
    } else {
        // The new record is the one row out of place. Its zero-stock mark is set where it was
        // written and moves with it; the sort moves it in after the records of its product line,
        // and every other row keeps its record, its mark and its retail formula (that column stays).
        pelkin::markZeroStock(sheet(), target.row);
        SS1Sort();
        AddingRecord = false;
        // The appended record has moved in the sort, so the first data cell is activated instead.
        activate(1, 1);
        saved = Saved::Appended;
    }
    // What the detail window writes is a change like any other: File Save writes it, closing asks.
    GridChanged = true;
    return saved;
}

void PelkinController::cmdDeleteRecord_Click()
{
    // The range guard stops a stale CurrentRow, for example after rows were removed, from deleting
    // past the end.
    if (CurrentRow < 1 || CurrentRow > m_grid.MaxRows()) {
        return;
    }
    const QString line = sheet().text(inventory::ProductLine, CurrentRow);
    const QString part = sheet().text(inventory::PartNumber, CurrentRow);
    // The texts are read before this check, but nothing is deleted without a file or a new grid.
    if (CurrentFileName.isEmpty() && !NewGrid) {
        return;
    }
    if (line.isEmpty() && part.isEmpty()) {
        ui::msgBox(u"You have chosen a blank row. In order to delete a record from the inventory, you must "
                   "locate a record with data in it and click on it once to select it. Then click on the "
                   "[-] Delete Record button."_s,
                   ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    const QString question = u"You have chosen a record for deletion from the inventory.\r\nCatagory: "_s +
                             line + u"\r\nPartNumber: "_s + part + u"\r\nAre you sure you wish to proceed?"_s;
    if (ui::msgBox(question, ui::Buttons::YesNo, ui::Icon::Information, u"Record Deletion"_s) !=
        ui::Answer::Yes) {
        return;
    }
    // The delete action removes the row set here, CurrentRow, after the user answered Yes.
    m_grid.setCol(-1);
    m_grid.setRow(CurrentRow);
    m_grid.setAction(vaSpread::ActionDeleteRow);
    // Whole rows move up, each record with its retail formula (naming its own row wherever it
    // stands) and its zero-stock mark: only the empty row that fills the end needs its cell types.
    withRedrawOff([](spread::Sheet &sheet) { pelkin::TemplateCellTypes(sheet, sheet.maxRows()); });
    activate(1, 1);
    // The deletion is a change the next Save writes and the closing steps ask about.
    GridChanged = true;
}
