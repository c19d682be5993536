#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the main window puts its quote windows, in the coordinates of its window area.
namespace arrangement {

// `count` windows tiled to fill `area` without overlapping. Up to three windows stand side by
// side (columns) or one above the other (rows); more make a grid of about the square root of
// `count` lines, the last line taking the windows left over, so ten windows stay large enough to
// work in. Columns are filled top to bottom, rows left to right.
QList<QRect> tile(int count, const QRect &area, bool oneAboveTheOther);

// `count` windows cascaded from the top left of `area`, each `step` right of and below the one
// before, all of one size: `preferred`, made smaller where the whole cascade would not fit, but
// never below half of the area. A cascade that reaches the bottom goes on from the top, still
// stepping right, so every caption stays in sight.
QList<QRect> cascade(int count, const QRect &area, const QSize &preferred, int step);

// The place of a new window: the first place of the cascade that no open window stands on
// (`taken` holds their top left corners), at size `preferred`, made smaller only where the area
// would leave no room for the windows after it.
QRect newWindowPlace(const QList<QPoint> &taken, const QRect &area, const QSize &preferred, int step);

} // namespace arrangement
