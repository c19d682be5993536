/*
 * GoogleTest cases drive the contact form's Find command through the scripted dialogs of the
 * ContactsTest fixture. Find first asks for a search kind from 1 to 5 and then for the value or
 * values, and it shows a match in the bound boxes. For kinds 1 to 3 a browse prompt, rebuilt here
 * by browse(), lets the user step among the matches until the answer is no step. Kinds 4 and 5
 * only show the match. SetUp adds four contacts after the fixture's Doe and three correspondence
 * rows, so that matches and logged rows can be counted. The tests also check that Data1 keeps its
 * own record and that Update and Delete act on the contact shown.
 */
#include "components/data/widget/BoundGrid.h"
#include "components/data/widget/DataControl.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/UserInput.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace contactstest;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

// The kind question; its answer decides the text and title of the next prompt.
const QString kQuestion = u"(1) Company Name\r(2) First Name\r(3) Last Name\r(4) First and Last Name\r"
                          "(5) Phone Number\r\rCHOOSE A NUMERIC OPTION BETWEEN 1 AND 5"_s;
// Shown for a kind outside 1 to 5 or for an empty answer, with no search started.
const QString kInvalid = u"The number you have entered is invalid, or you have Cancelled the Search."_s;

// Builds the browse prompt for the match shown: names, the criteria built from the typed value,
// then the four step choices; for example, browse("Ann","Lee","Company = 'acme ltd'").
QString browse(const QString &first, const QString &last, const QString &criteria)
{
    return u"First: "_s + first + u"\rLast: "_s + last + u", \r"_s + criteria +
           u"\r\rChoose Numeric Option:\r[1 - FindFirst, 2 - FindLast, 3 - FindNext, 4 - FindPrevious]"_s;
}

class FindTest : public ContactsTest {
protected:
    void SetUp() override
    {
        ContactsTest::SetUp();
        // Ann and Bob share a company name in different letter case, and a company search must
        // match both; Pat's apostrophe checks how criteria are quoted.
        append(database, u"Contacts"_s,
               {contact(u"Ann"_s, u"Lee"_s, u"555 100-0001"_s, u"Acme Ltd"_s),
                contact(u"Cy"_s, u"Moe"_s, u"564 555-1111"_s, u"Beta Inc"_s),
                contact(u"Bob"_s, u"Ray"_s, u"555 100-0002"_s, u"ACME LTD"_s),
                contact(u"Pat"_s, u"O'Neil"_s, u"555 100-0003"_s, {})});
        // Ann gets one correspondence row and Pat two, so the grid's row count after a find shows
        // whose rows are loaded.
        append(database, u"Correspondence"_s,
               {logged(u"Ann"_s, u"Lee"_s, 0, u"/a.VTS"_s), logged(u"Pat"_s, u"O'Neil"_s, 1, u"/p1.rtf"_s),
                logged(u"Pat"_s, u"O'Neil"_s, 1, u"/p2.rtf"_s)});
    }

    // Queues the kind question answered with kind.
    void ask(const QString &kind) { dialogs.expectInput(kQuestion, u"Search by ...?"_s, kind); }
};

