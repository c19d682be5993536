#include "components/spread/Sheet.h"
#include "tests/support/InventoryFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using spread::CellRange;
using spread::CellType;
using spread::Sheet;
using spread::SortKey;

namespace {

QStringList column(const Sheet &s, int col, int row1, int row2)
{
    QStringList out;
    for (int r = row1; r <= row2; ++r) {
        out << s.text(col, r);
    }
    return out;
}

void fillColumn(Sheet &s, int col, const QStringList &texts, int firstRow = 1)
{
    for (int i = 0; i < texts.size(); ++i) {
        s.setText(col, firstRow + i, texts.at(i));
    }
}

TEST(Actions, ClearRemovesContentsAndOptionallyFormats)
{
    Sheet s(4, 4);
    s.setCellType(CellRange{1, 0, 2, 2}, CellType::Float);
    s.setBackColor(CellRange{1, 0, 2, 2}, 0x00FFFF00);
    s.setText(CellRange{1, 0, 2, 2}, u"5"_s);
    s.setFormula(3, 1, u"A1+1"_s);

    s.clear(CellRange{1, 1, 1, 2}, false); // clear text: formats stay
    EXPECT_TRUE(s.isEmpty(1, 1));
    EXPECT_EQ(s.cellType(1, 1), CellType::Float);
    EXPECT_EQ(s.backColor(1, 2), 0x00FFFF00u);
    EXPECT_EQ(s.text(3, 1), u"1"_s); // the formula reads the emptied cell

    s.clear(CellRange{0, 0, 4, 4}, true); // whole sheet, header row included
    for (int c = 0; c <= 4; ++c) {
        for (int r = 0; r <= 4; ++r) {
            EXPECT_TRUE(s.isEmpty(c, r));
            EXPECT_EQ(s.cellType(c, r), CellType::Text);
            EXPECT_EQ(s.backColor(c, r), spread::kWhite);
        }
    }
    EXPECT_EQ(s.formula(3, 1), QString());
}

TEST(Actions, DeletingARecordRowMovesTheRowsBelowUp)
{
    Sheet s;
    testsupport::fillInventory(s, 3, 7);
    const QStringList row3 = column(s, 2, 3, 3);
    const QString price3 = s.text(18, 3);
    s.setBackColor(10, 3, 0x00FFFF00);
    s.deleteRows(2);
    EXPECT_EQ(column(s, 2, 2, 2), row3);
    EXPECT_EQ(s.backColor(10, 2), 0x00FFFF00u); // colours move with their cells
    EXPECT_TRUE(s.isEmpty(2, 3));
    // The moved formula reads its new row: nothing to rewrite.
    EXPECT_EQ(s.formula(18, 2), testsupport::retailPriceFormula(2));
    EXPECT_EQ(s.text(18, 2), price3);
    EXPECT_EQ(s.formula(18, 1), testsupport::retailPriceFormula(1));
    EXPECT_EQ(s.lastDataRow(), 2);
    EXPECT_EQ(s.cellType(8, 53), CellType::Text); // the empty row that fills the end
}

TEST(Actions, InsertingAndDeletingKeepsRelativeOffsetsAndAbsoluteTargets)
{
    Sheet s(10, 10);
    fillColumn(s, 1, {u"1"_s, u"2"_s, u"3"_s});
    ASSERT_TRUE(s.setFormula(2, 3, u"RC[-1]*10"_s));
    ASSERT_TRUE(s.setFormula(3, 3, u"R1C1+R2C1"_s));
    s.insertRows(2, 2);
    EXPECT_EQ(column(s, 1, 1, 5), (QStringList{u"1"_s, QString(), QString(), u"2"_s, u"3"_s}));
    EXPECT_EQ(s.formula(2, 5), u"RC[-1]*10"_s);
    EXPECT_EQ(s.text(2, 5), u"30"_s);
    EXPECT_EQ(s.text(3, 5), u"1"_s); // R2C1 is now empty
    s.deleteRows(2, 2);
    EXPECT_EQ(s.text(3, 3), u"3"_s);

    // Inserting a column before the quantities keeps the amount formula pointing at them.
    s.insertColumns(1);
    EXPECT_EQ(s.formula(3, 3), u"RC[-1]*10"_s);
    EXPECT_EQ(s.text(3, 3), u"30"_s);
    EXPECT_EQ(s.maxCols(), 10);
    s.deleteColumns(1);
    EXPECT_EQ(s.text(2, 3), u"30"_s);
    EXPECT_EQ(s.text(1, 3), u"3"_s);
}

TEST(Actions, InsertingGrowsTheSheetRatherThanLoseData)
{
    Sheet s(3, 3);
    s.setText(3, 3, u"last"_s);
    s.insertRows(1);
    EXPECT_EQ(s.maxRows(), 4);
    EXPECT_EQ(s.text(3, 4), u"last"_s);
    s.insertColumns(2);
    EXPECT_EQ(s.maxCols(), 4);
    EXPECT_EQ(s.text(4, 4), u"last"_s);
    s.setText(4, 4, QString());
    s.insertRows(1);
    EXPECT_EQ(s.maxRows(), 4); // nothing to lose: the size stays
    // Out-of-range requests change nothing.
    s.insertRows(0);
    s.deleteRows(99);
    s.deleteColumns(-1);
    EXPECT_EQ(s.maxRows(), 4);
    EXPECT_EQ(s.maxCols(), 4);
}

TEST(Actions, SortIsStableWithEmptyCellsLast)
{
    struct Case {
        bool ascending;
        QStringList keys;
        QStringList sortedKeys;
        QStringList sortedTags;
    };
    const QStringList tags{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s};
    const Case cases[] = {
        {true,
         {u"Electrical"_s, QString(), u"Bath"_s, u"Audio/Video"_s, u"Bath"_s, u"bath"_s, u"Bath"_s},
         {u"Audio/Video"_s, u"Bath"_s, u"Bath"_s, u"Bath"_s, u"Electrical"_s, u"bath"_s, QString()},
         {u"d"_s, u"c"_s, u"e"_s, u"g"_s, u"a"_s, u"f"_s, u"b"_s}},
        {false,
         {u"Electrical"_s, QString(), u"Bath"_s, u"Audio/Video"_s, u"Bath"_s, u"bath"_s, u"Bath"_s},
         {u"bath"_s, u"Electrical"_s, u"Bath"_s, u"Bath"_s, u"Bath"_s, u"Audio/Video"_s, QString()},
         {u"f"_s, u"a"_s, u"c"_s, u"e"_s, u"g"_s, u"d"_s, u"b"_s}},
        {true, // numbers by value, before texts
         {u"10"_s, u"9"_s, u"x"_s, QString(), u"-1"_s, u"9"_s, u"1e1"_s},
         {u"-1"_s, u"9"_s, u"9"_s, u"10"_s, u"1e1"_s, u"x"_s, QString()},
         {u"e"_s, u"b"_s, u"f"_s, u"a"_s, u"g"_s, u"c"_s, u"d"_s}},
    };
    for (const Case &c : cases) {
        Sheet s(3, 20);
        fillColumn(s, 1, c.keys);
        fillColumn(s, 2, tags);
        s.setText(3, 1, u"outside"_s);
        s.sortRows(CellRange{1, 1, 2, 20}, {SortKey{1, c.ascending}});
        EXPECT_EQ(column(s, 1, 1, 7), c.sortedKeys);
        EXPECT_EQ(column(s, 2, 1, 7), c.sortedTags);
        EXPECT_EQ(s.text(3, 1), u"outside"_s); // columns outside the block stay
    }
}

TEST(Actions, SortUsesFurtherKeysAndFormulaValues)
{
    Sheet s(3, 5);
    fillColumn(s, 1, {u"B"_s, u"A"_s, u"B"_s, u"A"_s});
    fillColumn(s, 2, {u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    for (int r = 1; r <= 4; ++r) {
        ASSERT_TRUE(s.setFormula(3, r, u"RC[-1]*-1"_s));
    }
    s.sortRows(CellRange{1, 1, 3, 4}, {SortKey{1, true}, SortKey{3, true}});
    EXPECT_EQ(column(s, 2, 1, 4), (QStringList{u"4"_s, u"2"_s, u"3"_s, u"1"_s}));
    EXPECT_EQ(column(s, 3, 1, 4), (QStringList{u"-4"_s, u"-2"_s, u"-3"_s, u"-1"_s}));
}

TEST(Actions, InventorySortLeavesThePriceColumnComputingFromItsRow)
{
    Sheet s;
    testsupport::fillInventory(s, 3, 1);
    const QStringList lines{u"Electrical"_s, u"Bath"_s, u"Audio/Video"_s};
    const QStringList costs{u"10"_s, u"20"_s, u"30"_s};
    fillColumn(s, 1, lines);
    fillColumn(s, 8, costs);
    for (int r = 1; r <= 3; ++r) {
        s.setText(17, r, u"50"_s);
    }
    s.sortRows(CellRange{1, 1, 17, s.maxRows()}, {SortKey{1, true}});
    EXPECT_EQ(column(s, 1, 1, 3), (QStringList{u"Audio/Video"_s, u"Bath"_s, u"Electrical"_s}));
    EXPECT_EQ(column(s, 18, 1, 3), (QStringList{u"60.00"_s, u"40.00"_s, u"20.00"_s}));
    EXPECT_EQ(s.formula(18, 1), testsupport::retailPriceFormula(1));
    EXPECT_EQ(s.lastDataRow(), 3);
}

TEST(Actions, CopiesShareUntilChanged)
{
    Sheet original;
    testsupport::fillInventory(original, 40, 3);
    const auto copy = original.clone();
    EXPECT_EQ(copy->maxRows(), original.maxRows());
    EXPECT_EQ(copy->text(18, 5), original.text(18, 5));
    copy->setText(8, 5, u"1"_s);
    copy->setBackColor(1, 1, 0x00FFFF00);
    original.setText(2, 6, u"ZZ-1"_s);
    EXPECT_NE(copy->text(18, 5), original.text(18, 5));
    EXPECT_EQ(original.backColor(1, 1), spread::kWhite);
    EXPECT_NE(copy->text(2, 6), u"ZZ-1"_s);
    copy->sortRows(CellRange{1, 1, 17, 40}, {SortKey{2, false}});
    EXPECT_EQ(original.text(2, 6), u"ZZ-1"_s);
}

} // namespace
