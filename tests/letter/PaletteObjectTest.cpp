/*
 * Tests the letter window's colour palette and its object-insertion commands, acting as a user
 * would. Each test triggers a menu item and answers the dialog that opens, either through the
 * fixture's scripted file and message answers or through a callback run inside a modal window. It
 * then checks the letter's text control. The palette test opens the same palette window again on
 * each pass. The insertion test's steps build on one another: the image count and the remembered
 * folder carry over from one insertion to the next.
 */
#include "letter/ObjectChoosers.h"
#include "letter/frmColor.h"
#include "tests/letter/LetterFixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextFragment>

using namespace lettertest;
using ui::Buttons;
using ui::Icon;

namespace {

class Palette : public LetterTest {};

// Counts every fragment with an image format across all blocks. A file embedded as data is shown
// by an icon, so it counts as well, which is why the second insertion raises the count to 2.
int imagesIn(const QTextDocument &document)
{
    int count = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            count += it.fragment().charFormat().isImageFormat() ? 1 : 0;
        }
    }
    return count;
}

TEST_F(Palette, SquaresApplyTheirPaletteColoursToTheSelection)
{
    showAndType(u"Coloured"_s);
    const struct {
        int square;
        // Read through this layout, square 2's 0x800000 has blue 0x80 with red and green 0, and
        // square 5's 0x000080 is its red counterpart.
        int rgb; // 0x00BBGGRR
    } cases[] = {{1, 0x000000}, {2, 0x800000},  {5, 0x000080},  {8, 0xC0C0C0},
                 {9, 0x808080}, {12, 0xFFFF00}, {14, 0xFF00FF}, {15, 0x00FFFF}};
    QPoint firstPlace;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.square);
        // All 8 characters of "Coloured" are selected before each opening, so the chosen colour
        // applies to the whole word.
        letterText().setSelectionStart(0);
        letterText().setSelectionLength(8);
        trigger(u"mnuEditChooseFontColor"_s);
        frmColor *palette = frmColor::loaded();
        ASSERT_NE(palette, nullptr);
        ASSERT_TRUE(palette->isVisible());
        // Layout and placement are checked only on the first pass, which also records the position
        // that later passes must find again.
        if (firstPlace.isNull()) {
            // Its words are shown whole, and it shows the letter window's picture.
            auto *label = palette->findChild<QLabel *>(u"Label1"_s);
            EXPECT_GE(label->width(), label->sizeHint().width());
            EXPECT_LE(label->geometry().right(), palette->width());
            EXPECT_EQ(palette->windowIcon().cacheKey(), window().windowIcon().cacheKey());
            firstPlace = palette->pos();
            // The window as the user sees it, its frame and title bar included, is centred: as far from
            // the screen's left edge as from its right, from its top as from its bottom.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            const QRect frame = palette->frameGeometry();
            // If the window system drew no frame, the frame and the widget would be the same size,
            // and the centring check would measure the widget rather than what the user sees.
            ASSERT_NE(frame.size(), palette->size()) << "the window system frames the palette";
            // A difference of 1 is allowed because an odd amount of spare space cannot split
            // evenly into two whole-pixel gaps.
            EXPECT_LE(std::abs((frame.left() - screen.left()) - (screen.right() - frame.right())), 1);
            EXPECT_LE(std::abs((frame.top() - screen.top()) - (screen.bottom() - frame.bottom())), 1);
        }
        EXPECT_EQ(palette->pos(), firstPlace); // shown again where it stood
        auto *square = palette->findChild<QWidget *>(u"Picture"_s + QString::number(c.square));
        ASSERT_NE(square, nullptr);
        QTest::mouseClick(square, Qt::LeftButton);
        // Clicking a square closes the palette, so each pass reopens it through the menu.
        EXPECT_FALSE(palette->isVisible());
        EXPECT_EQ(letterText().FontColor(), c.rgb);
    }
    // Bright white is not among the colours.
    for (int i = 0; i < 15; ++i) {
        EXPECT_NE(frmColor::paletteColor(i), 0xFFFFFF);
    }
}

