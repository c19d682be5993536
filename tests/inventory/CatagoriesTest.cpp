// The categories window: its lists in the settings, the default list, New, Delete, the moves and
// Save, driven through its buttons with scripted dialogs.

#include "inventory/CategoryLists.h"
#include "tests/inventory/PelkinFixture.h"

#include <QPushButton>
#include <QSettings>

using namespace pelkintest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// Message expected when Move or Delete finds no name in the chosen row; the moves test expects it
// twice, once for Move Right and once for Delete.
const QString kSelectItem = u"Please select an item from the list."_s;

class CatagoriesTest : public PelkinTest {
protected:
    static frmCatagories &window() { return frmCatagories::instance(); }
    // Existing is read from the SS3 sheet and Selected from the SS2 sheet, so each check sees the
    // window's current contents, saved or not.
    static QStringList existing() { return pelkin::catagories::items(*window().SS3()->sheet()); }
    static QStringList selected() { return pelkin::catagories::items(*window().SS2()->sheet()); }
    // Keys are numbered from 1 and keep two spaces after the colon; test 145 reads the same
    // spelling back with QSettings, so the window must use it too.
    static void storeExisting(const QStringList &names)
    {
        SectionSettings s(u"RegAvailableCatagories"_s, u"AvailableCatagories"_s);
        for (int i = 0; i < names.size(); ++i) {
            s.write(u"List1Item:  "_s + QString::number(i + 1), names.at(i));
        }
    }
    // Column 1 and the row are set before the activate action, so Delete and the moves act on that
    // row; row 40 in the moves test is past the stored names and empty.
    static void choose(vaSpread *list, int row)
    {
        list->setCol(1);
        list->setRow(row);
        list->setAction(vaSpread::ActionActivateCell);
    }
    // Closes the window with its close box and loads it again from the settings.
    static void reload()
    {
        // The close box drops unsaved edits; flush runs the pending events so the unload has
        // finished before isLoaded is checked.
        window().close();
        flush();
        EXPECT_FALSE(frmCatagories::isLoaded());
    }
    static QStringList names(const QString &prefix, int count)
    {
        QStringList list;
        for (int i = 1; i <= count; ++i) {
            // names("E", 60) gives E001 to E060; the zero padding keeps text order equal to
            // numeric order.
            list.append(prefix + QString::number(i).rightJustified(3, u'0'));
        }
        return list;
    }
};

TEST_F(CatagoriesTest, SavedListsUseTheirKeysAndEndWhereTheyEnd)
{
    storeExisting({u"Bath"_s, u"Lumber"_s, u"Kitchen"_s, u"Medical"_s, u"Vehicles"_s});
    storeSelected({u"Clothing"_s, u"Bath"_s, u"Linens"_s, u"Plumbing"_s});
    EXPECT_EQ(existing(), (QStringList{u"Bath"_s, u"Lumber"_s, u"Kitchen"_s, u"Medical"_s, u"Vehicles"_s}));
    EXPECT_EQ(selected(),
              (QStringList{u"Clothing"_s, u"Bath"_s, u"Linens"_s, u"Plumbing"_s})); // stored order

    // Existing cut from 5 to 4, Selected grown from 4 to 6.
    choose(window().SS3(), 2);
    // Row 2 holds Lumber, so Existing goes from 5 names to 4.
    window().cmdDelete_Click();
    window().SS2()->sheet()->setText(1, 5, u"Office Equipment"_s);
    window().SS2()->sheet()->setText(1, 6, u"Electrical"_s);
    // Save both writes the lists and unloads the window.
    window().cmdSave_Click();
    flush();
    EXPECT_FALSE(frmCatagories::isLoaded());

    QSettings ini(AppContext::instance().settingsFile(u"Pelkin"_s), QSettings::IniFormat);
    EXPECT_EQ(ini.value(u"AvailableCatagories/List1Item:  1"_s).toString(), u"Bath"_s);
    // The fifth key now reads empty, which is where the shorter list ends on the next load.
    EXPECT_EQ(ini.value(u"AvailableCatagories/List1Item:  5"_s).toString(), QString());
    EXPECT_EQ(ini.value(u"MyCatagories/SS2Item:  6"_s).toString(), u"Electrical"_s);
    EXPECT_EQ(existing(), (QStringList{u"Bath"_s, u"Kitchen"_s, u"Medical"_s, u"Vehicles"_s}));
    EXPECT_EQ(selected().size(), 6);

    // Cut to nothing, the list reloads empty.
    window().cmdClearAll_Click();
    window().cmdSave_Click();
    flush();
    EXPECT_TRUE(existing().isEmpty());
}

