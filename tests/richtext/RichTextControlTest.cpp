#include "components/richtext/RichTextControl.h"
#include "components/basic/BasicError.h"
#include "components/richtext/EmbeddedObject.h"
#include "components/richtext/LayoutBound.h"
#include "components/richtext/ObjectServers.h"
#include "tests/richtext/RtfTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFontDatabase>
#include <QImage>
#include <QMetaProperty>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using richtext::RichTextControl;

namespace {

struct ChangeLog {
    explicit ChangeLog(RichTextControl &control)
    {
        QObject::connect(&control, &RichTextControl::Change, &control, [this](int kind, int edited, int) {
            changes.push_back({kind, edited});
        });
    }
    bool has(int kind, int edited) const
    {
        return std::find(changes.begin(), changes.end(), std::pair{kind, edited}) != changes.end();
    }
    bool anyEdit() const
    {
        return std::any_of(changes.begin(), changes.end(), [](const auto &c) { return c.second == 1; });
    }
    std::vector<std::pair<int, int>> changes;
};

class RichTextControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.resize(500, 300);
        control.setText(u"one\r\ntwo\r\nthree"_s);
    }

    // Pastes `rtf`, which the letter refuses with the reason its last file action gave, in a box.
    void expectPasteRefused(const QByteArray &rtf)
    {
        testsupport::ScriptedDialogs dialogs;
        dialogs.expectMessage(control.lastFileError(), ui::Buttons::OK, ui::Icon::Exclamation, u"Varnol"_s);
        auto *data = new QMimeData;
        data->setData(u"text/rtf"_s, rtf);
        QApplication::clipboard()->setMimeData(data);
        const QString before = control.Text();
        control.ClipboardAction(3);
        EXPECT_EQ(control.Text(), before);
        dialogs.verify();
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    int load(const QString &path)
    {
        control.setSelectionStart(0);
        control.setSelectionLength(RichTextControl::ToEnd);
        control.setDocFileName(path);
        control.setFileFormat(RichTextControl::FormatRtf);
        control.setLoadFileAction(1);
        return control.LoadFileAction();
    }

    QTemporaryDir dir;
    RichTextControl control;
};

TEST_F(RichTextControlTest, SelectionAndPlainText)
{
    EXPECT_EQ(control.Text(), u"one\r\ntwo\r\nthree"_s);
    control.setSelectionStart(4);
    control.setSelectionLength(3);
    EXPECT_EQ(control.SelectedText(), u"two"_s);
    control.setSelectionLength(RichTextControl::ToEnd);
    EXPECT_EQ(control.SelectedText(), u"two\r\nthree"_s);
    EXPECT_EQ(control.SelectionLength(), 9);

    control.setSelectionStart(4);
    control.setSelectionLength(3);
    control.setSelectedText(u"2\r\n2b\n2c"_s);
    EXPECT_EQ(control.Text(), u"one\r\n2\r\n2b\r\n2c\r\nthree"_s);
    EXPECT_EQ(control.SelectionLength(), 0);

    control.setSelectionStart(999);
    EXPECT_EQ(control.SelectionStart(), int(control.Text().size()) - 4); // a paragraph mark counts one
    control.setSelectionStart(-5);
    EXPECT_EQ(control.SelectionStart(), 0);
}

TEST_F(RichTextControlTest, FontOfTheSelectionAndOfTheNextTyping)
{
    ChangeLog log(control);
    control.setSelectionStart(4);
    control.setSelectionLength(3);
    control.setSelectionFontName(u"Arial"_s);
    control.setSelectionFontSize(16);
    control.setSelectionFontBold(true);
    control.setSelectionFontItalic(true);
    control.setFontColor(0x0000FF); // red in the low byte
    EXPECT_TRUE(log.has(RichTextControl::ChangeFormat, 1));
    control.setSelectionStart(5);
    EXPECT_EQ(control.SelectionFontName(), u"Arial"_s);
    EXPECT_EQ(control.SelectionFontSize(), 16.0);
    EXPECT_TRUE(control.SelectionFontBold());
    EXPECT_TRUE(control.SelectionFontItalic());
    EXPECT_EQ(control.FontColor(), 0x0000FF);
    EXPECT_EQ(rtftest::formatOf(*control.document(), u"two"_s).foreground().color(), QColor(255, 0, 0));
    control.setSelectionStart(1);
    EXPECT_FALSE(control.SelectionFontBold());

    // With nothing selected the font is the caret's: no edit, and the next typing takes it.
    log.changes.clear();
    control.setSelectionStart(0);
    control.setSelectionFontName(u"Courier New"_s);
    control.setFontColor(0x008000);
    EXPECT_FALSE(log.anyEdit());
    QTest::keyClicks(&control, u"Z"_s);
    EXPECT_EQ(rtftest::family(rtftest::formatOf(*control.document(), u"Z"_s)), u"Courier New"_s);
    EXPECT_EQ(rtftest::formatOf(*control.document(), u"Z"_s).foreground().color(), QColor(0, 128, 0));
}

