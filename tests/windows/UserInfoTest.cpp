/*
 * Tests the User Info window, a single instance created on demand whose text boxes, named txt plus
 * each entry of UserInfo::keys(), are stored under the UserInfo group of the INI settings file.
 * Save stores the values and unloads the window, the close box unloads without storing, and a
 * failed save keeps the window open. The fixture discards the window in TearDown and reads stored
 * values straight from the file, so a test sees only what was written there.
 */
#include "windows/UserInfo.h"
#include "shell/common/AppContext.h"
#include "tests/support/TestProgram.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class UserInfoTest : public testsupport::ProgramTest {
protected:
    void TearDown() override
    {
        UserInfo::discard();
        ProgramTest::TearDown();
    }
    QString stored(const QString &key) const
    {
        QSettings s(AppContext::instance().settingsFile(u"Varnol"_s), QSettings::IniFormat);
        return s.value(u"UserInfo/"_s + key).toString();
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(UserInfoTest, SaveStoresTheTwelveValuesAndTheNextTouchReadsThemBack)
{
    UserInfo &u = UserInfo::Show();
    EXPECT_EQ(u.windowTitle(), u"Varnol User Info"_s);
    QStringList values;
    // Every key must have a box found by its name. Each starts empty and is filled with its own
    // key plus value, so a value stored under the wrong key would be caught.
    for (const QString &key : UserInfo::keys()) {
        auto *box = u.findChild<QLineEdit *>(u"txt"_s + key);
        ASSERT_NE(box, nullptr) << key.toStdString();
        EXPECT_EQ(box->text(), QString());
        values << key + u" value"_s;
        box->setText(values.last());
    }
    u.cmdSave()->click();
    // Save unloads at once; the stored values are read after the deferred deletion has run.
    EXPECT_FALSE(UserInfo::isLoaded());
    flushDeletes();
    for (qsizetype i = 0; i < UserInfo::keys().size(); ++i) {
        EXPECT_EQ(stored(UserInfo::keys()[i]), values[i]);
    }
    // instance() loads the window hidden and fills its boxes from the store.
    UserInfo &again = UserInfo::instance();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.txtFirstName()->text(), u"FirstName value"_s);
    EXPECT_EQ(again.txtProvState()->text(), u"ProvState value"_s);
    EXPECT_EQ(again.txtCity()->text(), u"City value"_s);
    EXPECT_EQ(again.txtFax()->text(), u"Fax value"_s);
}

TEST_F(UserInfoTest, CloseBoxDiscardsTheEdits)
{
    UserInfo &u = UserInfo::Show();
    u.txtCompName()->setText(u"Acme"_s);
    u.cmdSave()->click();
    flushDeletes();
    UserInfo &edited = UserInfo::Show();
    edited.txtCompName()->setText(u"Other"_s);
    // Until it closes, other windows read the edit.
    EXPECT_EQ(UserInfo::instance().txtCompName()->text(), u"Other"_s);
    edited.close();
    // After the close box and its deletion, the store still holds the saved Acme, and a new load
    // shows it.
    flushDeletes();
    EXPECT_EQ(stored(u"CompName"_s), u"Acme"_s);
    EXPECT_EQ(UserInfo::instance().txtCompName()->text(), u"Acme"_s);
}

// Save into a settings folder that cannot be written: told once, nothing stored, and the window
// stays open with the entries until a Save succeeds.
TEST_F(UserInfoTest, AFailedSaveIsToldAndKeepsTheWindowOpen)
{
    makeSettingsUnwritable();
    UserInfo &u = UserInfo::Show();
    u.txtFirstName()->setText(u"Sam"_s);
    u.txtCompName()->setText(u"Acme"_s);
    dialogs.expectMessage(
        settingsFailure(u"Not a directory"_s,
                        u"The User Info window stays open with your entries; click Save to try again."_s),
        ui::Buttons::OK, ui::Icon::Critical, u"Varnol"_s);
    u.cmdSave()->click();
    dialogs.verify();
    ASSERT_TRUE(UserInfo::isLoaded());
    EXPECT_TRUE(u.isVisible());
    EXPECT_EQ(u.txtFirstName()->text(), u"Sam"_s);

    // Pointing the settings at a folder that can be written lets the next Save store both entries
    // and unload.
    AppContext::instance().setSettingsFolder(tempDir.filePath(u"settings"_s));
    u.cmdSave()->click();
    EXPECT_FALSE(UserInfo::isLoaded());
    flushDeletes();
    EXPECT_EQ(stored(u"FirstName"_s), u"Sam"_s);
    EXPECT_EQ(stored(u"CompName"_s), u"Acme"_s);
}

TEST_F(UserInfoTest, PhoneAndFaxTakeDigitsAndMinusFromTheKeyboard)
{
    UserInfo &u = UserInfo::Show();
    for (QLineEdit *box : {u.txtPhone(), u.txtFax()}) {
        // Only digits and minus are kept when typed. From the typed text that leaves 555123-45678.
        QTest::keyClicks(box, u"(555) 123-45+67 x8a"_s);
        EXPECT_EQ(box->text(), u"555123-45678"_s);
        // Escape is ignored by the box and does not close the window; Backspace then removes the
        // last digit.
        QTest::keyClick(box, Qt::Key_Escape);
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), u"555123-4567"_s);
        // Delete edits as it does elsewhere (X11 sends it with the text DEL).
        QTest::keyClick(box, Qt::Key_Home);
        // Delete must still edit even though it carries text. From Home it removes the first 5,
        // giving 55123-4567.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Delete, u"\x7f"_s, Qt::NoModifier);
        EXPECT_EQ(box->text(), u"55123-4567"_s);
        EXPECT_TRUE(u.isVisible()); // Escape did not close the window
    }
    // Pasted text is not filtered.
    QApplication::clipboard()->setText(u"(555) 000"_s);
    u.txtPhone()->clear();
    u.txtPhone()->paste();
    EXPECT_EQ(u.txtPhone()->text(), u"(555) 000"_s);
}

TEST_F(UserInfoTest, PostalCodeLettersAreTypedInUpperCase)
{
    UserInfo &u = UserInfo::Show();
    // Letters become upper case, while the blank and digits are kept as typed.
    QTest::keyClicks(u.txtPCodeZip(), u"k1a 0b1"_s);
    EXPECT_EQ(u.txtPCodeZip()->text(), u"K1A 0B1"_s);
}

} // namespace
