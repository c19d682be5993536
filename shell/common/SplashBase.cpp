/*
 * Runs a splash dialog that closes itself once, a set time after it first becomes active, and then
 * calls afterSplash; until then keys and window-system close requests are refused. buildFrame and
 * addTitles lay out the grey framed window and its captions for the derived splash.
 */
#include "shell/common/SplashBase.h"

#include "shell/common/AppContext.h"
#include "shell/common/ProgramVersion.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The timer is a child of the dialog, so it is destroyed with it.
SplashBase::SplashBase(int intervalMs, QWidget *parent) : QDialog(parent), m_timer(new QTimer(this))
{
    setObjectName(u"frmSplash"_s);
    m_timer->setObjectName(u"Timer2"_s);
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &SplashBase::Timer2_Timer);
}

void SplashBase::Form_Activate()
{
    // The guard starts the timer only once, so later activations do not restart it and lengthen
    // the splash.
    m_startMark = 0;
    if (!m_fired && !m_timer->isActive()) {
        m_timer->start();
    }
}

void SplashBase::Timer2_Timer()
{
    // The timer repeats until stopped, so a queued second timeout is ignored.
    if (m_fired) {
        return;
    }
    m_fired = true;
    m_timer->stop();
    // Seconds since midnight with a fraction: 10:00:01.500 gives 36001.5.
    m_startMark = AppContext::instance().now().time().msecsSinceStartOfDay() / 1000.0;
    // m_fired is already set, so closeEvent lets this close through; afterSplash runs after the
    // dialog is closed.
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
    // Without the base handler Escape does not reject the dialog.
    event->ignore();
}

void SplashBase::closeEvent(QCloseEvent *event)
{
    // Close requests from the window system are refused until the timer fires; close() from code
    // is not spontaneous and passes.
    if (!m_fired && event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QFrame *SplashBase::buildFrame(const QString &frameName)
{
    // A splash stays in front for its few seconds, over the windows the program opens meanwhile
    // (the contacts window opens just before it and would otherwise take the top).
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAutoFillBackground(true);
    // A fixed light grey with black text, whatever the system palette.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    grey.setColor(QPalette::WindowText, Qt::black);
    setPalette(grey);

    auto *frame = new QFrame(this);
    frame->setObjectName(frameName);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(frame);
    return frame;
}

QLabel *SplashBase::caption(const QString &name, const QString &text, const QString &family, double points,
                            bool bold, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

// Captions go in column 1, rows 0 to 3: maker, product name in blue, then platform and version
// right-aligned; the product name and version labels are kept in members.
void SplashBase::addTitles(QFrame *frame, QGridLayout *grid, const QString &productName, double productPoints,
                           const QString &platform, const QString &version)
{
    auto *companyProduct =
        caption(u"lblCompanyProduct"_s, programversion::companyName(), u"Arial"_s, 18, true, frame);
    m_lblProductName =
        caption(u"lblProductName"_s, productName, u"Times New Roman"_s, productPoints, true, frame);
    QPalette blue = m_lblProductName->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 192));
    m_lblProductName->setPalette(blue);
    auto *platformCaption = caption(u"lblPlatform"_s, platform, u"Arial"_s, 15.75, true, frame);
    platformCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblVersion = caption(u"lblVersion"_s, version, u"Arial"_s, 12, true, frame);
    m_lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(companyProduct, 0, 1);
    grid->addWidget(m_lblProductName, 1, 1);
    grid->addWidget(platformCaption, 2, 1);
    grid->addWidget(m_lblVersion, 3, 1);
}
