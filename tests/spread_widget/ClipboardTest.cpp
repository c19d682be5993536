// Copy, cut and paste of cell texts through the system clipboard as tab-separated text.
#include "components/spread/widget/TabSeparated.h"
#include "components/spread/widget/vaSpread.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test starts from a 5 x 8 grid and an empty clipboard, so nothing copied by an earlier test
// can be pasted.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.setMaxCols(5);
        grid.setMaxRows(8);
        QApplication::clipboard()->clear();
    }
    // Selects the block through ActionSelectBlock; copy, cut and paste act on that selection.
    void selectBlock(int c, int r, int c2, int r2)
    {
        grid.setCol(c);
        grid.setRow(r);
        grid.setCol2(c2);
        grid.setRow2(r2);
        grid.setAction(vaSpread::ActionSelectBlock);
    }
    QString at(int c, int r) const { return grid.sheet()->text(c, r); }

    vaSpread grid;
};

TEST_F(ClipboardTest, CopyAndPasteABlockElsewhere)
{
    grid.sheet()->setText(1, 1, u"P-100"_s);
    grid.sheet()->setText(2, 1, u"Faucet, chrome"_s);
    grid.sheet()->setText(1, 2, u"P-200"_s);
    grid.sheet()->setText(3, 2, u"12.50"_s);
    selectBlock(1, 1, 3, 2);
    grid.setAction(vaSpread::ActionCopy);
    // Cells are joined by tabs and every row ends in "\r\n"; empty cells keep their place as empty
    // fields, so row 1 ends with a tab, and the comma needs no quoting.
    EXPECT_EQ(QApplication::clipboard()->text(), u"P-100\tFaucet, chrome\t\r\nP-200\t\t12.50\r\n"_s);

    // Pasted from the first cell of the target block on.
    selectBlock(2, 5, 5, 5);
    // The clipboard's 3 x 2 shape decides what is filled, not the target block: rows 5 and 6 both
    // get text though the block spans row 5 only, and (5, 5) stays empty.
    grid.setAction(vaSpread::ActionPaste);
    EXPECT_EQ(at(2, 5), u"P-100"_s);
    EXPECT_EQ(at(3, 5), u"Faucet, chrome"_s);
    EXPECT_EQ(at(2, 6), u"P-200"_s);
    EXPECT_EQ(at(4, 6), u"12.50"_s);
    EXPECT_EQ(at(5, 5), QString());
    // The source is untouched.
    EXPECT_EQ(at(1, 1), u"P-100"_s);
}

TEST_F(ClipboardTest, CutEmptiesTheBlockButKeepsItsFormats)
{
    grid.sheet()->setText(2, 2, u"moved"_s);
    grid.sheet()->setBackColor(2, 2, 0x00FFFF00);
    selectBlock(2, 2, 2, 2);
    // Cut empties the text as ClearText does and keeps the colour.
    grid.setAction(vaSpread::ActionCut);
    EXPECT_EQ(at(2, 2), QString());
    EXPECT_EQ(grid.sheet()->backColor(2, 2), 0x00FFFF00u);
    selectBlock(4, 7, 4, 7);
    grid.setAction(vaSpread::ActionPaste);
    EXPECT_EQ(at(4, 7), u"moved"_s);
}

TEST_F(ClipboardTest, PastesWhatAnotherSpreadsheetProgramCopied)
{
    // Line feeds only, a quoted cell holding a tab and quotes, more columns than the sheet has.
    QApplication::clipboard()->setText(u"Qty\tItem\n3\t\"Cable \"\"HD\"\"\tgrey\"\n4\tx\ty\tz\tw\tv\n"_s);
    // Pasting at (2, 1): the quoted field drops its quotes and turns "" into ", and row 3's six
    // fields would reach column 7, so z lands in column 5 and w and v are left out.
    selectBlock(2, 1, 2, 1);
    grid.setAction(vaSpread::ActionPaste);
    EXPECT_EQ(at(2, 1), u"Qty"_s);
    EXPECT_EQ(at(3, 1), u"Item"_s);
    EXPECT_EQ(at(3, 2), u"Cable \"HD\"\tgrey"_s);
    EXPECT_EQ(at(5, 3), u"z"_s);
    EXPECT_EQ(grid.LastDataRow(), 3) << "the final line end adds no row";
    EXPECT_EQ(grid.sheet()->lastDataCol(), 5) << "what falls outside the sheet is left out";
}

TEST(TabSeparated, RoundTripOfAwkwardCells)
{
    const QList<QStringList> rows{{u"a"_s, u""_s, u"tab\there"_s},
                                  {u"line\r\nbreak"_s, u"\"quoted\""_s, u"x \"y\""_s},
                                  {u""_s, u""_s, u""_s}};
    // Tabs, line breaks and quotes inside cells survive the round trip, and so does an all-empty
    // row.
    EXPECT_EQ(spread::fromTabSeparated(spread::toTabSeparated(rows)), rows);
    // A lone "\r" also ends a row.
    EXPECT_EQ(spread::fromTabSeparated(u"1\t2\r3\t4"_s),
              (QList<QStringList>{{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s}}));
    // Empty input gives no rows, not one empty row.
    EXPECT_TRUE(spread::fromTabSeparated(QString()).isEmpty());
}

} // namespace
