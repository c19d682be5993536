#include "shell/common/Registry.h"
#include "shell/common/AppContext.h"
#include "tests/support/TestProgram.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

class RegistryTest : public testsupport::ProgramTest {};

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
    Registry &a = AppContext::instance().sharedRegistry(u"RegInventoryDB"_s);
    a.Appname = u"Varnol"_s;
    a.Section = u"InventoryDB"_s;
    Registry &b = AppContext::instance().sharedRegistry(u"RegInventoryDB"_s);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b.Section, u"InventoryDB"_s);
    EXPECT_NE(&a, &AppContext::instance().sharedRegistry(u"RegInvoiceNumber"_s));
}

} // namespace
