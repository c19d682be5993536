/*
 * Builds the About window on AboutBase. The icon sits beside the title, version, description and
 * web label; a rule follows, then the legal notice beside the base's OK and System Info buttons.
 * The version and product name come from shared program code at the end of the constructor.
 * showModal holds each window in a unique_ptr, so every call builds a fresh window, and it is
 * destroyed when exec returns.
 */
#include "windows/frmAbout.h"

#include "components/ui/WindowStacking.h"
#include "shell/common/ProgramPicture.h"
#include "shell/common/ProgramVersion.h"
#include "windows/frmSplash.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

frmAbout::frmAbout(QWidget *owner)
    : AboutBase(owner), m_lblTitle(new QLabel(this)), m_lblVersion(new QLabel(this)),
      m_lblDescription(new QLabel(this))
{
    setObjectName(u"frmAbout"_s);
    setWindowTitle(u"About Varnol"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *icon = new QLabel(this);
    icon->setObjectName(u"picIcon"_s);
    icon->setPixmap(programPicture(48, u"V"_s, QColor(0, 0, 160)));
    icon->setAlignment(Qt::AlignTop);

    m_lblTitle->setObjectName(u"lblTitle"_s);
    QFont titleFont(u"Times New Roman"_s);
    titleFont.setPointSizeF(15.75);
    m_lblTitle->setFont(titleFont);
    QPalette blue = m_lblTitle->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 192));
    m_lblTitle->setPalette(blue);
    m_lblVersion->setObjectName(u"lblVersion"_s);
    m_lblDescription->setObjectName(u"lblDescription"_s);
    m_lblDescription->setWordWrap(true);
    m_lblDescription->setText(
        u"App Description:  Varnol is designed to aid the Sales Professional in creating accurate "
        "quotes for clients in a fast, easy manner, while accessing a database or Source file of "
        "inventory. Features include a Cover Letter Editor and Vadoruzo Raradav. Visit our web "
        "site to keep current at: "_s);
    auto *web = new QLabel(u"www.brantlow.example"_s, this);
    web->setObjectName(u"Label1"_s);
    web->setPalette(blue);
    web->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *line = new QFrame(this);
    line->setObjectName(u"Line1"_s);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *disclaimer = new QLabel(programversion::legalWarning(), this);
    disclaimer->setObjectName(u"lblDisclaimer"_s);
    disclaimer->setWordWrap(true);

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    // The icon spans rows 0 to 3 of column 0, the text stacks in column 1, row 4 is the rule
    // across both columns and row 5 the notice with the buttons.
    grid->addWidget(icon, 0, 0, 4, 1);
    grid->addWidget(m_lblTitle, 0, 1);
    grid->addWidget(m_lblVersion, 1, 1);
    grid->addWidget(m_lblDescription, 2, 1);
    grid->addWidget(web, 3, 1);
    grid->addWidget(line, 4, 0, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(disclaimer, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK());
    buttons->addWidget(cmdSysInfo());
    // The stretch keeps both buttons at the top of their column, whatever height the notice takes.
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    grid->addLayout(bottom, 5, 0, 1, 2);
    cmdOK()->setMinimumWidth(110);
    cmdSysInfo()->setMinimumWidth(110);
    // Gives the word-wrapped description a width to wrap against, so it is not laid out in a
    // narrow column.
    m_lblDescription->setMinimumWidth(330);

    // Form_Load
    m_lblVersion->setText(programversion::versionText());
    m_lblTitle->setText(frmSplash::productName());
}

void frmAbout::showModal(QWidget *owner)
{
    auto about = std::make_unique<frmAbout>(owner);
    // Sized before centring, so the move uses the laid-out size. With an owner frame of 800 by 600
    // at (0, 0), the centre is (400, 300), and a 500 by 300 window goes to (150, 150).
    about->adjustSize();
    // Without an owner the window is not moved and stays where the system puts it.
    if (owner) {
        const QRect o = owner->frameGeometry();
        about->move(o.center() - QPoint(about->width() / 2, about->height() / 2));
    }
    // Modal: it must not open hidden under the tutorial.
    ui::keepAboveTopmostWindows(about.get());
    about->exec();
}
