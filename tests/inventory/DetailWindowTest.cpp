// The record window: its checks, its three ways of writing into the grid, its pick lists and its
// masked boxes.

#include "shell/widgets/MaskEdBox.h"
#include "tests/inventory/PelkinFixture.h"
#include "tests/support/UserInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using namespace pelkintest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

class DetailWindowTest : public PelkinTest {
protected:
    void SetUp() override
    {
        PelkinTest::SetUp();
        storeSelected({u"Bath"_s, u"Kitchen"_s, u"Lumber"_s});
    }
    static frmInvDetail &detail() { return frmInvDetail::instance(); }
    static void fill(const Rec &r) { detail().setFields(fieldsOf(r)); }
    void expectInfo(const QString &text)
    {
        dialogs.expectMessage(text, Buttons::OK, Icon::Information, u"Pelkin"_s);
    }
    static QStringList items(QComboBox *box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i) {
            list.append(box->itemText(i));
        }
        return list;
    }
    static void storeList(const QString &section, const QString &prefix, const QStringList &values)
    {
        SectionSettings s(u"Test"_s + prefix, section);
        for (int i = 0; i < values.size(); ++i) {
            s.write(prefix + u' ' + QString::number(i + 1), values.at(i));
        }
    }
    static QString stored(const QString &key)
    {
        QSettings ini(AppContext::instance().settingsFile(u"Pelkin"_s), QSettings::IniFormat);
        return ini.value(key, u"<absent>"_s).toString();
    }
};

TEST_F(DetailWindowTest, SaveChangesChecksTheFourRequiredFieldsInOrder)
{
    c->mnuFileNew_Click();
    const struct {
        Rec rec;
        const char16_t *message;
    } cases[] = {
        {{QString(), QString(), QString(), u"1"_s, u"1"_s, QString()},
         u"You must select a ProductLine (Category) for every record you add to the Inventory."},
        {{u"Bath"_s, QString(), u"1.00"_s, u"1"_s, u"1"_s, u"20"_s},
         u"You must provide a PartNumber for every record you add to the Inventory."},
        {{u"Bath"_s, u"B-1"_s, QString(), u"1"_s, u"1"_s, u"20"_s},
         u"You must provide a Cost value for every record you add to the Inventory."},
        {{u"Bath"_s, u"B-1"_s, u"1.00"_s, u"1"_s, u"1"_s, QString()},
         u"You must provide a Margin value for every record you add to the Inventory."},
    };
    c->AddingRecord = true;
    for (const auto &t : cases) {
        fill(t.rec);
        expectInfo(QString::fromUtf16(t.message));
        detail().cmdSave_Click();
    }
    EXPECT_EQ(grid->LastDataRow(), 0);
    EXPECT_TRUE(c->AddingRecord);
    EXPECT_EQ(detail().strCurrentPartNumber, QString());
}

TEST_F(DetailWindowTest, AppendSortsAndLaterSavesOverwriteTheAppendedRecord)
{
    c->mnuFileNew_Click();
    c->GridChanged = false;
    c->cmdAddRecord_Click();
    fill({u"Lumber"_s, u"L-1"_s, u"8.00"_s, u"0"_s, u"1"_s, u"20"_s});
    detail().cmdSave_Click();
    EXPECT_EQ(cell(2, 1), u"L-1"_s);
    EXPECT_EQ(cell(18, 1), u"10.00"_s);
    EXPECT_EQ(color(10, 1), inventory::kZeroStockColor);
    EXPECT_FALSE(c->AddingRecord);
    EXPECT_EQ(detail().strCurrentPartNumber, u"L-1"_s);
    EXPECT_TRUE(c->GridChanged); // File Save writes it; closing asks about it

    // Add New Record, then a record that sorts before the first.
    detail().cmdAdd_Click();
    EXPECT_TRUE(c->AddingRecord);
    EXPECT_EQ(detail().fields().join(QString()), QString());
    EXPECT_EQ(detail().Combo1()->count(), 3); // the lists stay
    fill({u"Bath"_s, u"B-1"_s, u"3.00"_s, u"6"_s, u"1"_s, u"40"_s});
    detail().cmdSave_Click();
    EXPECT_EQ(cell(2, 1), u"B-1"_s);
    EXPECT_EQ(cell(2, 2), u"L-1"_s);
    EXPECT_EQ(cell(18, 2), u"10.00"_s);
    EXPECT_EQ(color(10, 2), inventory::kZeroStockColor);
    EXPECT_EQ(grid->ActiveRow(), 1);

    // Changing the cost and saving again overwrites B-1 where the sort put it.
    fill({u"Bath"_s, u"B-1"_s, u"6.00"_s, u"0"_s, u"1"_s, u"40"_s});
    detail().cmdSave_Click();
    EXPECT_EQ(grid->LastDataRow(), 2);
    EXPECT_EQ(cell(18, 1), u"10.00"_s);
    EXPECT_EQ(color(10, 1), inventory::kZeroStockColor);

    // Renamed in the grid: the window's record goes after the last one, unsorted.
    sheet().setText(2, 1, u"B-1X"_s);
    fill({u"Bath"_s, u"B-1"_s, u"6.00"_s, u"5"_s, u"1"_s, u"40"_s});
    detail().cmdSave_Click();
    EXPECT_EQ(grid->LastDataRow(), 3);
    EXPECT_EQ(cell(2, 3), u"B-1"_s);
    EXPECT_EQ(sheet().formula(18, 3), u"sum(H3/(1-(Q3*0.01)))"_s);
}

