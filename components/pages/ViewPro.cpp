/*
 * Connects the document laid out through the inherited builder to a PageView child, to the page
 * printing helpers and to page files. Every print and save path first takes document() and fails
 * with a reason when it is null, so the helpers only ever see a finished document. The view gets
 * the document only when output action 0 is asked for, so what it shows can lag behind the builder
 * until then.
 */
#include "components/pages/ViewPro.h"

#include "components/pages/PageFile.h"
#include "components/pages/PageView.h"
#include "components/printing/PrintService.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pages {

ViewPro::ViewPro(QWidget *parent) : QWidget(parent), m_view(new PageView(this)), m_jobName(u"Invoice"_s)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Focus given to this control goes to the view, so its zoom and page keys work without
    // clicking it.
    setFocusProxy(m_view);
}

ViewPro::~ViewPro() = default;

void ViewPro::setCurrentPage(int page)
{
    // Only the lower end is clamped here; PageView::setCurrentPage clamps to the document's pages
    // when action 0 shows it.
    m_currentPage = std::max(1, page);
}

PrintResult ViewPro::setOutputAction(int action)
{
    const auto doc = document();
    if (action == 0) {
        // Only a different document is handed over, since setSource turns the view back to page 1;
        // the page is set afterwards either way.
        if (m_view->source() != doc) {
            m_view->setSource(doc);
        }
        m_view->setCurrentPage(m_currentPage);
        return {PrintResult::Status::Printed, {}};
    }
    if (!doc) {
        return {PrintResult::Status::Failed, u"The document is not finished, so there is nothing to print"_s};
    }
    // Every action other than 0 takes this path, with pages 1 to -1 for the whole document.
    return pages::printPages(*doc, m_jobName, 1, -1);
}

PrintResult ViewPro::printPages(int first, int last, const PrintProgress &progress)
{
    const auto doc = document();
    if (!doc) {
        return {PrintResult::Status::Failed, u"The document is not finished, so there is nothing to print"_s};
    }
    return pages::printPages(*doc, m_jobName, first, last, progress);
}

PrintResult ViewPro::printPages(QPrinter &printer, int first, int last)
{
    const auto doc = document();
    if (!doc) {
        // The printer came from a print dialog, so its offered or begun PDF is dropped before
        // failing.
        printing::PrintService::instance().discardJob(printer);
        return {PrintResult::Status::Failed, u"The document is not finished, so there is nothing to print"_s};
    }
    return pages::printPagesOn(printer, *doc, first, last);
}

void ViewPro::PageRangeDone(int, int) {}

void ViewPro::setZoomPercent(int percent)
{
    m_view->setZoomPercent(percent);
}

int ViewPro::ZoomPercent() const
{
    return m_view->zoomPercent();
}

bool ViewPro::LoadDocument(const QString &path, QString *reason)
{
    auto loaded = loadPageFile(path, reason);
    if (!loaded) {
        return false;
    }
    // The current page and document change only on success; the view shows the new document at the
    // next action 0.
    adoptDocument(std::make_shared<PageDocument>(std::move(*loaded)));
    m_currentPage = 1;
    return true;
}

bool ViewPro::SaveDocument(const QString &path, QString *reason)
{
    const auto doc = document();
    if (!doc) {
        if (reason) {
            *reason = u"The document is not finished"_s;
        }
        return false;
    }
    return savePageFile(*doc, path, reason);
}

} // namespace pages
