// What the user types into a cell, and the events the user's actions raise.
#include "components/spread/widget/vaSpread.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Every test shows the grid at 500 x 400 with 4 columns and 20 rows, and records each CellChanged
// as (col, row) in changed, in the order they come.
class EditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.setMaxCols(4);
        grid.setMaxRows(20);
        grid.resize(500, 400);
        grid.show();
        // Clicks and visual rectangles need the window on screen, so a failed wait ends the test
        // before any step runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QObject::connect(&grid, &vaSpread::CellChanged, &grid,
                         [this](int c, int r) { changed.emplace_back(c, r); });
    }

    // Sheet (col, row) to model index; the model has no header row or column.
    QModelIndex index(int col, int row) const { return grid.view()->model()->index(row - 1, col - 1); }

    // Types `keys` into cell (col, row) as the user would, then presses Enter.
    void type(int col, int row, const QString &keys)
    {
        // The current index moves first, so the edit starts on the cell the user would be on.
        grid.view()->setCurrentIndex(index(col, row));
        grid.view()->edit(index(col, row));
        auto *editor = grid.view()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        // selectAll makes the keys replace the cell's text instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, keys);
        // Enter commits the edit; processEvents lets work posted by the commit finish before the
        // test reads the result.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // Row -1 addresses every data row of column col.
    void format(int col, int type)
    {
        grid.setCol(col);
        grid.setRow(-1);
        grid.setCellType(type);
    }

    vaSpread grid;
    std::vector<std::pair<int, int>> changed;
};

struct EntryCase {
    const char *name;
    int type; // 1 text (max 6), 2 decimal (2 decimals, 0..999.99), 3 whole number (-50..500)
    const char *typed;
    const char *stored;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const EntryCase &c, std::ostream *os)
{
    *os << c.name;
}

// The edit fixture with a parameter, so each entry case gets the shown grid and its CellChanged
// record.
class EntryTest : public EditTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, TheCellTakesOnlyWhatItsTypeAllows)
{
    const EntryCase &c = GetParam();
    format(1, c.type);
    grid.setCol(1);
    grid.setRow(-1);
    // The case numbers are compared with the cell type constants, so 1 and 2 must match
    // CellTypeEdit and CellTypeFloat; any other number gets the integer range -50 to 500.
    if (c.type == vaSpread::CellTypeEdit) {
        grid.EditCellSettings(0, 1, false, false, 6);
    } else if (c.type == vaSpread::CellTypeFloat) {
        grid.FloatCellSettings(2, u"0"_s, u"999.99"_s, false, false);
    } else {
        grid.IntegerCellSettings(-50, 500);
    }
    // Typed into (1, 3), then read back through Text with Col 1 and Row 3.
    type(1, 3, QString::fromUtf8(c.typed));
    grid.setRow(3);
    EXPECT_EQ(grid.Text(), QString::fromUtf8(c.stored));
}

// Unwanted keys are dropped as typed ("12a3" stores 123), values outside the range store nothing,
// float digits past the second decimal are cut, not rounded (12.345 gives 12.34), the float column
// refuses a minus and stores 3 as 3.00, and text stops at six characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryTest,
    ::testing::Values(EntryCase{"IntegerRefusesALetter", 3, "12a3", "123"},
                      EntryCase{"IntegerTakesANegative", 3, "-7", "-7"},
                      EntryCase{"IntegerAboveItsMaximumIsNotStored", 3, "501", ""},
                      EntryCase{"IntegerBelowItsMinimumIsNotStored", 3, "-51", ""},
                      EntryCase{"FloatTakesTwoDecimals", 2, "12.345", "12.34"},
                      EntryCase{"FloatRefusesLettersAndASecondPoint", 2, "1x.5.6", "1.56"},
                      EntryCase{"FloatWithoutNegatives", 2, "-3", "3.00"},
                      EntryCase{"TextStopsAtItsMaximumLength", 1, "ABCDEFGHIJ", "ABCDEF"},
                      EntryCase{"TextTakesAnyCharacter", 1, "a-1 %", "a-1 %"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EditTest, CellChangedComesForUserEditsOnly)
{
    // The program's writes are silent, whatever way they take.
    grid.setCol(2);
    grid.setRow(2);
    grid.setText(u"program"_s);
    // A block write and an action must make no CellChanged either.
    grid.setBlockMode(true);
    grid.setCol2(3);
    grid.setRow2(5);
    grid.setText(u"block"_s);
    grid.setBlockMode(false);
    grid.setAction(vaSpread::ActionClearText);
    EXPECT_TRUE(changed.empty());

    // A typed edit makes exactly one CellChanged, naming the cell, and stores the text.
    type(2, 4, u"typed"_s);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed.front(), std::make_pair(2, 4));
    EXPECT_EQ(grid.sheet()->text(2, 4), u"typed"_s);

    // Opening the editor and leaving the text as it was changes nothing.
    type(2, 4, u"typed"_s);
    EXPECT_EQ(changed.size(), 1u);
}

