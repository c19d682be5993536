#include "components/spell/SpellChecker.h"
#include "letter/LetterSpelling.h"
#include "tests/letter/LetterFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>

using namespace lettertest;
using ui::Buttons;
using ui::Icon;

namespace {

void click(QWidget *dialog, const char *name)
{
    auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

QTextCharFormat formatAt(richtext::RichTextControl &control, int position)
{
    QTextCursor cursor(control.document());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

class Spelling : public LetterTest {
protected:
    void SetUp() override
    {
        LetterTest::SetUp();
        speller.known.insert(u"x"_s);
        speller.offers = {{u"teh"_s, {u"the"_s, u"tech"_s}},
                          {u"heer"_s, {u"here"_s, u"hear"_s}},
                          {u"lettr"_s, {u"letter"_s}},
                          {u"Varnol"_s, {}}};
    }
};

TEST_F(Spelling, F7OffersTheDictionarysWordsAndReplaceKeepsTheBlanksAndTheFormat)
{
    showAndType(QString());
    ASSERT_TRUE(letterText().InsertRtf(u"Dear {\\b heer} now"_s));
    letterText().setSelectionStart(6); // inside "heer", nothing selected
    QStringList offered;
    whenModal([&](QWidget *modal) {
        EXPECT_EQ(modal->objectName(), u"frmCorrections"_s);
        EXPECT_EQ(modal->windowTitle(), u"Spelling Suggestions"_s);
        auto *list = modal->findChild<QListWidget *>(u"lstCorrections"_s);
        for (int i = 0; i < list->count(); ++i) {
            offered.append(list->item(i)->text());
        }
        EXPECT_EQ(list->currentRow(), 0);
        click(modal, "cmdReplace");
    });
    QTest::keyClick(keyTarget(), Qt::Key_F7);
    EXPECT_EQ(offered, (QStringList{u"here"_s, u"hear"_s}));
    EXPECT_EQ(letterText().Text(), u"Dear here now"_s);
    EXPECT_TRUE(formatAt(letterText(), 6).font().bold());

    // A word spelt right offers nothing and shows nothing.
    letterText().setSelectionStart(1);
    QTest::keyClick(keyTarget(), Qt::Key_F7);
    EXPECT_EQ(letterText().Text(), u"Dear here now"_s);

    // Where the caret rests, the dictionary is asked to work out the word's suggestions ahead.
    letterText().setSelectionStart(10); // inside "now"
    QTRY_VERIFY_WITH_TIMEOUT(speller.prepared.contains(u"now"_s), 5000);
}

TEST_F(Spelling, TheCheckChangesWordsInPlaceAndKeepsTheLettersFormattingAndFields)
{
    // "teh" and "heer" are misspelt, "lettr" twice; "heer" is bold and red; the field's placeholder
    // is no word of the letter; the letter ends in a real character.
    ASSERT_TRUE(letterText().InsertRtf(
        u"Dear \\ATXnt5 FIRSTNAME \\ATXnt0 ,\\par teh lettr is {\\b heer} and the lettr is here X"_s));
    const int heer = int(letterText().Text().indexOf(u"heer"_s)) - 1; // CR LF counts one
    letterText().setSelectionStart(heer);
    letterText().setSelectionLength(4);
    letterText().setFontColor(0x0000FF);
    letterText().setSelectionStart(0);

    QStringList seen;
    whenModal([&](QWidget *modal) {
        auto *word = modal->findChild<QLineEdit *>(u"txtWord"_s);
        auto *list = modal->findChild<QListWidget *>(u"lstSuggestions"_s);
        // Each word not in the dictionary is selected in the letter and shown in the box; a
        // suggestion clicked takes its place there. The suggestions for the next stop are asked
        // for ahead, while the user reads this one.
        auto choose = [&](int row) {
            QListWidgetItem *item = list->item(row);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        };
        seen.append(letterText().SelectedText());
        EXPECT_TRUE(speller.prepared.contains(u"lettr"_s));
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(word->text(), u"teh"_s);
        choose(0);
        EXPECT_EQ(word->text(), u"the"_s);
        click(modal, "cmdChange"); // teh -> the
        seen.append(letterText().SelectedText());
        click(modal, "cmdIgnoreAll"); // lettr, both times
        seen.append(letterText().SelectedText());
        EXPECT_TRUE(speller.prepared.contains(u"heer"_s));
        choose(0);
        click(modal, "cmdChange"); // heer -> here
    });
    dialogs.expectMessage(u"The spelling check is complete."_s, Buttons::OK, Icon::Information, u"Varnol"_s);
    window().mnuEditSpellCheck_Click();
    EXPECT_EQ(seen, (QStringList{u"teh"_s, u"lettr"_s, u"heer"_s}));
    EXPECT_EQ(letterText().Text(), u"Dear FIRSTNAME ,\r\nthe lettr is here and the lettr is here X"_s);
    const QTextCharFormat here = formatAt(letterText(), heer);
    EXPECT_TRUE(here.font().bold());
    EXPECT_EQ(here.foreground().color(), QColor(255, 0, 0));
    EXPECT_FALSE(formatAt(letterText(), heer - 2).font().bold());
    letterText().setSelectionStart(0);
    richtext::FIND_NTAG(letterText(), 0, 1);
    EXPECT_EQ(letterText().TagNumber(), 5);
    EXPECT_TRUE(window().Trovel1()->GetModified());
}

TEST_F(Spelling, AddKeepsTheWordAndCancelEndsTheCheckAtOnce)
{
    letterText().setText(u"Varnol teh"_s);
    whenModal([&](QWidget *modal) {
        click(modal, "cmdAdd");    // Varnol
        click(modal, "cmdCancel"); // teh stays
    });
    window().mnuEditSpellCheck_Click();
    EXPECT_EQ(speller.added, QStringList{u"Varnol"_s});
    EXPECT_EQ(letterText().Text(), u"Varnol teh"_s);
    // A letter spelt right: only the closing message.
    letterText().setText(u"Dear Ann"_s);
    dialogs.expectMessage(u"The spelling check is complete."_s, Buttons::OK, Icon::Information, u"Varnol"_s);
    window().mnuEditSpellCheck_Click();
    // So is one whose words hold soft hyphens (where a line may break them: "let-ter").
    letterText().setText(u"Dear Ann, the let\u00ADter is he\u00ADre"_s);
    letter::SpellCheckSession session(letterText(), speller);
    EXPECT_FALSE(session.findNext()) << session.word().toStdString();
}

TEST_F(Spelling, EnterKeepsTheWordShownAndTheClientsMergedNamesAreNotOffered)
{
    contacts.contact.First = u"Jiří"_s;
    contacts.contact.Last = u"Šťastný"_s;
    contacts.contact.Company = u"Šťastný Vlček"_s;
    contacts.contact.Address1 = u"Dlouhá 12"_s;
    contacts.contact.Address2.clear();
    contacts.contact.City = u"Plzeň"_s;
    speller.offers.insert(u"Jiří"_s, {u"Jig"_s});
    speller.offers.insert(u"Šťastný"_s, {u"Vastness"_s});
    speller.offers.insert(u"Dlouhá"_s, {u"Slough"_s});
    showAndType(QString());
    ASSERT_TRUE(
        letterText().InsertRtf(u"Dear \\ATXnt5 FIRSTNAME \\ATXnt0 :\\par \\ATXnt2 CLIENT'S NAME \\par "
                               u"\\ATXnt1 COMPANY \\par \\ATXnt4 ADDRESS \\ATXnt0 "_s));
    window().toolbarButton(u"MailMerge"_s);
    const QString merged = letterText().Text();
    ASSERT_EQ(merged,
              u"Dear Jiří:\r\nJiří Šťastný\r\nŠťastný Vlček\r\nDlouhá 12\r\nPlzeň, IL\r\nUSA   62701"_s);
    letterText().setSelectionStart(0);
    showAndType(u"teh "_s);

    QStringList shown;
    whenModal([&](QWidget *modal) {
        auto *word = modal->findChild<QLineEdit *>(u"txtWord"_s);
        while (modal->isVisible() && shown.size() < 10) {
            shown.append(word->text() + u'/' + letterText().SelectedText());
            QTest::keyClick(modal->focusWidget() != nullptr ? modal->focusWidget() : word, Qt::Key_Return);
        }
    });
    dialogs.expectMessage(u"The spelling check is complete."_s, Buttons::OK, Icon::Information, u"Varnol"_s);
    window().mnuEditSpellCheck_Click();
    // Only the word typed stops the check, shown as it is; Enter leaves it so.
    EXPECT_EQ(shown, QStringList{u"teh/teh"_s});
    EXPECT_EQ(letterText().Text(), u"teh "_s + merged);
}

// The dictionary the program uses: Hunspell with en_US, and the user's own words kept for later runs.
TEST(Hunspell, ChecksSuggestsAndKeepsTheUsersWords)
{
    QTemporaryDir dir;
    const QString words = dir.filePath(u"words.txt"_s);
    std::unique_ptr<spell::SpellChecker> checker = spell::openHunspell(u"en_US"_s, words);
    ASSERT_NE(checker, nullptr) << "the en_US dictionary is installed by the project's script";
    EXPECT_TRUE(checker->check(u"letter"_s));
    EXPECT_TRUE(checker->check(u"client's"_s));
    EXPECT_FALSE(checker->check(u"lettr"_s));
    EXPECT_TRUE(checker->suggest(u"lettr"_s).contains(u"letter"_s));
    EXPECT_TRUE(checker->suggest(u"letter"_s).isEmpty());
    EXPECT_FALSE(checker->check(u"Varnol"_s));
    checker->add(u"Varnol"_s);
    EXPECT_TRUE(checker->check(u"Varnol"_s));
    checker = spell::openHunspell(u"en_US"_s, words);
    EXPECT_TRUE(checker->check(u"Varnol"_s));
    EXPECT_EQ(spell::openHunspell(u"xx_XX"_s, words), nullptr);
}

// Suggestions worked out ahead (on a thread with a dictionary of its own) are the dictionary's own;
// a word the user adds is right at once; a checker ends while it is working ahead.
TEST(Hunspell, SuggestionsWorkedOutAheadAreTheDictionarysOwn)
{
    QTemporaryDir dir;
    const QString words = dir.filePath(u"words.txt"_s);
    const QStringList expected = spell::openHunspell(u"en_US"_s, words)->suggest(u"seperate"_s);
    ASSERT_FALSE(expected.isEmpty());
    std::unique_ptr<spell::SpellChecker> checker = spell::openHunspell(u"en_US"_s, words);
    checker->prepare(u"seperate"_s);
    EXPECT_EQ(checker->suggest(u"seperate"_s), expected); // waited for, or worked out here
    checker->prepare(u"seperate"_s);
    EXPECT_EQ(checker->suggest(u"seperate"_s), expected);
    checker->prepare(u"Varnol"_s);
    checker->add(u"Varnol"_s);
    EXPECT_TRUE(checker->suggest(u"Varnol"_s).isEmpty());
    checker->prepare(u"acommodate"_s);
    checker.reset();
}

} // namespace
