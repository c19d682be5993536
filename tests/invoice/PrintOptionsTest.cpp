/*
 * Tests the Print Options window against the program's INI settings file, where every value sits
 * under the "frmPrintOptions/" group. Each test seeds that file through the fixture's helpers,
 * then gets the window either loaded but hidden through instance() or shown through Show(), works
 * its controls, and reads the file back. Save, Cancel and the close box unload the window; the
 * object's deletion is deferred, so flushDeletes must run before instance() is asked again and
 * reads the settings afresh. TearDown discards whatever window a test left, so no test inherits
 * another's controls.
 */
#include "invoice/frmPrintOptions.h"
#include "shell/common/AppContext.h"
#include "tests/support/TestProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

class PrintOptionsTest : public testsupport::ProgramTest {
protected:
    // Discards the window before the base teardown, so the next test's instance() builds its
    // controls from the settings as they then stand.
    void TearDown() override
    {
        frmPrintOptions::discard();
        ProgramTest::TearDown();
    }
    // Each call opens a new QSettings on the program's own INI file, so a read sees what the
    // window wrote through its own handle.
    QSettings store() const
    {
        return QSettings(AppContext::instance().settingsFile(u"Varnol"_s), QSettings::IniFormat);
    }
    // The QSettings is destroyed at the end of this scope, which writes the value back to the file
    // before the window loads it.
    void storeValue(const QString &key, const QString &value)
    {
        QSettings s = store();
        s.setValue(u"frmPrintOptions/"_s + key, value);
    }
    // A missing key and an empty stored value both come back as "", which is why the save test
    // also checks contains().
    QString stored(const QString &key) const { return store().value(u"frmPrintOptions/"_s + key).toString(); }
    // Runs the posted deferred deletions, so the window unloaded by Save, Cancel or the close box
    // is really gone before the next instance() call.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The six check boxes in one fixed order, so a failing loop names the box by its objectName.
    static QList<QCheckBox *> checks(const frmPrintOptions &w)
    {
        return {w.chkDate(),   w.chkPageNumbers(), w.chkGridlines(),
                w.chkBorder(), w.chkColor(),       w.chkColumnHeaders()};
    }
    static QList<QComboBox *> margins(const frmPrintOptions &w)
    {
        return {w.TopMargin(), w.BottomMargin(), w.LeftMargin(), w.RightMargin()};
    }
};

// With nothing stored, instance() loads the window hidden and blank. Each margin box offers seven
// choices, from ".5 inch" at index 0 to "2.00 inch" at index 6.
TEST_F(PrintOptionsTest, NothingStoredLoadsEmptyAndClear)
{
    frmPrintOptions &w = frmPrintOptions::instance();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), u"Varnol  Print Options"_s);
    EXPECT_EQ(w.Text1()->text(), QString());
    EXPECT_EQ(w.Text2()->text(), QString());
    for (QCheckBox *c : checks(w)) {
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    }
    EXPECT_FALSE(w.Option1()->isChecked());
    EXPECT_FALSE(w.Option2()->isChecked());
    for (QComboBox *m : margins(w)) {
        EXPECT_EQ(m->currentText(), QString()) << m->objectName().toStdString();
        EXPECT_EQ(m->count(), 7);
    }
    EXPECT_EQ(w.TopMargin()->itemText(0), u".5 inch"_s);
    EXPECT_EQ(w.TopMargin()->itemText(6), u"2.00 inch"_s);
}