TEST_F(EditTest, CellLeavingComesBeforeTheMoveAndCanKeepTheCell)
{
    // Each entry is (col, row, new col, new row) of one CellLeaving.
    std::vector<std::array<int, 4>> leaving;
    // The handler reads refuse when it runs, so setting it later changes its answer.
    bool refuse = false;
    // The connection ends with `listening`, before what the handler writes does.
    const QObject listening;
    QObject::connect(&grid, &vaSpread::CellLeaving, &listening,
                     [&](int c, int r, int nc, int nr, bool *cancel) {
                         leaving.push_back({c, r, nc, nr}); // clazy:exclude=lambda-in-connect
                         *cancel = refuse;                  // clazy:exclude=lambda-in-connect
                     });
    grid.setCol(2);
    grid.setRow(2);
    grid.setAction(vaSpread::ActionActivateCell);
    EXPECT_TRUE(leaving.empty()) << "a move by the program is no user's move";

    grid.view()->setFocus();
    // Down from (2, 2) asks to move to (2, 3); nothing refuses, so the move happens.
    QTest::keyClick(grid.view(), Qt::Key_Down);
    ASSERT_EQ(leaving.size(), 1u);
    EXPECT_EQ(leaving.back(), (std::array<int, 4>{2, 2, 2, 3}));
    EXPECT_EQ(grid.ActiveRow(), 3);

    refuse = true;
    // With cancel set, the click on (4, 6) is still reported but the active cell stays at (2, 3).
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                      grid.view()->visualRect(index(4, 6)).center());
    ASSERT_EQ(leaving.size(), 2u);
    EXPECT_EQ(leaving.back(), (std::array<int, 4>{2, 3, 4, 6}));
    EXPECT_EQ(grid.ActiveCol(), 2);
    EXPECT_EQ(grid.ActiveRow(), 3);
}

TEST_F(EditTest, CellLeavingSeesTheTypedValueHoweverTheUserLeaves)
{
    // A cost cell holding 12.50 is typed over with 0 and left: the handler must read "0.00".
    format(2, vaSpread::CellTypeFloat);
    grid.setCol(2);
    grid.setRow(-1);
    // The strings are the minimum and maximum of the float column.
    grid.FloatCellSettings(2, u"0.00"_s, u"9999999.99"_s, false, true);
    std::vector<QString> seen;
    const QObject listening;
    QObject::connect(&grid, &vaSpread::CellLeaving, &listening, [&](int c, int r, int, int, bool *) {
        seen.push_back(grid.sheet()->text(c, r)); // clazy:exclude=lambda-in-connect
    });
    // Three ways to leave the editor, each run through the same steps below.
    const std::pair<const char *, std::function<void(QLineEdit *)>> ways[] = {
        {"arrow key", [](QLineEdit *editor) { QTest::keyClick(editor, Qt::Key_Down); }},
        {"tab key", [](QLineEdit *editor) { QTest::keyClick(editor, Qt::Key_Tab); }},
        {"click elsewhere",
         [this](QLineEdit *) {
             QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                               grid.view()->visualRect(index(4, 6)).center());
         }},
    };
    for (const auto &[name, leave] : ways) {
        SCOPED_TRACE(name);
        // Every pass starts from the cell holding "12.5" and from empty records.
        grid.sheet()->setText(2, 2, u"12.5"_s);
        changed.clear();
        seen.clear();
        grid.view()->setCurrentIndex(index(2, 2));
        grid.view()->edit(index(2, 2));
        // The open editor is taken as the focused widget.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, u"0"_s);
        // The handler reads the sheet, so "0.00" means the typed 0 was stored and formatted before
        // CellLeaving came, however the user left; it also counts as one CellChanged.
        leave(editor);
        QCoreApplication::processEvents();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front(), u"0.00"_s);
        EXPECT_EQ(changed.size(), 1u);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the tab opened the next cell
        QCoreApplication::processEvents();
    }
}