TEST_F(FindTest, CompanySearchBrowsesTheMatchesInItsOrder)
{
    frmDocument &w = load();
    const QString criteria = u"Company = 'acme ltd'"_s;
    ask(u"1"_s);
    // The typed value is trimmed but keeps its case in the criteria: 'acme ltd'.
    dialogs.expectInput(u"Enter the Company Name"_s, u"Company Name Search"_s, u"  acme ltd "_s);
    // Answer 3 (next) moves to Bob, and 3 again finds none and stays on Bob. Then 2 (last) stays
    // on Bob, 41 goes back to Ann as 4 (previous) would, and x ends browsing on Ann.
    dialogs.expectInput(browse(u"Ann"_s, u"Lee"_s, criteria), u"Varnol"_s, u"3"_s);
    dialogs.expectInput(browse(u"Bob"_s, u"Ray"_s, criteria), u"Varnol"_s, u"3"_s);
    dialogs.expectMessage(u"No match--returning to current record."_s, Buttons::OK, Icon::None, u"Varnol"_s);
    dialogs.expectInput(browse(u"Bob"_s, u"Ray"_s, criteria), u"Varnol"_s, u"2"_s);
    dialogs.expectInput(browse(u"Bob"_s, u"Ray"_s, criteria), u"Varnol"_s, u"41"_s);
    dialogs.expectInput(browse(u"Ann"_s, u"Lee"_s, criteria), u"Varnol"_s, u"x"_s);
    w.cmdFind_Click();
    EXPECT_EQ(w.txtFirst()->text(), u"Ann"_s);
    EXPECT_EQ(w.txtCompany()->text(), u"Acme Ltd"_s);
    // The stored phone "555 100-0001" shows through the mask as "(555) 100-0001".
    EXPECT_EQ(w.mskPhone()->text(), u"(555) 100-0001"_s);
    // The grid holds Ann's single correspondence row.
    EXPECT_EQ(w.TDBGrid1()->rowCount(), 1);
    EXPECT_TRUE(w.Searching());
    // Data1 stays on its own record; moving it shows its next one and writes nothing.
    EXPECT_EQ(w.Data1()->recordset()->field(u"Last"_s).toString(), u"Doe"_s);
    w.Data1()->MoveNext();
    // Moving Data1 ends the search state; txtFirst shows Ann because Ann is the record after Doe.
    EXPECT_FALSE(w.Searching());
    EXPECT_EQ(w.txtFirst()->text(), u"Ann"_s);
    // Both Acme contacts keep their own spelling and Doe keeps its company, so neither the find
    // nor the move wrote anything.
    EXPECT_EQ(scalar(database, u"SELECT count(*) FROM Contacts WHERE Company = 'Acme Ltd'"_s).toInt(), 2);
    EXPECT_EQ(scalar(database, u"SELECT Company FROM Contacts WHERE Last = 'Doe'"_s).toString(),
              u"Bogus Test Ltd."_s);
}

TEST_F(FindTest, NamesPhonesAndWhatIsNotFound)
{
    frmDocument &w = load();
    // First and last name: shown only; an apostrophe is a character like another.
    ask(u"4"_s);
    dialogs.expectInput(u"Enter Client's First Name"_s, u"First and Last Name Search"_s, u"pat"_s);
    dialogs.expectInput(u"Enter Client's Last Name"_s, u"First and Last Name Search"_s, u"o'neil"_s);
    w.cmdFind_Click();
    EXPECT_EQ(w.txtLast()->text(), u"O'Neil"_s);
    // The grid holds Pat's two correspondence rows.
    EXPECT_EQ(w.TDBGrid1()->rowCount(), 2);

    // "5 please" is taken as kind 5; the phone number must match as stored.
    ask(u"5 please"_s);
    dialogs.expectInput(u"Enter Client's Phone Number"_s, u"Phone Number Search"_s, u"564 555-1111"_s);
    w.cmdFind_Click();
    EXPECT_EQ(w.txtFirst()->text(), u"Cy"_s);

    // Not found: the criteria are said and the boxes keep the contact shown.
    ask(u"3"_s);
    // "Mo" does not find "Moe": the value is compared whole, not as a prefix.
    dialogs.expectInput(u"Enter Client's Last Name"_s, u"Last Name Search"_s, u"Mo"_s);
    dialogs.expectMessage(u"No records found with Last = 'Mo'."_s, Buttons::OK, Icon::None, u"Varnol"_s);
    w.cmdFind_Click();
    EXPECT_EQ(w.txtFirst()->text(), u"Cy"_s);

    // An empty value, or an empty last name of kind 4, ends the search without a word.
    ask(u"2"_s);
    dialogs.expectInput(u"Enter Client's First Name"_s, u"First Name Search"_s, u"   "_s);
    w.cmdFind_Click();
    // "3.5" leads to the kind 4 prompts for first and last name.
    ask(u"3.5"_s);
    dialogs.expectInput(u"Enter Client's First Name"_s, u"First and Last Name Search"_s, u"Cy"_s);
    dialogs.expectInput(u"Enter Client's Last Name"_s, u"First and Last Name Search"_s, QString());
    w.cmdFind_Click();
    EXPECT_EQ(w.txtFirst()->text(), u"Cy"_s);

    // Each of 0, 6 and an empty answer gives the invalid message and leaves Searching false.
    for (const QString &answer : {u"0"_s, u"6"_s, QString()}) {
        ask(answer);
        dialogs.expectMessage(kInvalid, Buttons::OK, Icon::Exclamation, u"Varnol"_s);
        w.cmdFind_Click();
        EXPECT_FALSE(w.Searching());
    }
}

