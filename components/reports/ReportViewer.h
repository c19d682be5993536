#pragma once

#include "components/pages/PageDocument.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QToolButton;

namespace pages {
class PageView;
}

namespace reports {

// Shows a report (any pages) with a bar above it: first, previous, next and last page, "Page n of
// m", and the zoom ("Page width", "Whole page" or a percentage).
class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    // What is shown; null empties the viewer. Shows the first page.
    void setReport(std::shared_ptr<const pages::PageSource> report);
    std::shared_ptr<const pages::PageSource> report() const;

    pages::PageView *view() const { return m_view; }
    QToolButton *firstButton() const { return m_first; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *lastButton() const { return m_last; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QComboBox *zoomBox() const { return m_zoom; }

private:
    void updateBar();
    void applyZoom();

    pages::PageView *m_view;
    QToolButton *m_first;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_last;
    QLabel *m_pageLabel;
    QComboBox *m_zoom;
};

} // namespace reports
