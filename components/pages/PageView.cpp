/*
 * A scroll area showing one page of a PageSource at a time on a grey desk. The page is rendered
 * once into a cached image at the current zoom and device pixel ratio. A change of source, page or
 * zoom goes through invalidate, which drops that image, resizes the scroll ranges and asks for a
 * repaint; paintEvent then renders again. The fit modes recompute the zoom on every resize, and
 * the wheel and keys change the zoom or the page.
 */
#include "components/pages/PageView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace pages {

namespace {

constexpr int Desk = 16;         // grey around the page, pixels
constexpr double ScreenDpi = 96; // a page at 100 % is as large as on paper on a 96-dpi screen
const QColor DeskColour(0x80, 0x80, 0x80);

} // namespace

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // StrongFocus lets the view take the keys of keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport itself, so Qt's own background fill is turned off.
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

PageView::~PageView() = default;

// Always returns to page 1 at the top and signals it, even when the new source has the same page.
void PageView::setSource(std::shared_ptr<const PageSource> source)
{
    m_source = std::move(source);
    m_page = 1;
    invalidate();
    verticalScrollBar()->setValue(0);
    emit currentPageChanged(m_page);
}

int PageView::pageCount() const
{
    return m_source ? m_source->pageCount() : 0;
}

void PageView::setCurrentPage(int page)
{
    // The lower bound stays 1 even with no pages. The early return requires a cached image, so a
    // first call on a fresh view still renders.
    page = std::clamp(page, 1, std::max(1, pageCount()));
    if (page == m_page && !m_cache.isNull()) {
        return;
    }
    m_page = page;
    invalidate();
    emit currentPageChanged(m_page);
}

void PageView::setZoomPercent(int percent)
{
    percent = std::clamp(percent, MinZoom, MaxZoom);
    if (percent == m_zoom) {
        return;
    }
    m_zoom = percent;
    invalidate();
    emit zoomChanged(m_zoom);
}

// For example, paper 8.5 inches wide is 816 pixels at 100 %. In a 1000-pixel viewport with a
// 16-pixel bar, the room is 1000 - 32 - 16 = 952, giving 952 / 816 * 100 = 116 %.
int PageView::fitWidthZoom() const
{
    const PageSetup setup = m_source ? m_source->setup() : PageSetup{};
    const double pageInches = setup.paperWidth / double(TwipsPerInch);
    // Room for the scroll bar a page that fills the width will need.
    const int bar = verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int room = viewport()->width() - 2 * Desk - bar;
    return std::clamp(int(room / (pageInches * ScreenDpi) * 100), MinZoom, MaxZoom);
}

int PageView::fitPageZoom() const
{
    const PageSetup setup = m_source ? m_source->setup() : PageSetup{};
    const double pageInches = setup.paperHeight / double(TwipsPerInch);
    const int room = viewport()->height() - 2 * Desk;
    // The smaller of the width fit and the height fit, so the whole page shows.
    return std::clamp(std::min(fitWidthZoom(), int(room / (pageInches * ScreenDpi) * 100)), MinZoom, MaxZoom);
}

// Fit::None leaves the zoom as it is and only stops resizes from changing it.
void PageView::setFit(Fit fit)
{
    m_fit = fit;
    if (m_fit == Fit::Width) {
        setZoomPercent(fitWidthZoom());
    } else if (m_fit == Fit::Page) {
        setZoomPercent(fitPageZoom());
    }
}

QSize PageView::pagePixels() const
{
    const PageSetup setup = m_source ? m_source->setup() : PageSetup{};
    // Screen pixels per twip: 96 per inch at 100 %, scaled by the zoom.
    const double scale = ScreenDpi / TwipsPerInch * m_zoom / 100.0;
    return {qRound(setup.paperWidth * scale), qRound(setup.paperHeight * scale)};
}

QImage PageView::renderedPage() const
{
    // The cached image is returned while it is valid. With no source or no pages, the empty image
    // is returned.
    if (!m_cache.isNull() || !m_source || pageCount() == 0) {
        return m_cache;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize size = pagePixels();
    // The image is sized in device pixels, but with its ratio set the painter works in logical
    // pixels. The scale below therefore maps paper twips to the logical width.
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = double(size.width()) / m_source->setup().paperWidth;
    painter.scale(scale, scale);
    drawPage(painter, m_source->setup(), m_source->page(m_page - 1));
    painter.end();
    m_cache = image;
    return m_cache;
}

void PageView::invalidate()
{
    m_cache = QImage();
    updateScrollBars();
    viewport()->update();
}

void PageView::updateScrollBars()
{
    const QSize page = pagePixels() + QSize(2 * Desk, 2 * Desk);
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, std::max(0, page.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), DeskColour);
    if (!m_source || pageCount() == 0) {
        return;
    }
    const QImage image = renderedPage();
    const QSize size = pagePixels();
    const QSize room = viewport()->size();
    // A page narrower than the viewport is centred and ignores the horizontal bar. A wider one
    // starts at the desk's edge and moves with the bar.
    const int x = size.width() + 2 * Desk <= room.width() ? (room.width() - size.width()) / 2
                                                          : Desk - horizontalScrollBar()->value();
    const int y = Desk - verticalScrollBar()->value();
    // A shadow 4 pixels down and to the right, drawn before the page so that the page covers most
    // of it.
    painter.fillRect(QRect(x + 4, y + 4, size.width(), size.height()), QColor(0x40, 0x40, 0x40));
    painter.drawImage(QPoint(x, y), image);
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // setZoomPercent changes nothing when the zoom is unchanged. updateScrollBars still has to
    // follow the new viewport size.
    if (m_fit != Fit::None) {
        setFit(m_fit);
    }
    updateScrollBars();
}

// paintEvent reads the scroll values itself, so a scroll only needs a repaint.
void PageView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void PageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch is 120 units and moves the zoom by 10 %. A delta under 120, as a touchpad may
        // send, truncates to 0 and is still accepted. Zooming by wheel also drops the fit mode.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0) {
            m_fit = Fit::None;
            setZoomPercent(m_zoom + steps * 10);
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PageView::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        // PageDown on the bottom of a page goes to the top of the next one. setCurrentPage first
        // resets the scroll ranges, so the value then applies to the new page. PageUp does the
        // same upward, landing on the bottom of the previous page.
        if (bar->value() == bar->maximum() && m_page < pageCount()) {
            setCurrentPage(m_page + 1);
            bar->setValue(0);
            return;
        }
        break;
    case Qt::Key_PageUp:
        if (bar->value() == bar->minimum() && m_page > 1) {
            setCurrentPage(m_page - 1);
            bar->setValue(bar->maximum());
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (event->modifiers() & Qt::AltModifier) {
            // setCurrentPage clamps the page, so Alt+Left on page 1 stays on page 1.
            setCurrentPage(m_page + (event->key() == Qt::Key_Left ? -1 : 1));
            return;
        }
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (ctrl) {
            setZoomPercent(m_zoom + 10);
            return;
        }
        break;
    case Qt::Key_Minus:
        if (ctrl) {
            setZoomPercent(m_zoom - 10);
            return;
        }
        break;
    case Qt::Key_Home:
        if (ctrl) {
            setCurrentPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (ctrl) {
            setCurrentPage(pageCount());
            return;
        }
        break;
    default: break;
    }
    // Keys not handled above scroll as the base class does.
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace pages
