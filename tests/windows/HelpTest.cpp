/*
 * Tests the help component. HelpIndex reads the HTML topics of a folder and builds one sorted
 * keyword list from their titles and keywords meta tags. showKeywordSearch opens or reuses a
 * single help window on a keyword, openHelpWindow returns that window or nullptr, and
 * HelpWindow::place works out where it opens. Topics come either from the fixture's topic()
 * helper, writing into a temporary folder, or from the help shipped in the source tree. TearDown
 * closes the help window so no test inherits one.
 */
#include "components/help/Help.h"
#include "components/help/HelpIndex.h"
#include "components/help/HelpWindow.h"
#include "tests/support/TestProgram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

class HelpTest : public ::testing::Test {
protected:
    // closeHelp runs after every test, so each test's first openHelpWindow starts from no window.
    void TearDown() override { help::closeHelp(); }
    void topic(const QString &file, const QString &title, const QString &keywords,
               const QString &body = u"text"_s)
    {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The keywords text is written exactly as given, semicolon-separated with any stray
        // blanks, so trimming and duplicate handling are left to the index.
        f.write((u"<html><head><title>"_s + title + u"</title><meta name=\"keywords\" content=\""_s +
                 keywords + u"\"></head><body>"_s + body + u"</body></html>"_s)
                    .toUtf8());
    }
    static QString shippedHelp() { return testsupport::sourceFolder() + u"/resources/shipped/help"_s; }
    QTemporaryDir dir;
};

// The three spellings of tax rate, one with extra blanks and one in other letter case, become one
// entry. The title Preferences and the keyword preferences also become one. The list sorts without
// regard to case, giving Labour, Preferences, tax rate, Taxes. notes.txt is not counted as a
// topic.
TEST_F(HelpTest, IndexListsEveryKeywordOnceSortedWithoutLetterCase)
{
    topic(u"a.html"_s, u"Taxes"_s, u"tax rate; Labour;  tax rate "_s);
    topic(u"b.html"_s, u"Preferences"_s, u"Tax Rate; preferences"_s);
    QFile(dir.filePath(u"notes.txt"_s)).open(QIODevice::WriteOnly);
    help::HelpIndex index;
    index.load(dir.path());
    EXPECT_EQ(index.topics().size(), 2);
    EXPECT_EQ(index.keywords(), (QStringList{u"Labour"_s, u"Preferences"_s, u"tax rate"_s, u"Taxes"_s}));
    // topicsFor takes a keyword's position in keywords() and returns its topics ordered by title.
    const auto both = index.topicsFor(int(index.keywords().indexOf(u"tax rate"_s)));
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].title, u"Preferences"_s);
    EXPECT_EQ(both[1].title, u"Taxes"_s);
}

// findPartial ignores case and leading blanks and returns the first entry beginning with the typed
// text. Empty text returns the first entry, here the title Alpha. Text with no match returns the
// entry it would sort before: pz falls before quote. Text past the end returns the last entry. An
// empty index returns -1.
TEST_F(HelpTest, PartialKeywordFindsTheFirstEntryBeginningWithIt)
{
    topic(u"a.html"_s, u"Alpha"_s, u"print options; printing; quote; quote window"_s);
    help::HelpIndex index;
    index.load(dir.path());
    const struct {
        QString typed;
        QString found;
    } cases[] = {{u"pri"_s, u"print options"_s},
                 {u"PRINTI"_s, u"printing"_s},
                 {u" quote w"_s, u"quote window"_s},
                 {u""_s, u"Alpha"_s},
                 {u"pz"_s, u"quote"_s},
                 {u"zzz"_s, u"quote window"_s}};
    for (const auto &c : cases) {
        const int i = index.findPartial(c.typed);
        ASSERT_GE(i, 0);
        EXPECT_EQ(index.keywords()[i], c.found) << c.typed.toStdString();
    }
    EXPECT_EQ(help::HelpIndex().findPartial(u"a"_s), -1);
}

