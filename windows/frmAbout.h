#pragma once

#include "shell/common/AboutBase.h"

class QLabel;

// The quoting program's About window: product name, version, description; OK and System Info.
class frmAbout : public AboutBase {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *owner = nullptr);

    // Help > About: loads the window anew, shows it modal centred on `owner` and unloads it.
    static void showModal(QWidget *owner);

    QLabel *lblTitle() const { return m_lblTitle; }
    QLabel *lblVersion() const { return m_lblVersion; }
    QLabel *lblDescription() const { return m_lblDescription; }

private:
    QLabel *m_lblTitle;
    QLabel *m_lblVersion;
    QLabel *m_lblDescription;
};
