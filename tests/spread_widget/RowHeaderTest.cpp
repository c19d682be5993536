// The row numbers left of the cells, used as the user uses them: a click selects the row, Shift
// and Ctrl extend the selection, a drag selects the rows passed over; on a sheet of a million
// rows, far down as near the top.
#include "components/spread/widget/vaSpread.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Block = std::array<int, 4>; // col1, row1, col2, row2

class RowHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.setMaxCols(4);
        grid.setMaxRows(1000000);
        grid.resize(500, 400);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QObject::connect(&grid, &vaSpread::CellClicked, &grid, [this](int c, int r) { clicked = {c, r}; });
    }

    // Where row `row` shows in the row header; it must be in view.
    QPoint rowNumber(int row) const
    {
        const QTableView *view = grid.view();
        const int y = view->visualRect(view->model()->index(row - 1, 0)).center().y();
        EXPECT_TRUE(y >= 0 && y < grid.rowHeader()->height()) << "row " << row << " is not in view";
        return {grid.rowHeader()->width() / 2, y};
    }
    QPoint cell(int col, int row) const
    {
        return grid.view()->visualRect(grid.view()->model()->index(row - 1, col - 1)).center();
    }

    // The selected blocks, as the program reads them.
    std::vector<Block> blocks()
    {
        grid.setAction(vaSpread::ActionReadSelection);
        std::vector<Block> read;
        for (int i = 0; i < grid.SelectedBlockCount(); ++i) {
            grid.setSelectedBlockIndex(i);
            read.push_back(
                {grid.SelBlockCol(), grid.SelBlockRow(), grid.SelBlockCol2(), grid.SelBlockRow2()});
        }
        std::sort(read.begin(), read.end(), [](const Block &a, const Block &b) { return a[1] < b[1]; });
        return read;
    }

    vaSpread grid;
    std::pair<int, int> clicked;
};

struct Step {
    enum Kind { Row, Cell, Drag } kind;
    int row;
    Qt::KeyboardModifiers modifiers = {};
    int toRow = 0; // Drag: the row the mouse is released on
};

struct SelectCase {
    const char *name;
    std::vector<Step> steps;
    std::vector<Block> selected;
    int activeRow;
};

TEST_F(RowHeaderTest, ClicksOnRowNumbersSelectRows)
{
    const std::vector<SelectCase> cases = {
        {"a click selects the row", {{Step::Row, 3}}, {{1, 3, 4, 3}}, 3},
        {"Shift extends from the row clicked",
         {{Step::Row, 3}, {Step::Row, 6, Qt::ShiftModifier}},
         {{1, 3, 4, 6}},
         6},
        {"Shift extends upwards", {{Step::Row, 6}, {Step::Row, 3, Qt::ShiftModifier}}, {{1, 3, 4, 6}}, 3},
        {"Shift extends from the active cell",
         {{Step::Cell, 5}, {Step::Row, 8, Qt::ShiftModifier}},
         {{1, 5, 4, 8}},
         8},
        {"Ctrl adds a row",
         {{Step::Row, 3}, {Step::Row, 6, Qt::ControlModifier}},
         {{1, 3, 4, 3}, {1, 6, 4, 6}},
         6},
        {"Ctrl takes a selected row out",
         {{Step::Row, 3}, {Step::Row, 5, Qt::ShiftModifier}, {Step::Row, 4, Qt::ControlModifier}},
         {{1, 3, 4, 3}, {1, 5, 4, 5}},
         4},
        {"a drag selects the rows passed over", {{Step::Drag, 2, {}, 5}}, {{1, 2, 4, 5}}, 5},
        {"a new click starts anew",
         {{Step::Row, 3}, {Step::Row, 6, Qt::ShiftModifier}, {Step::Row, 9}},
         {{1, 9, 4, 9}},
         9},
    };
    // Nothing of the header's lies over the cells.
    const QTableView *view = grid.view();
    EXPECT_EQ(view->childAt(view->viewport()->mapTo(view, cell(1, 1))), view->viewport());
    for (const SelectCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cell(1, 1));
        for (const Step &step : c.steps) {
            switch (step.kind) {
            case Step::Row:
                QTest::mouseClick(grid.rowHeader(), Qt::LeftButton, step.modifiers, rowNumber(step.row));
                EXPECT_EQ(clicked, std::make_pair(0, step.row))
                    << "the program hears of the row number's click";
                break;
            case Step::Cell:
                QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cell(2, step.row));
                break;
            case Step::Drag: {
                QTest::mousePress(grid.rowHeader(), Qt::LeftButton, {}, rowNumber(step.row));
                for (int r = step.row + 1; r <= step.toRow; ++r) {
                    QMouseEvent move(QEvent::MouseMove, rowNumber(r),
                                     grid.rowHeader()->mapToGlobal(rowNumber(r)), Qt::NoButton,
                                     Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(grid.rowHeader(), &move);
                }
                QTest::mouseRelease(grid.rowHeader(), Qt::LeftButton, {}, rowNumber(step.toRow));
                break;
            }
            }
        }
        EXPECT_EQ(blocks(), c.selected);
        EXPECT_EQ(grid.ActiveRow(), c.activeRow);
    }
}