// A folder with no topics and a folder that does not exist both count as no help, and neither
// opens a window.
TEST_F(HelpTest, NoTopicsMeansNoHelp)
{
    EXPECT_FALSE(help::hasHelp(dir.path()));
    EXPECT_FALSE(help::hasHelp(dir.filePath(u"missing"_s)));
    EXPECT_FALSE(help::showKeywordSearch(dir.filePath(u"missing"_s), u"tax"_s));
    EXPECT_EQ(help::openHelpWindow(), nullptr);
}

// Uses the shipped help. The typed keyword stays in the keyword box while the list selects the
// first matching entry and loads its topic file.
TEST_F(HelpTest, KeywordSearchOpensOnThePartialKeywordAndShowsItsTopic)
{
    ASSERT_TRUE(help::hasHelp(shippedHelp()));
    ASSERT_TRUE(help::showKeywordSearch(shippedHelp(), u"prefer"_s));
    help::HelpWindow *w = help::openHelpWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtKeyword()->text(), u"prefer"_s);
    EXPECT_EQ(w->lstIndex()->currentItem()->text(), u"Preferences"_s);
    EXPECT_TRUE(w->txtTopic()->source().toLocalFile().endsWith(u"preferences.html"_s));
    EXPECT_TRUE(w->txtTopic()->toPlainText().contains(u"Define Tax %"_s));

    // A second search reuses the window; typing moves the index.
    ASSERT_TRUE(help::showKeywordSearch(shippedHelp(), QString()));
    EXPECT_EQ(help::openHelpWindow(), w);
    w->txtKeyword()->setText(QString());
    // Typing into the keyword box moves the index selection through the same partial match as
    // findPartial.
    QTest::keyClicks(w->txtKeyword(), u"pelk"_s);
    EXPECT_EQ(w->lstIndex()->currentItem()->text(), u"Pelkin"_s);

    // A link between topics opens the other topic in the window.
    emit w->txtTopic()->anchorClicked(QUrl(u"index.html"_s));
    EXPECT_TRUE(w->txtTopic()->source().toLocalFile().endsWith(u"/index.html"_s));
}

TEST_F(HelpTest, AnEmptyKeywordShowsTheContentsTopic)
{
    // The second file is the contents topic and the first holds the alpha keyword, so each kind of
    // search can be told apart by the text it shows.
    topic(u"a.html"_s, u"Alpha"_s, u"alpha"_s, u"first keyword's topic"_s);
    topic(u"Index.html"_s, u"Help Contents"_s, u"contents"_s, u"the contents"_s);
    // For an empty keyword no index entry is selected, the topic list stays empty and the contents
    // topic is shown.
    ASSERT_TRUE(help::showKeywordSearch(dir.path(), QString()));
    help::HelpWindow *w = help::openHelpWindow();
    EXPECT_EQ(w->lstIndex()->currentItem(), nullptr);
    EXPECT_EQ(w->lstTopics()->count(), 0);
    EXPECT_EQ(w->txtTopic()->toPlainText(), u"the contents"_s);
    // A keyword shows its own topic.
    ASSERT_TRUE(help::showKeywordSearch(dir.path(), u"al"_s));
    EXPECT_EQ(w->txtTopic()->toPlainText(), u"first keyword's topic"_s);

    // Without a contents topic nothing is shown for an empty keyword.
    help::closeHelp();
    QFile::remove(dir.filePath(u"Index.html"_s));
    // A lone blank counts as an empty keyword, and with no contents topic the viewer stays empty.
    ASSERT_TRUE(help::showKeywordSearch(dir.path(), u" "_s));
    EXPECT_EQ(help::openHelpWindow()->txtTopic()->toPlainText(), QString());
}

