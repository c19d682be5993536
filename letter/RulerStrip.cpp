/*
 * The ruler's widget. It paints the surface image that the Ruler functions cache, then draws the
 * tab-type box, the tab-step box, the tab markers and the indent markers over it, all from
 * RulerElement places held in twips. Mouse events are turned into strip twips and handed to press,
 * move and release. press picks the marker under the pointer, or handles the two boxes and adds or
 * deletes a tab. move drags the picked marker within LimitDrag's bounds, and release writes the
 * drop back through the matching Ruler Drop function. Two drag kinds carry a companion marker that
 * keeps a fixed offset.
 */
#include "letter/RulerStrip.h"

#include "letter/Ruler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace letter {

namespace {

const QColor kGrey(128, 128, 128);
const QColor kLight(192, 192, 192);

} // namespace

RulerStrip::RulerStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setFixedHeight(32);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The design places use a fixed 15 twips per pixel, whatever TPPX later measures.
    const int tppx = 15;
    const int tppy = 15;
    // Design places (twips); the layout of the load follows.
    TabType = {45, 30, 270, 315, true};
    tabth = {0, 255, 120, 30, true};
    tabtv = {0, 195, 30, 90, true};
    tabschande = {0, 360, 285, 105, true};
    Shape2 = {0, 135, 105, 180, false};
    tabhTemplate = {1000, 0, 90, 30, false};
    tabvTemplate = {1000, 0, 30, 60, false};
    // The white frame sits one pixel right of and below the grey one, which gives the box its
    // etched look.
    Shape1 = {TabType.left + tppx, TabType.top + tppy, TabType.width, TabType.height, true};
    tabschande.left = TabType.left;
    // The indicator is centred horizontally in the tab-type box.
    tabth.left = TabType.left + TabType.width / 2 - tabth.width / 2;
    tabtv.left = tabth.left;
    // Both tab marker parts end at the band's bottom edge.
    tabvTemplate.top = Shape2.top + Shape2.height - tabvTemplate.height;
    tabhTemplate.top = Shape2.top + Shape2.height - tabhTemplate.height;
    // Markers keep at least 20 pixels (300 twips) between them while dragged.
    m_minMarkerGap = 20 * tppx;
    // The 32-pixel first-line icon ends four pixels below the band's top edge.
    FirstLi = {0, Shape2.top - 32 * tppy + 4 * tppy, 9 * tppx, 32 * tppy, true};
    // The left indent marker starts three pixels above the band's bottom edge.
    Lefti = {0, Shape2.top + Shape2.height - 3 * tppy, 9 * tppx, 32 * tppy, true};
    righti = {0, 360, 9 * tppx, 32 * tppy, true};
    docw = {0, Shape2.top + tppy, 9 * tppx, 12 * tppy, true};
}

int RulerStrip::twipsWidth() const
{
    return width() * Ruler::TPPX();
}

int RulerStrip::twipsHeight() const
{
    return height() * Ruler::TPPY();
}

int RulerStrip::toTwipsX(double px) const
{
    return int(std::lround(px * Ruler::TPPX()));
}

int RulerStrip::toTwipsY(double py) const
{
    return int(std::lround(py * Ruler::TPPY()));
}

void RulerStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Before the first DrawScale there is no surface, so the strip shows plain light grey.
    if (m_surface.isNull()) {
        p.fillRect(rect(), kLight);
    } else {
        p.drawImage(0, 0, m_surface);
    }
    const double tx = Ruler::TPPX();
    const double ty = Ruler::TPPY();
    auto rectOf = [tx, ty](const RulerElement &e) {
        return QRectF(e.left / tx, e.top / ty, e.width / tx, e.height / ty);
    };
    // Places are floored to whole pixels, as DrawScale does for the scale.
    auto x = [tx](int twips) { return int(std::floor(twips / tx)); };
    auto y = [ty](int twips) { return int(std::floor(twips / ty)); };

    // The tab-type box with its etched frame and its indicator, the tab-step box below it.
    p.setPen(Qt::white);
    p.drawRect(rectOf(Shape1).adjusted(0, 0, -1, -1));
    p.setPen(kGrey);
    p.drawRect(rectOf(TabType).adjusted(0, 0, -1, -1));
    p.fillRect(rectOf(tabth), Qt::black);
    p.fillRect(rectOf(tabtv), Qt::black);
    const QRectF step = rectOf(tabschande);
    // The tab-step box is split into two halves with a one-pixel gap between them.
    const QRectF minus(step.left(), step.top(), step.width() / 2 - 0.5, step.height());
    const QRectF plus(step.left() + step.width() / 2 + 0.5, step.top(), step.width() / 2 - 0.5,
                      step.height());
    for (const QRectF &key : {minus, plus}) {
        p.fillRect(key, kLight);
        p.setPen(kGrey);
        p.drawRect(key.adjusted(0, 0, -1, -1));
    }
    p.setPen(Qt::black);
    const QPointF cm = minus.center(), cp = plus.center();
    p.drawLine(QPointF(cm.x() - 2, cm.y()), QPointF(cm.x() + 2, cm.y()));
    p.drawLine(QPointF(cp.x() - 2, cp.y()), QPointF(cp.x() + 2, cp.y()));
    // The plus half gets a vertical stroke as well.
    p.drawLine(QPointF(cp.x(), cp.y() - 2), QPointF(cp.x(), cp.y() + 2));

    // Tab markers.
    for (std::size_t i = 0; i < tabh.size(); ++i) {
        if (tabh[i].visible) {
            p.fillRect(rectOf(tabh[i]), Qt::black);
            p.fillRect(rectOf(tabv[i]), Qt::black);
        }
    }

    // The indent markers: pentagons whose tips (pixel column 4) stand on their indents.
    p.setRenderHint(QPainter::Antialiasing, false);
    auto pentagon = [&](int left, int top, bool down) {
        const int l = x(left), t = y(top);
        QPolygon shape;
        if (down) {
            // A down pentagon has its tip at (l + 4, t + 8), an up one at (l + 4, t).
            shape << QPoint(l, t) << QPoint(l + 8, t) << QPoint(l + 8, t + 4) << QPoint(l + 4, t + 8)
                  << QPoint(l, t + 4);
        } else {
            shape << QPoint(l + 4, t) << QPoint(l + 8, t + 4) << QPoint(l + 8, t + 8) << QPoint(l, t + 8)
                  << QPoint(l, t + 4);
        }
        p.setPen(Qt::black);
        p.setBrush(kLight);
        p.drawPolygon(shape);
    };
    // First-line marker: pointing down, at the bottom of its 32-pixel icon.
    pentagon(FirstLi.left, FirstLi.top + 24 * Ruler::TPPY(), true);
    // Left indent marker: pointing up, over a small box.
    pentagon(Lefti.left, Lefti.top, false);
    // The box under the left marker is the part whose press drags the left and first-line markers
    // together.
    p.drawRect(x(Lefti.left), y(Lefti.top) + 8, 8, 5);
    pentagon(righti.left, righti.top, false);
    // Document width marker: a bar at the text width.
    p.fillRect(QRect(x(docw.left), y(docw.top), 6, 12), kGrey);
    p.setPen(Qt::black);
    p.drawRect(QRect(x(docw.left), y(docw.top), 5, 11));
}

void RulerStrip::resizeEvent(QResizeEvent *)
{
    // Only a strip wider than ever before is drawn again.
    if (m_widestWidth == 0 || twipsWidth() > m_widestWidth) {
        m_widestWidth = twipsWidth();
        Ruler::RefreshRuler();
        if (isVisible()) {
            // Focus goes back to the editor only while the strip is shown.
            Ruler::FocusEditor();
        }
    }
}

RulerElement *RulerStrip::dragged()
{
    switch (m_dragKind) {
    case FirstLine: return &FirstLi;
    case LeftOnly:
    // Both left-indent kinds drag the same marker; they differ in their companion and their drop.
    case LeftAndFirst: return &Lefti;
    case RightIndent: return &righti;
    case DocWidth: return &docw;
    default: return nullptr;
    }
}

RulerElement *RulerStrip::companion()
{
    switch (m_dragKind) {
    case LeftAndFirst: return &FirstLi;
    case DocWidth: return &righti;
    default: return nullptr;
    }
}

void RulerStrip::mousePressEvent(QMouseEvent *event)
{
    press(event->button(), toTwipsX(event->position().x()), toTwipsY(event->position().y()));
}

void RulerStrip::mouseMoveEvent(QMouseEvent *event)
{
    move(toTwipsX(event->position().x()));
}

void RulerStrip::mouseReleaseEvent(QMouseEvent *event)
{
    release(toTwipsX(event->position().x()));
}

