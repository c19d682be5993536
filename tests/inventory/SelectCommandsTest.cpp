// The Select menu on the demo price list: reorder and product-line highlighting, the chooser, and
// the items-to-reorder window with its printout.

#include "inventory/ReorderRules.h"
#include "tests/inventory/PelkinFixture.h"
#include "tests/support/InventoryFixture.h"
#include "tests/support/PdfReader.h"
#include "tests/support/UserInput.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

using namespace pelkintest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// What the demo list holds below its reorder levels, in grid order.
const QStringList kDemoReorder{u"APL-1022"_s, u"APL-1140"_s, u"AV-2002"_s, u"AV-2150"_s, u"AV-2240"_s,
                               u"HW-3301"_s,  u"HW-3320"_s,  u"SW-4210"_s, u"SW-4305"_s};
const QString kNoCatagories =
    u"There are no catagories in the Selected Catagories list box\r\nof the Catagories dialog box."_s;

class SelectCommandsTest : public PelkinTest {
protected:
    void SetUp() override
    {
        PelkinTest::SetUp();
        storeSelected({u"Bath"_s, u"Kitchen"_s});
    }
    QStringList highlighted()
    {
        QStringList parts;
        for (int row = 1; row <= grid->LastDataRow(); ++row) {
            if (color(inventory::PartNumber, row) == inventory::kHighlightColor) {
                parts.append(cell(inventory::PartNumber, row));
            }
        }
        return parts;
    }
    static spread::Sheet &list() { return *frmHighlightedItems::instance().SS1()->sheet(); }
    static QStringList listed()
    {
        QStringList parts;
        for (int row = 1; row <= list().lastDataRow(); ++row) {
            parts.append(list().text(2, row));
        }
        return parts;
    }
    static frmPLReOrder &chooser() { return frmPLReOrder::instance(); }
    static QStringList entries()
    {
        QStringList e;
        for (int i = 0; i < chooser().Combo1()->count(); ++i) {
            e.append(chooser().Combo1()->itemText(i));
        }
        return e;
    }
    // Chooses `text` in the chooser and presses OK.
    static void choose(const QString &text)
    {
        chooser().Combo1()->setEditText(text);
        chooser().cmdOK_Click();
        flush();
    }
};

TEST_F(SelectCommandsTest, AllProductLinesHighlightsEveryItemBelowItsReorderLevel)
{
    dialogs.expectMessage(kNoRecords, Buttons::OK, Icon::Information, u"Pelkin"_s);
    c->mnuSelectItemsToOrderAllProductLines_Click();
    EXPECT_FALSE(c->ReorderHighlighted);

    open(demoCopy());
    ASSERT_EQ(grid->LastDataRow(), 32);
    c->mnuSelectItemsToOrderAllProductLines_Click();
    EXPECT_EQ(highlighted(), kDemoReorder);
    EXPECT_TRUE(c->ReorderHighlighted);
    EXPECT_EQ(grid->ActiveRow(), 4); // APL-1022, the first highlighted
    EXPECT_EQ(cell(2, 4), u"APL-1022"_s);
    EXPECT_EQ(color(10, 4), inventory::kZeroStockColor); // out of stock, in a cyan row
    EXPECT_EQ(color(11, 4), inventory::kHighlightColor);
    EXPECT_EQ(color(10, 1), inventory::kNormalColor);

    // The list, grouped by product line; out of stock and back-ordered (negative) marked alike.
    c->mnuSelectItemsToOrderDHI_Click();
    EXPECT_TRUE(frmHighlightedItems::instance().isVisible());
    EXPECT_EQ(listed(), kDemoReorder);
    const int backOrdered = int(kDemoReorder.indexOf(u"AV-2240"_s)) + 1;
    EXPECT_EQ(list().text(6, backOrdered), u"-2"_s);
    EXPECT_EQ(list().backColor(6, backOrdered), inventory::kZeroStockColor);
    EXPECT_EQ(list().backColor(6, 1), inventory::kZeroStockColor);
    EXPECT_EQ(list().text(5, 1), u"545.50"_s);
    EXPECT_EQ(list().text(9, 1), u"Coastal Wholesale"_s);

    // A second Display lists them again; closing the window empties the list.
    c->mnuSelectItemsToOrderDHI_Click();
    EXPECT_EQ(listed().size(), 18);
    frmHighlightedItems::instance().mnuClose_Click();
    flush();
    c->mnuSelectItemsToOrderDHI_Click();
    EXPECT_EQ(listed().size(), 9);

    c->mnuSelectNone_Click();
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_EQ(color(10, 4), inventory::kZeroStockColor);
    EXPECT_FALSE(c->ReorderHighlighted);
    dialogs.expectMessage(
        u"No Items or Records have been highlighted to indicate they have been selected for ReOrder."_s,
        Buttons::OK, Icon::Information, u"Pelkin"_s);
    c->mnuSelectItemsToOrderDHI_Click();
}

