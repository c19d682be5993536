/*
 * Tests that merge-field markers inserted as rich text come back as numbered fields in document
 * order, survive a save and reload, and can be filled in. walk steps a selection from the
 * document's start through the fields with FIND_NTAG. fields records each field's number and
 * selected text, and merge replaces fields 1-7 with given values and sets their number to 0.
 * saveAndReload writes one control to a temporary file and loads it whole into another. The last
 * test shows the control on screen to check clicks, arrow keys and typing beside a field.
 */
#include "components/richtext/RichTextControl.h"
#include "tests/richtext/FormLetters.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using richtext::RichTextControl;

namespace {

// One found field, its number and the text the walk selected, compared whole so that vectors of
// fields can be matched with EXPECT_EQ.
struct Field {
    int number;
    QString text;
    bool operator==(const Field &) const = default;
};

// Lets gtest print a mismatched Field as number:'text' rather than as raw bytes.
void PrintTo(const Field &f, std::ostream *os)
{
    *os << f.number << ":'" << f.text.toStdString() << "'";
}

// The mail merge's walk over the fields: `visit` sees each selected field's number.
void walk(RichTextControl &control, const std::function<void(int)> &visit)
{
    // Starting at position 0 makes the walk cover every field, wherever the caret was.
    control.setSelectionStart(0);
    // The guard caps the walk at 10000 steps, so a search that keeps reporting a field cannot loop
    // forever.
    for (int guard = 0; guard < 10000; ++guard) {
        // The third argument is 1 while the current selection carries no field number and 0 once
        // it does, so the first call starts from a plain caret and each later one from the field
        // just visited.
        richtext::FIND_NTAG(control, 0, control.TagNumber() == 0 ? 1 : 0);
        const int n = control.TagNumber();
        // A number of 0 after the search ends the walk.
        if (n == 0) {
            break;
        }
        visit(n);
    }
}

std::vector<Field> fields(RichTextControl &control)
{
    std::vector<Field> found;
    // The text is read here, before the next step moves the selection.
    walk(control, [&](int n) { found.push_back({n, control.SelectedText()}); });
    return found;
}

// Each field 1-7 gets its value and is released; others stay selected.
void merge(RichTextControl &control, const QStringList &values)
{
    // values.at(n - 1) needs at least seven values, with index 0 for field 1. Setting the text and
    // then number 0 turns the field into plain text, while a number outside 1-7 is left selected
    // as it was.
    walk(control, [&](int n) {
        if (n >= 1 && n <= 7) {
            control.setSelectedText(values.at(n - 1));
            control.setTagNumber(0);
        }
    });
}

// The file lives in a temporary directory removed when this returns, after both steps. Writing 1
// to an action property runs it, and reading 0 back means it succeeded. An assertion failure
// returns from this helper only.
void saveAndReload(RichTextControl &from, RichTextControl &to)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"letter.rtf"_s);
    from.setDocFileName(path);
    from.setSaveFileAction(1);
    ASSERT_EQ(from.SaveFileAction(), 0);
    to.setSelectionStart(0);
    // Selecting the whole of `to` makes the load replace everything it held.
    to.setSelectionLength(RichTextControl::ToEnd);
    to.setDocFileName(path);
    to.setLoadFileAction(1);
    ASSERT_EQ(to.LoadFileAction(), 0);
}

// Placeholders[n - 1] is field n's text as the fragments write it, trailing space included. The
// space after a marker is its delimiter, but the space before the next marker is text.
const QString Placeholders[] = {u"COMPANY "_s,   u"CLIENT'S NAME "_s, u"CLIENT'S TITLE "_s, u"ADDRESS "_s,
                                u"FIRSTNAME "_s, u"YOUR NAME "_s,     u"TodaysDate "_s};