TEST_F(DetailWindowTest, AddNewRecordAsksBeforeATypedRecordIsDiscarded)
{
    open(writeList(u"Stock.VSF"_s, {{u"Bath"_s, u"B-1"_s}}));
    const QString question = u"The record you typed has not been saved to the grid.\r\n"
                             u"Do you want to save it before you add a new record?\r\n\r\n"
                             u"Yes saves it, No discards what you typed, Cancel keeps it here."_s;
    // Typed by the user, field by field with the keyboard.
    const auto typeRecord = [](const QString &part, const QString &cost) {
        detail().ClearFields();
        for (const auto &[n, text] :
             {std::pair(inventory::ProductLine, u"Bath"_s), std::pair(inventory::PartNumber, part),
              std::pair(inventory::Cost, cost), std::pair(inventory::MarginPercent, u"20"_s)}) {
            ASSERT_TRUE(testsupport::focus(detail().field(n)));
            testsupport::typeText(text);
        }
        ASSERT_EQ(detail().fields().at(inventory::PartNumber - 1), part);
    };
    const struct {
        QString part;
        QString cost;
        Answer answer;
        bool requiredMessage;
        bool kept; // the typed record stays in the window
        int rows;  // the grid's records afterwards
    } cases[] = {
        {u"B-2"_s, u"4"_s, Answer::Cancel, false, true, 1},
        {u"B-3"_s, u"4"_s, Answer::No, false, false, 1},
        {u"B-4"_s, u"4"_s, Answer::Yes, false, false, 2},
        {u"B-5"_s, QString(), Answer::Yes, true, true, 2}, // saving first needs a cost
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.part.toStdString());
        c->AddingRecord = true;
        typeRecord(k.part, k.cost);
        dialogs.expectMessage(question, Buttons::YesNoCancel, Icon::Question, u"Pelkin"_s, k.answer);
        if (k.requiredMessage) {
            expectInfo(u"You must provide a Cost value for every record you add to the Inventory."_s);
        }
        detail().button(u"cmdAdd"_s)->click();
        EXPECT_EQ(detail().fields().at(inventory::PartNumber - 1).isEmpty(), !k.kept);
        EXPECT_EQ(grid->LastDataRow(), k.rows);
    }
    EXPECT_EQ(cell(2, 2), u"B-4"_s);

    // A record filled from the grid and not changed is not asked about.
    c->SS1_CellDoubleClicked(3, 1);
    detail().button(u"cmdAdd"_s)->click();
    EXPECT_TRUE(detail().fields().join(QString()).isEmpty());
    EXPECT_TRUE(c->AddingRecord);
}

