#include "letter/Ruler.h"
#include "letter/RulerStrip.h"
#include "tests/letter/LetterFixture.h"

#include <QTemporaryDir>

using namespace lettertest;
using letter::RulerStrip;
namespace Ruler = letter::Ruler;

namespace {

class RulerOnLetter : public LetterTest {
protected:
    void SetUp() override
    {
        LetterTest::SetUp();
        frmCover &w = window();
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        letterText().setText(u"First paragraph\r\nSecond paragraph"_s);
        letterText().setSelectionStart(0);
        Ruler::RulerAttach(w.ATX321());
        strip = w.rulerStrip();
        ASSERT_NE(strip, nullptr);
        ASSERT_EQ(Ruler::TPPX(), 15);
    }
    // Presses at strip twips (x, y), drags `dx` pixels and releases, as the mouse does.
    void drag(int x, int y, int dx, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at(x / 15, y / 15);
        QTest::mousePress(strip, button, {}, at);
        QTest::mouseMove(strip, at + QPoint(dx, 0));
        QTest::mouseRelease(strip, button, {}, at + QPoint(dx, 0));
    }
    // Where a marker's tip stands in the window, and where the letter's text with indent `twips`
    // begins there: the two must coincide.
    int tipInWindow(const letter::RulerElement &marker)
    {
        return strip->mapTo(&window(), QPoint((marker.left + Ruler::MarkerTipOffset()) / 15, 0)).x();
    }
    int textInWindow(int twips)
    {
        QWidget *text = letterText().hwnd();
        const int margin = int(letterText().document()->documentMargin());
        return text->mapTo(&window(), QPoint(margin + twips / 15, 0)).x();
    }
    RulerStrip *strip = nullptr;
};

TEST_F(RulerOnLetter, MarkersStandOnTheTextsIndents)
{
    letterText().setLeftIndent(720);
    letterText().setFirstLineIndent(360);
    letterText().setRightIndent(1440);
    EXPECT_EQ(tipInWindow(strip->Lefti), textInWindow(720));
    EXPECT_EQ(tipInWindow(strip->FirstLi), textInWindow(1080));
    EXPECT_EQ(tipInWindow(strip->righti), textInWindow(letterText().DocWidth() - 1440));
    EXPECT_EQ(strip->docw.left, Ruler::RulerOrigin() + letterText().DocWidth());
    // The letter's text starts right of the ruler's tab-type box.
    EXPECT_EQ(letterText().x(), Ruler::TabTypeAreaWidth());
}

TEST_F(RulerOnLetter, DropsWriteIndentsTabsAndTheTabStepIntoTheLetter)
{
    // The lower part of the left marker moves left indent and first line together; 40 pixels are
    // 600 twips.
    drag(strip->Lefti.left + 60, 400, 40);
    EXPECT_EQ(letterText().LeftIndent(), 600);
    EXPECT_EQ(letterText().FirstLineIndent(), 0);
    // Its upper part moves the left indent alone: the first line keeps its place.
    drag(strip->Lefti.left + 60, 300, 40);
    EXPECT_EQ(letterText().LeftIndent(), 1200);
    EXPECT_EQ(letterText().FirstLineIndent(), -600);
    // The first-line marker dropped left of the text's zero snaps to it.
    drag(strip->FirstLi.left + 60, 150, -200);
    EXPECT_EQ(letterText().FirstLineIndent(), -1200);
    // The right indent marker, 40 pixels left.
    drag(strip->righti.left + 60, 400, -40);
    EXPECT_EQ(letterText().RightIndent(), 600);
    EXPECT_EQ(strip->dragKind(), RulerStrip::NoDrag);

    // Tab stops: a press on the free strip adds one of the current type; the type box cycles.
    const int free = Ruler::RulerOrigin() + 2835; // 5 cm
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->TabType.left / 15 + 5, 10));
    EXPECT_EQ(letterText().TabAlignment(-1), 1);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(free / 15, 28));
    ASSERT_EQ(letterText().TabCount(), 1);
    EXPECT_NEAR(letterText().TabLocations(0), 2835, 15);
    EXPECT_EQ(letterText().TabAlignment(0), 1);
    ASSERT_EQ(strip->tabh.size(), 1u);
    EXPECT_EQ(strip->tabh[0].left, Ruler::RulerOrigin() + letterText().TabLocations(0));
    EXPECT_EQ(strip->tabv[0].left, strip->tabh[0].left + 30); // a centre tab's stem stands in the middle
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->TabType.left / 15 + 5, 10));
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->TabType.left / 15 + 5, 10));
    EXPECT_EQ(letterText().TabAlignment(-1), 0);

    // The tab-step box: its right half adds two pixels' worth.
    const int step = letterText().TabStep();
    QTest::mouseClick(strip, Qt::LeftButton, {},
                      QPoint((strip->tabschande.left + strip->tabschande.width - 20) / 15, 26));
    EXPECT_EQ(letterText().TabStep(), step + 30);
    EXPECT_EQ(Ruler::TabStepShown(), step + 30);

    // What the ruler wrote is the letter's: it survives a save and a load.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ruler.rtf"_s);
    letterText().setDocFileName(path);
    letterText().setSaveFileAction(1);
    ASSERT_EQ(letterText().SaveFileAction(), 0);
    richtext::RichTextControl reread;
    reread.setDocFileName(path);
    reread.setLoadFileAction(1);
    ASSERT_EQ(reread.LoadFileAction(), 0);
    reread.setSelectionStart(0);
    EXPECT_EQ(reread.LeftIndent(), 1200);
    EXPECT_EQ(reread.FirstLineIndent(), -1200);
    EXPECT_EQ(reread.RightIndent(), 600);
    ASSERT_EQ(reread.TabCount(), 1);
    EXPECT_EQ(reread.TabLocations(0), letterText().TabLocations(0));
    EXPECT_EQ(reread.TabStep(), step + 30);

    // A right press on the tab deletes it; markers follow.
    QTest::mouseClick(strip, Qt::RightButton, {},
                      QPoint((Ruler::RulerOrigin() + letterText().TabLocations(0)) / 15, 28));
    EXPECT_EQ(letterText().TabCount(), 0);
    EXPECT_TRUE(strip->tabh.empty());
}

TEST_F(RulerOnLetter, DragsStopAtTheirLimits)
{
    // The left marker stops with its tip on the text's zero.
    drag(strip->Lefti.left + 60, 300, -100);
    EXPECT_EQ(letterText().LeftIndent(), 0);
    // The right marker stops with its tip on the document width, and 300 twips right of the
    // rightmost left-side marker.
    drag(strip->righti.left + 60, 400, 100);
    EXPECT_EQ(letterText().RightIndent(), 0);
    drag(strip->righti.left + 60, 400, -2000);
    EXPECT_EQ(letterText().DocWidth() - letterText().RightIndent(), 300);
}

} // namespace
