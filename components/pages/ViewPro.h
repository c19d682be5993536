#pragma once

#include "components/pages/PageBuilder.h"
#include "components/pages/PagePrinting.h"

#include <QWidget>

#include <memory>

namespace pages {

class PageView;

// The form preview control: one document at a time, laid out through the operations of
// PageBuilder, then shown page by page at a zoom, printed whole or by a range of pages, saved to a
// page file and loaded back. It works the same whether its window is shown or hidden.
class ViewPro : public QWidget, public PageBuilder {
    Q_OBJECT
public:
    explicit ViewPro(QWidget *parent = nullptr);
    ~ViewPro() override;

    // The page that OutputAction 0 shows next, from 1.
    void setCurrentPage(int page);
    int CurrentPage() const { return m_currentPage; }

    // 0 shows CurrentPage of the finished document (an unfinished one shows nothing); 1 prints
    // the whole finished document as one job (an unfinished one prints nothing and fails).
    PrintResult setOutputAction(int action);
    // Pages `first` to `last` of the finished document as one job.
    PrintResult printPages(int first, int last, const PrintProgress &progress = {});
    // The same on `printer`, one a print dialog has shown (pages::printPagesOn).
    PrintResult printPages(QPrinter &printer, int first, int last);
    // Told once after a range of pages has been printed; nothing depends on it.
    void PageRangeDone(int first, int last);

    // The name print jobs get ("Invoice" unless set), and so the PDF files made without a printer.
    void setJobName(const QString &name) { m_jobName = name; }
    QString jobName() const { return m_jobName; }

    // The zoom at which pages are shown, percent (clamped to PageView's range).
    void setZoomPercent(int percent);
    int ZoomPercent() const;

    // A saved document becomes the current, finished document; false with the reason otherwise
    // (the current document is then unchanged).
    bool LoadDocument(const QString &path, QString *reason = nullptr);
    // Writes the finished document to `path`, whole or not at all.
    bool SaveDocument(const QString &path, QString *reason = nullptr);

    PageView *view() const { return m_view; }

private:
    PageView *m_view;
    int m_currentPage = 1;
    QString m_jobName;
};

} // namespace pages