TEST_F(RichTextControlTest, ParagraphAlignmentIndentsAndMixedValues)
{
    control.setSelectionStart(0);
    control.setLeftIndent(600);
    control.setSelectionStart(5);
    control.setParagraphAlignment(2);
    EXPECT_EQ(control.ParagraphAlignment(), 2);
    control.setSelectionStart(0);
    EXPECT_EQ(control.ParagraphAlignment(), 0);

    control.setSelectionStart(0);
    control.setSelectionLength(6); // the first two paragraphs
    EXPECT_EQ(control.LeftIndent(), RichTextControl::Mixed);
    EXPECT_EQ(control.FirstLineIndent(), 0);
    control.setLeftIndent(720);
    EXPECT_EQ(control.LeftIndent(), 720);
    control.setFirstLineIndent(-2000);
    control.setLeftIndent(360); // the first line never starts left of the text's edge
    EXPECT_EQ(control.FirstLineIndent(), -360);
    // The ruler's drag of the left indent alone: the first line keeps its place.
    control.setFirstLineIndent(-360 - 600);
    control.setLeftIndent(360 + 600);
    EXPECT_EQ(control.LeftIndent(), 960);
    EXPECT_EQ(control.FirstLineIndent(), -960);
    control.setRightIndent(360);
    EXPECT_EQ(control.RightIndent(), 360);
    control.setSelectionStart(10);
    EXPECT_EQ(control.LeftIndent(), 0);
    EXPECT_EQ(control.RightIndent(), 0);
}

TEST_F(RichTextControlTest, TabStopsAndDefaultTab)
{
    ChangeLog log(control);
    control.setSelectionStart(4);
    EXPECT_EQ(control.TabCount(), 0);
    control.setTabAlignment(-1, 1);
    control.TabAdd(1440.4);
    control.setTabAlignment(-1, 2);
    control.TabAdd(720);
    control.TabAdd(-30); // left of the text's zero: refused
    EXPECT_TRUE(log.has(RichTextControl::ChangeParagraph, 1));
    ASSERT_EQ(control.TabCount(), 2);
    EXPECT_EQ(control.TabLocations(0), 720);
    EXPECT_EQ(control.TabAlignment(0), 2);
    EXPECT_EQ(control.TabLocations(1), 1440);
    EXPECT_EQ(control.TabAlignment(1), 1);
    EXPECT_EQ(control.TabAlignment(-1), 2);

    control.TabDel(1400); // near enough to 1440
    control.TabDel(300);  // near nothing
    ASSERT_EQ(control.TabCount(), 1);
    EXPECT_EQ(control.TabLocations(0), 720);
    control.setSelectionStart(0);
    EXPECT_EQ(control.TabCount(), 0); // another paragraph

    EXPECT_EQ(control.TabStep(), 720);
    control.setTabStep(750);
    EXPECT_EQ(control.TabStep(), 750);
    control.setTabStep(-30);
    EXPECT_EQ(control.TabStep(), -30);
}

TEST_F(RichTextControlTest, ChangeKindsTellEditsFromCaretMovesAndScrolling)
{
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    ChangeLog log(control);
    control.setSelectionStart(0);
    control.setSelectionStart(5); // another paragraph
    EXPECT_TRUE(log.has(RichTextControl::ChangeParagraph, 0));
    control.setDocWidth(20000); // wider than the view: it scrolls
    EXPECT_EQ(control.DocWidth(), 20000);
    EXPECT_TRUE(log.has(RichTextControl::ChangeDocWidth, 1));
    log.changes.clear();
    control.setScrollHorz(600);
    EXPECT_EQ(control.ScrollHorz(), 600);
    EXPECT_EQ(log.changes, (std::vector<std::pair<int, int>>{{RichTextControl::ChangeScroll, 0}}));
    EXPECT_FALSE(log.anyEdit());

    control.setSelectionStart(5);
    QTest::keyClicks(&control, u"x"_s);
    EXPECT_TRUE(log.has(RichTextControl::ChangeText, 1));
    control.setLeftIndent(300);
    EXPECT_TRUE(log.has(RichTextControl::ChangeIndents, 1));
}

// The ruler reaches the control's values by name; each announces its changes, whether the user
// made them or a property was written.
TEST_F(RichTextControlTest, PropertiesReachedByNameAnnounceTheirChanges)
{
    const QMetaObject *meta = control.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        EXPECT_TRUE(meta->property(i).hasNotifySignal()) << meta->property(i).name();
    }
    QSignalSpy announced(&control, &RichTextControl::StateChanged);
    ASSERT_TRUE(control.setProperty("LeftIndent", 300));
    EXPECT_EQ(control.property("LeftIndent").toInt(), 300);
    EXPECT_GT(announced.count(), 0);
    control.setFocus();
    control.setSelectionStart(0);
    announced.clear();
    QTest::keyClick(&control, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_GT(announced.count(), 0) << "a selection made with the keyboard";
    EXPECT_EQ(control.property("SelectedText").toString(), u"one"_s);
    announced.clear();
    QTest::keyClicks(&control, u"x"_s);
    EXPECT_GT(announced.count(), 0) << "typing";
    announced.clear();
    ASSERT_TRUE(control.setProperty("DocFileName", u"letter.rtf"_s));
    EXPECT_EQ(announced.count(), 1);
}

