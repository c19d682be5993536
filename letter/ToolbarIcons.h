#pragma once

#include <QIcon>
#include <QString>

namespace letter {

// The image of a letter-window toolbar button, by the button's key ("New", "Align Left", ...).
QIcon toolbarIcon(const QString &key);

} // namespace letter
