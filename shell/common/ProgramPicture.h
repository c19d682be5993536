#pragma once

#include <QPixmap>
#include <QString>

// The programs' picture for their About and splash windows: a letter on a rounded tile, drawn so
// that no image file has to ship.
QPixmap programPicture(int size, const QString &letter, const QColor &tile);