TEST_F(RichTextControlTest, KeyDownReportsOldKeyCodesAndDropsKeysSetToZero)
{
    std::vector<int> codes;
    // The connection ends with `listening`, before `codes` does.
    const QObject listening;
    QObject::connect(&control, &RichTextControl::KeyDown, &listening, [&](int &key, int shift) {
        codes.push_back(key * 10 + shift); // clazy:exclude=lambda-in-connect
        if (key == 'Q') {
            key = 0;
        }
    });
    control.setSelectionStart(0);
    QTest::keyClick(&control, Qt::Key_F7);
    QTest::keyClick(&control, Qt::Key_Q, Qt::ShiftModifier);
    QTest::keyClick(&control, Qt::Key_W);
    EXPECT_EQ(codes, (std::vector<int>{1180, 161, 811, 870})); // Shift itself is a key too
    EXPECT_EQ(control.Text(), u"wone\r\ntwo\r\nthree"_s);
}

TEST_F(RichTextControlTest, LoadingAndSavingReportTheirStatus)
{
    control.setSelectionStart(0);
    control.setSelectionLength(RichTextControl::ToEnd);
    EXPECT_EQ(control.LoadFileAction(), RichTextControl::FileNotStarted);
    EXPECT_EQ(load(dir.filePath(u"missing.rtf"_s)), RichTextControl::FileCannotOpen);
    EXPECT_EQ(load(writeFile(u"text.rtf"_s, "just plain text")), RichTextControl::FileDamaged);
    EXPECT_EQ(load(writeFile(u"cut.rtf"_s, R"({\rtf1\ansi {\fonttbl{\f0 Ari)")),
              RichTextControl::FileDamaged);
    EXPECT_FALSE(control.lastFileError().isEmpty());
    control.setFileFormat(1);
    control.setLoadFileAction(1);
    EXPECT_EQ(control.LoadFileAction(), RichTextControl::FileBadFormat);
    // A failed load leaves the letter as it was.
    EXPECT_EQ(control.Text(), u"one\r\ntwo\r\nthree"_s);

    const QString good =
        writeFile(u"good.rtf"_s, R"({\rtf1\ansi\paperw12240\margl1000\margr1240 Hello\par world\par})");
    // A file cut off after some of its text loads as far as it goes, and says so.
    EXPECT_EQ(load(writeFile(u"half.rtf"_s, R"({\rtf1\ansi {\b half)")), RichTextControl::FileOk);
    EXPECT_EQ(control.Text(), u"half"_s);
    EXPECT_TRUE(control.lastLoadIncomplete());
    EXPECT_EQ(load(good), RichTextControl::FileOk);
    EXPECT_FALSE(control.lastLoadIncomplete());
    EXPECT_EQ(control.Text(), u"Hello\r\nworld"_s);
    EXPECT_EQ(control.DocWidth(), 10000);

    // A load into a selection replaces only the selection.
    control.setSelectionStart(1);
    control.setSelectionLength(3);
    control.setDocFileName(writeFile(u"part.rtf"_s, R"({\rtf1 ELL})"));
    control.setLoadFileAction(1);
    EXPECT_EQ(control.LoadFileAction(), RichTextControl::FileOk);
    EXPECT_EQ(control.Text(), u"HELLo\r\nworld"_s);

    control.setFileFormat(RichTextControl::FormatRtf);
    control.setDocFileName(dir.filePath(u"no/such/folder/letter.rtf"_s));
    control.setSaveFileAction(1);
    EXPECT_EQ(control.SaveFileAction(), RichTextControl::FileCannotOpen);

    // A save keeps the caret and selection through the cursor record.
    control.setSelectionStart(2);
    control.setSelectionLength(4);
    richtext::CursorRecord record;
    richtext::ATX_SAVECURSOR(control, record);
    control.setSelectionStart(0);
    control.setSelectionLength(RichTextControl::ToEnd);
    control.setDocFileName(dir.filePath(u"saved.rtf"_s));
    control.setSaveFileAction(1);
    EXPECT_EQ(control.SaveFileAction(), RichTextControl::FileOk);
    richtext::ATX_RESTORECURSOR(control, record);
    EXPECT_EQ(control.SelectionStart(), 2);
    EXPECT_EQ(control.SelectionLength(), 4);

    RichTextControl other;
    other.setDocFileName(dir.filePath(u"saved.rtf"_s));
    other.setLoadFileAction(1);
    EXPECT_EQ(other.LoadFileAction(), RichTextControl::FileOk);
    EXPECT_EQ(other.Text(), control.Text());
    EXPECT_EQ(other.DocWidth(), 10000);
}

