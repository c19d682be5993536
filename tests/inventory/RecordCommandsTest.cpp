// The grid's events, the "+" and "-" record buttons and the column and row commands.

#include "tests/inventory/PelkinFixture.h"

#include <QComboBox>
#include <QLineEdit>

using namespace pelkintest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

class RecordCommandsTest : public PelkinTest {
protected:
    void SetUp() override
    {
        PelkinTest::SetUp();
        storeSelected({u"Bath"_s, u"Lumber"_s});
        listPath = writeList(u"Stock.VSF"_s, {{u"Bath"_s, u"B-1"_s, u"80.00"_s, u"0"_s, u"1"_s, u"20"_s},
                                              {u"Bath"_s, u"B-2"_s, u"12.50"_s, u"4"_s, u"1"_s, u"50"_s},
                                              {u"Lumber"_s, u"L-1"_s, u"5.00"_s, u"9"_s, u"1"_s, u"10"_s}});
    }
    static frmInvDetail &detail() { return frmInvDetail::instance(); }
    static QString field(int n)
    {
        QWidget *w = detail().field(n);
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            return combo->currentText();
        }
        return static_cast<QLineEdit *>(w)->text();
    }
    const QString deleteQuestion =
        u"You have chosen a record for deletion from the inventory.\r\nCatagory: Bath\r\n"
        "PartNumber: B-2\r\nAre you sure you wish to proceed?"_s;
    QString listPath;
};

TEST_F(RecordCommandsTest, AClickShowsTheCellsFormulaOrText)
{
    open(listPath);
    // Column 18 holds a formula, so the click shows the formula itself; it points at H2 and Q2,
    // which are column 8 and column 17 of the same row.
    click(18, 2);
    EXPECT_EQ(c->Text1(), u"sum(H2/(1-(Q2*0.01)))"_s);
    // CurrentRow follows the clicked row, and it falls back to 0 when the header row is clicked.
    EXPECT_EQ(c->CurrentRow, 2);
    click(8, 1);
    EXPECT_EQ(c->Text1(), u"80.00"_s);
    click(1, 0);
    EXPECT_EQ(c->Text1(), u"ProductLine"_s);
    EXPECT_EQ(c->CurrentRow, 0);
}

// With no product lines selected, every click, double-click and "+" on the user's list shows the
// first-launch reminder, and the record window never loads.
TEST_F(RecordCommandsTest, WithoutProductLinesEveryClickReminds)
{
    // A single null string stands for an empty selection of product lines.
    storeSelected({QString()});
    open(listPath);
    // There is one expectation for each of the four actions that follow, in the order they run.
    dialogs.expectMessage(kFirstLaunch, Buttons::OK, Icon::Information, u"Pelkin"_s)
        .expectMessage(kFirstLaunch, Buttons::OK, Icon::Information, u"Pelkin"_s)
        .expectMessage(kFirstLaunch, Buttons::OK, Icon::Information, u"Pelkin"_s)
        .expectMessage(kFirstLaunch, Buttons::OK, Icon::Information, u"Pelkin"_s);
    click(2, 1);
    click(3, 1);
    c->SS1_CellDoubleClicked(3, 1);
    c->cmdAddRecord_Click();
    EXPECT_FALSE(frmInvDetail::isLoaded());

    // The demo list needs no product lines of the user's for a double-click, nor for "+".
    open(demoCopy());
    c->SS1_CellDoubleClicked(3, 1);
    EXPECT_TRUE(detail().isVisible());
    // Each "+" fills Combo1 without clearing it first. After two presses, the demo lines are
    // offered twice.
    c->cmdAddRecord_Click();
    c->cmdAddRecord_Click();
    QStringList offered;
    for (int i = 0; i < detail().Combo1()->count(); ++i) {
        offered.append(detail().Combo1()->itemText(i));
    }
    EXPECT_EQ(offered, inventory::demoProductLines() + inventory::demoProductLines());
}

TEST_F(RecordCommandsTest, DoubleClickFillsTheRecordWindow)
{
    // Nothing open: nothing happens.
    c->SS1_CellDoubleClicked(3, 1);
    EXPECT_FALSE(frmInvDetail::isLoaded());

    open(listPath);
    // A stale part number is set first, to show that a double-click on a record clears it.
    detail().strCurrentPartNumber = u"B-1"_s;
    c->SS1_CellDoubleClicked(3, 2);
    EXPECT_TRUE(detail().isVisible());
    EXPECT_EQ(detail().strCurrentPartNumber, QString());
    EXPECT_EQ(field(1), u"Bath"_s);
    EXPECT_EQ(field(2), u"B-2"_s);
    EXPECT_EQ(field(8), u"12.50"_s);
    EXPECT_EQ(field(17), u"50"_s);
    // The double-clicked row held a record, so a save overwrites that record instead of appending
    // a new one.
    EXPECT_FALSE(c->AddingRecord);

    c->SS1_CellDoubleClicked(4, 10); // a blank row: the next save appends
    EXPECT_TRUE(c->AddingRecord);
    EXPECT_EQ(field(2), QString());

    c->SS1_CellDoubleClicked(5, 0); // the header row shows the headings
    EXPECT_EQ(field(2), u"PartNumber"_s);
    EXPECT_EQ(c->CurrentRow, 0);
}

