/*
 * Builds the inventory program's About dialog. An icon from programPicture sits beside the title,
 * version and description labels, with an etched line below them. Under the line are the legal
 * warning and the buttons returned by cmdOK() and cmdSysInfo(). The constructor lays everything
 * out, fills in the texts, fixes the window at its laid-out size and places it at a fixed twips
 * offset from the screen area's top left. Closing by the close box or by reject runs closeEvent,
 * which unloads the window.
 */
#include "inventory/frmAbout.h"

#include "inventory/Twips.h"
#include "shell/common/ProgramPicture.h"
#include "shell/common/ProgramVersion.h"
#include "shell/common/WindowPlace.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelkin {

frmAbout::frmAbout()
    : m_lblTitle(new QLabel(this)), m_lblVersion(new QLabel(this)), m_lblDescription(new QLabel(this)),
      m_lblDisclaimer(new QLabel(this))
{
    setObjectName(u"frmAbout"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);

    auto *icon = new QLabel(this);
    icon->setObjectName(u"picIcon"_s);
    icon->setPixmap(programPicture(48, u"P"_s, QColor(0, 112, 96)));
    icon->setAlignment(Qt::AlignTop);

    m_lblTitle->setObjectName(u"lblTitle"_s);
    QFont titleFont = m_lblTitle->font();
    titleFont.setPointSizeF(12);
    titleFont.setBold(true);
    m_lblTitle->setFont(titleFont);
    m_lblVersion->setObjectName(u"lblVersion"_s);
    m_lblDescription->setObjectName(u"lblDescription"_s);
    m_lblDescription->setWordWrap(true);
    m_lblDisclaimer->setObjectName(u"lblDisclaimer"_s);
    m_lblDisclaimer->setWordWrap(true);

    // The etched separator: a grey line over a white one.
    auto *line = new QFrame(this);
    line->setObjectName(u"Line1"_s);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    // The icon spans rows 0 to 2 of column 0, so title, version and description stack beside it in
    // column 1.
    grid->addWidget(icon, 0, 0, 3, 1);
    grid->addWidget(m_lblTitle, 0, 1);
    grid->addWidget(m_lblVersion, 1, 1);
    grid->addWidget(m_lblDescription, 2, 1);
    // The separator and the row below it span both columns.
    grid->addWidget(line, 3, 0, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_lblDisclaimer, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK());
    buttons->addWidget(cmdSysInfo());
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    grid->addLayout(bottom, 4, 0, 1, 2);
    cmdOK()->setMinimumWidth(110);
    cmdSysInfo()->setMinimumWidth(110);
    // At 96 dpi, 4300 twips give 4300*96/1440 = 286.67, which rounds to 287 pixels.
    m_lblDescription->setMinimumWidth(twips(this, 4300));

    // Form_Load
    setWindowTitle(u"About Varnol INVENTORY"_s);
    m_lblVersion->setText(programversion::versionText());
    m_lblTitle->setText(u"Varnol INVENTORY"_s);
    m_lblDescription->setText(
        u"Varnol INVENTORY is a component of Varnol.\r\nWith Varnol INVENTORY the user can use "
        "a predefined Template in creating an inventory database used strictly with the main "
        "Varnol program."_s);
    m_lblDisclaimer->setText(programversion::legalWarning());

    adjustSize();
    // adjustSize first takes the size the layout asks for, and fixing that size afterwards keeps
    // the window from being resized.
    setFixedSize(size());
    const QRect screen = windowplace::screenArea(this);
    // At 96 dpi the offsets are 2340*96/1440 = 156 and 1935*96/1440 = 129 pixels.
    move(screen.x() + twips(this, 2340), screen.y() + twips(this, 1935));
}

void frmAbout::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}

void frmAbout::reject()
{
    // reject, which Escape triggers in a dialog, goes through close() so that closeEvent unloads
    // the window just as the close box does.
    close();
}

} // namespace pelkin