// A save onto a full disk says why and keeps the old letter; a pipe or a device under a letter's
// or a picture's name is refused at once and changes nothing.
TEST_F(RichTextControlTest, FullDisksPipesAndDevicesAreReportedAndChangeNothing)
{
    const QString letter = writeFile(u"letter.rtf"_s, R"({\rtf1\ansi the old letter\par})");
    control.setFileFormat(RichTextControl::FormatRtf);
    control.setDocFileName(letter);
    testsupport::runWithFileSizeLimit(10, [&] {
        control.setSaveFileAction(1);
        EXPECT_EQ(control.SaveFileAction(), RichTextControl::FileCannotOpen);
        EXPECT_EQ(control.lastFileError(), u"File too large"_s);
    });
    QFile saved(letter);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), R"({\rtf1\ansi the old letter\par})");

    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(u"pipe.rtf"_s)).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, dir.filePath(u"zero.rtf"_s)));
    for (const auto &[name, reason] : {std::pair{u"pipe.rtf"_s, u"Is a named pipe, not a file"_s},
                                       std::pair{u"zero.rtf"_s, u"Is a device, not a file"_s}}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(load(dir.filePath(name)), RichTextControl::FileCannotOpen);
        EXPECT_EQ(control.lastFileError(), reason);
        try {
            control.InsertObject(u'*' + dir.filePath(name));
            ADD_FAILURE() << "inserted";
        } catch (const basic::BasicError &e) {
            EXPECT_EQ(e.number(), basic::ErrPathFileAccess);
        }
        EXPECT_EQ(control.Text(), u"one\r\ntwo\r\nthree"_s);
    }
}

TEST_F(RichTextControlTest, ReadOnlyDisplayOfALoadedFile)
{
    // As the tutorial window shows its text.
    ChangeLog log(control);
    const QString path = writeFile(u"tutorial.rtf"_s, R"({\rtf1\ansi {\b Quick} start\par Step one\par})");
    control.setEditMode(RichTextControl::Busy);
    EXPECT_EQ(load(path), RichTextControl::FileOk);
    control.setEditMode(RichTextControl::ReadOnly);
    EXPECT_FALSE(log.anyEdit());
    control.setSelectionStart(0);
    QTest::keyClicks(&control, u"typed"_s);
    QTest::keyClick(&control, Qt::Key_Delete);
    EXPECT_EQ(control.Text(), u"Quick start\r\nStep one"_s);
    QTest::keyClick(&control, Qt::Key_End);
    EXPECT_GT(control.SelectionStart(), 0);

    control.ClearDocument();
    EXPECT_EQ(control.Text(), QString());
    EXPECT_EQ(control.pageSetup(), richtext::PageSetup{});
}

// A letter opens whole unless its text would stand taller than the screen can lay out; then it is
// refused with the reason, and the letter shown and its caret stay. Read into part of the letter
// or pasted, such text is refused too.
TEST_F(RichTextControlTest, LettersOpenUnlessTooTallToShow)
{
    const auto repeat = [](const QByteArray &paragraph, int times) -> QByteArray {
        QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 ";
        for (int i = 0; i < times; ++i) {
            rtf += paragraph;
        }
        rtf += "}";
        return rtf;
    };
    const QByteArray line =
        "{\\fs24 A letter of some hundreds of pages, in twelve points, as long letters are.\\par}";
    const QByteArray tall = repeat("{\\fs3276 x\\par}", 3500);
    // Some six pages of twelve points under one initial in 1,638 points, in one paragraph.
    const QByteArray initial = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0{\\fs3276 X}\\fs24 " +
                               QByteArray("ab ").repeated(8000) + "\\par}";
    struct Case {
        const char *name;
        QByteArray rtf;
        bool opens;
    };
    for (const Case &c : {Case{"300 pages of 12 points", repeat(line, 300 * 45), true},
                          Case{"a page of lines in 200 points", repeat("{\\fs400 Large type\\par}", 5), true},
                          Case{"six pages under an initial in 1,638 points", initial, true},
                          Case{"1,500 lines in 1,638 points", repeat("{\\fs3276 x\\par}", 1500), true},
                          Case{"3,500 lines in 1,638 points", tall, false}}) {
        SCOPED_TRACE(c.name);
        control.setText(u"one\r\ntwo"_s);
        control.setSelectionStart(2);
        EXPECT_EQ(load(writeFile(u"letter.rtf"_s, c.rtf)),
                  c.opens ? RichTextControl::FileOk : RichTextControl::FileCannotOpen);
        if (c.opens) {
            EXPECT_TRUE(control.lastFileError().isEmpty());
            EXPECT_NE(control.Text(), u"one\r\ntwo"_s);
            // Laid out whole, it stands within the screen's reach and within what was foreseen.
            QTextDocument &shown = *control.document();
            shown.pageCount();
            const double height = shown.documentLayout()->documentSize().height();
            EXPECT_LT(height, richtext::MaxShownHeight);
            EXPECT_GE(richtext::layoutHeightBound(shown, shown.textWidth()), height);
        } else {
            EXPECT_TRUE(control.lastFileError().startsWith(u"The letter is too tall to show: "_s))
                << control.lastFileError().toStdString();
            EXPECT_EQ(control.Text(), u"one\r\ntwo"_s);
        }
    }

    // Read into part of the letter.
    control.setSelectionStart(1);
    control.setDocFileName(writeFile(u"tall.rtf"_s, tall));
    control.setLoadFileAction(1);
    EXPECT_EQ(control.LoadFileAction(), RichTextControl::FileCannotOpen);
    EXPECT_TRUE(control.lastFileError().startsWith(u"The letter is too tall to show: "_s));
    EXPECT_EQ(control.Text(), u"one\r\ntwo"_s);

    // Pasted: the reason is told in a box.
    control.setSelectionStart(1);
    expectPasteRefused(tall);
    testsupport::ScriptedDialogs dialogs;

    // A size put on a selection: 3,000 lines in 1,638 points are refused, in 72 points they are not.
    ASSERT_EQ(load(writeFile(u"lines.rtf"_s, repeat("{\\fs24 x\\par}", 3000))), RichTextControl::FileOk);
    control.setSelectionStart(0);
    control.setSelectionLength(RichTextControl::ToEnd);
    dialogs.expectMessage(u"The letter is too tall to show: a letter can stand at most some 7575 pages of 11 "
                          u"inches, and this one's text could stand up to some 8925."_s,
                          ui::Buttons::OK, ui::Icon::Exclamation, u"Varnol"_s);
    control.setSelectionFontSize(1638);
    EXPECT_EQ(control.SelectionFontSize(), 12);
    control.setSelectionFontSize(72);
    EXPECT_EQ(control.SelectionFontSize(), 72);
    dialogs.verify();

    // A narrower text or wider indents: 6,000 paragraphs of two words in 200 points stand on two
    // lines each 6.5 inches wide, but on four a quarter of an inch wide.
    ASSERT_EQ(load(writeFile(u"words.rtf"_s, repeat("{\\fs400 xx xx\\par}", 6000))), RichTextControl::FileOk);
    const int width = control.DocWidth();
    control.setDocWidth(width - 1440);
    EXPECT_EQ(control.DocWidth(), width - 1440);
    const QString tooTall =
        u"The letter is too tall to show: a letter can stand at most some 7575 pages of 11 "
        u"inches, and this one's text could stand up to some 8751."_s;
    dialogs.expectMessage(tooTall, ui::Buttons::OK, ui::Icon::Exclamation, u"Varnol"_s);
    control.setDocWidth(360);
    EXPECT_EQ(control.DocWidth(), width - 1440);
    control.setSelectionStart(0);
    control.setSelectionLength(RichTextControl::ToEnd);
    dialogs.expectMessage(tooTall, ui::Buttons::OK, ui::Icon::Exclamation, u"Varnol"_s);
    control.setLeftIndent(width - 1440 - 360);
    EXPECT_EQ(control.LeftIndent(), 0);
    dialogs.verify();
}