TEST_F(RecordCommandsTest, AZeroLeftInCostOrMarginGetsThePreviousValueBack)
{
    open(listPath);
    const QString costMessage =
        u"You cannot leave a zero value in a cell under the Cost column. The previous value will be returned "
        u"to "
        "the cell. You can change the value to something other than zero if you wish."_s;
    const QString marginMessage =
        u"You cannot leave a zero value in a cell under the Margin% column. The previous value will be "
        u"returned to "
        "the cell. You can change the value to something other than zero if you wish."_s;
    // Three messages are expected: two for Cost (the cells in rows 1 and 2) and one for Margin%
    // (row 3).
    dialogs.expectMessage(costMessage, Buttons::OK, Icon::Information, u"Pelkin"_s)
        .expectMessage(costMessage, Buttons::OK, Icon::Information, u"Pelkin"_s)
        .expectMessage(marginMessage, Buttons::OK, Icon::Information, u"Pelkin"_s);

    // No Cost double-clicked yet: 0 goes back, and the message comes all the same.
    sheet().setText(8, 1, u"0"_s);
    // The previous value comes from the last double-click on a Cost cell. None has happened yet,
    // so 0 comes back and is shown with two decimals.
    c->SS1_CellLeaving(8, 1, 9, 1, nullptr);
    EXPECT_EQ(cell(8, 1), u"0.00"_s);

    // AddingRecord is forced on, to show that a double-click on a Cost cell turns it off.
    c->AddingRecord = true;
    c->SS1_CellDoubleClicked(8, 2);
    EXPECT_FALSE(c->AddingRecord);
    EXPECT_FALSE(frmInvDetail::isLoaded()); // edited in place
    sheet().setText(8, 2, u"0"_s);
    c->SS1_CellLeaving(8, 2, 8, 3, nullptr);
    // 12.50 is the value row 2 held when it was double-clicked, so it replaces the zero.
    EXPECT_EQ(cell(8, 2), u"12.50"_s);

    // Row 3's Margin% was 10 in the written list, and that value returns.
    c->SS1_CellDoubleClicked(17, 3);
    sheet().setText(17, 3, u"0"_s);
    c->SS1_CellLeaving(17, 3, 17, 4, nullptr);
    EXPECT_EQ(cell(17, 3), u"10"_s);

    c->SS1_CellLeaving(9, 3, 10, 3, nullptr); // other columns: nothing
}

TEST_F(RecordCommandsTest, PlusOpensTheRecordWindowForANewRecord)
{
    c->cmdAddRecord_Click(); // nothing open
    EXPECT_FALSE(c->AddingRecord);
    EXPECT_FALSE(frmInvDetail::isLoaded());
    // File New gives an open (empty) list, which "+" needs before it will act.
    c->mnuFileNew_Click();
    c->cmdAddRecord_Click();
    EXPECT_TRUE(c->AddingRecord);
    EXPECT_TRUE(detail().isVisible());
    EXPECT_EQ(detail().Combo1()->count(), 2); // the selected product lines
}

