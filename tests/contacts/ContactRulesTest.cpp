/*
 * Unit-tests the window-free rules behind the contacts window. It covers the key filters of the
 * name, e-mail and postal-code boxes, how a masked phone box becomes stored text and bare digits,
 * and which addresses become a mailto URL. It also covers the key-sequence detector, how typed
 * search and browse answers are read and turned into a parameterised condition, and which
 * column/value pairs a correspondence row gets for each kind. Each test runs a table of cases
 * through one free function and streams the input with each assertion, so a failure names its
 * case.
 */
#include "contacts/ContactRules.h"
#include "contacts/ContactSearch.h"
#include "contacts/CorrespondenceLog.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ContactRulesTest, KeyFiltersOfTheContactBoxes)
{
    struct Case {
        // Maps a typed character code to the code the box keeps; a filter drops a key by returning
        // 0.
        int (*filter)(int);
        QChar typed;
        QChar kept; // null: discarded
    };
    // A default-constructed QChar has code 0, so it matches a filter's result for a dropped key.
    const QChar none;
    // The name filter keeps letters of any script, a combining mark (U+0301), both apostrophes,
    // blank, hyphen, period and control code 8 (backspace). It drops digits, comma, no-break space
    // and escape (27). The e-mail filter lowers capitals and drops blank, parentheses and accented
    // letters, but passes carriage return (13). The postal-code filter raises small letters and
    // lets control codes through.
    const QList<Case> cases{
        {contacts::filterNameKey, u'a', u'a'},
        {contacts::filterNameKey, u'Z', u'Z'},
        {contacts::filterNameKey, u'\'', u'\''},
        {contacts::filterNameKey, u'\u2019', u'\u2019'},
        {contacts::filterNameKey, u' ', u' '},
        {contacts::filterNameKey, u'-', u'-'},
        {contacts::filterNameKey, u'.', u'.'},
        {contacts::filterNameKey, u'\u00e9', u'\u00e9'},
        {contacts::filterNameKey, u'\u010c', u'\u010c'},
        {contacts::filterNameKey, u'\u0416', u'\u0416'},
        {contacts::filterNameKey, u'\u0301', u'\u0301'},
        {contacts::filterNameKey, u'7', none},
        {contacts::filterNameKey, u',', none},
        {contacts::filterNameKey, u'\u00a0', none},
        {contacts::filterNameKey, QChar(8), QChar(8)},
        {contacts::filterNameKey, QChar(27), none},
        {contacts::filterEMailKey, u'A', u'a'},
        {contacts::filterEMailKey, u'@', u'@'},
        {contacts::filterEMailKey, u'.', u'.'},
        {contacts::filterEMailKey, u'-', u'-'},
        {contacts::filterEMailKey, u'_', u'_'},
        {contacts::filterEMailKey, u'+', u'+'},
        {contacts::filterEMailKey, u'~', u'~'},
        {contacts::filterEMailKey, u'\'', u'\''},
        {contacts::filterEMailKey, u' ', none},
        {contacts::filterEMailKey, u'(', none},
        {contacts::filterEMailKey, u'\u00e9', none},
        {contacts::filterEMailKey, QChar(13), QChar(13)},
        {contacts::filterPostalCodeKey, u'k', u'K'},
        {contacts::filterPostalCodeKey, u' ', u' '},
        {contacts::filterPostalCodeKey, u'1', u'1'},
        {contacts::filterPostalCodeKey, QChar(27), QChar(27)},
    };
    for (const Case &c : cases) {
        // unicode() turns the null kept value into 0, the same code a filter returns for a
        // discarded key.
        EXPECT_EQ(c.filter(c.typed.unicode()), c.kept.unicode()) << QString(c.typed).toStdString();
    }
}