// Booleans are stored as "True" or "False" and margins as the box's text. Index 3 of TopMargin is
// stored as "1.25 inch", and typed edit text is kept as typed.
TEST_F(PrintOptionsTest, SaveSettingsStoresTheFourteenValuesAndUnloads)
{
    frmPrintOptions &w = frmPrintOptions::Show();
    w.Text1()->setText(u"Acme Sales /n Quote"_s);
    w.Text2()->setText(QString());
    w.chkDate()->setChecked(true);
    w.chkColor()->setChecked(true);
    w.chkBorder()->setCheckState(Qt::PartiallyChecked); // only a full tick counts
    w.Option2()->setChecked(true);
    w.TopMargin()->setCurrentIndex(3);
    w.BottomMargin()->setEditText(u"about an inch"_s);
    w.LeftMargin()->setEditText(QString());
    w.RightMargin()->setCurrentIndex(0);
    w.cmdSaveSettings()->click();
    // Save unloads the window at once; after flushDeletes, the instance() below reloads from the
    // file, which proves the round trip.
    EXPECT_FALSE(frmPrintOptions::isLoaded());
    flushDeletes();

    const QList<QPair<QString, QString>> expected{{u"Text1"_s, u"Acme Sales /n Quote"_s},
                                                  {u"Text2"_s, u""_s},
                                                  {u"chkDate"_s, u"True"_s},
                                                  {u"chkPageNumbers"_s, u"False"_s},
                                                  {u"chkGridlines"_s, u"False"_s},
                                                  {u"chkBorder"_s, u"False"_s},
                                                  {u"chkColor"_s, u"True"_s},
                                                  {u"chkColumnHeaders"_s, u"False"_s},
                                                  {u"Option1"_s, u"False"_s},
                                                  {u"Option2"_s, u"True"_s},
                                                  {u"TopMargin"_s, u"1.25 inch"_s},
                                                  {u"BottomMargin"_s, u"about an inch"_s},
                                                  {u"LeftMargin"_s, u""_s},
                                                  {u"RightMargin"_s, u".5 inch"_s}};
    // contains() is checked so that the empty values of Text2 and LeftMargin count only when the
    // key really was written.
    for (const auto &[key, value] : expected) {
        EXPECT_TRUE(store().contains(u"frmPrintOptions/"_s + key)) << key.toStdString();
        EXPECT_EQ(stored(key), value) << key.toStdString();
    }

    frmPrintOptions &again = frmPrintOptions::instance();
    EXPECT_EQ(again.Text1()->text(), u"Acme Sales /n Quote"_s);
    EXPECT_TRUE(again.chkDate()->isChecked());
    EXPECT_FALSE(again.chkBorder()->isChecked());
    EXPECT_TRUE(again.Option2()->isChecked());
    EXPECT_FALSE(again.Option1()->isChecked());
    EXPECT_EQ(again.TopMargin()->currentText(), u"1.25 inch"_s);
    EXPECT_EQ(again.BottomMargin()->currentText(), u"about an inch"_s);
    EXPECT_EQ(again.LeftMargin()->currentText(), QString());
}

TEST_F(PrintOptionsTest, AFailedSaveIsToldAndKeepsTheWindow)
{
    // The settings file cannot be written here, so the save fails with "Not a directory". The
    // error box is expected, and the window must stay loaded and visible with the user's text.
    makeSettingsUnwritable();
    frmPrintOptions &w = frmPrintOptions::Show();
    w.Text1()->setText(u"Quote"_s);
    dialogs.expectMessage(
        settingsFailure(
            u"Not a directory"_s,
            u"The Print Options window stays open with your choices; click Save Settings to try again."_s),
        ui::Buttons::OK, ui::Icon::Critical, u"Varnol"_s);
    w.cmdSaveSettings()->click();
    dialogs.verify();
    ASSERT_TRUE(frmPrintOptions::isLoaded());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Text1()->text(), u"Quote"_s);
}

