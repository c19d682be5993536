/*
 * Exercises Registry, which saves, reads and deletes one setting named by program, section and
 * key, in a settings file per program that the fixture places in its own temporary folder. Values
 * go between separate objects unchanged, and saving a value the file already holds leaves the file
 * as it is. Shared objects are kept one per name. A failed write reaches the user once through a
 * dialog and leaves the stored file as it was, and a damaged file is renamed aside when found, at
 * start or at a save.
 */
#include "shell/common/Registry.h"
#include "shell/common/AppContext.h"
#include "shell/common/SettingsCommand.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

class RegistryTest : public testsupport::ProgramTest {
protected:
    static QString settingsFile() { return AppContext::instance().settingsFile(u"Varnol"_s); }
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    static void put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Names one setting; its Setting stays empty until a test sets it.
Registry reg(const QString &app, const QString &section, const QString &key)
{
    Registry r;
    r.Appname = app;
    r.Section = section;
    r.Key = key;
    return r;
}

TEST_F(RegistryTest, StartsEmptyAndAbsentValuesReadEmpty)
{
    Registry r;
    EXPECT_TRUE(r.Appname.isEmpty() && r.Section.isEmpty() && r.Key.isEmpty() && r.Setting.isEmpty());
    Registry absent = reg(u"Varnol"_s, u"InventoryDB"_s, u"SourceFile"_s);
    absent.Setting = u"left over"_s;
    // Reading a key the file does not hold empties Setting instead of leaving the old value.
    absent.RegGet();
    EXPECT_EQ(absent.Setting, QString());
}

TEST_F(RegistryTest, ValueSavedByOneObjectIsReadByAnother)
{
    Registry writer = reg(u"Varnol"_s, u"InventoryDB"_s, u"SourceFile"_s);
    Registry reader = reg(u"Varnol"_s, u"InventoryDB"_s, u"SourceFile"_s);
    // Values keep every character: blanks, slashes, "=", quotes, non-ASCII, line breaks.
    for (const QString &value : {u"/home/sam/Parts List.VSF"_s, u" 3 "_s, u"a=b;c\"d"_s, u"Zürich"_s,
                                 u"two\r\nlines"_s, u"True"_s}) {
        writer.Setting = value;
        writer.RegSave();
        reader.RegGet();
        EXPECT_EQ(reader.Setting, value);
    }
    // An empty value saves and reads back empty, replacing "x". A second RegDel of a value already
    // gone leaves the value still reading empty.
    writer.Setting = QString();
    writer.RegSave();
    reader.Setting = u"x"_s;
    reader.RegGet();
    EXPECT_EQ(reader.Setting, QString());
    writer.RegDel();
    writer.RegDel(); // a value that is not there
    reader.RegGet();
    EXPECT_EQ(reader.Setting, QString());
}

TEST_F(RegistryTest, ValuesTheFileHoldsAlreadyAreNotWrittenAgain)
{
    Registry source = reg(u"Varnol"_s, u"InventoryDB"_s, u"SourceFile"_s);
    source.Setting = u"/home/sam/Stock.VSF"_s;
    source.RegSave();
    // Returns the settings file's inode number, or 0 when stat fails.
    const auto inode = [] {
        struct stat st {};
        return ::stat(QFile::encodeName(settingsFile()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const auto written = inode();
    // A file is written anew by replacing it: the same file afterwards means it was not written.
    source.RegSave();
    EXPECT_EQ(inode(), written);
    source.Setting = u"/home/sam/Other.VSF"_s;
    source.RegSave();
    EXPECT_NE(inode(), written);
    Registry reader = reg(u"Varnol"_s, u"InventoryDB"_s, u"SourceFile"_s);
    reader.RegGet();
    EXPECT_EQ(reader.Setting, u"/home/sam/Other.VSF"_s);
}

TEST_F(RegistryTest, ProgramsAndSectionsKeepApart)
{
    Registry varnol = reg(u"Varnol"_s, u"Preferences"_s, u"Text1"_s);
    Registry pelkin = reg(u"Pelkin"_s, u"Preferences"_s, u"Text1"_s);
    Registry other = reg(u"Varnol"_s, u"UserInfo"_s, u"Text1"_s);
    varnol.Setting = u"GST"_s;
    varnol.RegSave();
    pelkin.RegGet();
    other.RegGet();
    EXPECT_EQ(pelkin.Setting, QString());
    EXPECT_EQ(other.Setting, QString());
    // The settings live in the test's own folder, never in the user's.
    EXPECT_TRUE(QFile::exists(AppContext::instance().settingsFile(u"Varnol"_s)));
    EXPECT_TRUE(AppContext::instance().settingsFile(u"Varnol"_s).startsWith(tempDir.path()));
}

TEST_F(RegistryTest, SharedObjectsAreOnePerSection)
{
    // One name returns one object, so fields set through a are seen through b, while another name
    // gives another object.
    Registry &a = AppContext::instance().sharedRegistry(u"RegInventoryDB"_s);
    a.Appname = u"Varnol"_s;
    a.Section = u"InventoryDB"_s;
    Registry &b = AppContext::instance().sharedRegistry(u"RegInventoryDB"_s);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b.Section, u"InventoryDB"_s);
    EXPECT_NE(&a, &AppContext::instance().sharedRegistry(u"RegInvoiceNumber"_s));
}

// A write that fails on a full disk is told once, stores nothing and leaves the file whole: the
// invoice number and the rest stay as they were.
TEST_F(RegistryTest, AFailedWriteIsToldOnceAndKeepsTheStoredSettingsWhole)
{
    Registry invoice = reg(u"Varnol"_s, u"InvoiceNumber"_s, u"InvoiceNumber"_s);
    invoice.Setting = u"1004"_s;
    invoice.RegSave();
    Registry source = reg(u"Varnol"_s, u"InventoryDB"_s, u"SourceFile"_s);
    source.Setting = u"/home/sam/Stock.VSF"_s;
    source.RegSave();
    const QByteArray before = bytesOf(settingsFile());
    // The size limit is the stored file's present size, so any save that makes the file longer
    // fails with "File too large". Inside the SettingsCommand the two saves share the one expected
    // message and commit returns false. The second expectMessage covers the save made on its own
    // afterwards.
    testsupport::runWithFileSizeLimit(before.size(), [&] {
        dialogs.expectMessage(settingsFailure(u"File too large"_s), ui::Buttons::OK, ui::Icon::Critical,
                              u"Varnol"_s);
        {
            SettingsCommand command;
            source.Setting = u"/home/sam/A much longer name for the stock list.VSF"_s;
            source.RegSave();
            invoice.Setting = u"1005"_s;
            invoice.RegSave();
            EXPECT_FALSE(command.commit());
        }
        // On its own a save is told at once.
        dialogs.expectMessage(settingsFailure(u"File too large"_s), ui::Buttons::OK, ui::Icon::Critical,
                              u"Varnol"_s);
        source.RegSave();
        dialogs.verify();
        Registry reader = reg(u"Varnol"_s, u"InventoryDB"_s, u"SourceFile"_s);
        reader.RegGet();
        // The failed saves left the stored path as it was.
        EXPECT_EQ(reader.Setting, u"/home/sam/Stock.VSF"_s);
    });
    // With the limit lifted, the file still holds, byte for byte, what it held before the failed
    // saves.
    EXPECT_EQ(bytesOf(settingsFile()), before);
    Registry reader = reg(u"Varnol"_s, u"InvoiceNumber"_s, u"InvoiceNumber"_s);
    reader.RegGet();
    EXPECT_EQ(reader.Setting, u"1004"_s);
}

// A settings folder that cannot be made (its parent is a file, which stops any writer).
TEST_F(RegistryTest, AnUnwritableSettingsFolderIsTold)
{
    makeSettingsUnwritable();
    dialogs.expectMessage(settingsFailure(u"Not a directory"_s), ui::Buttons::OK, ui::Icon::Critical,
                          u"Varnol"_s);
    Registry r = reg(u"Varnol"_s, u"UserInfo"_s, u"FirstName"_s);
    r.Setting = u"Sam"_s;
    r.RegSave();
    r.RegGet();
    // The save could not be stored, so reading back gives empty.
    EXPECT_EQ(r.Setting, QString());
}

// A damaged file is told at start and kept aside under a dated name, never read as settings nor
// written over; so is one damaged while the program runs, at the next save.
TEST_F(RegistryTest, ADamagedFileIsToldAndKeptAsideUntouched)
{
    // A readable section followed by 300 computed bytes, which the expected message treats as a
    // file that is not text.
    QByteArray garbage("[InvoiceNumber]\nInvoiceNumber=1004\n");
    for (int i = 0; i < 300; ++i) {
        garbage += char((i * 73 + 5) % 256);
    }
    put(settingsFile(), garbage);
    // The name the damaged file is expected to be kept under, beside the settings file.
    const QString kept = settingsFile() + u".damaged-2026-12-14"_s;
    const auto damagedText = [&](const QString &keptAs) -> QString {
        return u"The settings file\r\n"_s + settingsFile() +
               u"\r\nis damaged and cannot be read: The file is not text.\r\n\r\nIt was kept as "_s +
               QFileInfo(keptAs).fileName() +
               u" in the same folder, and Varnol starts with empty settings."_s;
    };
    dialogs.expectMessage(damagedText(kept), ui::Buttons::OK, ui::Icon::Exclamation, u"Varnol"_s);
    // The start check reports the damage and renames the file, so no settings file is left to be
    // read or written over.
    SettingsCommand::checkAtStart(u"Varnol"_s);
    dialogs.verify();
    EXPECT_EQ(bytesOf(kept), garbage);
    EXPECT_FALSE(QFile::exists(settingsFile()));

    Registry r = reg(u"Varnol"_s, u"UserInfo"_s, u"FirstName"_s);
    r.Setting = u"Sam"_s;
    r.RegSave();
    // The next save starts a fresh file holding only this value.
    EXPECT_EQ(bytesOf(settingsFile()), "[UserInfo]\nFirstName=Sam\n");

    put(settingsFile(), garbage);
    // Damage found at a later save: the first kept name is taken, so "-2" is added, and the save
    // then writes the new value to a fresh file.
    dialogs.expectMessage(damagedText(kept + u"-2"_s), ui::Buttons::OK, ui::Icon::Exclamation, u"Varnol"_s);
    r.Setting = u"Lee"_s;
    r.RegSave();
    EXPECT_EQ(bytesOf(kept + u"-2"_s), garbage);
    EXPECT_EQ(bytesOf(settingsFile()), "[UserInfo]\nFirstName=Lee\n");
}

} // namespace
