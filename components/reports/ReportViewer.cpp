/*
 * Builds a page viewer with a navigation bar above it and keeps the bar in step with the view. The
 * four buttons and the zoom box only call into pages::PageView; the view's currentPageChanged
 * signal drives updateBar, and a change of zoom choice drives applyZoom. setReport hands the
 * source to the view and then reapplies the zoom and refreshes the bar, since a new source may
 * have another page count.
 */
#include "components/reports/ReportViewer.h"

#include "components/pages/PageView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace reports {

namespace {

QToolButton *barButton(QWidget *parent, const QString &name, Qt::ArrowType arrow, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setToolTip(tip);
    // Buttons take no focus, so keyboard focus stays on the page view, the widget's focus proxy.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    return button;
}

// applyZoom matches the fit choices by text, so the zoom box's items must use these same strings.
const QString PageWidth = u"Page width"_s;
const QString WholePage = u"Whole page"_s;

} // namespace

ReportViewer::ReportViewer(QWidget *parent)
    : QWidget(parent), m_view(new pages::PageView(this)),
      m_first(barButton(this, u"cmdFirstPage"_s, Qt::UpArrow, u"First page (Ctrl+Home)"_s)),
      m_previous(barButton(this, u"cmdPreviousPage"_s, Qt::LeftArrow, u"Previous page (Alt+Left)"_s)),
      m_next(barButton(this, u"cmdNextPage"_s, Qt::RightArrow, u"Next page (Alt+Right)"_s)),
      m_last(barButton(this, u"cmdLastPage"_s, Qt::DownArrow, u"Last page (Ctrl+End)"_s)),
      m_pageLabel(new QLabel(this)), m_zoom(new QComboBox(this))
{
    m_view->setObjectName(u"pageView"_s);
    m_pageLabel->setObjectName(u"lblPage"_s);
    m_pageLabel->setMinimumWidth(120);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_zoom->setObjectName(u"cboZoom"_s);
    // Every item besides the two fits is a number followed by "%", which applyZoom relies on when
    // parsing.
    m_zoom->addItems({PageWidth, WholePage, u"50%"_s, u"75%"_s, u"100%"_s, u"125%"_s, u"150%"_s, u"200%"_s});
    m_zoom->setToolTip(u"Zoom"_s);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    for (QWidget *w : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_previous),
                       static_cast<QWidget *>(m_pageLabel), static_cast<QWidget *>(m_next),
                       static_cast<QWidget *>(m_last)}) {
        bar->addWidget(w);
    }
    bar->addSpacing(16);
    auto *zoomLabel = new QLabel(u"&Zoom:"_s, this);
    zoomLabel->setBuddy(m_zoom);
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoom);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    // Focus given to the viewer passes to the page view.
    setFocusProxy(m_view);

    // Pages count from 1: the first is 1 and the last is pageCount.
    connect(m_first, &QToolButton::clicked, this, [this] { m_view->setCurrentPage(1); });
    // updateBar disables previous and next at the ends, and a disabled button emits no clicked, so
    // these steps stay within 1 to pageCount.
    connect(m_previous, &QToolButton::clicked, this,
            [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this,
            [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { m_view->setCurrentPage(m_view->pageCount()); });
    connect(m_view, &pages::PageView::currentPageChanged, this, &ReportViewer::updateBar);
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &ReportViewer::applyZoom);
    // Sets the bar's state before any report is shown.
    updateBar();
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setReport(std::shared_ptr<const pages::PageSource> report)
{
    m_view->setSource(std::move(report));
    // The chosen zoom is reapplied so the new pages take the same fit.
    applyZoom();
    updateBar();
}

std::shared_ptr<const pages::PageSource> ReportViewer::report() const
{
    return m_view->source();
}

void ReportViewer::updateBar()
{
    const int count = m_view->pageCount();
    const int page = m_view->currentPage();
    // An empty viewer shows no label; page 3 of 10 reads "Page 3 of 10".
    m_pageLabel->setText(count == 0 ? QString() : u"Page %1 of %2"_s.arg(page).arg(count));
    // On a single page or none every button is disabled; on page 1 of 3 only next and last are
    // enabled.
    m_first->setEnabled(page > 1);
    m_previous->setEnabled(page > 1);
    m_next->setEnabled(page < count);
    m_last->setEnabled(page < count);
}

void ReportViewer::applyZoom()
{
    const QString choice = m_zoom->currentText();
    if (choice == PageWidth) {
        m_view->setFit(pages::PageView::Fit::Width);
    } else if (choice == WholePage) {
        m_view->setFit(pages::PageView::Fit::Page);
    } else {
        // The "%" sign is chopped before parsing: "125%" gives 125.
        QString percent = choice;
        percent.chop(1);
        // Fitting is turned off first, as a percentage is a fixed size.
        m_view->setFit(pages::PageView::Fit::None);
        m_view->setZoomPercent(percent.toInt());
    }
}

} // namespace reports