TEST_F(SelectCommandsTest, TheChooserOffersTheDemoLinesAndHighlightsOneLine)
{
    open(demoCopy());
    c->mnuSelectItemsToOrderBySpecificProductLine_Click();
    EXPECT_TRUE(chooser().isVisible());
    EXPECT_EQ(chooser().windowTitle(), u"ProductLine To ReOrder"_s);
    EXPECT_EQ(
        chooser().Label1()->text(),
        u"From the ComboBox below select the ProductLine (Category) you want to isolate to reveal the items "
        "needed for ReOrder, then click on the OK button."_s);
    EXPECT_EQ(entries(), inventory::demoProductLines());
    EXPECT_EQ(chooser().Combo1()->currentText(), u"Appliances"_s);
    choose(u"Audio/Video"_s);
    EXPECT_FALSE(frmPLReOrder::isLoaded());
    EXPECT_EQ(highlighted(), (QStringList{u"AV-2002"_s, u"AV-2150"_s, u"AV-2240"_s}));
    EXPECT_FALSE(c->ReorderLineRequested);
    EXPECT_TRUE(c->SkipListSort);

    // A selection made through the chooser is listed in grid order once, unsorted.
    c->mnuSelectItemsToOrderDHI_Click();
    EXPECT_FALSE(c->SkipListSort);

    // A typed line in another letter case chooses nothing: the reorder keeps what was highlighted,
    // plain highlighting leaves none.
    c->mnuSelectItemsToOrderBySpecificProductLine_Click();
    choose(u"audio/video"_s);
    EXPECT_EQ(highlighted().size(), 3);
    c->mnuSelectProductLines_Click();
    EXPECT_EQ(chooser().windowTitle(), u"ProductLine To Highlight"_s);
    EXPECT_EQ(
        chooser().Label1()->text(),
        u"From the Combobox below select the ProductLine (Category) you want to isolate and Highlight, then "
        "click on the OK button."_s);
    choose(u"audio/video"_s);
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_TRUE(c->ReorderHighlighted);

    c->mnuSelectProductLines_Click();
    choose(u"Computer Software"_s);
    EXPECT_EQ(highlighted().size(), 8);
    EXPECT_EQ(grid->ActiveRow(), 25);
    EXPECT_EQ(color(10, 30), inventory::kZeroStockColor); // SW-4305, out of stock
}

TEST_F(SelectCommandsTest, ChooserRequestsAreClearedByOkOrByClosingIt)
{
    open(demoCopy());
    // Opened for reorder, then Product Lines while it is open: it stays a reorder chooser.
    c->mnuSelectItemsToOrderBySpecificProductLine_Click();
    c->mnuSelectProductLines_Click();
    EXPECT_EQ(chooser().windowTitle(), u"ProductLine To ReOrder"_s);
    choose(u"Appliances"_s);
    EXPECT_EQ(highlighted(), (QStringList{u"APL-1022"_s, u"APL-1140"_s}));
    EXPECT_TRUE(c->HighlightLineRequested);

    // Closed without OK: no request stays pending.
    chooser().close();
    flush();
    EXPECT_FALSE(c->ReorderLineRequested);
    EXPECT_FALSE(c->HighlightLineRequested);
    c->mnuSelectProductLines_Click();
    EXPECT_EQ(chooser().windowTitle(), u"ProductLine To Highlight"_s);
}

TEST_F(SelectCommandsTest, TheChooserNeedsProductLinesAndRecordsAndKnowsTheDemoByItsExactName)
{
    open(demoCopy(u"vdemo.vsf"_s));
    c->mnuSelectProductLines_Click();
    EXPECT_EQ(entries(), (QStringList{u"Bath"_s, u"Kitchen"_s}));
    chooser().close();
    flush();

    c->mnuFileClose_Click();
    dialogs.expectMessage(kNoRecords, Buttons::OK, Icon::Information, u"Pelkin"_s);
    c->mnuSelectProductLines_Click();

    storeSelected({QString()});
    frmCatagories::discard();
    open(demoCopy());
    dialogs.expectMessage(kNoCatagories, Buttons::OK, Icon::Information, u"Pelkin"_s)
        .expectMessage(kNoCatagories, Buttons::OK, Icon::Information, u"Pelkin"_s);
    c->mnuSelectProductLines_Click();
    c->mnuSelectItemsToOrderBySpecificProductLine_Click();
    EXPECT_FALSE(frmPLReOrder::isLoaded());
}