TEST_F(HelpTest, EscapeClosesTheWindowWhereverTheKeyboardIs)
{
    topic(u"a.html"_s, u"Alpha"_s, u"alpha"_s);
    for (const bool inTopic : {false, true}) {
        ASSERT_TRUE(help::showKeywordSearch(dir.path(), u"al"_s));
        help::HelpWindow *w = help::openHelpWindow();
        QWidget *focus = inTopic ? static_cast<QWidget *>(w->txtTopic()) : w->txtKeyword();
        focus->setFocus();
        // Waits until the window is active, so the key click reaches the focused widget inside it.
        QTRY_VERIFY(QApplication::activeWindow() == w);
        QTest::keyClick(focus, Qt::Key_Escape);
        // Runs the deferred deletion that closing schedules, so openHelpWindow can report no
        // window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(help::openHelpWindow(), nullptr) << (inTopic ? "topic" : "keyword");
    }
}

TEST_F(HelpTest, WindowOpensAtTheRightOfTheScreenClearOfTheMenus)
{
    // The window sits 16 pixels from the screen's right edge and is centred vertically. For
    // example, 1600 - 760 - 16 = 824 and (1000 - 520) / 2 = 240. On a screen too small for it, the
    // window shrinks to the screen less 16 on each side: 640 - 32 = 608 by 480 - 32 = 448, placed
    // at 16 and 24 + 16 = 40.
    const struct {
        QRect screen;
        QSize size;
        QRect place;
    } cases[] = {
        {QRect(0, 0, 1600, 1000), QSize(760, 520), QRect(824, 240, 760, 520)},
        {QRect(0, 0, 1366, 768), QSize(760, 520), QRect(590, 124, 760, 520)},
        // A screen smaller than the window: the window is made to fit.
        {QRect(0, 24, 640, 480), QSize(760, 520), QRect(16, 40, 608, 448)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(help::HelpWindow::place(c.screen, c.size), c.place) << c.screen.width();
    }
}

// A pipe or a device among the topics, or named by a link, is passed over at once: the index
// and the window show the real topics only, and nothing waits or reads without end.
TEST_F(HelpTest, OnlyRegularFilesAreReadAsTopics)
{
    // The one real topic links to the pipe, so the window is also asked to open it.
    topic(u"a.html"_s, u"Taxes"_s, u"tax rate"_s, u"<a href=\"pipe.html\">pipe</a>"_s);
    // A named pipe, whose read would block until a writer came.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(u"pipe.html"_s)).constData(), 0600), 0);
    // A link to a device that never ends; both entries must be skipped without being read.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, dir.filePath(u"zero.html"_s)));
    help::HelpIndex index;
    index.load(dir.path());
    ASSERT_EQ(index.topics().size(), 1);
    EXPECT_EQ(index.topics()[0].title, u"Taxes"_s);

    ASSERT_TRUE(help::showKeywordSearch(dir.path(), u"tax"_s));
    help::HelpWindow *w = help::openHelpWindow();
    ASSERT_NE(w, nullptr);
    for (const QString &name : {u"pipe.html"_s, u"zero.html"_s}) {
        // Following a link to either one leaves the viewer empty instead of waiting or reading
        // without end.
        emit w->txtTopic()->anchorClicked(QUrl(name));
        EXPECT_TRUE(w->txtTopic()->toPlainText().isEmpty()) << name.toStdString();
    }
}

TEST_F(HelpTest, ShippedTopicsCoverTheProgram)
{
    help::HelpIndex index;
    index.load(shippedHelp());
    // The shipped help must have a contents topic and every listed keyword, in any letter case.
    EXPECT_GE(index.contentsTopic(), 0);
    for (const QString &keyword :
         {u"getting started"_s, u"quote window"_s, u"preferences"_s, u"user information"_s,
          u"print options"_s, u"taxes"_s, u"contacts"_s, u"invoice"_s, u"cover letter"_s, u"Pelkin"_s}) {
        EXPECT_TRUE(index.keywords().contains(keyword, Qt::CaseInsensitive)) << keyword.toStdString();
    }
}

} // namespace
