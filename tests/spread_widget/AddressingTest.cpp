// The stateful addressing of the grid: Col/Row/Col2/Row2, -1 and BlockMode decide which cells a
// write reaches.
#include "components/spread/widget/vaSpread.h"

#include <QTableView>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One parameter case: the addressing to set, the BlockMode, and the cells a write must reach; name
// also names the test instance.
struct AddressCase {
    const char *name;
    int col, row, col2, row2;
    bool blockMode;
    // Cells expected to be written, as (col, row); every other cell of the 4 x 4 sheet stays empty.
    std::vector<std::pair<int, int>> written;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const AddressCase &c, std::ostream *os)
{
    *os << c.name;
}

class AddressingTest : public ::testing::TestWithParam<AddressCase> {};

// Each case writes through the grid, not the sheet, so both the text and the colour go where the
// addressing points.
TEST_P(AddressingTest, WriteReachesExactlyTheAddressedCells)
{
    const AddressCase &c = GetParam();
    vaSpread grid;
    grid.setMaxCols(4);
    grid.setMaxRows(4);
    grid.setCol(c.col);
    grid.setRow(c.row);
    grid.setCol2(c.col2);
    grid.setRow2(c.row2);
    grid.setBlockMode(c.blockMode);
    grid.setText(u"x"_s);
    grid.setBackColor(0x00FF80FF);
    // The loops start at 0 so header row 0 and column 0 are checked too; cells not listed must
    // keep empty text and kWhite.
    for (int col = 0; col <= 4; ++col) {
        for (int row = 0; row <= 4; ++row) {
            const bool expected =
                std::find(c.written.begin(), c.written.end(), std::make_pair(col, row)) != c.written.end();
            EXPECT_EQ(grid.sheet()->text(col, row), expected ? u"x"_s : QString()) << col << "," << row;
            EXPECT_EQ(grid.sheet()->backColor(col, row), expected ? 0x00FF80FFu : spread::kWhite)
                << col << "," << row;
        }
    }
}

// Lists every (col, row) of the inclusive rectangle, column by column: cells(2, 1, 3, 2) gives
// (2,1), (2,2), (3,1), (3,2). The list is empty when c1 > c2 or r1 > r2; its order does not
// matter, as the test only looks entries up.
std::vector<std::pair<int, int>> cells(int c1, int r1, int c2, int r2)
{
    std::vector<std::pair<int, int>> out;
    for (int c = c1; c <= c2; ++c) {
        for (int r = r1; r <= r2; ++r) {
            out.emplace_back(c, r);
        }
    }
    return out;
}