TEST_F(RecordCommandsTest, MinusDeletesTheClickedRecordAfterAsking)
{
    c->cmdDeleteRecord_Click(); // nothing clicked
    open(listPath);
    click(1, 0);
    c->cmdDeleteRecord_Click(); // the header row

    // Only three messages are expected; the two earlier presses, with nothing clicked and with the
    // header row clicked, are given none. The blank-row message is for row 7, which lies below the
    // three records.
    dialogs
        .expectMessage(
            u"You have chosen a blank row. In order to delete a record from the inventory, you must "
            "locate a record with data in it and click on it once to select it. Then click on the "
            "[-] Delete Record button."_s,
            Buttons::OK, Icon::Information, u"Pelkin"_s)
        .expectMessage(deleteQuestion, Buttons::YesNo, Icon::Information, u"Record Deletion"_s, Answer::No)
        .expectMessage(deleteQuestion, Buttons::YesNo, Icon::Information, u"Record Deletion"_s, Answer::Yes);
    click(3, 7);
    c->cmdDeleteRecord_Click();
    // Answered No: the record stays, and GridChanged stays false.
    click(3, 2);
    c->cmdDeleteRecord_Click();
    EXPECT_EQ(grid->LastDataRow(), 3);
    EXPECT_FALSE(c->GridChanged);

    // Answered Yes: B-2 is deleted and L-1 moves up to row 2. Its formula is rewritten for row 2:
    // 5.00 / (1 - 10 * 0.01) = 5.555…, shown as 5.56. B-1 keeps its zero-stock mark.
    c->cmdDeleteRecord_Click();
    EXPECT_EQ(grid->LastDataRow(), 2);
    EXPECT_EQ(cell(2, 2), u"L-1"_s);
    EXPECT_EQ(sheet().formula(18, 2), u"sum(H2/(1-(Q2*0.01)))"_s);
    EXPECT_EQ(cell(18, 2), u"5.56"_s);
    EXPECT_EQ(sheet().formula(18, 1), u"sum(H1/(1-(Q1*0.01)))"_s);
    EXPECT_EQ(color(10, 1), inventory::kZeroStockColor);
    EXPECT_EQ(sheet().cellType(10, 2000), spread::CellType::Integer); // the row that came in at the end
    EXPECT_EQ(c->CurrentRow, 2);
    EXPECT_EQ(grid->ActiveRow(), 1);
    EXPECT_EQ(grid->ActiveCol(), 1);
    // The deletion is saved by File Save and asked about when closing.
    EXPECT_TRUE(c->GridChanged);
    EXPECT_TRUE(c->mnufileSave_Click());
    spread::Sheet saved;
    ASSERT_TRUE(saved.loadFromFile(listPath));
    EXPECT_EQ(saved.lastDataRow(), 2);
}

TEST_F(RecordCommandsTest, HiddenColumnsAreSavedAndAColumnHeadedHiddenStaysHidden)
{
    open(listPath);
    // Column 18 of row 1 is made the active cell, so that Hide Column acts on column 18.
    grid->setCol(18);
    grid->setRow(1);
    grid->setAction(vaSpread::ActionActivateCell);
    c->mnuColumnCommandsHideColumn_Click();
    EXPECT_TRUE(grid->ColumnHidden(18));
    // GridChanged is set so that File Save writes the hidden column to the file.
    c->GridChanged = true;
    c->mnufileSave_Click();
    c->mnuFileClose_Click();
    open(listPath);
    EXPECT_TRUE(grid->ColumnHidden(18));

    // Columns 19 and 20 are added, with headings that differ only in letter case. Unhide shows
    // every column except the one headed exactly "Hidden".
    grid->setMaxCols(20);
    sheet().setText(19, 0, u"Hidden"_s);
    sheet().setText(20, 0, u"hidden"_s);
    grid->setColumnHidden(19, true);
    grid->setColumnHidden(20, true);
    grid->setColumnHidden(3, true);
    c->mnuColumnCommandsUnhideColumns_Click();
    EXPECT_FALSE(grid->ColumnHidden(18));
    EXPECT_FALSE(grid->ColumnHidden(3));
    EXPECT_TRUE(grid->ColumnHidden(19));
    EXPECT_FALSE(grid->ColumnHidden(20));
}

TEST_F(RecordCommandsTest, IncreaseMaxRowsTypesTheNewRowsOfAnOpenFile)
{
    // With nothing open, the 20 extra rows are added all the same, but they keep the Text type.
    c->IncreaseMaxRows(20);
    EXPECT_EQ(grid->MaxRows(), 2020);
    EXPECT_EQ(sheet().cellType(10, 2020), spread::CellType::Text); // nothing open: no template
    open(listPath);
    // The result is 3000 and not 3020: after the open, the grid counts from 2000 rows again. The
    // new rows take the template's column types.
    c->IncreaseMaxRows(1000);
    EXPECT_EQ(grid->MaxRows(), 3000);
    EXPECT_EQ(sheet().cellType(10, 3000), spread::CellType::Integer);
    EXPECT_EQ(sheet().cellType(8, 2500), spread::CellType::Float);
    // Growing the grid is not an edit, so there is nothing to save.
    EXPECT_FALSE(c->GridChanged);

    // Far beyond 32,767 rows; the grid's own limit is said, not overrun.
    grid->setMaxRows(pelkin::kMaxGridRows - 10);
    // The request would go 10 rows past kMaxGridRows. Only the message appears, and MaxRows stays
    // where it was.
    dialogs.expectMessage(u"The grid cannot hold more than 10000000 rows."_s, Buttons::OK, Icon::Information,
                          u"Pelkin"_s);
    c->IncreaseMaxRows(20);
    EXPECT_EQ(grid->MaxRows(), pelkin::kMaxGridRows - 10);
}

} // namespace
