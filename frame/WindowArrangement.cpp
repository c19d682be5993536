#include "frame/WindowArrangement.h"

#include <algorithm>
#include <cmath>

namespace arrangement {

namespace {

// Cascaded windows: `preferred`, made smaller to leave `room` below and right of the first one
// for the windows after it, but never below half of the area.
QSize cascadeSize(const QRect &area, const QSize &preferred, int room)
{
    const QSize largest = preferred.boundedTo(area.size()).expandedTo(QSize(1, 1));
    return {
        std::clamp(area.width() - room, std::min(largest.width(), area.width() / 2), largest.width()),
        std::clamp(area.height() - room, std::min(largest.height(), area.height() / 2), largest.height())};
}

// The i-th place of a cascade: a step below and right of the one before. Where the next step
// would run off the bottom, the cascade goes on from the top, still stepping right, so every
// caption stays in sight; where it would run off the right, it starts again at the left.
QPoint cascadePoint(int i, const QRect &area, const QSize &size, int step)
{
    if (step <= 0) {
        return area.topLeft();
    }
    const int across = std::max(1, 1 + (area.width() - size.width()) / step);
    const int down = std::max(1, 1 + (area.height() - size.height()) / step);
    return area.topLeft() + QPoint((i % across) * step, (i % down) * step);
}

} // namespace

QList<QRect> tile(int count, const QRect &area, bool oneAboveTheOther)
{
    QList<QRect> places;
    if (count <= 0) {
        return places;
    }
    // Lines of windows: rows one above the other, or columns side by side.
    const int perLine = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(count))));
    const int lines = count / perLine;
    const int extent = oneAboveTheOther ? area.height() : area.width();
    const int across = oneAboveTheOther ? area.width() : area.height();
    int placed = 0;
    for (int line = 0; line < lines; ++line) {
        const int inLine = line == lines - 1 ? count - placed : perLine;
        const int lineStart = extent * line / lines;
        const int lineEnd = extent * (line + 1) / lines;
        for (int i = 0; i < inLine; ++i) {
            const int start = across * i / inLine;
            const int end = across * (i + 1) / inLine;
            if (oneAboveTheOther) {
                places.append(
                    QRect(area.left() + start, area.top() + lineStart, end - start, lineEnd - lineStart));
            } else {
                places.append(
                    QRect(area.left() + lineStart, area.top() + start, lineEnd - lineStart, end - start));
            }
        }
        placed += inLine;
    }
    return places;
}

QList<QRect> cascade(int count, const QRect &area, const QSize &preferred, int step)
{
    QList<QRect> places;
    const QSize size = cascadeSize(area, preferred, std::max(0, count - 1) * step);
    for (int i = 0; i < count; ++i) {
        places.append(QRect(cascadePoint(i, area, size, step), size));
    }
    return places;
}

QRect newWindowPlace(const QList<QPoint> &taken, const QRect &area, const QSize &preferred, int step)
{
    // Room is left for a few windows after this one.
    const QSize size = cascadeSize(area, preferred, 3 * step);
    constexpr int MostPlaces = 400;
    for (int i = 0; i < MostPlaces; ++i) {
        const QPoint place = cascadePoint(i, area, size, step);
        if (!taken.contains(place)) {
            return {place, size};
        }
    }
    return {cascadePoint(static_cast<int>(taken.size()), area, size, step), size};
}

} // namespace arrangement