// Every family, style and size a letter shows is a font the screen loads, and the toolkit's font
// cache takes longer for each new one the more it holds: a letter of more fonts than the screen
// shows in time is refused with the reason, opened or pasted, and the letter shown stays.
// The measure of a letter too tall for the quick bound stands as tall as the layout, or a little
// taller, never shorter: a letter of prose justified under indents, in several families, sizes
// and styles, with a picture, a line break and rows of left, centred and right tabs.
TEST_F(RichTextControlTest, ALettersMeasureStandsJustAboveItsLayout)
{
    const QByteArray prose = "We are pleased to quote the items below; prices are valid for thirty days and "
                             "include delivery within the city. Should you have any questions, call. ";
    QByteArray rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;})"
                     R"({\f2\fmodern Courier New;}}\paperw12240\margl1440\margr1440 )";
    for (int page = 0; page < 12; ++page) {
        rtf += R"(\pard\qr\f0\fs22 Dear Bob,\line of Prague:\par)";
        for (int p = 0; p < 6; ++p) {
            rtf += R"(\pard\qj\li360\fi360\f0\fs)" + QByteArray::number(18 + 4 * p) + " " + prose +
                   R"({\b bold words} and {\i red italic} )" + prose + R"(\par)";
        }
        rtf += R"(\pard\ql\tx2880\tqc\tx5760\tqr\tx8640\f1\fs20\b Item\tab Qty\tab Price\tab Total\b0\par)";
        for (int row = 0; row < 5; ++row) {
            rtf += R"(\f2 Widget )" + QByteArray::number(row) + R"(\tab 12\tab 4.50\tab 54.00\par)";
        }
        rtf += R"(\pard\ql\f1\fs96 Total 270.00\par)";
    }
    rtf += "}";
    ASSERT_EQ(load(writeFile(u"prose.rtf"_s, rtf)), RichTextControl::FileOk);
    QTextDocument &shown = *control.document();
    shown.pageCount();
    const double height = shown.documentLayout()->documentSize().height();
    const double measured = richtext::measuredLayoutHeight(shown, shown.textWidth());
    EXPECT_GE(measured, height);
    EXPECT_LE(measured, height * 1.05);
}