TEST(ContactRulesTest, PhoneNumbersAreKeptInTwelveCharacters)
{
    struct Case {
        QString box;
        QString stored;
    };
    // The stored text drops the parentheses, every placeholder and any separator left after the
    // last digit. For example, "(564) 555-____" keeps "564 555" and "(56_) ___-____" keeps "56". A
    // box holding only placeholders, or only the mask's punctuation, stores the empty string.
    for (const Case &c :
         {Case{u"(564) 555-5655"_s, u"564 555-5655"_s}, Case{u"(564) 555-____"_s, u"564 555"_s},
          Case{u"(56_) ___-____"_s, u"56"_s}, Case{u"(___) ___-____"_s, u""_s}, Case{u"() -"_s, u""_s}}) {
        EXPECT_EQ(contacts::phoneStoredText(c.box), c.stored) << c.box.toStdString();
        // A full number such as "564 555-5655" is 3 + 1 + 3 + 1 + 4 = 12 characters, so no stored
        // form is longer.
        EXPECT_LE(c.stored.size(), 12);
    }
    EXPECT_EQ(contacts::phoneDigits(u"564 555-5655"_s), u"5645555655"_s);
    // Only digits are kept, at most ten: "+1 (564) 555-5655 ext 9" holds the digits
    // 1,564,555,5655,9, and the first ten give 1564555565.
    EXPECT_EQ(contacts::phoneDigits(u"+1 (564) 555-5655 ext 9"_s), u"1564555565"_s);
}

TEST(ContactRulesTest, MailtoAddressesHoldOnlyWhatAnAddressMayHold)
{
    struct Case {
        QString address;
        QString url; // empty: refused
    };
    // Characters allowed before the @ but special in a URL are percent-encoded, so ? becomes %3F
    // and & becomes %26. No URL is made for a query after the domain, a blank, a second @, an
    // empty side of the @, an empty domain label between two dots, a non-ASCII letter or a line
    // break.
    const QList<Case> cases{
        {u"lee@example.com"_s, u"mailto:lee@example.com"_s},
        {u"o'neil+quotes@mail.example.ca"_s, u"mailto:o'neil+quotes@mail.example.ca"_s},
        {u"a?b&c@example.com"_s, u"mailto:a%3Fb%26c@example.com"_s},
        {u"lee@example.com?body=hello"_s, {}},
        {u"lee@example.com&cc=boss@example.com"_s, {}},
        {u"lee example@example.com"_s, {}},
        {u"lee@@example.com"_s, {}},
        {u"@example.com"_s, {}},
        {u"lee@"_s, {}},
        {u"lee@exa..mple.com"_s, {}},
        {u"l\u00e9e@example.com"_s, {}},
        {u"lee@example.com\r\nBcc: x@y.z"_s, {}},
    };
    for (const Case &c : cases) {
        const std::optional<QUrl> url = contacts::mailtoUrl(c.address);
        // toEncoded gives the percent-encoded form that leaves the program; a refused address
        // compares as an empty string.
        EXPECT_EQ(url ? QString::fromLatin1(url->toEncoded()) : QString(), c.url) << c.address.toStdString();
    }
}

TEST(ContactRulesTest, TheKeySequenceMustBeTypedWhole)
{
    contacts::EGG egg;
    // Feeds each character to Char as a code and keeps only the last answer, so the lambda says
    // whether the final key completed the sequence.
    auto type = [&egg](const char *keys) {
        bool shown = false;
        for (const char *k = keys; *k != 0; ++k) {
            shown = egg.Char(static_cast<unsigned char>(*k));
        }
        return shown;
    };
    // The nine keys in order make Char report true on the last one.
    EXPECT_TRUE(type("356153631"));
    // The notice does not empty the window of keys; one more key moves it on.
    EXPECT_FALSE(type("3"));
    // An extra key before the sequence does no harm: only the most recent keys count.
    EXPECT_TRUE(type("1356153631"));
    // A key between (a letter, a digit not in the sequence, the keypad's 3) starts it again.
    EXPECT_FALSE(type("35615A3631"));
    // Half the sequence, then the code 99, then the rest: the code between the halves stops the
    // two parts from joining into a match.
    EXPECT_FALSE(type("356153"));
    EXPECT_FALSE(egg.Char(99));
    EXPECT_FALSE(type("631"));
    // An extra digit inside the sequence also breaks it.
    EXPECT_FALSE(type("3561853631"));
}

