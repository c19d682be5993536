// Numbered actions fired through the control, and the selection they read and make.
#include "components/spread/widget/vaSpread.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every test gets a fresh grid of 4 columns and 6 rows: row 0 holds the headers H1 to H4, rows 1
// to 4 hold "r.c", and rows 5 and 6 stay empty, so LastDataRow starts at 4.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.setMaxCols(4);
        grid.setMaxRows(6);
        // Row r, column c holds "r.c"; row 0 holds headers H1..H4.
        for (int c = 1; c <= 4; ++c) {
            put(c, 0, u"H"_s + QString::number(c));
            for (int r = 1; r <= 4; ++r) {
                put(c, r, QString::number(r) + u'.' + QString::number(c));
            }
        }
    }
    // put and at go straight to the sheet, so they neither read nor move the Col/Row addressing
    // that the actions use; both take the column first, then the row.
    void put(int c, int r, const QString &text) { grid.sheet()->setText(c, r, text); }
    QString at(int c, int r) const { return grid.sheet()->text(c, r); }
    // Sets the four addressing values an action reads; -1 in Col or Row stands for the whole row
    // or column.
    void address(int c, int r, int c2, int r2)
    {
        grid.setCol(c);
        grid.setRow(r);
        grid.setCol2(c2);
        grid.setRow2(r2);
    }
    // Selects a block as the user would (through the view's selection).
    void userSelects(int c, int r, int c2, int r2, bool add = false)
    {
        // The model has no header row or column, so sheet cell (c, r) is model index (r - 1, c -
        // 1); for example (2, 3) becomes model row 2, column 1. With add set, the block joins the
        // existing selection instead of replacing it.
        auto *model = grid.view()->model();
        grid.view()->selectionModel()->select(
            QItemSelection(model->index(r - 1, c - 1), model->index(r2 - 1, c2 - 1)),
            add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    }

    vaSpread grid;
};

TEST_F(ActionTest, ClearTakesFormatsClearTextKeepsThem)
{
    // Both cells get a colour so each clear is checked against a formatted cell: ClearText must
    // keep it, Clear must return it to kWhite.
    grid.sheet()->setBackColor(2, 2, 0x00FF80FF);
    grid.sheet()->setBackColor(3, 2, 0x00FF80FF);
    // With BlockMode off only Col and Row are read, so each clear reaches one cell.
    grid.setBlockMode(false);
    address(2, 2, 2, 2);
    grid.setAction(vaSpread::ActionClearText);
    EXPECT_EQ(at(2, 2), QString());
    EXPECT_EQ(grid.sheet()->backColor(2, 2), 0x00FF80FFu);

    address(3, 2, 3, 2);
    grid.setAction(vaSpread::ActionClear);
    EXPECT_EQ(at(3, 2), QString());
    EXPECT_EQ(grid.sheet()->backColor(3, 2), spread::kWhite);

    // A block reaching row 0 clears the headers too.
    grid.setBlockMode(true);
    // Columns 1 to 4 and rows 0 to 6 cover every cell, headers included; afterwards no data row is
    // left, so LastDataRow is 0.
    address(1, 0, 4, 6);
    grid.setAction(vaSpread::ActionClear);
    EXPECT_EQ(at(1, 0), QString());
    EXPECT_EQ(grid.LastDataRow(), 0);
}

TEST_F(ActionTest, DeleteAndInsertRowsAndColumns)
{
    // Col -1 addresses the whole of row 2; the rows below move up, so "3.1" lands in row 2 and
    // LastDataRow drops from 4 to 3.
    address(-1, 2, 1, 1);
    grid.setAction(vaSpread::ActionDeleteRow);
    EXPECT_EQ(at(1, 2), u"3.1"_s);
    EXPECT_EQ(grid.LastDataRow(), 3);

    // The new empty column 2 pushes the old column 2, header "H2" included, one place right to
    // column 3.
    address(2, 1, 2, 1);
    grid.setAction(vaSpread::ActionInsertColumn);
    EXPECT_EQ(at(2, 1), QString());
    EXPECT_EQ(at(3, 1), u"1.2"_s);
    EXPECT_EQ(at(3, 0), u"H2"_s);

    // Column 3 now holds the old column 2; deleting it brings the original column 3 back, so (3,
    // 1) reads "1.3".
    address(3, 1, 3, 1);
    grid.setAction(vaSpread::ActionDeleteColumn);
    EXPECT_EQ(at(3, 1), u"1.3"_s);

    // Inserting at row 1 pushes the old row 1 down to row 2 and leaves row 1 empty.
    address(1, 1, 1, 1);
    grid.setAction(vaSpread::ActionInsertRow);
    EXPECT_EQ(at(1, 1), QString());
    EXPECT_EQ(at(1, 2), u"1.1"_s);
}

