/*
 * Checks the letter window's form letters, its template and its mail merge. Each form-letter menu
 * puts a letter in front of the existing text, with numbered merge fields for the date, the client
 * and the user; the template writes those values as plain text instead. MailMerge replaces fields
 * 1 to 7 with the contact, the user or today's date and leaves other numbers as text. The last
 * tests drive keys and clicks to show that a field cannot be typed into and that text typed beside
 * a field stays outside the merged value.
 */
#include "letter/FormLetters.h"
#include "tests/letter/LetterFixture.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QTextBlock>

using namespace lettertest;
using letter::FormLetter;

namespace {

// The merge fields of the letter in document order: number and text.
QStringList fields(richtext::RichTextControl &control)
{
    // The walk starts at the top; the first FIND_NTAG gets 1 while no field is held and later
    // calls get 0, and each call leaves the next field selected with its number in TagNumber.
    QStringList found;
    control.setSelectionStart(0);
    // A number of 0 means no further field was found; the guard stops the loop after 100 steps if
    // the search never comes back empty.
    for (int guard = 0; guard < 100; ++guard) {
        richtext::FIND_NTAG(control, 0, control.TagNumber() == 0 ? 1 : 0);
        const int n = control.TagNumber();
        if (n == 0) {
            break;
        }
        found.append(QString::number(n) + u':' + control.SelectedText());
    }
    // Releasing the field and moving the caret back to the start leave the letter as a following
    // step expects it.
    control.setTagNumber(0);
    control.setSelectionStart(0);
    return found;
}

QStringList lines(richtext::RichTextControl &control)
{
    // Text() puts CR LF between paragraphs, so each paragraph becomes one entry and an empty
    // paragraph becomes "".
    return control.Text().split(u"\r\n"_s);
}

class FormLetters : public LetterTest {};

TEST_F(FormLetters, EachLetterInBothVariantsHasItsHeadingFieldsAndClosing)
{
    const struct {
        const char *menu;
        bool enclosures;
    } letters[] = {{"mnuFormLetterInto", false},
                   {"mnuFormLettersInquiry", false},
                   {"mnuFormLettersQuote", true},
                   {"mnuFormLettersResponse", false},
                   {"mnuFormLettersThankYou", false}};
    for (const auto &l : letters) {
        for (const bool company : {true, false}) {
            SCOPED_TRACE(std::string(l.menu) + (company ? " with company" : " without company"));
            // The heading follows whether Company is empty, not whether it holds visible text.
            contacts.contact.Company = company ? u" "_s : QString(); // one blank counts as a company
            letterText().ClearDocument();
            trigger(QString::fromLatin1(l.menu));
            // The fields come in document order 7, 2, 3, 1, 4, 5, 6; without a company, the title
            // (3) and company (1) fields are dropped.
            const QStringList expectFields =
                company ? QStringList{u"7:TodaysDate "_s, u"2:CLIENT'S NAME "_s, u"3:CLIENT'S TITLE "_s,
                                      u"1:COMPANY "_s,    u"4:ADDRESS "_s,       u"5:FIRSTNAME "_s,
                                      u"6:YOUR NAME "_s}
                        : QStringList{u"7:TodaysDate "_s, u"2:CLIENT'S NAME "_s, u"4:ADDRESS "_s,
                                      u"5:FIRSTNAME "_s, u"6:YOUR NAME "_s};
            EXPECT_EQ(fields(letterText()), expectFields);
            const QStringList text = lines(letterText());
            const QStringList heading =
                company ? QStringList{u"TodaysDate "_s,
                                      u""_s,
                                      u"CLIENT'S NAME "_s,
                                      u"CLIENT'S TITLE "_s,
                                      u"COMPANY "_s,
                                      u"ADDRESS "_s,
                                      u""_s,
                                      u"Dear FIRSTNAME :"_s,
                                      u""_s}
                        : QStringList{u"TodaysDate "_s,      u""_s, u"CLIENT'S NAME "_s, u"ADDRESS "_s, u""_s,
                                      u"Dear FIRSTNAME :"_s, u""_s};
            EXPECT_EQ(text.mid(0, heading.size()), heading);
            // The closing must come after the heading, so its index is above 0; it is followed by
            // two blank lines and the user-name field.
            const qsizetype sincerely = text.indexOf(u"Sincerely, "_s);
            ASSERT_GT(sincerely, 0);
            EXPECT_EQ(text.mid(sincerely, 4), (QStringList{u"Sincerely, "_s, u""_s, u""_s, u"YOUR NAME "_s}));
            EXPECT_EQ(text.contains(u"Enclosures "_s), l.enclosures);
            // The font is checked on the selection the letter leaves behind.
            EXPECT_EQ(letterText().SelectionFontName(), u"Times New Roman"_s);
        }
    }
}

TEST_F(FormLetters, AFormLetterGoesInFrontOfTheTextAlreadyThere)
{
    letterText().setText(u"Old text"_s);
    trigger(u"mnuFormLettersQuote"_s);
    // Each letter goes in at the start, so the thank-you letter, inserted second, ends up ahead of
    // the quote letter and the old text ends up last.
    trigger(u"mnuFormLettersThankYou"_s);
    const QString text = letterText().Text();
    EXPECT_TRUE(text.endsWith(u"Old text"_s));
    EXPECT_LT(text.indexOf(u"Thank you for choosing"_s), text.indexOf(u"Enclosed are our recommendations"_s));
}

TEST_F(FormLetters, TheTemplateReplacesTheLetterWithTheContactAndTheUser)
{
    letterText().setText(u"Old text"_s);
    // The template replaces the old text with values already filled in, so no merge field is left.
    trigger(u"mnuEditInsertTemplate"_s);
    EXPECT_EQ(lines(letterText()),
              (QStringList{u"Dec/14/2026"_s, u""_s, u"Ann Lee"_s, u"Director"_s, u"Acme Tools"_s,
                           u"12 Harbour Road"_s, u"Suite 4"_s, u"Springfield, IL"_s, u"USA  62701"_s, u""_s,
                           u"Dear Ann:"_s, u""_s, u""_s, u"Sincerely,"_s, u""_s, u""_s, u"John Smith"_s}));
    EXPECT_TRUE(fields(letterText()).isEmpty());

    // Without company: no title line, whatever the title holds; no second address line.
    contacts.contact.Company.clear();
    contacts.contact.Address2.clear();
    trigger(u"mnuEditInsertTemplate"_s);
    EXPECT_EQ(lines(letterText()).mid(0, 7),
              (QStringList{u"Dec/14/2026"_s, u""_s, u"Ann Lee"_s, u"12 Harbour Road"_s, u"Springfield, IL"_s,
                           u"USA  62701"_s, u""_s}));

    // No contact database open: every box empty.
    contacts.contact = ContactShown{};
    user.details = UserDetails{};
    trigger(u"mnuEditInsertTemplate"_s);
    EXPECT_EQ(lines(letterText()),
              (QStringList{u"Dec/14/2026"_s, u""_s, u" "_s, u""_s, u", "_s, u"  "_s, u""_s, u"Dear :"_s,
                           u""_s, u""_s, u"Sincerely,"_s, u""_s, u""_s, u" "_s}));
}

TEST_F(FormLetters, MailMergeFillsEveryFieldFromTheContactTheUserAndToday)
{
    struct Case {
        const char *name;
        QString address2;
        QString userTitle;
        QStringList address;
        QStringList signature;
    };
    const Case cases[] = {
        {"two address lines, user title",
         u"Suite 4"_s,
         u"Account Manager"_s,
         {u"12 Harbour Road"_s, u"Suite 4"_s, u"Springfield, IL"_s, u"USA   62701"_s},
         {u"John Smith"_s, u"Account Manager"_s}},
        {"one address line, no user title",
         QString(),
         QString(),
         {u"12 Harbour Road"_s, u"Springfield, IL"_s, u"USA   62701"_s},
         {u"John Smith"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        contacts.contact.Address2 = c.address2;
        user.details.Title = c.userTitle;
        letterText().ClearDocument();
        trigger(u"mnuFormLettersInquiry"_s);
        window().toolbarButton(u"MailMerge"_s);
        const QStringList text = lines(letterText());
        QStringList heading{u"Dec/14/2026"_s, u""_s, u"Ann Lee"_s, u"Director"_s, u"Acme Tools"_s};
        heading += c.address;
        heading += QStringList{u""_s, u"Dear Ann:"_s, u""_s};
        EXPECT_EQ(text.mid(0, heading.size()), heading);
        const qsizetype sincerely = text.indexOf(u"Sincerely, "_s);
        ASSERT_GT(sincerely, 0);
        // The user's name is three lines below "Sincerely, ", after two blank lines; the user's
        // title follows only when it is set.
        EXPECT_EQ(text.mid(sincerely + 3, c.signature.size()), c.signature);
    }
    // A letter without fields is left as it was; a letter's own field numbers above 7 keep their text.
    letterText().ClearDocument();
    // Field 9 is outside 1 to 7 and keeps its text; the two adjacent fields numbered 5 each become
    // the first name, giving "AnnAnn".
    ASSERT_TRUE(letterText().InsertRtf(u"\\ATXnt9 NINE \\ATXnt0 and \\ATXnt5 A\\ATXnt5 B\\ATXnt0 "_s));
    window().toolbarButton(u"MailMerge"_s);
    EXPECT_EQ(letterText().Text(), u"NINE and AnnAnn"_s);
}

TEST_F(FormLetters, MergeFieldsCannotBeTypedIntoOrClickedApart)
{
    showAndType(QString());
    ASSERT_TRUE(letterText().InsertRtf(u"Dear \\ATXnt5 FIRSTNAME \\ATXnt0 :"_s));
    // The caret in the field selects it; a key is dropped and the caret lands after the field.
    letterText().setSelectionStart(0);
    // This selects field 5; the X is dropped and the caret moves to 15, that is 5 for "Dear " plus
    // 10 for "FIRSTNAME ".
    richtext::FIND_NTAG(letterText(), 0, 1);
    ASSERT_EQ(letterText().TagNumber(), 5);
    QTest::keyClick(keyTarget(), Qt::Key_X);
    EXPECT_EQ(letterText().Text(), u"Dear FIRSTNAME :"_s);
    EXPECT_EQ(letterText().SelectionStart(), 15);
    EXPECT_EQ(letterText().TagNumber(), 0);

    // A click in the field: the caret goes to its end, the field is released.
    QTextCursor inside = letterText().textCursor();
    // Position 8 lies inside the field; the click moves the caret to the field's end at 15, with
    // nothing selected.
    inside.setPosition(8);
    QTest::mouseClick(letterText().viewport(), Qt::LeftButton, {}, letterText().cursorRect(inside).center());
    EXPECT_EQ(letterText().SelectionStart(), 15);
    EXPECT_EQ(letterText().SelectionLength(), 0);
    EXPECT_EQ(letterText().TagNumber(), 0);
}

TEST_F(FormLetters, TextTypedRightAfterAFieldStaysOutOfItsMerge)
{
    contacts.contact.First = u"Jiří"_s;
    contacts.contact.Last = u"Dvořák"_s;
    contacts.contact.Company = u"Dvořák a syn s.r.o."_s;
    showAndType(QString());
    ASSERT_TRUE(
        letterText().InsertRtf(u"\\ATXnt2 CLIENT'S NAME \\ATXnt0 \\par \\ATXnt1 COMPANY \\ATXnt0 "_s));
    // The paragraph break is one document position but two characters of Text(): 24 characters
    // give companyEnd 23, the end of "COMPANY ".
    const int companyEnd = int(letterText().Text().size()) - 1; // CR LF counts one

    // A click inside the first placeholder puts the caret at its end; what is typed there is the
    // letter's own text.
    QTextCursor inside = letterText().textCursor();
    inside.setPosition(4);
    QTest::mouseClick(letterText().viewport(), Qt::LeftButton, {}, letterText().cursorRect(inside).center());
    // 14 is the length of "CLIENT'S NAME ", the end of the first field.
    ASSERT_EQ(letterText().SelectionStart(), 14);
    QTest::keyClicks(keyTarget(), u"Jr."_s);

    // Any key while the second is selected goes past it; the next ones are the letter's own too.
    letterText().setSelectionStart(0);
    richtext::FIND_NTAG(letterText(), 0, 1);
    // The second search, called with 0, moves from field 2 on to field 1, the company.
    richtext::FIND_NTAG(letterText(), 0, 0);
    ASSERT_EQ(letterText().TagNumber(), 1);
    QTest::keyClick(keyTarget(), Qt::Key_Space);
    // The space goes in past the field, and so do the three characters of "Jr." typed before it,
    // which moves the company field's end to 23 + 3 = 26.
    ASSERT_EQ(letterText().SelectionStart(), companyEnd + 3);
    QTest::keyClicks(keyTarget(), u"(HQ)"_s);
    EXPECT_EQ(letterText().Text(), u"CLIENT'S NAME Jr.\r\nCOMPANY (HQ)"_s);
    EXPECT_EQ(fields(letterText()), (QStringList{u"2:CLIENT'S NAME "_s, u"1:COMPANY "_s}));

    window().toolbarButton(u"MailMerge"_s);
    // Each field's text is replaced in full, its trailing blank included, so "Jr." and "(HQ)" sit
    // right after the merged values.
    EXPECT_EQ(letterText().Text(), u"Jiří DvořákJr.\r\nDvořák a syn s.r.o.(HQ)"_s);
}

// Whatever way the caret came to stand at a field's start or end, what is typed there is the
// letter's own text: the merge keeps it beside the value.
TEST_F(FormLetters, TextTypedAtEitherEndOfAFieldStaysTheLettersOwnWhateverPutTheCaretThere)
{
    contacts.contact.First = u"Zdeňka"_s;
    contacts.contact.Last = u"Nováková"_s;
    contacts.contact.Company = u"Café Étoile"_s;
    user.details.Title.clear();
    // A key, or a click at the start or end of a line of the letter: 0 the date, 2 the client's
    // name, 7 "Dear FIRSTNAME :", the last but one the user's name (each a field but the greeting).
    struct Input {
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        // A clickLine of -1 means the input is a key press; any other value is the paragraph to
        // click at its start or its end.
        int clickLine = -1;
        bool clickEnd = false;
    };
    const Input top{Qt::Key_Home, Qt::ControlModifier}, bottom{Qt::Key_End, Qt::ControlModifier};
    const Input home{Qt::Key_Home}, end{Qt::Key_End}, up{Qt::Key_Up}, down{Qt::Key_Down};
    const Input left{Qt::Key_Left}, right{Qt::Key_Right}, ret{Qt::Key_Return};
    const Input nameEnd{Qt::Key_unknown, {}, 2, true}, nameStart{Qt::Key_unknown, {}, 2, false};
    struct Case {
        const char *path;
        std::vector<Input> caret;
        QString typed;
        QString line; // the merged line that holds it
    };
    const Case cases[] = {
        {"Down onto the name's start, Home", {top, down, down, home}, u"Ms. "_s, u"Ms. Zdeňka Nováková"_s},
        {"Up onto the name's start, Home",
         {top, down, down, down, up, home},
         u"Ms. "_s,
         u"Ms. Zdeňka Nováková"_s},
        {"Right from the blank line above, Home",
         {top, down, right, home},
         u"Ms. "_s,
         u"Ms. Zdeňka Nováková"_s},
        {"Left from the line below to the name's end, End",
         {top, down, down, down, left, end},
         u" Jr."_s,
         u"Zdeňka Nováková Jr."_s},
        {"click at the name line's end, End", {nameEnd, end}, u" Jr."_s, u"Zdeňka Nováková Jr."_s},
        {"click at the name line's start, Home", {nameStart, home}, u"Ms. "_s, u"Ms. Zdeňka Nováková"_s},
        {"Ctrl+Home at the date's start, Home", {top, home}, u"Date: "_s, u"Date: Dec/14/2026"_s},
        {"Ctrl+End, Left to the signature's end, End",
         {bottom, left, end},
         u", Sales"_s,
         u"John Smith, Sales"_s},
        {"End, Return at the name's end", {nameEnd, end, ret}, u"c/o Reception"_s, u"c/o Reception"_s},
        {"typing over the colon selected back to the first name's end",
         {top, down, down, down, down, down, down, down, end, {Qt::Key_Left, Qt::ShiftModifier}},
         u","_s,
         u"Dear Zdeňka,"_s},
        {"typing over the whole name line selected",
         {top, down, down, {Qt::Key_End, Qt::ShiftModifier}},
         u"Dr. Novakova"_s,
         u"Dr. Novakova"_s},
    };
    auto give = [this](const Input &input) {
        if (input.clickLine < 0) {
            testsupport::pressKey(input.key, input.modifiers);
            return;
        }
        const QTextBlock block = letterText().document()->findBlockByNumber(input.clickLine);
        QTextCursor at(letterText().document());
        // block.length() counts the paragraph separator, so one is taken off to stand at the
        // line's last character; the click lands 40 pixels further right, past the end of the
        // line.
        at.setPosition(input.clickEnd ? block.position() + block.length() - 1 : block.position());
        const QPoint spot = letterText().cursorRect(at).center() + QPoint(input.clickEnd ? 40 : 0, 0);
        testsupport::click(letterText().viewport(), spot);
    };
    ASSERT_TRUE(testsupport::focus(&letterText()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        letterText().ClearDocument();
        trigger(u"mnuFormLetterInto"_s);
        for (const Input &input : c.caret) {
            give(input);
        }
        testsupport::typeText(c.typed);
        window().toolbarButton(u"MailMerge"_s);
        const QStringList merged = lines(letterText());
        // Only the presence of the merged line is checked, since some inputs, such as Return,
        // shift the lines below.
        EXPECT_TRUE(merged.contains(c.line)) << merged.join(u'|').toStdString();
    }
}

} // namespace
