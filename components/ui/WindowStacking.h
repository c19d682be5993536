#pragma once

class QWidget;

namespace ui {

// A window of the program may stay on top of all others while it is open (the Quick Start
// tutorial). A dialog or box opened meanwhile stays on top as well and stands for that window to
// the window system, so it comes above it instead of opening hidden under it, where it would
// block the program unseen. Call before the dialog is shown; nothing changes while no such
// window is shown.
void keepAboveTopmostWindows(QWidget *dialog);

} // namespace ui
