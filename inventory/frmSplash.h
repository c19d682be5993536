#pragma once

#include "shell/common/LoadedWindow.h"
#include "shell/common/SplashBase.h"

namespace pelkin {

// The inventory program's splash: name, platform, version and notices, over the main window for
// four seconds; nothing follows it.
class frmSplash : public SplashBase, public LoadedWindow<frmSplash> {
    Q_OBJECT
public:
    static constexpr int SplashInterval = 4000;

    frmSplash();

    // Shows the splash and paints it at once; its timer runs from the window's activation.
    static void showAtStart();

protected:
    void afterSplash() override;
};

} // namespace pelkin