TEST_F(PrintOptionsTest, CancelAndCloseBoxStoreNothingAndUnload)
{
    storeValue(u"Text1"_s, u"Stored"_s);
    // Both ways out, Cancel and the close box, must leave "Stored" in the file and in the reloaded
    // window. discard() gives the second pass a fresh window.
    for (bool closeBox : {false, true}) {
        frmPrintOptions &w = frmPrintOptions::Show();
        w.Text1()->setText(u"Edited"_s);
        if (closeBox) {
            w.close();
        } else {
            w.cmdCancel()->click();
        }
        EXPECT_FALSE(frmPrintOptions::isLoaded());
        flushDeletes();
        EXPECT_EQ(stored(u"Text1"_s), u"Stored"_s);
        EXPECT_EQ(frmPrintOptions::instance().Text1()->text(), u"Stored"_s);
        frmPrintOptions::discard();
    }
}

// Only the exact text "True" ticks a box, so "true" and "" leave it clear. When both options are
// stored as True, Option2 ends checked and Option1 clear.
TEST_F(PrintOptionsTest, UnrecognisedStoredChoicesLeaveControlsAndOption2WinsOverOption1)
{
    storeValue(u"chkGridlines"_s, u"true"_s);
    storeValue(u"chkBorder"_s, QString());
    storeValue(u"chkColor"_s, u"True"_s);
    storeValue(u"Option1"_s, u"True"_s);
    storeValue(u"Option2"_s, u"True"_s);
    frmPrintOptions &w = frmPrintOptions::instance();
    EXPECT_FALSE(w.chkGridlines()->isChecked());
    EXPECT_FALSE(w.chkBorder()->isChecked());
    EXPECT_TRUE(w.chkColor()->isChecked());
    EXPECT_TRUE(w.Option2()->isChecked());
    EXPECT_FALSE(w.Option1()->isChecked());
}

TEST_F(PrintOptionsTest, StartupDefaultsFillAnUnsetMarginWithoutStoring)
{
    storeValue(u"TopMargin"_s, u"2.00 inch"_s);
    storeValue(u"chkDate"_s, u"True"_s);
    frmPrintOptions &w = frmPrintOptions::instance();
    // Returns true here because some margins are unset. It then puts 1.00, 1.00, .75 and .75 inch
    // into the four margins, even over the stored 2.00 inch TopMargin. It ticks gridlines, border,
    // column headers and Option1, keeps the stored chkDate, and writes nothing to the file.
    EXPECT_TRUE(w.putStartupDefaults());
    EXPECT_EQ(w.TopMargin()->currentText(), u"1.00 inch"_s);
    EXPECT_EQ(w.BottomMargin()->currentText(), u"1.00 inch"_s);
    EXPECT_EQ(w.LeftMargin()->currentText(), u".75 inch"_s);
    EXPECT_EQ(w.RightMargin()->currentText(), u".75 inch"_s);
    EXPECT_TRUE(w.chkGridlines()->isChecked());
    EXPECT_TRUE(w.chkBorder()->isChecked());
    EXPECT_TRUE(w.chkColumnHeaders()->isChecked());
    EXPECT_TRUE(w.chkDate()->isChecked());
    EXPECT_FALSE(w.chkColor()->isChecked());
    EXPECT_TRUE(w.Option1()->isChecked());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stored(u"TopMargin"_s), u"2.00 inch"_s);
    EXPECT_FALSE(store().contains(u"frmPrintOptions/LeftMargin"_s));
}

TEST_F(PrintOptionsTest, StartupDefaultsLeaveStoredMarginsAlone)
{
    for (const QString &key : {u"TopMargin"_s, u"BottomMargin"_s, u"LeftMargin"_s, u"RightMargin"_s}) {
        storeValue(key, u"1.50 inch"_s);
    }
    frmPrintOptions &w = frmPrintOptions::instance();
    // With all four margins stored it returns false, and the stored margins stay on the window
    // with gridlines and Option1 left clear.
    EXPECT_FALSE(w.putStartupDefaults());
    EXPECT_EQ(w.LeftMargin()->currentText(), u"1.50 inch"_s);
    EXPECT_FALSE(w.chkGridlines()->isChecked());
    EXPECT_FALSE(w.Option1()->isChecked());
}

} // namespace
