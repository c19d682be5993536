#include "inventory/frmSplash.h"

#include "inventory/frmAbout.h"
#include "shell/common/ProgramPicture.h"
#include "shell/common/WindowPlace.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelkin {

frmSplash::frmSplash() : SplashBase(SplashInterval)
{
    QFrame *frame = buildFrame(u"Frame1"_s);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    const QString company = u"Brantlow Software"_s;
    auto *logo = new QLabel(frame);
    logo->setObjectName(u"imgLogo"_s);
    logo->setPixmap(programPicture(120, u"P"_s, QColor(0, 112, 96)));
    logo->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto *companyProduct = caption(u"lblCompanyProduct"_s, company, u"Arial"_s, 18, true, frame);
    m_lblProductName =
        caption(u"lblProductName"_s, u"Varnol INVENTORY"_s, u"Times New Roman"_s, 21.75, true, frame);
    QPalette blue = m_lblProductName->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 192));
    m_lblProductName->setPalette(blue);
    auto *platform = caption(u"lblPlatform"_s, u"Windows95\\98 NT"_s, u"Arial"_s, 15.75, true, frame);
    platform->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblVersion = caption(u"lblVersion"_s, u"Version 1.04"_s, u"Arial"_s, 12, true, frame);
    m_lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *notice = caption(u"lblCopyright"_s, u"Copyright 1998 "_s + company, u"Arial"_s, 8.25, false, frame);
    notice->setAlignment(Qt::AlignRight);
    auto *companyNotice = caption(u"lblCompany"_s, company, u"Arial"_s, 8.25, false, frame);
    companyNotice->setAlignment(Qt::AlignRight);
    auto *warning = caption(u"lblWarning"_s, legalWarning(), u"Arial"_s, 8.25, false, frame);
    warning->setWordWrap(true);

    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(20);
    grid->addWidget(logo, 0, 0, 4, 1);
    grid->addWidget(companyProduct, 0, 1);
    grid->addWidget(m_lblProductName, 1, 1);
    grid->addWidget(platform, 2, 1);
    grid->addWidget(m_lblVersion, 3, 1);
    grid->setRowMinimumHeight(4, 24);
    auto *notices = new QVBoxLayout;
    notices->addWidget(notice);
    notices->addWidget(companyNotice);
    grid->addWidget(warning, 5, 0, 1, 1);
    grid->addLayout(notices, 5, 1, Qt::AlignBottom | Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    warning->setMinimumWidth(230);

    windowplace::place(this);
}

void frmSplash::showAtStart()
{
    frmSplash &splash = instance();
    splash.show();
    splash.raise();
    splash.repaint();
}

void frmSplash::afterSplash()
{
    unload();
}

} // namespace pelkin