// With BlockMode off only Col and Row count, so OneCell ignores its Col2/Row2 of 4, 4. -1 spans
// rows or columns 1 to 4 and never reaches row 0 or column 0, while an explicit 0 does. Backwards
// blocks are put in order, and BlockCutAtSheetEnd's 3..9 is cut to 3..4. The last argument names
// each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressingTest,
    ::testing::Values(AddressCase{"OneCell", 2, 3, 4, 4, false, cells(2, 3, 2, 3)},
                      AddressCase{"HeaderCell", 2, 0, 4, 4, false, cells(2, 0, 2, 0)},
                      AddressCase{"WholeRowBelowNothing", -1, 2, 1, 1, false, cells(1, 2, 4, 2)},
                      AddressCase{"WholeColumnBelowHeader", 3, -1, 1, 1, false, cells(3, 1, 3, 4)},
                      AddressCase{"WholeSheet", -1, -1, 1, 1, false, cells(1, 1, 4, 4)},
                      AddressCase{"Block", 2, 1, 3, 2, true, cells(2, 1, 3, 2)},
                      AddressCase{"BlockGivenBackwards", 3, 2, 2, 1, true, cells(2, 1, 3, 2)},
                      AddressCase{"BlockWithHeaderRow", 1, 0, 2, 4, true, cells(1, 0, 2, 4)},
                      AddressCase{"BlockOfWholeRows", -1, 2, -1, 3, true, cells(1, 2, 4, 3)},
                      AddressCase{"BlockCutAtSheetEnd", 3, 3, 9, 9, true, cells(3, 3, 4, 4)},
                      AddressCase{"OutsideTheSheet", 7, 7, 7, 7, false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AddressingReads, ReadTheAddressedCellAndKeepColoursExact)
{
    // A default grid, whose MaxRows must be 500 for the +20 below to give 520.
    vaSpread grid;
    grid.setCol(2);
    grid.setRow(5);
    grid.setText(u"Bath"_s);
    // The colour must read back as exactly the number written.
    grid.setBackColor(0x00FFFF00);
    EXPECT_EQ(grid.Text(), u"Bath"_s);
    EXPECT_EQ(grid.BackColor(), 0x00FFFF00u);
    // A cell given only text has an empty formula.
    EXPECT_EQ(grid.Formula(), QString());
    EXPECT_EQ(grid.LastDataRow(), 5);

    // Colouring alone is not data.
    grid.setRow(9);
    grid.setBackColor(0x00FF80FF);
    EXPECT_EQ(grid.LastDataRow(), 5);

    // A larger sheet keeps every cell.
    grid.setMaxRows(grid.MaxRows() + 20);
    EXPECT_EQ(grid.MaxRows(), 520);
    grid.setRow(5);
    EXPECT_EQ(grid.Text(), u"Bath"_s);
}

TEST(AddressingFormats, CellTypesAndSettingsReachTheBlock)
{
    vaSpread grid;
    // With BlockMode on, Col = Col2 = 3 and Row = Row2 = -1 address every data row of column 3.
    grid.setBlockMode(true);
    grid.setCol(3);
    grid.setCol2(3);
    grid.setRow(-1);
    grid.setRow2(-1);
    grid.setCellType(vaSpread::CellTypeFloat);
    // The two strings give the minimum and maximum, read back below as 0.0 and 9999999.99.
    grid.FloatCellSettings(2, u"0.00"_s, u"9999999.99"_s, false, false, 46, 44);
    // The reads below go straight to the sheet, so BlockMode no longer matters to them.
    grid.setBlockMode(false);

    const spread::Sheet &sheet = *grid.sheet();
    EXPECT_EQ(sheet.cellType(3, 1), spread::CellType::Float);
    // The type reaches the last row, MaxRows, but not header row 0.
    EXPECT_EQ(sheet.cellType(3, grid.MaxRows()), spread::CellType::Float);
    EXPECT_EQ(sheet.cellType(3, 0), spread::CellType::Text) << "the header stays text";
    EXPECT_EQ(sheet.cellType(2, 1), spread::CellType::Text);
    EXPECT_EQ(sheet.floatSettings(3, 7).maximum, 9999999.99);
    EXPECT_EQ(sheet.floatSettings(3, 7).minimum, 0.0);
    // Numbers sit right unless the caller says otherwise.
    EXPECT_EQ(sheet.hAlign(3, 1), spread::HAlign::Right);
    // Addressing one cell and setting HAlign 0 changes only (3, 1), which then reads Left.
    grid.setCol(3);
    grid.setRow(1);
    grid.setHAlign(0);
    EXPECT_EQ(sheet.hAlign(3, 1), spread::HAlign::Left);

    // Col and Row -1 with BlockMode off address every data cell, so column 3's float cells turn
    // back to text.
    grid.setCol(-1);
    grid.setRow(-1);
    grid.setCellType(vaSpread::CellTypeEdit);
    // The last argument becomes maxLength, as cell (5, 9) shows.
    grid.EditCellSettings(0, 1, false, false, 60);
    EXPECT_EQ(sheet.cellType(3, 4), spread::CellType::Text);
    EXPECT_EQ(sheet.textSettings(5, 9).maxLength, 60);
}

TEST(AddressingColumns, HiddenColumnsAndWidthsReachTheView)
{
    vaSpread grid;
    grid.setMaxCols(6);
    // The one-argument setColumnHidden acts on Col, here 4, which is view column 3.
    grid.setCol(4);
    grid.setColumnHidden(true);
    EXPECT_TRUE(grid.ColumnHidden(4));
    EXPECT_TRUE(grid.view()->isColumnHidden(3));
    // The two-argument form names the column itself.
    grid.setColumnHidden(4, false);
    EXPECT_FALSE(grid.view()->isColumnHidden(3));

    // Widths are not pixels: 20 for column 2 makes its view width more than twice that of column
    // 1.
    grid.setColumnWidth(2, 20);
    EXPECT_EQ(grid.ColumnWidth(2), 20.0);
    EXPECT_GT(grid.view()->columnWidth(1), grid.view()->columnWidth(0) * 2);

    // The width a column's texts need grows with its longest text.
    const double empty = grid.ColumnTextWidth(3);
    grid.setCol(3);
    grid.setRow(8);
    grid.setText(u"A rather long description of an item"_s);
    EXPECT_GT(grid.ColumnTextWidth(3), empty + 20);

    // The grid's own width in twips: an inch is as many pixels as the screen has to the inch.
    const int height = grid.height();
    // Width is set in twips, 1440 to the inch: at 96 dots per inch, 6750 twips give round(6750 *
    // 96 / 1440) = 450 pixels. Only the width changes.
    grid.setWidth(6750);
    EXPECT_EQ(grid.width(), int(std::lround(6750 * grid.logicalDpiX() / 1440.0)));
    EXPECT_EQ(grid.height(), height);
    // Reading back through whole pixels can be off by up to one pixel's worth of twips.
    EXPECT_NEAR(grid.Width(), 6750, 1440.0 / grid.logicalDpiX());
}

TEST(AddressingSheet, GridsShowingOneSheetSeeEachOther)
{
    // One sheet of 18 columns and 100 rows, shared by both grids.
    auto shared = std::make_shared<spread::Sheet>(18, 100);
    vaSpread a;
    vaSpread b;
    a.setSheet(shared);
    b.setSheet(shared);
    a.setCol(2);
    a.setRow(3);
    a.setText(u"P-100"_s);
    b.setCol(2);
    b.setRow(3);
    // Each grid keeps its own Col and Row, so b addresses (2, 3) itself before reading what a
    // wrote.
    EXPECT_EQ(b.Text(), u"P-100"_s);
    // b's model shows the same cell at model index (2, 1).
    EXPECT_EQ(b.view()->model()->data(b.view()->model()->index(2, 1)).toString(), u"P-100"_s);
    EXPECT_EQ(b.MaxCols(), 18);
}

} // namespace