TEST_F(ActionTest, InsertColumnKeepsTheActiveCell)
{
    address(3, 2, 3, 2);
    grid.setAction(vaSpread::ActionActivateCell);
    EXPECT_EQ(grid.ActiveCol(), 3);
    EXPECT_EQ(grid.ActiveRow(), 2);
    // The column goes in at the active cell's own column, where its contents shift right; the
    // active position still stays at (3, 2) instead of following them to column 4.
    grid.setCol(grid.ActiveCol());
    grid.setAction(vaSpread::ActionInsertColumn);
    EXPECT_EQ(grid.ActiveCol(), 3);
    EXPECT_EQ(grid.ActiveRow(), 2);
}

TEST_F(ActionTest, SortUsesTheKeysAndPutsEmptyCellsLast)
{
    // Column 1 gets keys in mixed order, with an empty key in row 2 whose other cells still hold
    // "2.2" and "2.3".
    put(1, 1, u"Electrical"_s);
    put(1, 2, QString());
    put(1, 3, u"Bath"_s);
    put(1, 4, u"Audio/Video"_s);
    grid.setBlockMode(true);
    // Rows 5 and 6 are empty and take part too. Ascending by column 1 gives Audio/Video (old row
    // 4), Bath (old row 3), Electrical (old row 1), then the rows with empty keys, so old row 2
    // ends in row 4.
    address(1, 1, 3, 6); // column 4 stays where it is
    grid.setSortDirection(0);
    grid.setSortKeyColumn(1, 1);
    grid.setSortKeyOrder(1, vaSpread::SortKeyOrderAscending);
    grid.setAction(vaSpread::ActionSort);
    // "4.2" beside Audio/Video shows the whole row moved with its key.
    EXPECT_EQ(at(1, 1), u"Audio/Video"_s);
    EXPECT_EQ(at(2, 1), u"4.2"_s);
    EXPECT_EQ(at(4, 1), u"1.4"_s) << "columns outside the block do not move";
    EXPECT_EQ(at(1, 2), u"Bath"_s);
    EXPECT_EQ(at(1, 3), u"Electrical"_s);
    EXPECT_EQ(at(2, 4), u"2.2"_s) << "the row with the empty key comes after every text";

    // Descending reverses the three texts but keeps the empty keys after them, so row 4 still has
    // an empty key.
    grid.setSortKeyOrder(1, vaSpread::SortKeyOrderDescending);
    grid.setAction(vaSpread::ActionSort);
    EXPECT_EQ(at(1, 1), u"Electrical"_s);
    EXPECT_EQ(at(1, 4), QString());
}

TEST_F(ActionTest, SelectAndDeselectBlock)
{
    EXPECT_FALSE(grid.IsBlockSelected());
    grid.setBlockMode(false); // ActionSelectBlock uses the block whatever BlockMode says
    address(2, 3, 4, 3);
    grid.setAction(vaSpread::ActionSelectBlock);
    EXPECT_TRUE(grid.IsBlockSelected());
    EXPECT_EQ(grid.SelBlockCol(), 2);
    EXPECT_EQ(grid.SelBlockCol2(), 4);
    EXPECT_EQ(grid.SelBlockRow(), 3);
    EXPECT_EQ(grid.SelBlockRow2(), 3);

    // A whole row by -1.
    address(-1, 2, -1, 2);
    // -1 in Col selects row 2 across every column, which the block reports as columns 1 to
    // MaxCols, here 4.
    grid.setAction(vaSpread::ActionSelectBlock);
    EXPECT_EQ(grid.SelBlockCol(), 1);
    EXPECT_EQ(grid.SelBlockCol2(), 4);

    grid.setAction(vaSpread::ActionDeselectBlock);
    EXPECT_FALSE(grid.IsBlockSelected());
    grid.setAction(vaSpread::ActionDeselectBlock); // harmless twice
    EXPECT_FALSE(grid.IsBlockSelected());
}

