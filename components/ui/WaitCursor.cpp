/*
 * Pushes Qt's wait override cursor on construction and pops it on destruction.
 */
#include "components/ui/WaitCursor.h"

#include <QApplication>

namespace ui {

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace ui
