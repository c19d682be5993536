#pragma once

#include "components/pages/PageDocument.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <memory>

namespace pages {

// Shows one page of a document on a grey desk, at a zoom in percent of its real size (100 shows a
// page as large as on paper). Ctrl with the wheel, Ctrl+Plus and Ctrl+Minus zoom; Page Up and
// Page Down past the ends of a page, and Alt+Left and Alt+Right, turn to the page before or after
// it; Ctrl+Home and Ctrl+End to the first and the last.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int MinZoom = 10;
    static constexpr int MaxZoom = 400;

    explicit PageView(QWidget *parent = nullptr);
    ~PageView() override;

    // What is shown; null shows an empty desk. Shows page 1.
    void setSource(std::shared_ptr<const PageSource> source);
    std::shared_ptr<const PageSource> source() const { return m_source; }
    int pageCount() const;

    // Page shown, from 1; clamped to the document's pages.
    void setCurrentPage(int page);
    int currentPage() const { return m_page; }

    void setZoomPercent(int percent);
    int zoomPercent() const { return m_zoom; }
    // The zoom at which a whole page's width fits the view.
    int fitWidthZoom() const;
    // The zoom at which a whole page fits the view.
    int fitPageZoom() const;
    // Keeps the zoom at the page's width or the whole page as the view changes size (None: the
    // zoom stays as set).
    enum class Fit { None, Width, Page };
    void setFit(Fit fit);

    // The page shown as drawn on the screen, for tests and for looking at it.
    QImage renderedPage() const;

signals:
    void currentPageChanged(int page);
    void zoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize pagePixels() const;
    void updateScrollBars();
    void invalidate();

    std::shared_ptr<const PageSource> m_source;
    int m_page = 1;
    int m_zoom = 100;
    Fit m_fit = Fit::None;
    mutable QImage m_cache;
};

} // namespace pages
