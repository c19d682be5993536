/*
 * Paints a square picture on a transparent background: a rounded tile shaded from light to dark
 * along its diagonal, outlined in a darker tone, with the letter centred in bold white.
 */
#include "shell/common/ProgramPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap programPicture(int size, const QString &letter, const QColor &tile)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0, tile.lighter(140));
    fill.setColorAt(1, tile.darker(130));
    QPainterPath path;
    // Inset by one pixel so the outline stays within the pixmap; at size 48 the corners have
    // radius 8 and the letter below is 32 pixels high.
    path.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    painter.fillPath(path, fill);
    painter.setPen(QPen(tile.darker(170), 1.5));
    painter.drawPath(path);
    QFont font(QStringLiteral("Serif"));
    font.setBold(true);
    font.setPixelSize(size * 2 / 3);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
    return pixmap;
}