void RulerStrip::press(Qt::MouseButton button, int x, int y)
{
    // The tab-step box takes its own presses: its left half lowers, its right half raises the step.
    if (tabschande.hit(x, y)) {
        // The left half, centre included, lowers the step.
        if (x - tabschande.left <= tabschande.width / 2) {
            Ruler::TabStepDown();
        } else {
            Ruler::TabStepUp();
        }
        update();
        return;
    }
    // The markers are placed from the control first, so the hit tests use the current indents.
    Ruler::PlaceIndentMarkers();
    m_dragKind = NoDrag;
    if (FirstLi.hit(x, y)) {
        m_dragKind = FirstLine;
    } else if (Lefti.hit(x, y)) {
        // A press from tabschande.top down, on the marker's lower box, drags the left and
        // first-line markers together; higher up it moves the left indent only.
        if (y >= tabschande.top) {
            m_dragKind = LeftAndFirst;
            // The first-line marker follows at this fixed distance while it is dragged.
            m_companionOffset = Lefti.left - FirstLi.left;
        } else {
            m_dragKind = LeftOnly;
        }
    } else if (righti.hit(x, y)) {
        m_dragKind = RightIndent;
    } else if (docw.hit(x, y)) {
        m_dragKind = DocWidth;
        // The right indent marker follows the document width marker at this distance.
        m_companionOffset = docw.left - righti.left;
    } else if (TabType.hit(x, y)) {
        Ruler::CycleTabType();
    } else if (button == Qt::RightButton) {
        // A press anywhere else deletes a tab with the right button and adds one with any other,
        // at the press's document twips.
        Ruler::DeleteTab(double(x - Ruler::RulerOrigin()));
    } else {
        Ruler::AddTab(double(x - Ruler::RulerOrigin()));
    }
    if (RulerElement *marker = dragged()) {
        // The grab offset keeps the marker from jumping so its left edge meets the pointer.
        m_grabOffset = x - marker->left;
        // The grab sends moves and the release to the strip even outside it.
        grabMouse();
        // The start positions are saved only for a real drag; the Drop functions subtract them.
        Ruler::SaveMarkerPositions();
    }
    update();
}

int RulerStrip::LimitDrag(int x) const
{
    const int g = m_minMarkerGap;
    const int t = Ruler::MarkerTipOffset();
    const int origin = Ruler::RulerOrigin();
    const int rightmost = std::max(FirstLi.left, Lefti.left);
    // p is the marker's left edge implied by the pointer.
    int p = x - m_grabOffset;
    switch (m_dragKind) {
    // The first line stays at least one gap left of the right indent marker; it has no left bound
    // here.
    case FirstLine: p = std::min(p, righti.left - g); break;
    case LeftOnly:
        p = std::min(p, righti.left - g);
        // The left edge cannot go below origin - t, so the tip cannot pass the text's zero.
        p = std::max(p, origin - t);
        break;
    case LeftAndFirst:
        // With the first-line marker right of the left one (negative offset), the first-line
        // marker's own bound applies: Lefti <= righti + offset - g keeps FirstLi <= righti - g.
        p = std::min(p, m_companionOffset < 0 ? righti.left + m_companionOffset - g : righti.left - g);
        p = std::max(p, origin - t);
        break;
    case RightIndent:
        // The right indent stays at least one gap right of the further of the two left markers,
        // and its tip stays at or left of the document width.
        p = std::max(p, rightmost + g);
        p = std::min(p, docw.left - t);
        break;
    // The companion right indent sits at docw - offset, so this keeps it at least one gap right of
    // the left markers.
    case DocWidth: p = std::max(p, rightmost + m_companionOffset + g); break;
    default: return x;
    }
    // The bounded left edge is turned back into a pointer position.
    return p + m_grabOffset;
}

void RulerStrip::move(int x)
{
    RulerElement *marker = dragged();
    if (marker == nullptr) {
        return;
    }
    x = LimitDrag(x);
    marker->left = x - m_grabOffset;
    if (RulerElement *other = companion()) {
        other->left = x - m_grabOffset - m_companionOffset;
    }
    update();
}

void RulerStrip::release(int x)
{
    RulerElement *marker = dragged();
    if (marker == nullptr) {
        // A press that started no drag only gives focus back to the editor.
        Ruler::FocusEditor();
        return;
    }
    x = LimitDrag(x);
    releaseMouse();
    marker->left = x - m_grabOffset;
    if (RulerElement *other = companion()) {
        other->left = x - m_grabOffset - m_companionOffset;
    }
    const int kind = m_dragKind;
    switch (kind) {
    case FirstLine: Ruler::DropFirstLine(); break;
    case LeftOnly: Ruler::DropLeftOnly(); break;
    case LeftAndFirst: Ruler::DropLeftAndFirst(); break;
    case RightIndent: Ruler::DropRightIndent(); break;
    case DocWidth: Ruler::DropDocWidth(); break;
    default: break;
    }
    // The drag ends here, so later moves without a press do nothing.
    m_dragKind = NoDrag;
    Ruler::FocusEditor();
    update();
}

} // namespace letter