TEST(MergeFields, FiveFormLettersKeepTheirFieldsInOrderAcrossSaveAndLoad)
{
    RichTextControl control;
    control.setText(u"Text already in the letter"_s);
    std::vector<Field> expected;
    const formletters::Letter letters[] = {formletters::Introductory, formletters::Inquiry,
                                           formletters::Quote, formletters::Response, formletters::ThankYou};
    for (int i = 0; i < 5; ++i) {
        // Even indices take the company heading: Introductory, Quote and ThankYou.
        const bool withCompany = i % 2 == 0;
        control.setSelectionStart(0);
        // Font set at a plain caret applies to the text inserted there, which the last checks read
        // back after the reload.
        control.setSelectionFontName(u"Times New Roman"_s);
        control.setSelectionFontSize(11);
        ASSERT_TRUE(control.InsertRtf(formletters::fragment(letters[i], withCompany)));
        // Each letter goes in front of what the letter held.
        std::vector<Field> mine;
        for (const int n : formletters::fieldNumbers(withCompany)) {
            mine.push_back({n, Placeholders[n - 1]});
        }
        // Inserting at 0 puts each letter before the earlier ones, so its fields go to the front
        // of the expected list.
        expected.insert(expected.begin(), mine.begin(), mine.end());
    }
    EXPECT_EQ(fields(control), expected);

    // Paragraph marks read back as CR LF, so each double paragraph mark in the heading gives an
    // empty line.
    const QStringList lines = control.Text().split(u"\r\n"_s);
    // The last letter inserted (Thank You, with company) opens the document, one heading item a line.
    const QStringList heading{u"TodaysDate "_s,
                              u""_s,
                              u"CLIENT'S NAME "_s,
                              u"CLIENT'S TITLE "_s,
                              u"COMPANY "_s,
                              u"ADDRESS "_s,
                              u""_s,
                              u"Dear FIRSTNAME :"_s,
                              u""_s};
    EXPECT_EQ(lines.mid(0, heading.size()), heading);
    EXPECT_EQ(lines.last(), u"Text already in the letter"_s);
    EXPECT_TRUE(control.Text().contains(u"Enclosures"_s));

    RichTextControl reloaded;
    saveAndReload(control, reloaded);
    EXPECT_EQ(fields(reloaded), expected);
    EXPECT_EQ(reloaded.Text(), control.Text());
    // The inserted text took the font set at the caret.
    reloaded.setSelectionStart(3);
    EXPECT_EQ(reloaded.SelectionFontName(), u"Times New Roman"_s);
    EXPECT_EQ(reloaded.SelectionFontSize(), 11.0);
}

TEST(MergeFields, HighNumbersAdjacentFieldsAndParagraphMarksSurviveAFileRoundTrip)
{
    RichTextControl control;
    // "\ATXnt12 twelve " gives "twelve " because the space before the next marker is text, while
    // "\ATXnt3 x\ATXnt3 y" gives "x" and "y". Two markers of the same number in a row still make
    // two fields, and the paragraph mark ends field 2 at "NAME ".
    ASSERT_TRUE(control.InsertRtf(
        u"Dear \\ATXnt12 twelve \\ATXnt12 again \\ATXnt0 , \\ATXnt2 NAME \\par next line \\ATXnt3 x\\ATXnt3 y"_s));
    const std::vector<Field> expected{
        {12, u"twelve "_s}, {12, u"again "_s}, {2, u"NAME "_s}, {3, u"x"_s}, {3, u"y"_s}};
    EXPECT_EQ(fields(control), expected);
    EXPECT_EQ(control.Text(), u"Dear twelve again , NAME \r\nnext line xy"_s);

    RichTextControl reloaded;
    saveAndReload(control, reloaded);
    EXPECT_EQ(fields(reloaded), expected);
    EXPECT_EQ(reloaded.Text(), control.Text());
}