// Find ignores the letter case of every alphabet (the accents count), the same under any
// desktop language, and steps among the matches in the record set's order.
TEST_F(FindTest, FindIgnoresTheCaseOfEveryAlphabet)
{
    // The new rows mix accented Latin, Czech, Greek ending in a capital sigma, and a last name
    // starting with I.
    append(database, u"Contacts"_s,
           {contact(u"Jos\u00e9"_s, u"Lef\u00e8vre"_s, u"555 100-0004"_s, u"Caf\u00e9 \u00c9toile"_s),
            contact(u"Zde\u0148ka"_s, u"\u010cESK\u00dd"_s, u"555 100-0005"_s, u"CAF\u00c9 \u00c9TOILE"_s),
            contact(u"Nikos"_s, u"\u03a0\u0391\u03a0\u0391\u0394\u038c\u03a0\u039f\u03a5\u039b\u039f\u03a3"_s,
                    u"555 100-0006"_s),
            contact(u"Ivan"_s, u"Irmak"_s, u"555 100-0007"_s)});
    const QLocale desktop;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    frmDocument &w = load();
    // The window must be active for the real mouse click that find() sends to the button.
    ASSERT_TRUE(testsupport::activateWindow(&w));
    const auto find = [&] { testsupport::click(w.cmdFind()); };

    // Company: the two spellings of one name, in the record set's order.
    const QString company = u"Company = 'caf\u00e9 \u00e9toile'"_s;
    ask(u"1"_s);
    dialogs.expectInput(u"Enter the Company Name"_s, u"Company Name Search"_s, u"caf\u00e9 \u00e9toile"_s);
    // Zdeňka, added after José, comes first, so the order is the record set's and not the
    // insertion order. Then 3 moves to José, 3 again finds none, 4 goes back to Zdeňka, and an
    // empty answer ends there.
    dialogs.expectInput(browse(u"Zde\u0148ka"_s, u"\u010cESK\u00dd"_s, company), u"Varnol"_s, u"3"_s);
    dialogs.expectInput(browse(u"Jos\u00e9"_s, u"Lef\u00e8vre"_s, company), u"Varnol"_s, u"3"_s);
    dialogs.expectMessage(u"No match--returning to current record."_s, Buttons::OK, Icon::None, u"Varnol"_s);
    dialogs.expectInput(browse(u"Jos\u00e9"_s, u"Lef\u00e8vre"_s, company), u"Varnol"_s, u"4"_s);
    dialogs.expectInput(browse(u"Zde\u0148ka"_s, u"\u010cESK\u00dd"_s, company), u"Varnol"_s, QString());
    find();
    EXPECT_EQ(w.txtFirst()->text(), u"Zde\u0148ka"_s);

    struct Case {
        QString typed;
        QString first; // of the contact found; "" for none
        QString last;
    };
    const QString greek = u"\u03a0\u0391\u03a0\u0391\u0394\u038c\u03a0\u039f\u03a5\u039b\u039f\u03a3"_s;
    const QList<Case> lastNames{
        {u"\u010desk\u00fd"_s, u"Zde\u0148ka"_s, u"\u010cESK\u00dd"_s},
        {u"LEF\u00c8VRE"_s, u"Jos\u00e9"_s, u"Lef\u00e8vre"_s},
        // Every letter beyond ASCII, the final sigma typed as such.
        {u"\u03c0\u03b1\u03c0\u03b1\u03b4\u03cc\u03c0\u03bf\u03c5\u03bb\u03bf\u03c2"_s, u"Nikos"_s, greek},
        // "I" is the capital of "i" here, whatever the desktop's language.
        {u"IRMAK"_s, u"Ivan"_s, u"Irmak"_s},
        {u"irmak"_s, u"Ivan"_s, u"Irmak"_s},
        // Case only: an accent is a letter of its own.
        {u"cesky"_s, QString(), QString()},
    };
    // Each case asks for kind 3 and expects either the browse prompt, ended at once by an empty
    // answer, or the not-found message with the criteria as typed.
    for (const Case &c : lastNames) {
        ask(u"3"_s);
        dialogs.expectInput(u"Enter Client's Last Name"_s, u"Last Name Search"_s, c.typed);
        const QString criteria = u"Last = '"_s + c.typed + u'\'';
        if (c.first.isEmpty()) {
            dialogs.expectMessage(u"No records found with "_s + criteria + u'.', Buttons::OK, Icon::None,
                                  u"Varnol"_s);
        } else {
            dialogs.expectInput(browse(c.first, c.last, criteria), u"Varnol"_s, QString());
        }
        find();
        if (!c.first.isEmpty()) {
            // Prints the typed text when a case fails.
            EXPECT_EQ(w.txtFirst()->text(), c.first) << c.typed.toStdString();
        }
    }
    // Restoring the default locale keeps later tests off the Turkish rules.
    QLocale::setDefault(desktop);
}

