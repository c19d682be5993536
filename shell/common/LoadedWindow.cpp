#include "shell/common/LoadedWindow.h"

#include <algorithm>
#include <vector>

namespace loadedwindows {

namespace {

std::vector<void (*)()> &steps()
{
    static std::vector<void (*)()> registered;
    return registered;
}

} // namespace

void add(void (*discard)())
{
    std::vector<void (*)()> &all = steps();
    if (std::find(all.begin(), all.end(), discard) == all.end()) {
        all.push_back(discard);
    }
}

void discardAll()
{
    // Taken out before they run, so a window that loads another one while it goes registers that
    // one afresh, and it goes too.
    while (!steps().empty()) {
        std::vector<void (*)()> all;
        all.swap(steps());
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            (*it)();
        }
    }
}

} // namespace loadedwindows
