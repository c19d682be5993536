/*
 * Builds the start-up splash window: a frame that holds the program picture, name, version and
 * notices in a grid, placed by windowplace. showAtStart() shows the single instance and paints it
 * at once. afterSplash() unloads it and, when both UserInfo name fields are empty, opens the
 * user-information window with the quick-start tutorial beside it.
 */
#include "shell/windows/frmSplash.h"

#include "shell/common/OwnedWindow.h"
#include "shell/common/ProgramPicture.h"
#include "shell/common/ProgramVersion.h"
#include "shell/common/WindowPlace.h"
#include "shell/windows/UserInfo.h"
#include "shell/windows/frmQuickStart.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmSplash::frmSplash() : SplashBase(SplashInterval)
{
    QFrame *frame = buildFrame(u"fraMainFrame"_s);
    ownedwindows::belongToMainWindow(this);

    const QString company = u"Brantlow Software"_s;
    auto *logo = new QLabel(frame);
    logo->setObjectName(u"picLogo"_s);
    logo->setPixmap(programPicture(120, u"V"_s, QColor(0, 0, 160)));
    logo->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto *companyProduct = caption(u"lblCompanyProduct"_s, company, u"Arial"_s, 18, true, frame);
    m_lblProductName = caption(u"lblProductName"_s, productName(), u"Times New Roman"_s, 36, true, frame);
    // The label's palette is copied with only the text colour changed, so everything else follows
    // the style.
    QPalette blue = m_lblProductName->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 192));
    m_lblProductName->setPalette(blue);
    auto *platform = caption(u"lblPlatform"_s, u"Windows 95\\98 and NT"_s, u"Arial"_s, 15.75, true, frame);
    platform->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblVersion = caption(u"lblVersion"_s, programversion::versionText(), u"Arial"_s, 12, true, frame);
    m_lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *warning = caption(u"lblWarning"_s,
                            u"Warning: This program is protected by copyright law and international "
                            "treaties. Unauthorized reproduction or distribution of this program, or "
                            "any portion of it, may result in severe civil and criminal penalties."_s,
                            u"Arial"_s, 8.25, false, frame);
    warning->setWordWrap(true);

    auto *copyright = caption(u"lblCopyright"_s, u"Copyright"_s, u"Arial"_s, 8.25, false, frame);
    auto *picture = new QLabel(frame);
    picture->setObjectName(u"Picture1"_s);
    picture->setPixmap(programPicture(16, u"V"_s, QColor(0, 0, 160)));
    auto *holder = caption(u"lblHolder"_s, u"1998 "_s + company, u"Arial"_s, 8.25, false, frame);
    auto *companyNotice = caption(u"lblCompany"_s, company, u"Arial"_s, 8.25, false, frame);
    companyNotice->setAlignment(Qt::AlignRight);

    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(20);
    // The logo spans rows 0 to 2 of column 0 and the four captions stand in column 1. Row 4 is a
    // 16-pixel gap, and row 5 holds the warning under the logo and the notice at the bottom right.
    grid->addWidget(logo, 0, 0, 3, 1);
    grid->addWidget(companyProduct, 0, 1);
    grid->addWidget(m_lblProductName, 1, 1);
    grid->addWidget(platform, 2, 1);
    grid->addWidget(m_lblVersion, 3, 1);
    grid->setRowMinimumHeight(4, 16);
    auto *notice = new QVBoxLayout;
    auto *noticeTop = new QHBoxLayout;
    noticeTop->setSpacing(5);
    noticeTop->addStretch(1);
    noticeTop->addWidget(copyright);
    noticeTop->addWidget(picture);
    noticeTop->addWidget(holder);
    notice->addLayout(noticeTop);
    notice->addWidget(companyNotice);
    grid->addWidget(warning, 5, 0, 1, 1);
    grid->addLayout(notice, 5, 1, Qt::AlignBottom | Qt::AlignRight);
    // Column 1 takes twice the extra width that column 0 takes.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    // Keeps the word-wrapped warning from being squeezed into a narrow column.
    warning->setMinimumWidth(220);

    windowplace::place(this);
}

void frmSplash::showAtStart()
{
    frmSplash &splash = instance();
    splash.show();
    // repaint() paints at once, so the splash is visible before control returns to an event loop.
    splash.repaint();
}

void frmSplash::afterSplash()
{
    unload();
    UserInfo &user = UserInfo::instance();
    // A user with either name typed skips both windows.
    if (user.txtFirstName()->text().isEmpty() && user.txtLastName()->text().isEmpty()) {
        UserInfo::Show();
        // The tutorial opens beside it without taking the keyboard: the user's name is typed first.
        frmQuickStart::ShowInactive();
        user.activateWindow();
    }
}
