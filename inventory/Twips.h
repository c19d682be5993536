#pragma once

#include <QWidget>

#include <cmath>

namespace pelkin {

// A length in twips (1440 to the inch) in pixels of `w`'s screen.
inline int twips(const QWidget *w, int t)
{
    return int(std::lround(t * w->logicalDpiX() / 1440.0));
}

} // namespace pelkin