TEST_F(ActionTest, TheUsersOwnSelection)
{
    // One clicked cell is no block; a dragged block is.
    userSelects(2, 2, 2, 2);
    // A selection of one cell does not count as a block.
    EXPECT_FALSE(grid.IsBlockSelected());
    userSelects(2, 2, 3, 4);
    EXPECT_TRUE(grid.IsBlockSelected());
    EXPECT_EQ(grid.SelBlockRow(), 2);
    EXPECT_EQ(grid.SelBlockRow2(), 4);
    // A whole row chosen at its header.
    grid.view()->selectRow(4);
    // selectRow takes a model row, so model row 4 is sheet row 5, spanning columns 1 to 4.
    EXPECT_TRUE(grid.IsBlockSelected());
    EXPECT_EQ(grid.SelBlockRow(), 5);
    EXPECT_EQ(grid.SelBlockCol(), 1);
    EXPECT_EQ(grid.SelBlockCol2(), 4);
}

TEST_F(ActionTest, SeveralBlocksAreReadAndClearedOneByOne)
{
    // Two blocks: columns 1-2 of rows 1-2, then column 4 of rows 3-4 added to them.
    userSelects(1, 1, 2, 2);
    userSelects(4, 3, 4, 4, true);
    grid.setAction(vaSpread::ActionReadSelection);
    ASSERT_EQ(grid.SelectedBlockCount(), 2);

    grid.setBlockMode(true);
    // Each pass makes block k the addressed block and clears it; clearing keeps the block list, as
    // block 1 is still read after the loop.
    for (int k = 0; k < grid.SelectedBlockCount(); ++k) {
        grid.setSelectedBlockIndex(k);
        grid.setAction(vaSpread::ActionClear);
    }
    grid.setBlockMode(false);
    grid.setSelectedBlockIndex(1);
    EXPECT_EQ(grid.SelBlockCol(), 4);
    EXPECT_EQ(grid.SelBlockRow2(), 4);

    EXPECT_EQ(at(1, 1), QString());
    EXPECT_EQ(at(2, 2), QString());
    // (3, 1) lies between the two blocks and (4, 2) just above the second, so both keep their
    // texts.
    EXPECT_EQ(at(3, 1), u"1.3"_s);
    EXPECT_EQ(at(4, 3), QString());
    EXPECT_EQ(at(4, 4), QString());
    EXPECT_EQ(at(4, 2), u"2.4"_s);

    // After the deselect, reading the selection again finds no block.
    grid.setAction(vaSpread::ActionDeselectBlock);
    grid.setAction(vaSpread::ActionReadSelection);
    EXPECT_EQ(grid.SelectedBlockCount(), 0);
}

TEST_F(ActionTest, ActivateCellMakesItActiveAndVisible)
{
    // 100000 rows put row 90000 far below the first screen, so the check below needs real
    // scrolling; the grid is shown and exposed so the view has geometry to scroll in.
    grid.setMaxRows(100000);
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    address(3, 90000, 3, 90000);
    grid.setAction(vaSpread::ActionActivateCell);
    EXPECT_EQ(grid.ActiveCol(), 3);
    EXPECT_EQ(grid.ActiveRow(), 90000);
    // Model index (89999, 2) is sheet cell (3, 90000); it counts as visible when its rectangle
    // meets the viewport.
    const QModelIndex index = grid.view()->model()->index(89999, 2);
    EXPECT_TRUE(grid.view()->viewport()->rect().intersects(grid.view()->visualRect(index)));
}

} // namespace
