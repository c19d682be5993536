/*
 * Draws the letter-window toolbar images by hand, each on a transparent 16-by-16 pixmap, with one
 * branch per button key. page() draws a white sheet with a folded top-right corner; the New,
 * Print, Copy and Paste images share it. lines() draws five text lines for the three alignment
 * buttons. A key that matches no branch gives a fully transparent image.
 */
#include "letter/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace letter {

namespace {

// The outline runs along the top to 3 pixels short of the right edge, then slants down to the
// right edge 3 pixels lower, which makes the folded corner. The sheet is filled white and outlined
// with the painter's current pen.
void page(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(path);
}

void lines(QPainter &p, int alignment)
{
    // Five line lengths, one line every 3 pixels from y = 3 (3, 6, 9, 12, 15). Alignment 0 starts
    // each line at x = 2, 2 centres it, and any other value ends it at x = 14. For example, a
    // width of 8 centred gives x = (16 - 8) / 2 = 4, so the line runs from 4 to 12. The codes
    // match the editor's paragraph alignments used by frmCover: 0 left, 1 right, 2 centre.
    const int widths[] = {12, 8, 12, 6, 10};
    for (int i = 0; i < 5; ++i) {
        const int w = widths[i];
        const int x = alignment == 0 ? 2 : alignment == 2 ? (16 - w) / 2 : 14 - w;
        p.drawLine(x, 3 + i * 2 + i, x + w, 3 + i * 2 + i);
    }
}

} // namespace

QIcon toolbarIcon(const QString &key)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // The shapes use half-pixel coordinates such as 3.5, so that one-pixel pen lines fall on whole
    // pixel rows even with antialiasing on.
    p.setRenderHint(QPainter::Antialiasing);
    const QPen ink(QColor(40, 40, 40), 1);
    p.setPen(ink);
    if (key == u"New"_s) {
        page(p, QRectF(3.5, 1.5, 9, 13));
    } else if (key == u"Open"_s) {
        p.setBrush(QColor(235, 200, 90));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 3.5, 5, 2));
    } else if (key == u"Print"_s) {
        page(p, QRectF(4.5, 1.5, 7, 6));
        p.setBrush(QColor(180, 180, 180));
        p.drawRoundedRect(QRectF(1.5, 7.5, 13, 6), 1, 1);
    } else if (key == u"Spell"_s) {
        QFont f = p.font();
        f.setPixelSize(8);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 9), Qt::AlignCenter, u"ABC"_s);
        p.setPen(QPen(QColor(0, 130, 0), 2));
        p.drawLine(QPointF(4, 12), QPointF(7, 14.5));
        p.drawLine(QPointF(7, 14.5), QPointF(13, 9));
    } else if (key == u"Cut"_s) {
        p.drawEllipse(QRectF(2.5, 10.5, 4, 4));
        p.drawEllipse(QRectF(9.5, 10.5, 4, 4));
        p.drawLine(QPointF(5.5, 10.5), QPointF(11, 1.5));
        p.drawLine(QPointF(10.5, 10.5), QPointF(5, 1.5));
    } else if (key == u"Copy"_s) {
        page(p, QRectF(1.5, 1.5, 8, 10));
        page(p, QRectF(6.5, 4.5, 8, 10));
    } else if (key == u"Paste"_s) {
        p.setBrush(QColor(200, 160, 100));
        p.drawRect(QRectF(2.5, 2.5, 10, 12));
        page(p, QRectF(7.5, 6.5, 7, 8));
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(QRectF(5.5, 1.5, 4, 2));
    } else if (key == u"Align Left"_s) {
        lines(p, 0);
    } else if (key == u"Center"_s) {
        lines(p, 2);
    } else if (key == u"Align Right"_s) {
        lines(p, 1);
    } else if (key == u"MailMerge"_s) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawLine(QPointF(1.5, 4.5), QPointF(8, 10));
        p.drawLine(QPointF(14.5, 4.5), QPointF(8, 10));
    }
    // The painter is ended before the pixmap is turned into an icon, so all drawing is finished by
    // then.
    p.end();
    return QIcon(pixmap);
}

} // namespace letter
