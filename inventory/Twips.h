#pragma once

#include <QWidget>

#include <cmath>

namespace pelkin {

// A length in twips (1440 to the inch) in pixels of `w`'s screen, and back.
inline int twips(const QWidget *w, int t)
{
    return int(std::lround(t * w->logicalDpiX() / 1440.0));
}
inline int toTwips(const QWidget *w, int px)
{
    return int(std::lround(px * 1440.0 / w->logicalDpiX()));
}

} // namespace pelkin
