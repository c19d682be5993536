/*
 * Tests the Preferences window, a single instance created on demand whose seven values are stored
 * under the Preferences group of the program's INI settings file. instance() loads it hidden from
 * the store, Show() loads and shows it, isLoaded() tells whether it exists, and discard() drops it
 * without storing. The fixture discards it in TearDown so each test begins with it unloaded. The
 * helpers read and write the settings file directly, to check what OK, Cancel and the close box
 * store and what a new load reads back.
 */
#include "shell/common/AppContext.h"
#include "shell/widgets/MaskEdBox.h"
#include "tests/support/TestProgram.h"
#include "windows/frmPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

class PreferencesTest : public testsupport::ProgramTest {
protected:
    void TearDown() override
    {
        frmPreferences::discard();
        ProgramTest::TearDown();
    }
    QSettings store() const
    {
        // A new QSettings on the same file for each call, so every read sees what the window last
        // wrote.
        return QSettings(AppContext::instance().settingsFile(u"Varnol"_s), QSettings::IniFormat);
    }
    void storeValue(const QString &key, const QString &value)
    {
        QSettings s = store();
        // The value reaches the file when s is destroyed at the end of this helper, before the
        // window loads.
        s.setValue(u"Preferences/"_s + key, value);
    }
    QString stored(const QString &key) const { return store().value(u"Preferences/"_s + key).toString(); }
    // A window closed by its close box is deleted later; this runs that deletion so its stores and
    // teardown have happened.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(PreferencesTest, FirstTouchLoadsHiddenWithFirstRunValues)
{
    EXPECT_FALSE(frmPreferences::isLoaded());
    frmPreferences &p = frmPreferences::instance();
    EXPECT_TRUE(frmPreferences::isLoaded());
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.objectName(), u"frmPreferences"_s);
    EXPECT_EQ(p.windowTitle(), u"Varnol   Preferences"_s);
    EXPECT_EQ(p.Text1()->text(), QString());
    EXPECT_EQ(p.Text2()->text(), QString());
    EXPECT_EQ(p.Combo1()->currentText(), u"0"_s);
    EXPECT_EQ(p.Combo2()->currentText(), u"0"_s);
    EXPECT_FALSE(p.Check1()->isChecked());
    EXPECT_FALSE(p.Check2()->isChecked());
    EXPECT_EQ(p.mskRate()->text(), QString());
    EXPECT_EQ(p.SSTab1()->currentIndex(), 0);
    // The rate lists offer 0 to 25 without 8.
    QStringList items;
    for (int i = 0; i < p.Combo1()->count(); ++i) {
        items << p.Combo1()->itemText(i);
    }
    EXPECT_EQ(items.size(), 25);
    EXPECT_EQ(items.first(), u"0"_s);
    EXPECT_EQ(items.last(), u"25"_s);
    EXPECT_FALSE(items.contains(u"8"_s));
    // Found by name as other windows find it.
    EXPECT_EQ(p.findChild<QComboBox *>(u"Combo2"_s), p.Combo2());
    EXPECT_EQ(p.findChild<QLineEdit *>(u"mskRate"_s), p.mskRate());
}

TEST_F(PreferencesTest, OkStoresTheSevenValuesAndANewLoadReadsThemBack)
{
    frmPreferences &p = frmPreferences::Show();
    p.Text1()->setText(u"GST"_s);
    p.Text2()->setText(u"PST"_s);
    // Combo1 takes free text, and the typed 7.5 is stored exactly as typed.
    p.Combo1()->setEditText(u"7.5"_s);
    p.Combo2()->setCurrentIndex(p.Combo2()->findText(u"9"_s));
    p.Check1()->setChecked(true);
    p.mskRate()->setText(u"25.50"_s);
    p.cmdOK()->click();
    EXPECT_FALSE(p.isVisible());
    EXPECT_TRUE(frmPreferences::isLoaded());

    EXPECT_EQ(stored(u"Text1"_s), u"GST"_s);
    EXPECT_EQ(stored(u"Combo1"_s), u"7.5"_s);
    EXPECT_EQ(stored(u"Combo2"_s), u"9"_s);
    // Check boxes are stored as the words True and False.
    EXPECT_EQ(stored(u"Check1"_s), u"True"_s);
    EXPECT_EQ(stored(u"Check2"_s), u"False"_s);
    EXPECT_EQ(stored(u"mskRate"_s), u"25.50"_s);

    frmPreferences::discard();
    frmPreferences &again = frmPreferences::instance();
    EXPECT_EQ(again.Text1()->text(), u"GST"_s);
    EXPECT_EQ(again.Text2()->text(), u"PST"_s);
    EXPECT_EQ(again.Combo1()->currentText(), u"7.5"_s);
    EXPECT_EQ(again.Combo2()->currentText(), u"9"_s);
    EXPECT_TRUE(again.Check1()->isChecked());
    EXPECT_FALSE(again.Check2()->isChecked());
    EXPECT_EQ(again.mskRate()->text(), u"25.50"_s);
    // ConvN turns a rate in percent into a fraction: 7.5 gives 0.075 and 9 gives 0.09.
    EXPECT_DOUBLE_EQ(again.Conv1(), 0.075);
    EXPECT_DOUBLE_EQ(again.Conv2(), 0.09);
}