TEST(ContactRulesTest, SearchAnswers)
{
    struct Case {
        QString answer;
        int kind;
    };
    // searchKindOf reads a leading number and rounds it to the nearest whole, with halves going to
    // the even one: 2.5 gives 2, 3.5 gives 4 and 0.6 gives 1. Trailing text and blanks around the
    // number are ignored. Only 1 to 5 are kinds; zero, six, negatives, empty text, text with no
    // number and a number too large to convert all give 0.
    for (const Case &c :
         {Case{u"1"_s, 1}, Case{u"2.5"_s, 2}, Case{u"3.5"_s, 4}, Case{u"0.6"_s, 1}, Case{u"3abc"_s, 3},
          Case{u" 5 "_s, 5}, Case{u"0"_s, 0}, Case{u"6"_s, 0}, Case{u""_s, 0}, Case{u"-1"_s, 0},
          Case{u"abc"_s, 0}, Case{u"99999999999999999999"_s, 0}}) {
        EXPECT_EQ(contacts::searchKindOf(c.answer), c.kind) << c.answer.toStdString();
    }
    // browseStepOf reads only the first character as a digit: "12" gives 1, and a leading blank
    // gives 0.
    for (const Case &c :
         {Case{u"12"_s, 1}, Case{u"4"_s, 4}, Case{u"x"_s, 0}, Case{u""_s, 0}, Case{u" 3"_s, 0}}) {
        EXPECT_EQ(contacts::browseStepOf(c.answer), c.kind) << c.answer.toStdString();
    }
    // Kind 4 searches by first and last name together; the display text quotes the values as
    // typed.
    const contacts::SearchCriteria both =
        contacts::criteriaFor(contacts::searchKind(4), {u"Pat"_s, u"O'Neil"_s});
    EXPECT_EQ(both.text, u"First = 'Pat' AND Last = 'O'Neil'"_s);
    EXPECT_TRUE(both.criteria.params.contains(u"Pat"_s));
    EXPECT_TRUE(both.criteria.params.contains(u"O'Neil"_s));
    // The names travel as bound parameters, so the apostrophe in O'Neil never enters the SQL
    // condition.
    EXPECT_FALSE(both.criteria.condition.contains(u"O'Neil"_s));
}

TEST(ContactRulesTest, LogRowsOfEachKind)
{
    const QDate day(2026, 12, 14);
    using Row = std::vector<std::pair<QString, QVariant>>;
    // A quote row (kind 0) holds the names, the kind, the day formatted as month
    // abbreviation/day/year, and the path with a NOSALE mark. It has no Via or Regarding.
    EXPECT_EQ(contacts::logRowValues(0, u"/d/q.VTS"_s, u"Ann"_s, u"Lee"_s, day, false),
              (Row{{u"First"_s, u"Ann"_s},
                   {u"Last"_s, u"Lee"_s},
                   {u"Quote/Letter"_s, 0},
                   {u"Date"_s, u"Dec/14/2026"_s},
                   {u"Path/FileName"_s, u"/d/q.VTS"_s},
                   {u"SaleIndicator"_s, u"NOSALE"_s}}));
    // A letter sent by e-mail (kind 1, flag true) adds Via and repeats the path under Regarding,
    // and carries no sale mark.
    EXPECT_EQ(contacts::logRowValues(1, u"/d/l.rtf"_s, u"Ann"_s, u"Lee"_s, day, true),
              (Row{{u"First"_s, u"Ann"_s},
                   {u"Last"_s, u"Lee"_s},
                   {u"Quote/Letter"_s, 1},
                   {u"Via"_s, u"E-Mail"_s},
                   {u"Regarding"_s, u"/d/l.rtf"_s},
                   {u"Date"_s, u"Dec/14/2026"_s},
                   {u"Path/FileName"_s, u"/d/l.rtf"_s}}));
    // Kind 3 has no confirmation text.
    EXPECT_EQ(contacts::logConfirmation(3), QString());
}

} // namespace
