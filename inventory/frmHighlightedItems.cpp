#include "inventory/frmHighlightedItems.h"

#include "components/spread/widget/vaSpread.h"
#include "inventory/PelkinPrinting.h"
#include "inventory/ReorderRules.h"
#include "inventory/Twips.h"
#include "shell/common/AppContext.h"
#include "shell/common/WindowPlace.h"

#include <QCloseEvent>
#include <QMenuBar>

using namespace Qt::StringLiterals;

frmHighlightedItems::frmHighlightedItems() : m_ss1(nullptr), m_print(nullptr), m_close(nullptr)
{
    setObjectName(u"frmHighlightedItems"_s);
    setWindowTitle(u"Items To ReOrder"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);

    m_print = menuBar()->addAction(u"Print"_s);
    m_print->setObjectName(u"mnuPrint"_s);
    connect(m_print, &QAction::triggered, this, &frmHighlightedItems::mnuPrint_Click);
    m_close = menuBar()->addAction(u"Close"_s);
    m_close->setObjectName(u"mnuClose"_s);
    connect(m_close, &QAction::triggered, this, &frmHighlightedItems::mnuClose_Click);

    m_ss1 = new vaSpread(this);
    m_ss1->setObjectName(u"SS1"_s);
    pelkin::setupItemsList(*m_ss1->sheet());
    setCentralWidget(m_ss1);

    // Wide enough for the twelve columns on most screens; never wider than the screen.
    const QRect screen = windowplace::screenArea(this);
    resize(std::min(screen.width() - 40, 1180), std::min(screen.height() - 80, pelkin::twips(this, 6105)));
    windowplace::place(this);
}

void frmHighlightedItems::appendHighlighted(const spread::Sheet &grid)
{
    spread::Sheet &list = *m_ss1->sheet();
    m_ss1->setRedraw(false);
    pelkin::copyHighlightedRecords(grid, list);
    pelkin::markListZeroStock(list);
    m_ss1->setRedraw(true);
}

void frmHighlightedItems::SortSS1()
{
    pelkin::sortItemsList(*m_ss1->sheet());
}

void frmHighlightedItems::mnuPrint_Click()
{
    // On paper without colours: the zero-stock marks do not print.
    pelkin::setPrintSettings(
        *m_ss1, u"/c Items To Order /r "_s + pelkin::generalDate(AppContext::instance().now()) + u" /n "_s,
        false);
    pelkin::printGrid(*m_ss1, u"frmHighlightedItems.mnuFilePrint"_s);
}

void frmHighlightedItems::mnuClose_Click()
{
    close();
}

void frmHighlightedItems::closeEvent(QCloseEvent *event)
{
    // The list goes with the window: the next Display starts from an empty one.
    event->accept();
    unload();
}
