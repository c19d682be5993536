#include "inventory/frmSplash.h"

#include "shell/common/ProgramPicture.h"
#include "shell/common/ProgramVersion.h"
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

    const QString company = programversion::companyName();
    auto *logo = new QLabel(frame);
    logo->setObjectName(u"imgLogo"_s);
    logo->setPixmap(programPicture(120, u"P"_s, QColor(0, 112, 96)));
    logo->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(20);
    // The logo fills rows 0 to 3 of column 0, so the titles and notices beside it line up with it.
    grid->addWidget(logo, 0, 0, 4, 1);
    addTitles(frame, grid, u"Varnol INVENTORY"_s, 21.75, u"Windows95\\98 NT"_s, u"Version 1.04"_s);
    auto *notice = caption(u"lblCopyright"_s, u"Copyright 1998 "_s + company, u"Arial"_s, 8.25, false, frame);
    notice->setAlignment(Qt::AlignRight);
    auto *companyNotice = caption(u"lblCompany"_s, company, u"Arial"_s, 8.25, false, frame);
    companyNotice->setAlignment(Qt::AlignRight);
    auto *warning = caption(u"lblWarning"_s, programversion::legalWarning(), u"Arial"_s, 8.25, false, frame);
    warning->setWordWrap(true);

    // Row 4 stays at least 24 pixels high, an empty gap between the titles and the notices.
    grid->setRowMinimumHeight(4, 24);
    auto *notices = new QVBoxLayout;
    notices->addWidget(notice);
    notices->addWidget(companyNotice);
    grid->addWidget(warning, 5, 0, 1, 1);
    // The warning sits in column 0 and the two notices bottom-right in column 1; stretches of 1
    // and 2 give column 1 two thirds of any spare width.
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
