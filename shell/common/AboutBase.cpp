#include "shell/common/AboutBase.h"

#include "components/ui/Dialogs.h"

#include <QPushButton>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

AboutBase::AboutBase(QWidget *parent)
    : QDialog(parent), m_cmdOK(new QPushButton(u"OK"_s, this)),
      m_cmdSysInfo(new QPushButton(u"&System Info..."_s, this))
{
    m_cmdOK->setObjectName(u"cmdOK"_s);
    m_cmdOK->setDefault(true);
    m_cmdOK->setAutoDefault(true);
    m_cmdSysInfo->setObjectName(u"cmdSysInfo"_s);
    m_cmdSysInfo->setAutoDefault(false);
    connect(m_cmdOK, &QPushButton::clicked, this, &AboutBase::cmdOK_Click);
    connect(m_cmdSysInfo, &QPushButton::clicked, this, &AboutBase::cmdSysInfo_Click);
}

void AboutBase::cmdOK_Click()
{
    // Escape goes through reject(), which closes the window the same way.
    close();
}

void AboutBase::cmdSysInfo_Click()
{
    StartSysInfo();
}

QStringList AboutBase::sysInfoPrograms()
{
    // Desktop programs that show the machine's hardware and system; the first found is started.
    return {u"hardinfo2"_s, u"hardinfo"_s, u"kinfocenter"_s, u"gnome-system-monitor"_s};
}

void AboutBase::StartSysInfo()
{
    const QStringList programs = sysInfoPrograms();
    for (const QString &name : programs) {
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty()) {
            continue;
        }
        if (ui::dialogs().startProgram(path, {})) {
            return;
        }
        break; // a tool that fails to start is reported like a missing one
    }
    ui::msgBox(u"System Information Is Unavailable At This Time"_s, ui::Buttons::OK, ui::Icon::None);
}
