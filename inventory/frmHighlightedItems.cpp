#include "inventory/frmHighlightedItems.h"

#include "components/spread/widget/vaSpread.h"
#include "inventory/PelkinPrinting.h"
#include "inventory/RecordRules.h"
#include "inventory/ReorderRules.h"
#include "inventory/Twips.h"
#include "shell/common/AppContext.h"
#include "shell/common/WindowPlace.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenuBar>
#include <QSet>
#include <QTableView>

#include <cmath>
#include <numeric>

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

    // Wide enough for the twelve columns on most screens, never wider than the screen; centred.
    const QRect screen = windowplace::screenArea(this);
    const QSize size(std::min(screen.width() - 40, 1240), std::min(screen.height() - 80, 520));
    resize(size);
    move(screen.x() + (screen.width() - size.width()) / 2,
         screen.y() + (screen.height() - size.height()) / 2);
}

void frmHighlightedItems::appendHighlighted(const spread::Sheet &grid, bool grouped)
{
    spread::Sheet &list = *m_ss1->sheet();
    m_ss1->setRedraw(false);
    std::vector<int> listed;
    pelkin::copyHighlightedRecords(grid, list, grouped, &listed);
    pelkin::markListZeroStock(list);
    fitColumns(listed);
    m_ss1->setRedraw(true);
}

void frmHighlightedItems::fitColumns(const std::vector<int> &rows)
{
    // Each column at least as wide as its design, and as wide as its longest texts need, up to its
    // 60 characters. Only the texts nearly as long as the longest are measured, the first listed.
    const spread::Sheet &list = *m_ss1->sheet();
    const QFontMetrics metrics = m_ss1->view()->fontMetrics();
    const double charWidth = std::max(1, metrics.horizontalAdvance(u'0'));
    constexpr qsizetype kSlack = 4;
    constexpr qsizetype kMeasured = 64;
    std::vector<int> columns(size_t(std::max(list.maxCols(), 0)));
    std::iota(columns.begin(), columns.end(), 1);
    const std::vector<QStringList> longest = list.longestTexts(columns, rows, kSlack, kMeasured);
    for (int c = 1; c <= list.maxCols(); ++c) {
        QStringList texts{list.text(c, 0)};
        texts.append(longest[size_t(c - 1)]);
        qsizetype longest = 0;
        for (const QString &t : std::as_const(texts)) {
            longest = std::max(longest, t.size());
        }
        int widest = 0;
        qsizetype measured = 0;
        QSet<QString> seen; // a text repeated (a product line, a vendor) is measured once
        for (const QString &t : std::as_const(texts)) {
            if (t.size() + kSlack >= longest && measured++ < kMeasured && !seen.contains(t)) {
                seen.insert(t);
                widest = std::max(widest, metrics.horizontalAdvance(t));
            }
        }
        const double needed = std::min(double(pelkin::kTextCellLength), std::ceil((widest + 8) / charWidth));
        if (needed > m_ss1->ColumnWidth(c)) {
            m_ss1->setColumnWidth(c, needed);
        }
    }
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