TEST_F(FindTest, UpdateAndDeleteAfterAFindActOnTheContactShown)
{
    frmDocument &w = load();
    ask(u"3"_s);
    dialogs.expectInput(u"Enter Client's Last Name"_s, u"Last Name Search"_s, u"ray"_s);
    // The empty browse answer stops on Bob Ray.
    dialogs.expectInput(browse(u"Bob"_s, u"Ray"_s, u"Last = 'ray'"_s), u"Varnol"_s, QString());
    w.cmdFind_Click();
    w.txtTitle()->setText(u"Buyer"_s);
    // Update writes the boxes to the contact found rather than to Doe, where Data1 was, and moves
    // Data1's record set to Ray.
    w.cmdUpdate_Click();
    EXPECT_EQ(scalar(database, u"SELECT Title FROM Contacts WHERE Last = 'Ray'"_s).toString(), u"Buyer"_s);
    EXPECT_TRUE(scalar(database, u"SELECT Title FROM Contacts WHERE Last = 'Doe'"_s).isNull());
    EXPECT_EQ(w.Data1()->recordset()->field(u"Last"_s).toString(), u"Ray"_s);

    // Data1 goes back to Doe first, so the delete below must follow the find and not Data1's
    // position.
    w.Data1()->MoveFirst();
    ask(u"2"_s);
    dialogs.expectInput(u"Enter Client's First Name"_s, u"First Name Search"_s, u"Cy"_s);
    dialogs.expectInput(browse(u"Cy"_s, u"Moe"_s, u"First = 'Cy'"_s), u"Varnol"_s, QString());
    w.cmdFind_Click();
    dialogs.expectMessage(
        u"Are you sure you want to delete this client and all records pertaining to him/her?"_s,
        Buttons::YesNo, Icon::None, u"Varnol"_s, Answer::Yes);
    w.cmdDelete_Click();
    // Only Cy is gone; rowid order lists the rest in the order they were added.
    EXPECT_EQ(column(database, u"SELECT First FROM Contacts ORDER BY rowid"_s),
              (QStringList{u"John"_s, u"Ann"_s, u"Bob"_s, u"Pat"_s}));
}

} // namespace
