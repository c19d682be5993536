#pragma once

namespace ui {

// Shows the hourglass pointer for its lifetime, so every path of a long operation restores the
// normal pointer, errors included.
class WaitCursor final {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace ui
