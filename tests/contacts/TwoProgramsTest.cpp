// Two programs on one contact database, each a process of its own (forked from a test that never
// runs the program itself, so that each starts without threads).

#include "components/data/widget/DataControl.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/ChildProcess.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace contactstest;

namespace {

class TwoProgramsTest : public ContactsTest {};

// Two programs on one file, each a process of its own: the contacts window stays open in one while
// the other adds a contact and quits. Neither takes the file from under the other.
TEST_F(TwoProgramsTest, AnotherProgramAddingAContactAndQuittingLosesNothing)
{
    append(database, u"Contacts"_s, {contact(u"Ann"_s, u"Lee"_s)});
    testsupport::ChildRun shown([this](testsupport::ChildRun &run) {
        frmDocument &w = load();
        w.Data1()->MoveLast();
        ASSERT_EQ(w.txtFirst()->text(), u"Ann"_s);
        run.pause();
        w.txtCompany()->setText(u"Lee Ltd."_s);
        w.cmdUpdate_Click();
        w.close();
        dialogs.verify();
    });
    ASSERT_TRUE(shown.waitUntilPaused());
    const int adder = testsupport::runInChild([this] {
        frmDocument &w = load();
        w.cmdAdd_Click();
        w.txtFirst()->setText(u"Bea"_s);
        w.txtLast()->setText(u"New"_s);
        w.mskPhone()->setText(u"5550001111"_s);
        w.cmdUpdate_Click();
        EXPECT_FALSE(w.Adding());
        w.close();
        dialogs.verify();
    });
    EXPECT_EQ(adder, 0);
    shown.resume();
    EXPECT_EQ(shown.finish(), 0);

    EXPECT_EQ(column(database, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
    EXPECT_EQ(column(database, u"SELECT First || ':' || ifnull(Company, '-') FROM Contacts ORDER BY rowid"_s),
              (QStringList{u"John:Bogus Test Ltd."_s, u"Ann:Lee Ltd."_s, u"Bea:-"_s}));
}

} // namespace
