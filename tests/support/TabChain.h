#pragma once

#include <QList>
#include <QStringList>

class QWidget;

namespace testsupport {

// The controls the Tab key visits in `window`, in order, starting after the window itself: those
// shown, enabled and taking focus by Tab. A control whose focus goes to a part of it (the text box
// of an editable combo box) stands for that part.
QList<QWidget *> tabChain(QWidget *window);

// The steps of the Tab chain of `window` that do not follow the layout as a reader goes, top to
// bottom and left to right: a step back up within the same column, or back to the left within the
// same row. A step up into a column further right is allowed. Each problem reads
// "from -> to"; none when the chain follows the layout. The window must be shown.
QStringList tabChainProblems(QWidget *window);

} // namespace testsupport
