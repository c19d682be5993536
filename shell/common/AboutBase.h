#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;

// What the About windows of both programs share: the OK button that closes the window and the
// System Info button that starts the system information tool. Each program's window lays the two
// buttons out with its own labels.
class AboutBase : public QDialog {
    Q_OBJECT
public:
    explicit AboutBase(QWidget *parent = nullptr);

    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdSysInfo() const { return m_cmdSysInfo; }

    // Closes (unloads) the window.
    void cmdOK_Click();
    void cmdSysInfo_Click();

    // Starts the first system information tool found on the PATH (sysInfoPrograms(), in that
    // order) without waiting for it; when none is found or it cannot be started, says "System
    // Information Is Unavailable At This Time".
    static void StartSysInfo();
    // The tools looked for, best first.
    static QStringList sysInfoPrograms();

private:
    QPushButton *m_cmdOK;
    QPushButton *m_cmdSysInfo;
};