TEST(MergeFields, MailMergeWalkFillsEachFieldOnceAndKeepsTheHeadingLines)
{
    RichTextControl control;
    ASSERT_TRUE(control.InsertRtf(formletters::fragment(formletters::Quote, true) +
                                  uR"(\ATXnt9 NINE \ATXnt0 \ATXnt5 A\ATXnt5 B\ATXnt0 )"_s));
    // Index i fills field i + 1: Acme Tools the company, Ann the first name, the date field 7. Two
    // values hold CR LF to test line breaks in the heading and signature.
    const QStringList values{u"Acme Tools"_s, u"Ann Lee"_s,
                             u"Director"_s,   u"12 Harbour Road\r\nSpringfield, IL"_s,
                             u"Ann"_s,        u"John Smith\r\nAccount Manager"_s,
                             u"Dec/14/2026"_s};
    merge(control, values);
    const QStringList lines = control.Text().split(u"\r\n"_s);
    // The address splits into two lines, and "Dear Ann:" loses the space because the field's
    // "FIRSTNAME " is replaced whole, trailing space included.
    const QStringList heading{u"Dec/14/2026"_s,     u""_s,           u"Ann Lee"_s,
                              u"Director"_s,        u"Acme Tools"_s, u"12 Harbour Road"_s,
                              u"Springfield, IL"_s, u""_s,           u"Dear Ann:"_s};
    EXPECT_EQ(lines.mid(0, heading.size()), heading);
    EXPECT_TRUE(control.Text().contains(u"\r\nJohn Smith\r\nAccount Manager\r\n"_s));
    // A number above 7 keeps its text; two adjacent fields of the same number both get the value.
    EXPECT_TRUE(control.Text().endsWith(u"NINE AnnAnn"_s));
    // Only the field of number 9 is left.
    EXPECT_EQ(fields(control), (std::vector<Field>{{9, u"NINE "_s}}));
}

TEST(MergeFields, ClicksKeysAndTypingKeepFieldsWhole)
{
    RichTextControl control;
    control.resize(600, 300);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    ASSERT_TRUE(control.InsertRtf(u"Dear \\ATXnt5 FIRSTNAME \\ATXnt0 :"_s));
    // fieldStart follows "Dear ", and fieldEnd adds the ten characters of "FIRSTNAME ", its space
    // included.
    const int fieldStart = 5;
    const int fieldEnd = 15;

    // A click inside a field selects it; the handler moves past it and releases it.
    int tagAtClick = -1;
    // Runs with the selection the click made; at a field it moves the caret to the field's end and
    // sets the tag number to 0.
    QObject::connect(&control, &RichTextControl::Click, &control, [&](int) {
        tagAtClick = control.TagNumber();
        if (tagAtClick != 0) {
            control.setSelectionStart(control.SelectionStart() + control.SelectionLength());
            control.setTagNumber(0);
        }
    });
    QTextCursor inside = control.textCursor();
    // The click point is the centre of the caret rectangle three characters into the field.
    inside.setPosition(fieldStart + 3);
    const QPoint point = control.cursorRect(inside).center();
    QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(tagAtClick, 5);
    EXPECT_EQ(control.SelectionStart(), fieldEnd);
    EXPECT_EQ(control.SelectionLength(), 0);
    EXPECT_EQ(control.TagNumber(), 0);

    // The caret passes over a field as over one character.
    control.setSelectionStart(fieldStart);
    QTest::keyClick(&control, Qt::Key_Right);
    EXPECT_EQ(control.SelectionStart(), fieldEnd);
    QTest::keyClick(&control, Qt::Key_Left);
    EXPECT_EQ(control.SelectionStart(), fieldStart);

    // Text typed right after a field does not join it.
    control.setSelectionStart(fieldEnd);
    // Typed at 15, the text lands between the field and the colon, and the field keeps "FIRSTNAME
    // ".
    QTest::keyClicks(&control, u"xy"_s);
    EXPECT_EQ(control.Text(), u"Dear FIRSTNAME xy:"_s);
    EXPECT_EQ(fields(control), (std::vector<Field>{{5, u"FIRSTNAME "_s}}));
}

} // namespace
