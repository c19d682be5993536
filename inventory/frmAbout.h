#pragma once

#include "shell/common/AboutBase.h"
#include "shell/common/LoadedWindow.h"

class QLabel;

namespace pelkin {

// The inventory program's About window: product name, version, description and the legal
// warning; OK and System Info. Modeless; choosing About again brings the same window forward.
class frmAbout : public AboutBase, public LoadedWindow<frmAbout> {
    Q_OBJECT
public:
    // Form_Load: builds the captions and opens the window at its place near the screen's top left.
    frmAbout();

    QLabel *lblTitle() const { return m_lblTitle; }
    QLabel *lblVersion() const { return m_lblVersion; }
    QLabel *lblDescription() const { return m_lblDescription; }
    QLabel *lblDisclaimer() const { return m_lblDisclaimer; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QLabel *m_lblTitle;
    QLabel *m_lblVersion;
    QLabel *m_lblDescription;
    QLabel *m_lblDisclaimer;
};

} // namespace pelkin
