/*
 * Implements the single ruler behind letter::Ruler. All state lives in one static State: guarded
 * pointers to the attached control and to the strip, plus layout values in twips. Strip places are
 * computed as origin plus the control's document twips. The Drop functions go the other way: they
 * turn the distance a marker moved since SaveMarkerPositions into a change of the control's
 * indents, then place the markers again from the control. The strip is built lazily by touchStrip
 * and measured once. DrawScale rebuilds its cached surface image, while the Place functions only
 * move elements and ask for a repaint.
 */
#include "letter/Ruler.h"

#include "components/richtext/RichTextControl.h"
#include "components/ui/Dialogs.h"
#include "letter/RulerStrip.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <cmath>

using richtext::RichTextControl;

namespace letter::Ruler {

namespace {

// 1440 twips per inch divided by 2.54 cm per inch, rounded.
constexpr double TwipsPerCm = 567.0;

struct State {
    QPointer<RichTextControl> control;
    QPointer<RulerStrip> strip;
    int origin = 0;
    // Defaults match 96 dpi (1440 / 96 = 15) until measure runs; the other defaults are the values
    // measure derives from the strip's design places at that density.
    int tppx = 15;
    int tppy = 15;
    int tabTypeAreaWidth = 24;
    int markerTipOffset = 75;
    int bandTop = 135;
    int bandHeight = 180;
    int tickTop = 330;
    int tabTypePlaces[3] = {0, 0, 0};
    double tabStepShown = 0;
    // Indexed in the order shown; SaveMarkerPositions fills it and the Drop functions subtract
    // from it.
    int dragStart[4] = {0, 0, 0, 0}; // FirstLi, Lefti, righti, docw
    bool measured = false;
};

State &state()
{
    static State s;
    return s;
}

// A mixed value (the selected paragraphs differ) counts as 0.
int unmixed(int value)
{
    return value == RichTextControl::Mixed ? 0 : value;
}

// The strip's layout values, read once from the screen and the strip's elements.
void measure(RulerStrip &strip)
{
    State &s = state();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpiX = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
    const double dpiY = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    // At 96 dpi this gives 15 twips per pixel, at 120 dpi 12; the max keeps the value at least 1,
    // so later divisions by it never divide by zero.
    s.tppx = std::max(1, int(std::lround(1440.0 / dpiX)));
    s.tppy = std::max(1, int(std::lround(1440.0 / dpiY)));
    // The left area covers the tab-type box plus its left gap on both sides, in pixels: with left
    // 45 and width 270 at 15 twips per pixel, (90 + 270) / 15 = 24.
    s.tabTypeAreaWidth = int(std::lround(double(2 * strip.TabType.left + strip.TabType.width) / s.tppx));
    // Five pixels: 75 twips at 15 twips per pixel.
    s.markerTipOffset = 5 * s.tppx;
    s.bandTop = strip.Shape2.top;
    s.bandHeight = strip.Shape2.height;
    // The default-tab ticks start one pixel below the band: 135 + 180 + 15 = 330.
    s.tickTop = s.bandTop + s.bandHeight + s.tppy;
    // The indicator's three places for tab types 0, 1 and 2: the indicator's left edge, its centre
    // less one pixel, and its right edge less two pixels.
    s.tabTypePlaces[0] = strip.tabth.left;
    s.tabTypePlaces[1] = strip.tabth.left + strip.tabth.width / 2 - s.tppx;
    s.tabTypePlaces[2] = strip.tabth.left + strip.tabth.width - 2 * s.tppx;
    s.measured = true;
}

RulerStrip &touchStrip()
{
    State &s = state();
    if (s.strip.isNull()) {
        // A new strip is hidden and has no parent until RulerSetHost; it is disabled, so it takes
        // no mouse input, unless a control is already attached.
        s.strip = new RulerStrip();
        s.strip->hide();
        s.strip->setEnabled(s.control != nullptr);
    }
    return *s.strip;
}

void setLeft(RulerElement &e, int left)
{
    if (e.left != left) {
        e.left = left;
    }
}

QImage leftAreaBitmap()
{
    // 16 x 32: light grey face, a white top row, a grey bottom row, a short grey line on the right.
    QImage image(16, 32, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    for (int x = 0; x < 16; ++x) {
        image.setPixelColor(x, 0, Qt::white);
        image.setPixelColor(x, 31, QColor(128, 128, 128));
    }
    for (int y = 9; y <= 20; ++y) {
        image.setPixelColor(15, y, QColor(128, 128, 128));
    }
    return image;
}

QImage backgroundBitmap()
{
    // 95 x 32: the band the scale is drawn on (rows 10 to 20) is white between grey edges.
    QImage image(95, 32, QImage::Format_RGB32);
    const QColor white(255, 255, 255), light(192, 192, 192), grey(128, 128, 128);
    for (int y = 0; y < 32; ++y) {
        QColor c = light;
        if (y == 0 || (y >= 10 && y <= 20) || y == 22) {
            c = white;
        } else if (y == 9 || y == 31) {
            c = grey;
        }
        for (int x = 0; x < 95; ++x) {
            image.setPixelColor(x, y, c);
        }
    }
    return image;
}

} // namespace

RichTextControl *RulerControl()
{
    return state().control.data();
}

RulerStrip *strip()
{
    return state().strip.data();
}

int TPPX()
{
    return state().tppx;
}

int TPPY()
{
    return state().tppy;
}

int TabTypeAreaWidth()
{
    State &s = state();
    if (!s.measured) {
        measure(touchStrip());
    }
    return s.tabTypeAreaWidth;
}

int RulerOrigin()
{
    return state().origin;
}

int MarkerTipOffset()
{
    return state().markerTipOffset;
}

double TabStepShown()
{
    return state().tabStepShown;
}

RulerStrip *RulerSetHost(QWidget *host)
{
    // The strip is measured before it is first shown, so the layout values match it from the first
    // paint.
    RulerStrip &strip = touchStrip();
    if (!state().measured) {
        measure(strip);
    }
    strip.setParent(host);
    strip.show();
    strip.update();
    return &strip;
}

void RulerAttach(RichTextControl *control)
{
    State &s = state();
    s.control = control;
    if (s.strip.isNull()) {
        return;
    }
    s.strip->setEnabled(control != nullptr);
    if (control == nullptr) {
        return;
    }
    // The text's zero on the strip: where the control's text begins, less its horizontal scroll.
    QWidget *text = control->hwnd();
    const int stripX = s.strip->mapToGlobal(QPoint(0, 0)).x();
    const int textX = text->mapToGlobal(QPoint(0, 0)).x();
    const double margin = control->document()->documentMargin();
    // Example: strip at global x 100, text at 130, a 4-pixel margin, 15 twips per pixel and 300
    // twips scrolled give 30 * 15 + 60 - 300 = 210, so document x 0 sits 210 twips into the strip.
    s.origin = (textX - stripX) * s.tppx + int(std::lround(margin * s.tppx)) - control->ScrollHorz();
    RefreshRuler();
}

void RulerNotify(int kind)
{
    State &s = state();
    switch (kind) {
    case RichTextControl::ChangeIndents: PlaceIndentMarkers(); break;
    case RichTextControl::ChangeParagraph:
        // The scale is redrawn only when the tab step differs from the one drawn last, since
        // DrawScale rebuilds the whole image.
        if (s.control != nullptr && s.control->TabStep() != s.tabStepShown) {
            DrawScale();
        }
        PlaceTabMarkers();
        PlaceIndentMarkers();
        break;
    case RichTextControl::ChangeScroll:
    // Scrolling and a new document width shift the origin, so both run the attach again, which
    // recomputes it and refreshes everything.
    case RichTextControl::ChangeDocWidth: RulerAttach(s.control); break;
    default: break;
    }
}

void RulerClose()
{
    State &s = state();
    s.control = nullptr;
    if (!s.strip.isNull()) {
        // Deleting through the QPointer nulls it, so strip() returns nullptr until the next touch
        // builds a new strip.
        delete s.strip.data();
    }
}

void RefreshRuler()
{
    DrawScale();
    ShowTabType();
    PlaceIndentMarkers();
    PlaceTabMarkers();
    if (RulerStrip *st = strip()) {
        st->update();
    }
}

void DrawScale()
{
    State &s = state();
    RulerStrip *st = strip();
    if (st == nullptr) {
        return;
    }
    const int tppx = s.tppx;
    const int tppy = s.tppy;
    const int pixelWidth = std::max(1, st->width());
    const int pixelHeight = std::max(1, st->height());
    QImage &surface = st->surface();
    // The surface is rebuilt at the strip's current pixel size, at least 1 by 1.
    surface = QImage(pixelWidth, pixelHeight, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter p(&surface);

    // The left area, then the scale's background right of it.
    static const QImage leftArea = leftAreaBitmap();
    static const QImage background = backgroundBitmap();
    p.drawImage(QRect(0, 0, s.tabTypeAreaWidth, pixelHeight), leftArea);
    // The scale's left edge is stored in twips; ticks and numbers at or left of it are not drawn,
    // so they never cover the left area.
    st->Shape2.left = s.tabTypeAreaWidth * tppx;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen != nullptr ? screen->size().width() : pixelWidth;
    p.drawImage(
        QRect(s.tabTypeAreaWidth, 0, std::max(pixelWidth, screenWidth) - s.tabTypeAreaWidth, pixelHeight),
        background);

    // Centimetre and half-centimetre ticks with their numbers, right of the scale's left edge.
    const int scaleLeft = st->Shape2.left;
    const int bandTop = s.bandTop;
    const int bandHeight = s.bandHeight;
    const int stripWidth = st->twipsWidth();
    QFont font = st->font();
    font.setPointSizeF(7.5);
    p.setFont(font);
    p.setPen(Qt::black);
    // x is the first whole-centimetre tick at or right of the strip's left edge. Example: origin
    // -1000 gives 567 - (1000 mod 567) = 134, and (134 + 1000) / 567 = 2, so that tick is numbered
    // 2.
    double x = std::max(0, s.origin);
    if (s.origin < 0) {
        x = TwipsPerCm - std::fmod(double(std::abs(s.origin)), TwipsPerCm);
    }
    auto px = [tppx](double twips) { return int(std::floor(twips / tppx)); };
    auto py = [tppy](double twips) { return int(std::floor(twips / tppy)); };
    // The loop runs one and a half centimetres past the strip's width, so the half-centimetre tick
    // that trails each whole one is still reached near the right edge.
    while (x <= stripWidth + TwipsPerCm + TwipsPerCm / 2) {
        const int n = int(std::lround((x - s.origin) / TwipsPerCm));
        // The half tick stands half a centimetre left of x, less one pixel, and covers only the
        // band's lower half.
        const int half = int(std::lround(x - TwipsPerCm / 2 - tppx));
        if (half > scaleLeft) {
            p.drawLine(px(half), py(bandTop + bandHeight / 2.0), px(half), py(bandTop + bandHeight) - 1);
        }
        const double tick = x - tppx;
        if (tick > scaleLeft) {
            p.drawLine(px(tick), py(bandTop), px(tick), py(bandTop + bandHeight) - 1);
        }
        if (x > scaleLeft) {
            const QString number = QString::number(n);
            // The number stands right of its tick, inside the band.
            p.drawText(QRect(px(x) + 1, py(bandTop), 40, py(bandHeight)), Qt::AlignLeft | Qt::AlignVCenter,
                       number);
        }
        x += TwipsPerCm;
    }

    if (s.control != nullptr) {
        // The step drawn is remembered so RulerNotify can tell whether the scale needs a redraw.
        s.tabStepShown = s.control->TabStep();
    }
    if (s.tabStepShown > 0) {
        p.setPen(QColor(128, 128, 128));
        // At least one twip, so the loop below always advances.
        const int step = std::max(1, int(std::lround(s.tabStepShown)));
        // Default tab ticks are grey, every step twips from the text's zero, in the three-pixel
        // row below the band.
        for (int g = s.origin; g <= stripWidth; g += step) {
            p.drawLine(px(g - tppx), py(s.tickTop), px(g - tppx), py(s.tickTop + 3 * tppy) - 1);
        }
    }
    p.end();
    st->update();
}

void PlaceIndentMarkers()
{
    State &s = state();
    RulerStrip *st = strip();
    if (s.control == nullptr || st == nullptr) {
        return;
    }
    const int l = unmixed(s.control->LeftIndent());
    const int f = unmixed(s.control->FirstLineIndent());
    const int r = unmixed(s.control->RightIndent());
    const int width = s.control->DocWidth();
    // Markers stand with their tip on the indent: origin plus the indent, less the tip offset. The
    // first line is relative to the left indent, and the right indent is counted back from the
    // document width. Example: origin 210, left indent 567 and offset 75 put Lefti at 702.
    setLeft(st->Lefti, s.origin + l - s.markerTipOffset);
    setLeft(st->FirstLi, s.origin + l + f - s.markerTipOffset);
    // The document width marker has no tip, so it takes no offset.
    setLeft(st->docw, s.origin + width);
    setLeft(st->righti, s.origin + width - r - s.markerTipOffset);
    st->update();
}

void PlaceTabMarkers()
{
    State &s = state();
    RulerStrip *st = strip();
    if (s.control == nullptr || st == nullptr) {
        return;
    }
    const int n = std::max(0, s.control->TabCount());
    // Marker elements are reused: made only when more are needed, removed only when fewer are.
    st->tabh.resize(std::size_t(n), st->tabhTemplate);
    st->tabv.resize(std::size_t(n), st->tabvTemplate);
    for (int i = 0; i < n; ++i) {
        const int location = s.control->TabLocations(i);
        const int alignment = s.control->TabAlignment(i);
        // The vertical part is shifted two pixels for alignment 1, four for alignment 2 and none
        // otherwise.
        const int shift = alignment == 1 ? 2 * s.tppx : alignment == 2 ? 4 * s.tppx : 0;
        st->tabh[std::size_t(i)].visible = true;
        st->tabv[std::size_t(i)].visible = true;
        setLeft(st->tabh[std::size_t(i)], s.origin + location);
        setLeft(st->tabv[std::size_t(i)], s.origin + location + shift);
    }
    st->update();
}

void ShowTabType()
{
    State &s = state();
    RulerStrip *st = strip();
    if (st == nullptr) {
        return;
    }
    // Index -1 asks for the type the next click adds; without a control it shows type 0.
    const int type = s.control != nullptr ? s.control->TabAlignment(-1) : 0;
    // Any type other than 0 or 1 uses the third place.
    st->tabtv.left = s.tabTypePlaces[type == 0 ? 0 : type == 1 ? 1 : 2];
    st->update();
}

void FocusEditor()
{
    if (RichTextControl *control = RulerControl()) {
        control->setFocus();
    }
}

void SaveMarkerPositions()
{
    State &s = state();
    RulerStrip *st = strip();
    if (s.control == nullptr || st == nullptr) {
        return;
    }
    s.dragStart[0] = st->FirstLi.left;
    s.dragStart[1] = st->Lefti.left;
    s.dragStart[2] = st->righti.left;
    s.dragStart[3] = st->docw.left;
}

void DropFirstLine()
{
    State &s = state();
    RulerStrip *st = strip();
    if (s.control == nullptr || st == nullptr) {
        return;
    }
    // d is how far the marker moved on the strip, in twips, and equals the change in document
    // twips, since both places share the same origin. Example: moved 300 right with a first-line
    // indent of 0 gives 300.
    const int d = st->FirstLi.left - s.dragStart[0];
    const int l = unmixed(s.control->LeftIndent());
    int f = unmixed(s.control->FirstLineIndent()) + d;
    // The first line never starts left of the text's zero.
    if (l + f < 0) {
        f = -l;
    }
    s.control->setFirstLineIndent(f);
    PlaceIndentMarkers();
}

void DropLeftOnly()
{
    State &s = state();
    RulerStrip *st = strip();
    if (s.control == nullptr || st == nullptr) {
        return;
    }
    const int d = st->Lefti.left - s.dragStart[1];
    const int l = unmixed(s.control->LeftIndent());
    const int first = s.control->FirstLineIndent();
    // The first line keeps its place on the page while the other lines move.
    s.control->setFirstLineIndent(first == RichTextControl::Mixed ? 0 : first - d);
    s.control->setLeftIndent(l + d);
    PlaceIndentMarkers();
}

void DropLeftAndFirst()
{
    State &s = state();
    RulerStrip *st = strip();
    if (s.control == nullptr || st == nullptr) {
        return;
    }
    const int d = st->Lefti.left - s.dragStart[1];
    const int left = s.control->LeftIndent();
    // When the left indents differ, the distance moved becomes the new left indent as it is.
    int l = d;
    if (left != RichTextControl::Mixed) {
        const int f = unmixed(s.control->FirstLineIndent());
        l = left + d;
        // Same rule as DropFirstLine: the first line never starts left of the text's zero.
        if (f + l < 0) {
            l = -f;
        }
    }
    s.control->setLeftIndent(l);
    // A mixed first-line indent is reset to 0 after the move.
    if (s.control->FirstLineIndent() == RichTextControl::Mixed) {
        s.control->setFirstLineIndent(0);
    }
    PlaceIndentMarkers();
}

void DropRightIndent()
{
    State &s = state();
    RulerStrip *st = strip();
    if (s.control == nullptr || st == nullptr) {
        return;
    }
    const int d = st->righti.left - s.dragStart[2];
    // The right indent is counted from the document width, so moving the marker right by d lowers
    // it by d.
    s.control->setRightIndent(unmixed(s.control->RightIndent()) - d);
    PlaceIndentMarkers();
}

void DropDocWidth()
{
    State &s = state();
    RulerStrip *st = strip();
    if (s.control == nullptr || st == nullptr) {
        return;
    }
    const int d = st->docw.left - s.dragStart[3];
    s.control->setDocWidth(s.control->DocWidth() + d);
    PlaceIndentMarkers();
}

void CycleTabType()
{
    State &s = state();
    if (s.control == nullptr) {
        return;
    }
    // The tab type cycles 0, 1, 2 and back to 0.
    int next = s.control->TabAlignment(-1) + 1;
    if (next > 2) {
        next = 0;
    }
    s.control->setTabAlignment(-1, next);
    ShowTabType();
}

void AddTab(double position)
{
    State &s = state();
    if (s.control == nullptr) {
        return;
    }
    // position is in document twips: press passes the strip x less the origin.
    s.control->TabAdd(position);
    PlaceTabMarkers();
}

void DeleteTab(double position)
{
    State &s = state();
    if (s.control == nullptr) {
        return;
    }
    s.control->TabDel(position);
    PlaceTabMarkers();
}

void TabStepDown()
{
    State &s = state();
    if (s.control == nullptr) {
        return;
    }
    // The step changes by two pixels' worth of twips, 30 at 15 twips per pixel; the scale is
    // redrawn to show the new default ticks.
    s.control->setTabStep(s.control->TabStep() - 2 * s.tppx);
    DrawScale();
}

void TabStepUp()
{
    State &s = state();
    if (s.control == nullptr) {
        return;
    }
    s.control->setTabStep(s.control->TabStep() + 2 * s.tppx);
    DrawScale();
}

} // namespace letter::Ruler
