#pragma once

// What the Quick Start tutorial offers the windows whose Help menus show it.
class Tutorial {
public:
    virtual ~Tutorial() = default;

    // Shows the tutorial modeless (on top while it is open) and brings it to the front.
    virtual void Show() = 0;
};