TEST_F(DetailWindowTest, OverwriteGoesIntoTheCurrentRowAndNeverIntoTheHeaders)
{
    open(writeList(u"Stock.VSF"_s, {{u"Bath"_s, u"B-1"_s}, {u"Lumber"_s, u"L-1"_s}}));
    c->SS1_CellDoubleClicked(3, 2);
    fill({u"Lumber"_s, u"L-1"_s, u"7.00"_s, u"-1"_s, u"1"_s, u"30"_s});
    detail().cmdSave_Click();
    EXPECT_EQ(cell(8, 2), u"7.00"_s);
    EXPECT_EQ(cell(18, 2), u"10.00"_s);
    EXPECT_EQ(color(10, 2), inventory::kZeroStockColor);
    EXPECT_EQ(grid->LastDataRow(), 2);

    // A click elsewhere first: the overwrite follows the click.
    click(3, 1);
    detail().cmdSave_Click();
    EXPECT_EQ(cell(2, 1), u"L-1"_s);

    // The header row: refused, the layout stays.
    c->SS1_CellDoubleClicked(3, 0);
    expectInfo(
        u"There is no record to change. Click once on a record in the grid, or click Add New Record to add "
        "one."_s);
    detail().cmdSave_Click();
    EXPECT_EQ(cell(2, 0), u"PartNumber"_s);
    EXPECT_EQ(cell(8, 0), u"Cost"_s);
}

TEST_F(DetailWindowTest, AFullGridGrowsBeforeTheRecordIsWritten)
{
    c->mnuFileNew_Click();
    sheet().setText(2, 1999, u"P-1999"_s);
    c->AddingRecord = true;
    fill({u"Bath"_s, u"B-1"_s});
    detail().cmdSave_Click();
    EXPECT_EQ(grid->MaxRows(), 2050);
    EXPECT_EQ(sheet().cellType(10, 2050), spread::CellType::Integer);
    EXPECT_EQ(cell(2, 1), u"B-1"_s); // sorted before the row without a product line

    // A current row beyond the sheet (a smaller list was opened meanwhile): the sheet grows.
    c->AddingRecord = false;
    c->CurrentRow = 2100;
    detail().strCurrentPartNumber.clear();
    detail().cmdSave_Click();
    EXPECT_EQ(grid->MaxRows(), 2100);
    EXPECT_EQ(cell(2, 2100), u"B-1"_s);
}

TEST_F(DetailWindowTest, PickListsAreEditedInTheirBoxesAndKeptInTheSettings)
{
    storeList(u"StockLocation"_s, u"Loc"_s,
              {u"warehouse"_s, u"Aisle 2"_s, u"Back Room"_s, u"Aisle 2"_s, u"Bin 9"_s});
    storeList(u"ContainerType"_s, u"HowInv"_s, {u"Each"_s, u"Box"_s});
    QComboBox *loc = detail().Combo2();
    EXPECT_EQ(items(loc),
              (QStringList{u"Aisle 2"_s, u"Aisle 2"_s, u"Back Room"_s, u"Bin 9"_s, u"warehouse"_s}));
    EXPECT_EQ(items(detail().Combo3()), (QStringList{u"Each"_s, u"Box"_s})); // as stored

    // The user's keys: typed into the box that has the focus, through the window.
    const auto type = [](QComboBox *box, const QString &text, Qt::Key key) {
        ASSERT_TRUE(testsupport::focus(box));
        testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
        testsupport::typeText(text);
        ASSERT_EQ(box->currentText(), text);
        testsupport::pressKey(key);
    };

    // Enter adds a text no item equals exactly; letter case counts.
    type(loc, u"Back Room"_s, Qt::Key_Return);
    type(loc, u"back room"_s, Qt::Key_Return);
    type(loc, u"Annex"_s, Qt::Key_Enter);
    EXPECT_EQ(items(loc), (QStringList{u"Aisle 2"_s, u"Aisle 2"_s, u"Annex"_s, u"Back Room"_s, u"back room"_s,
                                       u"Bin 9"_s, u"warehouse"_s}));
    for (QComboBox *vendors : {detail().Combo3(), detail().Combo4(), detail().Combo5()}) {
        type(vendors, u"Case"_s, Qt::Key_Return);
        EXPECT_TRUE(items(vendors).contains(u"Case"_s)) << vendors->objectName().toStdString();
    }

    // Delete removes the first of two equal neighbours, and others that stand apart.
    type(loc, u"Aisle 2"_s, Qt::Key_Delete);
    type(loc, u"back room"_s, Qt::Key_Delete);
    type(loc, u"Annex"_s, Qt::Key_Delete);
    EXPECT_EQ(items(loc), (QStringList{u"Aisle 2"_s, u"Back Room"_s, u"Bin 9"_s, u"warehouse"_s}));
    type(detail().Combo4(), u"Case"_s, Qt::Key_Delete);
    EXPECT_FALSE(items(detail().Combo4()).contains(u"Case"_s));

    // Unloading stores the lists in the box's order and empties the keys of removed items.
    detail().cmdExit_Click();
    flush();
    EXPECT_FALSE(frmInvDetail::isLoaded());
    EXPECT_EQ(stored(u"StockLocation/Loc 1"_s), u"Aisle 2"_s);
    EXPECT_EQ(stored(u"StockLocation/Loc 4"_s), u"warehouse"_s);
    EXPECT_EQ(stored(u"StockLocation/Loc 5"_s), QString());
    EXPECT_EQ(stored(u"ContainerType/HowInv 3"_s), u"Case"_s);
    EXPECT_EQ(stored(u"StockLocation/1stVendors 1"_s), u"<absent>"_s); // added and removed again
    EXPECT_EQ(stored(u"StockLocation/2ndVendors 1"_s), u"Case"_s);
    EXPECT_EQ(items(detail().Combo2()).size(), 4);
}