TEST_F(CatagoriesTest, AStoredListEndsAtItsFirstEmptyKey)
{
    SectionSettings s(u"RegAvailableCatagories"_s, u"AvailableCatagories"_s);
    // Key 4 is never written, so reading stops after Kitchen and Lumber at key 5 is not loaded.
    for (const auto &[i, name] :
         {std::pair{1, u"Bath"_s}, {2, u"Clothing"_s}, {3, u"Kitchen"_s}, {5, u"Lumber"_s}}) {
        s.write(u"List1Item:  "_s + QString::number(i), name);
    }
    EXPECT_EQ(existing(), (QStringList{u"Bath"_s, u"Clothing"_s, u"Kitchen"_s}));
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(CatagoriesTest, DefaultsReplaceTheExistingListInTheirOwnOrder)
{
    storeExisting({u"Zoo"_s});
    storeSelected({u"Bath"_s});
    // Defaults touch only Existing; Selected keeps Bath.
    window().cmdDefaultCat_Click();
    EXPECT_EQ(existing(), pelkin::catagories::defaultCatagories());
    EXPECT_EQ(existing().size(), 23);
    EXPECT_EQ(existing().at(16), u"Lumber"_s);
    EXPECT_EQ(existing().at(17), u"Linens"_s);
    EXPECT_EQ(selected(), QStringList{u"Bath"_s}); // "Bath" now stands in both lists
}

TEST_F(CatagoriesTest, NewRefusesANameTheExistingListHoldsInAnyCase)
{
    storeExisting({u"Bath"_s});
    storeSelected({u"Kitchen"_s});
    const QString prompt = u"Please enter a New Catagory item in the textbox provided."_s;
    // Four clicks take the four inputs; the refusal box belongs to the first click. "bath" matches
    // Bath despite case, while Kitchen is accepted because only Selected holds it. The result
    // comes back sorted.
    dialogs.expectInput(prompt, u"New Catagory"_s, u"bath"_s)
        .expectMessage(u"There is already an catagory item named [ bath ] in the list."_s, Buttons::OK,
                       Icon::Exclamation, u"Pelkin"_s)
        .expectInput(prompt, u"New Catagory"_s, u"Kitchen"_s) // only in the Selected list: accepted
        .expectInput(prompt, u"New Catagory"_s, u"Appliances"_s)
        .expectInput(prompt, u"New Catagory"_s, QString()); // Cancel
    for (int i = 0; i < 4; ++i) {
        window().cmdNew_Click();
    }
    EXPECT_EQ(existing(), (QStringList{u"Appliances"_s, u"Bath"_s, u"Kitchen"_s}));
}

TEST_F(CatagoriesTest, MovesLeaveEachNameOnceAndDropWhatAFullListCannotTake)
{
    storeExisting({u"Bath"_s, u"Lumber"_s});
    storeSelected({u"Bath"_s, u"Clothing"_s});
    choose(window().SS3(), 1);
    // Bath is already in Selected, so it leaves Existing without being doubled.
    window().cmdMoveItemRight_Click();
    EXPECT_EQ(existing(), QStringList{u"Lumber"_s});
    EXPECT_EQ(selected(), (QStringList{u"Bath"_s, u"Clothing"_s}));

    choose(window().SS2(), 2);
    window().cmdMoveItemLeft_Click();
    // Clothing lands ahead of Lumber, so a moved name is placed in sorted order.
    EXPECT_EQ(existing(), (QStringList{u"Clothing"_s, u"Lumber"_s}));
    EXPECT_EQ(selected(), QStringList{u"Bath"_s});

    // An empty row chosen: nothing moves.
    dialogs.expectMessage(kSelectItem, Buttons::OK, Icon::None, u"Pelkin"_s)
        .expectMessage(kSelectItem, Buttons::OK, Icon::None, u"Pelkin"_s);
    choose(window().SS3(), 40);
    window().cmdMoveItemRight_Click();
    window().cmdDelete_Click();

    // Into a full list a moved name is lost from both.
    pelkin::catagories::clearList(*window().SS2()->sheet());
    // Filling SS2 to 100 names makes it full; row 1 of Existing is then Clothing.
    for (const QString &n : names(u"S"_s, 100)) {
        pelkin::catagories::add(*window().SS2()->sheet(), n);
    }
    choose(window().SS3(), 1);
    window().cmdMoveItemRight_Click();
    EXPECT_EQ(existing(), QStringList{u"Lumber"_s});
    EXPECT_FALSE(selected().contains(u"Clothing"_s));
    EXPECT_EQ(selected().size(), 100);
}

TEST_F(CatagoriesTest, MoveAllFillsTheTargetToOneHundred)
{
    storeExisting(names(u"E"_s, 60));
    storeSelected(names(u"S"_s, 50));
    // Selected holds 50, so only E001 to E050 fit; E051 to E060 are lost as Existing empties.
    window().cmdMoveAllItemsRight_Click();
    EXPECT_TRUE(existing().isEmpty());
    EXPECT_EQ(selected().size(), 100);
    EXPECT_EQ(selected().constFirst(), u"E001"_s);
    EXPECT_FALSE(selected().contains(u"E051"_s));

    // Back again: names already on the left are not doubled.
    window().SS3()->sheet()->setText(1, 1, u"S001"_s);
    window().cmdMoveAllItemsLeft_Click();
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(existing().size(), 100);
    EXPECT_EQ(existing().count(u"S001"_s), 1);
}

TEST_F(CatagoriesTest, CloseBoxDropsChangesAndReadersSeeTheStoredListAgain)
{
    storeSelected({u"Bath"_s});
    // Reading the selected list loads the window hidden and reads its live sheet, so the unsaved
    // Kitchen below is seen. Once the window is reloaded, only the stored list remains.
    EXPECT_EQ(PelkinController::selectedCatagories(), QStringList{u"Bath"_s});
    EXPECT_FALSE(window().isVisible()); // read through a hidden load
    window().SS2()->sheet()->setText(1, 2, u"Kitchen"_s);
    EXPECT_EQ(PelkinController::selectedCatagories(),
              (QStringList{u"Bath"_s, u"Kitchen"_s})); // unsaved, seen
    reload();
    EXPECT_EQ(PelkinController::selectedCatagories(), QStringList{u"Bath"_s});
}

} // namespace