TEST_F(RichTextControlTest, LettersOfMoreFontsThanTheScreenShowsAreRefused)
{
    // The families the letter shows each in a face of its own. Which of the toolkit's names show
    // in another family's face depends on the machine's fonts and their configuration (a generic
    // name such as "Sans Serif" may show in DejaVu Sans, a symbol font in the letter's text font),
    // and the runs of such a name are that family's fonts: a paragraph in each name tells.
    const QStringList names = QFontDatabase::families();
    QByteArray table = "{\\rtf1\\ansi{\\fonttbl";
    for (qsizetype f = 0; f < names.size(); ++f) {
        table += "{\\f" + QByteArray::number(f) + " " + names[f].toUtf8() + ";}";
    }
    table += "}\\pard ";
    QByteArray probe = table;
    for (qsizetype f = 0; f < names.size(); ++f) {
        probe += "\\f" + QByteArray::number(f) + " f" + QByteArray::number(f) + "\\par ";
    }
    const rtftest::Loaded probed = rtftest::load(probe + "}");
    ASSERT_TRUE(probed.result.ok());
    QStringList shown;
    QList<QByteArray> fonts;
    for (QTextBlock block = probed.document->begin(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith(u'f')) {
            continue;
        }
        const QString family = block.begin().fragment().charFormat().fontFamilies().toStringList().value(0);
        // A name shown in the letter's own text font (a symbol font) has no family of its own.
        if (!family.isEmpty() && !shown.contains(family)) {
            shown.append(family);
            fonts.append(block.text().mid(1).toLatin1());
        }
    }
    ASSERT_FALSE(fonts.isEmpty());

    // Sizes 1.5 points apart are whole pixels apart; each size in each style and family once, one
    // run more than the screen shows fonts.
    QByteArray rtf = table;
    const char *const styles[] = {"\\b0\\i0", "\\b\\i0", "\\b0\\i", "\\b\\i"};
    for (int run = 0; run <= richtext::MaxShownFonts; ++run) {
        const auto combination = qsizetype(run) / 4;
        rtf += "\\f" + fonts[combination % fonts.size()] + styles[run % 4] + "\\fs" +
               QByteArray::number(8 + 3 * (combination / fonts.size())) + " ab ";
    }
    rtf += "\\par}";

    control.setText(u"one\r\ntwo"_s);
    control.setSelectionStart(2);
    EXPECT_EQ(load(writeFile(u"fonts.rtf"_s, rtf)), RichTextControl::FileCannotOpen);
    EXPECT_TRUE(
        control.lastFileError().startsWith(u"The letter uses too many fonts and sizes to show: a letter "
                                           u"can show at most 2000 different ones, and this one has "_s))
        << control.lastFileError().toStdString();
    EXPECT_EQ(control.Text(), u"one\r\ntwo"_s);

    expectPasteRefused(rtf);
}

// The screen lays out a table whole at some tenths of a millisecond a cell, and more than once as
// a letter opens: a letter whose tables hold more cells than it lays out in time is refused before
// the layout with the reason, opened or pasted, and the letter shown stays.
TEST_F(RichTextControlTest, LettersOfLargerTablesThanTheScreenLaysOutInTimeAreRefused)
{
    const auto table = [](int rows, int columns) -> QByteArray {
        QByteArray row = "\\trowd\\trgaph108";
        for (int c = 1; c <= columns; ++c) {
            row += "\\clbrdrb\\brdrs\\brdrw10\\cellx" + QByteArray::number(600 * c);
        }
        row += ' ';
        for (int c = 0; c < columns; ++c) {
            row += "\\pard\\intbl 1\\cell ";
        }
        row += "\\row\n";
        return "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 " + row.repeated(rows) + "\\pard\\par}";
    };
    control.setText(u"one\r\ntwo"_s);
    control.setSelectionStart(2);
    const QByteArray large = table(626, 16);
    EXPECT_EQ(load(writeFile(u"large.rtf"_s, large)), RichTextControl::FileCannotOpen);
    EXPECT_EQ(control.lastFileError(),
              u"The letter's tables are too large to show: a letter can show at most 10000 table cells, and "
              u"this one has 10016."_s);
    EXPECT_EQ(control.Text(), u"one\r\ntwo"_s);
    expectPasteRefused(large);

    EXPECT_EQ(load(writeFile(u"small.rtf"_s, table(12, 16))), RichTextControl::FileOk);
    EXPECT_TRUE(control.lastFileError().isEmpty());
    EXPECT_EQ(control.Text().count(u'1'), 12 * 16);
}

TEST_F(RichTextControlTest, ClipboardCarriesMergeFields)
{
    control.setText(QString());
    ASSERT_TRUE(control.InsertRtf(u"To \\ATXnt2 NAME \\ATXnt0 today"_s));
    control.setSelectionStart(0);
    control.setSelectionLength(8);
    control.ClipboardAction(2);
    control.setSelectionStart(RichTextControl::ToEnd);
    control.ClipboardAction(3);
    EXPECT_EQ(control.Text(), u"To NAME todayTo NAME "_s);
    int count = 0;
    control.setSelectionStart(0);
    while (richtext::FIND_NTAG(control, 0, control.TagNumber() == 0 ? 1 : 0) != 0) {
        EXPECT_EQ(control.TagNumber(), 2);
        ++count;
    }
    EXPECT_EQ(count, 2);

    control.setSelectionStart(0);
    control.setSelectionLength(3);
    control.ClipboardAction(1);
    EXPECT_EQ(control.Text(), u"NAME todayTo NAME "_s);
}