TEST_F(Palette, InsertFromFileEmbedsAPictureOrAFileAndACancelInsertsNothing)
{
    const QString folderBefore = QDir::currentPath();
    const QString picture = programPath(u"logo.png"_s);
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    // The picture is written into the program folder, which is also the folder LastObjectFolder
    // must hold afterwards.
    ASSERT_TRUE(logo.save(picture));
    dialogs.expectOpenFile(picture, [](const ui::FileDialogRequest &r) {
        EXPECT_EQ(r.title, u"Open Ole File"_s);
        EXPECT_TRUE(r.filter.endsWith(u"All (*.*)|*.*"_s));
        EXPECT_TRUE(r.filter.contains(u"(*.png)|*.png|"_s));
    });
    trigger(u"mnuEditInsertFromFile"_s);
    EXPECT_EQ(imagesIn(*letterText().document()), 1);
    EXPECT_EQ(letter::objectChoice().LastObjectFolder, programFolder());
    // Any other file is embedded as data, shown by an icon.
    const QString terms = programPath(u"terms.pdf"_s);
    {
        QFile file(terms);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 terms");
    }
    dialogs.expectOpenFile(terms);
    trigger(u"mnuEditInsertFromFile"_s);
    ASSERT_EQ(imagesIn(*letterText().document()), 2);
    QTextCursor after(letterText().document());
    // QTextCursor::charFormat returns the format of the character just before the cursor, so this
    // checks the object that was inserted right before the selection start.
    after.setPosition(letterText().SelectionStart());
    EXPECT_TRUE(after.charFormat().hasProperty(richtext::ObjectDataProperty));
    // The next dialog opens where the last one ended; a cancel inserts nothing, a wildcard neither.
    dialogs.expectOpenFile(std::nullopt,
                           [this](const ui::FileDialogRequest &r) { EXPECT_EQ(r.folder, programFolder()); });
    // std::nullopt answers the dialog as a cancel. The callback confirms that the dialog starts in
    // the folder recorded by the first insertion.
    trigger(u"mnuEditInsertFromFile"_s);
    // A wildcard path names no single file, so, like the cancel, it leaves the count at 2.
    dialogs.expectOpenFile(programPath(u"*.png"_s));
    trigger(u"mnuEditInsertFromFile"_s);
    EXPECT_EQ(imagesIn(*letterText().document()), 2);
    EXPECT_EQ(QDir::currentPath(), folderBefore);

    // A file beyond the limit is refused with the limit as its reason.
    const QString large = programPath(u"catalogue.pdf"_s);
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing makes a 20 MiB file, over the 16 MB limit, without writing its bytes.
        ASSERT_TRUE(file.resize(qint64(20) * 1024 * 1024));
    }
    dialogs.expectOpenFile(large);
    dialogs.expectMessage(u"The file is larger than 16 MB, the most a letter can hold."_s, Buttons::OK,
                          Icon::Critical, u"frmCover,mnuEditInsertFromFile"_s);
    trigger(u"mnuEditInsertFromFile"_s);
    EXPECT_EQ(imagesIn(*letterText().document()), 2);
}

TEST_F(Palette, TheServerListOffersNothingItCannotMake)
{
    // The callback is set before the trigger because the server list is modal and the test must
    // act while it is open.
    whenModal([&](QWidget *modal) {
        EXPECT_EQ(modal->windowTitle(), u"Select OLE Server        "_s);
        EXPECT_EQ(modal->findChild<QListWidget *>(u"List1"_s)->count(), 0);
        // The count is read just before the click, so exactly one new beep is expected.
        const int beeps = dialogs.beeps;
        QTest::mouseClick(modal->findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
        EXPECT_EQ(dialogs.beeps, beeps + 1); // OK with nothing chosen
        EXPECT_TRUE(modal->isVisible());
        // Command2 closes the list without a choice, so the letter's text stays unchanged and
        // ServerChosen stays false.
        QTest::mouseClick(modal->findChild<QPushButton *>(u"Command2"_s), Qt::LeftButton);
    });
    const QString before = letterText().Text();
    trigger(u"mnuEditInsertObject"_s);
    EXPECT_EQ(letterText().Text(), before);
    EXPECT_FALSE(letter::objectChoice().ServerChosen);
}

} // namespace