TEST_F(RowHeaderTest, FarDownTheNumbersAreTheRowsShown)
{
    // The last rows: Ctrl+End goes there, and the row numbers beside them select them.
    grid.view()->setFocus();
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cell(2, 1));
    QTest::keyClick(grid.view(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.ActiveRow(), 1000000);
    EXPECT_EQ(grid.ActiveCol(), 4);
    EXPECT_TRUE(grid.view()->viewport()->rect().contains(cell(4, 1000000))) << "the last row is in view";
    QTest::mouseClick(grid.rowHeader(), Qt::LeftButton, {}, rowNumber(999998));
    QTest::mouseClick(grid.rowHeader(), Qt::LeftButton, Qt::ShiftModifier, rowNumber(1000000));
    EXPECT_EQ(blocks(), (std::vector<Block>{{1, 999998, 4, 1000000}}));

    // Page Up twice and Down once move by what the screen holds, and the active cell stays in view.
    const int page =
        grid.view()->viewport()->height() / grid.view()->visualRect(grid.view()->currentIndex()).height();
    QTest::keyClick(grid.view(), Qt::Key_PageUp);
    QTest::keyClick(grid.view(), Qt::Key_PageUp);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_NEAR(grid.ActiveRow(), 1000000 - 2 * page + 1, 2);
    EXPECT_TRUE(grid.view()->viewport()->rect().contains(cell(grid.ActiveCol(), grid.ActiveRow())));

    // Scrolled to the middle by its scroll bar: the top row's number selects the top row.
    QScrollBar *bar = grid.view()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int top = grid.view()->indexAt(QPoint(1, 1)).row() + 1;
    EXPECT_GT(top, 400000);
    QTest::mouseClick(grid.rowHeader(), Qt::LeftButton, {}, QPoint(grid.rowHeader()->width() / 2, 2));
    EXPECT_EQ(clicked, std::make_pair(0, top));
    EXPECT_EQ(blocks(), (std::vector<Block>{{1, top, 4, top}}));

    // The wheel over the row numbers scrolls the rows (three a notch).
    const QPoint at(grid.rowHeader()->width() / 2, 10);
    QWheelEvent wheel(at, grid.rowHeader()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.rowHeader(), &wheel);
    EXPECT_EQ(grid.view()->indexAt(QPoint(1, 1)).row() + 1, top + 3);

    // A column heading selects the whole column, its cell in the top row active.
    QHeaderView *headings = grid.view()->horizontalHeader();
    QTest::mouseClick(headings->viewport(), Qt::LeftButton, {},
                      QPoint(headings->sectionViewportPosition(1) + 5, headings->height() / 2));
    EXPECT_EQ(clicked, std::make_pair(2, 0));
    EXPECT_EQ(blocks(), (std::vector<Block>{{2, 1, 2, 1000000}}));
    EXPECT_EQ(grid.ActiveCol(), 2);
    EXPECT_EQ(grid.ActiveRow(), top + 3);
}

} // namespace