TEST_F(RichTextControlTest, InsertObjectEmbedsPicturesAtTheirSize)
{
    // What the object choosers learn: picture types embed, and there are no servers of new objects.
    QString pattern;
    QString server = u"before"_s;
    QString filter;
    for (int i = 0; !richtext::GET_ASSEXTENSIONS(i, pattern).isEmpty(); ++i) {
        const QString extension = richtext::GET_ASSEXTENSIONS(i, pattern);
        ASSERT_NE(richtext::IS_OLESERVER(extension, server), 0);
        ASSERT_NE(richtext::IS_FILELOADABLE(server), 0);
        filter += richtext::GET_LASTFIRSTLEVELVALUE() + u" ("_s + pattern + u")|"_s + pattern + u"|"_s;
    }
    EXPECT_TRUE(filter.startsWith(u"Picture (*.bmp)|*.bmp|Picture (*.gif)|*.gif|"_s)) << filter.toStdString();
    EXPECT_TRUE(filter.contains(u"Picture (*.png)|*.png|"_s));
    EXPECT_EQ(richtext::IS_OLESERVER(u".PNG"_s, server), 1);
    EXPECT_EQ(richtext::IS_OLESERVER(u".exe"_s, server), 0);
    EXPECT_EQ(richtext::IS_FILELOADABLE(u"Nothing"_s), 0);
    EXPECT_EQ(richtext::GET_OLESERVERNAME(0, server), QString());

    const QString picture = writeFile(u"logo.png"_s, rtftest::pngBytes(2000, 100, Qt::blue));

    const struct {
        QString object;
        int error;
    } failures[] = {
        {u"*"_s + dir.filePath(u"missing.png"_s), basic::ErrFileNotFound},
        {u"*"_s + dir.path(), basic::ErrPathFileAccess},
        {u"Paintbrush Picture"_s, basic::ErrInvalidPropertyValue},
    };
    for (const auto &failure : failures) {
        try {
            control.InsertObject(failure.object);
            ADD_FAILURE() << failure.object.toStdString();
        } catch (const basic::BasicError &error) {
            EXPECT_EQ(error.number(), failure.error) << failure.object.toStdString();
        }
    }
    EXPECT_EQ(control.Text(), u"one\r\ntwo\r\nthree"_s);

    ChangeLog log(control);
    control.setSelectionStart(4);
    control.InsertObject(u"*"_s + picture);
    EXPECT_TRUE(log.has(RichTextControl::ChangeText, 1));
    EXPECT_EQ(control.SelectionStart(), 5);
    // Narrowed to the text width, and kept through a save and a load.
    const QString saved = dir.filePath(u"with-picture.rtf"_s);
    control.setDocFileName(saved);
    control.setSaveFileAction(1);
    ASSERT_EQ(control.SaveFileAction(), RichTextControl::FileOk);
    ASSERT_EQ(load(saved), RichTextControl::FileOk);
    QTextCursor at(control.document());
    at.setPosition(5);
    ASSERT_TRUE(at.charFormat().isImageFormat());
    const QTextImageFormat image = at.charFormat().toImageFormat();
    EXPECT_NEAR(richtext::unitsToTwips(image.width()), control.DocWidth(), 15);
    EXPECT_NEAR(richtext::unitsToTwips(image.height()), control.DocWidth() / 20.0, 15);
    EXPECT_EQ(control.Text(), u"one\r\ntwo\r\nthree"_s);
}

// The embedded object at a position of the control's document: its class and data; empty data
// when the character there is no object.
struct EmbeddedAt {
    QString className;
    QByteArray data;
    QByteArray header;
};
EmbeddedAt embeddedAt(const RichTextControl &control, int position)
{
    QTextCursor at(control.document());
    at.setPosition(position + 1);
    const QTextCharFormat format = at.charFormat();
    if (!format.isImageFormat() || !format.hasProperty(richtext::ObjectDataProperty)) {
        return {};
    }
    return {
        format.stringProperty(richtext::ObjectClassProperty),
        control.document()
            ->resource(QTextDocument::UserResource, QUrl(format.stringProperty(richtext::ObjectDataProperty)))
            .toByteArray(),
        format.property(richtext::ObjectHeaderProperty).toByteArray()};
}

