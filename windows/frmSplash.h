#pragma once

#include "shell/common/LoadedWindow.h"
#include "shell/common/SplashBase.h"

// The quoting program's splash: name, version and notices for six seconds; then, when no user
// name is stored, the user-information and tutorial windows.
class frmSplash : public SplashBase, public LoadedWindow<frmSplash> {
    Q_OBJECT
public:
    // From activation to closing.
    static constexpr int SplashInterval = 6000;
    // The product name, the same as the About window's title.
    static QString productName() { return QStringLiteral("Varnol"); }

    frmSplash();

    // The start routine's step: shows the splash and paints it at once; the timer runs from the
    // window's activation.
    static void showAtStart();

protected:
    // Opens UserInfo and the tutorial when both user names are empty.
    void afterSplash() override;
};