TEST_F(PreferencesTest, StoredValuesThatMeanNothingLeaveTheDefaults)
{
    // An empty rate leaves Combo1 at its first-run 0. The text 12% is kept as it is and still
    // converts to 0.12. Neither yes nor an empty value checks a box.
    storeValue(u"Combo1"_s, QString());
    storeValue(u"Combo2"_s, u"12%"_s);
    storeValue(u"Check1"_s, u"yes"_s);
    storeValue(u"Check2"_s, QString());
    frmPreferences &p = frmPreferences::instance();
    EXPECT_EQ(p.Combo1()->currentText(), u"0"_s);
    EXPECT_EQ(p.Combo2()->currentText(), u"12%"_s);
    EXPECT_DOUBLE_EQ(p.Conv2(), 0.12);
    EXPECT_FALSE(p.Check1()->isChecked());
    EXPECT_FALSE(p.Check2()->isChecked());
}

TEST_F(PreferencesTest, CancelKeepsEditsInUseUnstoredAndTheProgramsEndDropsThem)
{
    storeValue(u"Combo1"_s, u"5"_s);
    frmPreferences &p = frmPreferences::Show();
    p.Combo1()->setEditText(u"6"_s);
    // Cancel only hides the window: the instance and its edit remain for other windows, and
    // nothing is written.
    p.cmdCancel()->click();
    EXPECT_FALSE(p.isVisible());
    // Other windows see the edit.
    EXPECT_EQ(frmPreferences::instance().Combo1()->currentText(), u"6"_s);
    EXPECT_DOUBLE_EQ(frmPreferences::instance().Conv1(), 0.06);
    EXPECT_EQ(stored(u"Combo1"_s), u"5"_s);
    // discard drops the unsaved edit without storing, so the next instance reads the stored 5
    // again.
    frmPreferences::discard(); // the program ends
    EXPECT_EQ(stored(u"Combo1"_s), u"5"_s);
    EXPECT_EQ(frmPreferences::instance().Combo1()->currentText(), u"5"_s);
}

TEST_F(PreferencesTest, CloseBoxStoresAndUnloads)
{
    frmPreferences &p = frmPreferences::Show();
    p.Check2()->setChecked(true);
    p.Text1()->setText(u"HST"_s);
    // The close box both stores and unloads; isLoaded is already false before the deferred
    // deletion runs.
    p.close();
    EXPECT_FALSE(frmPreferences::isLoaded());
    flushDeletes();
    EXPECT_EQ(stored(u"Check2"_s), u"True"_s);
    EXPECT_EQ(stored(u"Text1"_s), u"HST"_s);
    EXPECT_TRUE(frmPreferences::instance().Check2()->isChecked());
}

// OK and the close box into a settings folder that cannot be written: each told once, nothing
// stored, and the window stays shown with the edits.
TEST_F(PreferencesTest, AFailedSaveIsToldAndKeepsTheWindow)
{
    // The failure text carries the system error Not a directory, and the window states what the
    // user can do next.
    makeSettingsUnwritable();
    frmPreferences &p = frmPreferences::Show();
    p.Text1()->setText(u"HST"_s);
    const QString failure =
        settingsFailure(u"Not a directory"_s,
                        u"The Preferences window stays open with your entries; click OK to try again."_s);
    // One expectation for each attempt, OK first and then the close box. verify confirms both came
    // and nothing more.
    dialogs.expectMessage(failure, ui::Buttons::OK, ui::Icon::Critical, u"Varnol"_s);
    p.cmdOK()->click();
    dialogs.expectMessage(failure, ui::Buttons::OK, ui::Icon::Critical, u"Varnol"_s);
    // close returns false, so the close box is refused while the store cannot be written.
    EXPECT_FALSE(p.close());
    dialogs.verify();
    ASSERT_TRUE(frmPreferences::isLoaded());
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.Text1()->text(), u"HST"_s);
}

// Without the focus, the box shows its text as currency while text() keeps what was typed. A
// negative number is shown in parentheses, text that is not a number is shown unchanged, and an
// empty box stays empty.
TEST_F(PreferencesTest, LabourRateShowsAsCurrencyWithoutTheFocusAndKeepsItsText)
{
    MaskEdBox *rate = frmPreferences::instance().mskRate();
    const struct {
        QString typed;
        QString shown;
    } cases[] = {{u"25"_s, u"$25.00"_s},
                 {u"1234.5"_s, u"$1,234.50"_s},
                 {u"-3"_s, u"($3.00)"_s},
                 {u"abc"_s, u"abc"_s},
                 {u""_s, u""_s}};
    for (const auto &c : cases) {
        rate->setText(c.typed);
        EXPECT_EQ(rate->displayText(), c.shown);
        EXPECT_EQ(rate->text(), c.typed);
    }
}

} // namespace
