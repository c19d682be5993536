#include "windows/frmSplash.h"

#include "shell/common/OwnedWindow.h"
#include "shell/common/ProgramPicture.h"
#include "shell/common/ProgramVersion.h"
#include "shell/common/WindowPlace.h"
#include "windows/UserInfo.h"
#include "windows/frmQuickStart.h"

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

    const QString company = programversion::companyName();
    auto *logo = new QLabel(frame);
    logo->setObjectName(u"picLogo"_s);
    logo->setPixmap(programPicture(120, u"V"_s, QColor(0, 0, 160)));
    logo->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(20);
    // The logo spans the first three rows of column 0, and addTitles fills the column beside it.
    grid->addWidget(logo, 0, 0, 3, 1);
    addTitles(frame, grid, productName(), 36, u"Windows 95\\98 and NT"_s, programversion::versionText());
    auto *warning = caption(u"lblWarning"_s, programversion::legalWarning(), u"Arial"_s, 8.25, false, frame);
    warning->setWordWrap(true);

    auto *copyright = caption(u"lblCopyright"_s, u"Copyright"_s, u"Arial"_s, 8.25, false, frame);
    auto *picture = new QLabel(frame);
    picture->setObjectName(u"Picture1"_s);
    picture->setPixmap(programPicture(16, u"V"_s, QColor(0, 0, 160)));
    auto *holder = caption(u"lblHolder"_s, u"1998 "_s + company, u"Arial"_s, 8.25, false, frame);
    auto *companyNotice = caption(u"lblCompany"_s, company, u"Arial"_s, 8.25, false, frame);
    companyNotice->setAlignment(Qt::AlignRight);

    // Row 4 is left empty as a gap of at least 16 pixels above the notices in row 5.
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
    // Column 1, holding the titles and the notice, gets twice the spare width of column 0.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    warning->setMinimumWidth(220);

    windowplace::place(this);
}

// repaint draws the window at once instead of waiting for the event loop, so the splash is visible
// while start-up continues.
void frmSplash::showAtStart()
{
    frmSplash &splash = instance();
    splash.show();
    splash.repaint();
}

// The splash is unloaded first. instance() loads UserInfo so that the two name fields can be
// checked.
void frmSplash::afterSplash()
{
    unload();
    UserInfo &user = UserInfo::instance();
    if (user.txtFirstName()->text().isEmpty() && user.txtLastName()->text().isEmpty()) {
        UserInfo::Show();
        // The tutorial opens beside it without taking the keyboard: the user's name is typed first.
        frmQuickStart::ShowInactive();
        // Activating the user window after the tutorial is shown gives the keyboard back to the
        // name fields.
        user.activateWindow();
    }
}