TEST_F(DetailWindowTest, DestroyingTheWindowWhileAPickListHasTypedTextAndTheFocusIsSafe)
{
    // The box loses the focus while the window is being destroyed, which fires its signals; none
    // may reach the window's own part, already gone by then (the sanitizers catch it).
    storeList(u"ContainerType"_s, u"HowInv"_s, {u"Each"_s, u"Box"_s});
    frmInvDetail::Show();
    QComboBox *how = detail().Combo3();
    ASSERT_TRUE(testsupport::focus(how));
    testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
    testsupport::typeText(u"Box"_s); // an item other than the current one: leaving picks it
    frmInvDetail::discard();
    EXPECT_FALSE(frmInvDetail::isLoaded());
}

TEST_F(DetailWindowTest, MaskedBoxesTakeOnlyTheirCharacters)
{
    MaskEdBox *stock = detail().MaskEdBox3();
    QTest::keyClicks(stock, u"-a12.5"_s);
    QTest::keyClick(stock, Qt::Key_Backspace);
    EXPECT_EQ(stock->text(), u"125"_s);
    QTest::keyClick(stock, Qt::Key_Home);
    QTest::keyClick(stock, Qt::Key_Delete);
    EXPECT_EQ(stock->text(), u"25"_s);

    MaskEdBox *cost = detail().MaskEdBox1();
    QTest::keyClicks(cost, u"$1,234.50x"_s);
    EXPECT_EQ(cost->text(), u"1,234.50"_s);
    EXPECT_EQ(cost->displayText(), u"$1,234.50"_s);
    detail().MaskEdBox6()->setText(u"-7"_s); // the program's own fill is not filtered
    EXPECT_EQ(detail().MaskEdBox6()->text(), u"-7"_s);
}

TEST_F(DetailWindowTest, TheDemoListOffersNoProductLinesUntilPlusAddsItsOwn)
{
    open(demoCopy());
    c->SS1_CellDoubleClicked(3, 1);
    EXPECT_EQ(detail().Combo1()->count(), 0);
    EXPECT_EQ(detail().Combo1()->currentText(), u"Appliances"_s);
}

TEST_F(DetailWindowTest, HelpExplainsThePickLists)
{
    dialogs.expectMessage(
        u"You can add and delete items to the dropdown combo boxes labeled: \r\nLocation, HowInventoried, "
        "WhereToOrder1, and WhereToOrder2.  The combo box labelled ProductLine cannot be appended to here. "
        "It "
        "contains the catagories you have defined in the Catagories dialog box.\r\nTo add an item to the "
        "other "
        "four combo boxes, simply type in the item and press Enter on your keyboard.\r\nTo delete an item, "
        "simply "
        "select an item from the dropdown list and press the delete button on your keyboard.\r\nThe next "
        "time you "
        "launch Varnol INVENTORY your list of items for each combo box will be made available.\r\n\r\nFor "
        "all "
        "other fields, simply enter the appropriate values.\r\nWhether you are adding a new record or just "
        "editing "
        "an existing one, click on the Save Changes button to copy your data to the grid."_s,
        Buttons::OK, Icon::Information, u"VInventory Detail View Help"_s);
    detail().cmdHelp_Click();
}

} // namespace
