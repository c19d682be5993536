#include "shell/common/SplashBase.h"

#include "shell/common/AppContext.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

SplashBase::SplashBase(int intervalMs, QWidget *parent) : QDialog(parent), m_timer(new QTimer(this))
{
    setObjectName(u"frmSplash"_s);
    m_timer->setObjectName(u"Timer2"_s);
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &SplashBase::Timer2_Timer);
}

void SplashBase::Form_Activate()
{
    m_startMark = 0;
    if (!m_fired && !m_timer->isActive()) {
        m_timer->start();
    }
}

void SplashBase::Timer2_Timer()
{
    if (m_fired) {
        return;
    }
    m_fired = true;
    m_timer->stop();
    m_startMark = AppContext::instance().now().time().msecsSinceStartOfDay() / 1000.0;
    close();
    afterSplash();
}

void SplashBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Not every window manager activates a frameless window: showing it counts as activation.
    Form_Activate();
}

void SplashBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Form_Activate();
    }
}

void SplashBase::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

void SplashBase::closeEvent(QCloseEvent *event)
{
    if (!m_fired && event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