TEST_F(SelectCommandsTest, HighlightingIsNeverSavedAndNoneClearsColoursAFileCameWith)
{
    const QString path = demoCopy();
    open(path);
    c->mnuSelectItemsToOrderAllProductLines_Click();
    c->GridChanged = true;
    const QString other = programPath(u"Other.VSF"_s);
    ASSERT_TRUE(c->mnufileSave_Click());
    dialogs.expectSaveFile(other);
    ASSERT_TRUE(c->mnuFileSaveAs_Click());
    EXPECT_EQ(highlighted(), kDemoReorder); // the grid goes on showing it
    // The files hold the list without it, the zero-stock marks kept: quotes built from them show
    // none of it.
    for (const QString &file : {path, other}) {
        spread::Sheet saved;
        ASSERT_TRUE(saved.loadFromFile(file));
        for (int row = 1; row <= saved.lastDataRow(); ++row) {
            EXPECT_FALSE(pelkin::isHighlighted(saved, row)) << row;
        }
        EXPECT_EQ(saved.backColor(inventory::Description, 4), inventory::kNormalColor);
        EXPECT_EQ(saved.backColor(inventory::InStock, 4), inventory::kZeroStockColor);
    }

    // A list that comes with colours from elsewhere: File Open keeps them, None clears them.
    c->mnuFileClose_Click();
    {
        spread::Sheet coloured;
        ASSERT_TRUE(coloured.loadFromFile(path));
        coloured.setBackColor(spread::CellRange{1, 4, 18, 4}, inventory::kHighlightColor);
        ASSERT_TRUE(coloured.saveToFile(path));
    }
    open(path);
    EXPECT_EQ(highlighted(), QStringList{u"APL-1022"_s});
    EXPECT_FALSE(c->ReorderHighlighted); // File Open turns the flag off, not the colours
    c->mnuSelectNone_Click();
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_EQ(color(10, 4), inventory::kZeroStockColor);
}

TEST_F(SelectCommandsTest, TheItemsListPrintsWithoutColourUnderItsHeading)
{
    open(demoCopy());
    c->mnuSelectItemsToOrderAllProductLines_Click();
    c->mnuSelectItemsToOrderDHI_Click();
    ui::PrintDialogResult ok;
    ok.accepted = true;
    dialogs.expectPrint(ok);
    frmHighlightedItems::instance().mnuPrint_Click();
    ASSERT_EQ(printedJobs().size(), 1);
    const QString pdf = printedJobs().constFirst();
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 1);
    const QString text = testsupport::pdfText(pdf, 1);
    EXPECT_TRUE(text.contains(u"Items To Order"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"12/14/2026 9:30:00 AM"_s));
    EXPECT_TRUE(text.contains(u"ReOrderQuantity"_s));
    EXPECT_TRUE(text.contains(u"SW-4305"_s));
    EXPECT_TRUE(text.contains(u"Page # 1"_s));
    EXPECT_FALSE(frmHighlightedItems::instance().SS1()->PrintColor());
}

// A list of many records makes its rows as they are wanted. Scrolled to its end with the keys, it
// shows each record as the price list does; read whole, it holds them all, by product line.
TEST_F(SelectCommandsTest, ALongListShowsEachRecordAsThePriceListDoes)
{
    const QString path = programPath(u"Long.VSF"_s);
    ASSERT_TRUE(testsupport::writeInventoryFile(path, 20000));
    open(path);
    c->mnuSelectItemsToOrderAllProductLines_Click();
    c->mnuSelectItemsToOrderDHI_Click();
    QHash<QString, int> recordOf; // by part number, unique in the made-up list
    for (int row = 1; row <= grid->LastDataRow(); ++row) {
        recordOf.insert(cell(inventory::PartNumber, row), row);
    }
    const auto expectAsTheGrid = [&](int row, const std::function<QString(int col)> &shown) {
        const int record = recordOf.value(shown(2), -1);
        ASSERT_GT(record, 0) << row;
        for (int col = 1; col <= pelkin::kListColumns; ++col) {
            ASSERT_EQ(shown(col), cell(pelkin::listSourceColumn(col), record)) << col << " " << row;
        }
    };

    QTableView *view = frmHighlightedItems::instance().SS1()->view();
    ASSERT_TRUE(testsupport::focus(view));
    testsupport::pressKey(Qt::Key_End, Qt::ControlModifier);
    const int listed = list().lastDataRow();
    ASSERT_GT(listed, 2 * spread::Sheet::kRowsMadeAtOnce);
    while (view->currentIndex().row() + 1 > listed) {
        testsupport::pressKey(Qt::Key_PageUp);
    }
    ASSERT_GT(view->verticalScrollBar()->value(), 0);
    (void)view->viewport()->grab(); // drawn as the screen draws it
    const int top = view->indexAt(QPoint(1, 1)).row() + 1;
    const int bottom = view->indexAt(QPoint(1, view->viewport()->height() - 1)).row() + 1;
    ASSERT_GT(top, 2 * spread::Sheet::kRowsMadeAtOnce);
    for (int row = top; row <= std::min(bottom, listed); ++row) {
        expectAsTheGrid(row, [&](int col) {
            return view->model()->data(view->model()->index(row - 1, col - 1)).toString();
        });
    }
    for (int row = 1; row <= listed; ++row) {
        expectAsTheGrid(row, [&](int col) { return list().text(col, row); });
        if (row > 1) {
            ASSERT_LE(list().text(1, row - 1), list().text(1, row)) << row;
        }
    }
    EXPECT_EQ(highlighted().size(), listed);
}

} // namespace