TEST_F(EditTest, ClicksAndDoubleClicksNameTheCell)
{
    std::vector<std::pair<int, int>> clicked;
    std::vector<std::pair<int, int>> doubleClicked;
    const QObject listening;
    QObject::connect(&grid, &vaSpread::CellClicked, &listening, [&](int c, int r) {
        clicked.emplace_back(c, r); // clazy:exclude=lambda-in-connect
    });
    QObject::connect(&grid, &vaSpread::CellDoubleClicked, &listening, [&](int c, int r) {
        doubleClicked.emplace_back(c, r); // clazy:exclude=lambda-in-connect
    });
    // One point at the centre of cell (3, 5), used for the click and then the double click.
    const QPoint at = grid.view()->visualRect(index(3, 5)).center();
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_FALSE(clicked.empty());
    EXPECT_EQ(clicked.back(), std::make_pair(3, 5));
    EXPECT_EQ(grid.ActiveCol(), 3);
    EXPECT_EQ(grid.ActiveRow(), 5);

    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(doubleClicked.size(), 1u);
    EXPECT_EQ(doubleClicked.back(), std::make_pair(3, 5));
    EXPECT_NE(grid.view()->findChild<QLineEdit *>(), nullptr) << "a double click starts editing";

    // The header cells are cells too: row 0 above the columns, column 0 left of the rows.
    QHeaderView *top = grid.view()->horizontalHeader();
    QWidget *side = grid.rowHeader();
    // Header section 1 is sheet column 2; the point is in the header viewport's coordinates, at
    // the middle of that section.
    const QPoint onTop(top->sectionViewportPosition(1) + top->sectionSize(1) / 2, top->height() / 2);
    // The row header point takes its y from model row 3, sheet row 4, so a double click there
    // names (0, 4).
    const QPoint onSide(side->width() / 2, grid.view()->visualRect(index(1, 4)).center().y());
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, onTop);
    EXPECT_EQ(clicked.back(), std::make_pair(2, 0));
    QTest::mouseDClick(top->viewport(), Qt::LeftButton, {}, onTop);
    EXPECT_EQ(doubleClicked.back(), std::make_pair(2, 0));
    QTest::mouseDClick(side, Qt::LeftButton, {}, onSide);
    EXPECT_EQ(doubleClicked.back(), std::make_pair(0, 4));
}

TEST_F(EditTest, RedrawOffHoldsPaintingUntilSwitchedOn)
{
    // With redraw off the view's updates are off; the text written meanwhile shows in the model
    // once redraw is on again.
    grid.setRedraw(false);
    EXPECT_FALSE(grid.view()->updatesEnabled());
    grid.setCol(1);
    grid.setRow(1);
    grid.setText(u"later"_s);
    grid.setRedraw(true);
    EXPECT_TRUE(grid.view()->updatesEnabled());
    EXPECT_EQ(grid.view()->model()->data(index(1, 1)).toString(), u"later"_s);
}

// The row headers show column 0's texts, else their numbers. The view hears of changes to them
// only while that can change what they show: telling it costs a step for every row.
TEST_F(EditTest, RowHeadersHearOfChangesWhileColumnZeroHoldsTexts)
{
    QSignalSpy told(grid.view()->model(), &QAbstractItemModel::headerDataChanged);
    // Each call writes one text at (col, 3) between redraw off and on, and counts the vertical
    // headerDataChanged signals that came.
    const auto redrawn = [&](int col, const QString &text) {
        told.clear();
        grid.setRedraw(false);
        grid.setCol(col);
        grid.setRow(3);
        grid.setText(text);
        grid.setRedraw(true);
        return std::count_if(told.begin(), told.end(), [](const QList<QVariant> &signal) {
            return signal.at(0).value<Qt::Orientation>() == Qt::Vertical;
        });
    };
    // Column 0 is still empty, so the row headers cannot change and the view is not told.
    EXPECT_EQ(redrawn(1, u"plain"_s), 0);
    // Writing column 0 tells the view once, and model row 2, sheet row 3, now shows the text.
    EXPECT_EQ(redrawn(0, u"Total"_s), 1);
    EXPECT_EQ(grid.view()->model()->headerData(2, Qt::Vertical).toString(), u"Total"_s);
    EXPECT_EQ(redrawn(1, u"again"_s), 1); // column 0 still holds a text
    EXPECT_EQ(redrawn(0, QString()), 1);  // the number comes back
    EXPECT_EQ(grid.view()->model()->headerData(2, Qt::Vertical).toString(), u"3"_s);
    // With column 0 empty again, writes elsewhere no longer reach the row headers.
    EXPECT_EQ(redrawn(1, u"last"_s), 0);
}

} // namespace