TEST_F(RichTextControlTest, InsertObjectKeepsAnyOtherFileAsDataThroughSaveAndReopen)
{
    // Every byte value, and a name beyond Latin-1; a ".png" that holds no picture is a file too.
    QByteArray bytes;
    for (int i = 0; i < 600; ++i) {
        bytes += char(i % 256);
    }
    const struct {
        QString name;
        QByteArray bytes;
        QString kept; // the name the letter keeps
    } files[] = {
        {u"price list.pdf"_s, bytes, u"price list.pdf"_s},
        {u"notes.png"_s, "not a picture", u"notes.png"_s},
        {u"empty.txt"_s, "", u"empty.txt"_s},
        {u"\u0434\u043e\u0433.doc"_s, "d", u"___.doc"_s},
    };
    control.setText(u"Enclosed: "_s);
    for (const auto &file : files) {
        control.setSelectionStart(RichTextControl::ToEnd);
        control.InsertObject(u"*"_s + writeFile(file.name, file.bytes));
    }
    const auto check = [&](const char *when) {
        ASSERT_EQ(control.Text(), u"Enclosed: "_s) << when; // objects have no plain text
        for (int i = 0; i < int(std::size(files)); ++i) {
            const EmbeddedAt object = embeddedAt(control, 10 + i);
            EXPECT_EQ(object.className, u"Package"_s) << when;
            EXPECT_TRUE(object.header.startsWith("\\objemb\\objw")) << when;
            const richtext::PackagedFile packaged = richtext::readPackage(object.data);
            ASSERT_TRUE(packaged.ok) << when << " " << i;
            EXPECT_EQ(packaged.name, files[i].kept) << when;
            EXPECT_EQ(packaged.bytes, files[i].bytes) << when;
        }
    };
    check("inserted");

    const QString saved = dir.filePath(u"enclosures.rtf"_s);
    control.setDocFileName(saved);
    control.setSaveFileAction(1);
    ASSERT_EQ(control.SaveFileAction(), RichTextControl::FileOk);
    const QByteArray first = control.rtf();
    EXPECT_TRUE(first.contains("{\\object\\objemb\\objw")) << first.left(400).constData();
    EXPECT_TRUE(first.contains("{\\*\\objclass Package}{\\*\\objdata\n01050000"));
    ASSERT_EQ(load(saved), RichTextControl::FileOk);
    EXPECT_TRUE(control.partsNotKept().isEmpty()) << control.partsNotKept().join(u", "_s).toStdString();
    check("reopened");
    // Saved again, the objects are written as they were read.
    const QByteArray second = control.rtf();
    EXPECT_EQ(second.count("\\object"), first.count("\\object"));
    EXPECT_EQ(second.mid(second.indexOf("{\\object")), first.mid(first.indexOf("{\\object")));

    // A copy and paste inside the letter carries the object.
    control.setSelectionStart(10);
    control.setSelectionLength(1);
    control.ClipboardAction(2);
    control.setSelectionStart(0);
    control.ClipboardAction(3);
    EXPECT_EQ(richtext::readPackage(embeddedAt(control, 0).data).bytes, bytes);

    // Too large a file is refused before it is read.
    const QString large = writeFile(u"large.bin"_s, {});
    ASSERT_TRUE(QFile::resize(large, richtext::MaxEmbeddedFileSize + 1));
    try {
        control.InsertObject(u"*"_s + large);
        ADD_FAILURE() << "a file beyond the limit was embedded";
    } catch (const basic::BasicError &error) {
        EXPECT_EQ(error.number(), basic::ErrOutOfMemory);
    }
}

TEST_F(RichTextControlTest, AWordTooLongForALineKeepsItsTextThroughTypingSaveAndReopen)
{
    // A word of 1,200 characters: the layout gets a break opportunity after every 500 of them, and
    // the letter's text none.
    const QString word = u"A"_s + QString(1199, u'b');
    const QString path = writeFile(u"long.rtf"_s, "{\\rtf1\\ansi Dear " + word.toLatin1() + " Ann\\par}");
    ASSERT_EQ(load(path), RichTextControl::FileOk);
    EXPECT_EQ(control.document()->toRawText().count(QChar(0x200B)), 2);
    EXPECT_EQ(control.Text(), u"Dear "_s + word + u" Ann"_s);
    control.setSelectionStart(5);
    control.setSelectionLength(int(word.size()) + 2); // the breaks count as characters of the editor
    EXPECT_EQ(control.SelectedText(), word);

    // Text typed right after a break is the letter's.
    control.setSelectionStart(5 + 500 + 1);
    QTest::keyClicks(&control, u"XY"_s);
    const QString typed = u"Dear "_s + word.left(500) + u"XY"_s + word.mid(500) + u" Ann"_s;
    EXPECT_EQ(control.Text(), typed);

    control.setDocFileName(path);
    control.setSaveFileAction(1);
    ASSERT_EQ(control.SaveFileAction(), RichTextControl::FileOk);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_FALSE(bytes.contains("\\u8203")) << "the layout's breaks were written into the letter";
    ASSERT_EQ(load(path), RichTextControl::FileOk);
    EXPECT_EQ(control.Text(), typed);
}

TEST(EmbeddedObjects, APackageCutShortOrOfAnotherKindIsRefused)
{
    const QByteArray package = richtext::packageData(u"a.txt"_s, "hello");
    ASSERT_TRUE(richtext::readPackage(package).ok);
    // Every cut that loses part of the file (the end holds only the empty presentation).
    const qsizetype whole = package.size() - 8;
    for (qsizetype size = 0; size < whole; ++size) {
        EXPECT_FALSE(richtext::readPackage(package.left(size)).ok) << size;
    }
    QByteArray otherClass = package;
    otherClass.replace("Package", "Pockage");
    EXPECT_FALSE(richtext::readPackage(otherClass).ok);
    QByteArray linked = package;
    linked[4] = 1; // a linked object: no data of its own
    EXPECT_FALSE(richtext::readPackage(linked).ok);
}

} // namespace
