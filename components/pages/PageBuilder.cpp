/*
 * Builds a PageDocument one item at a time: each call lays a text line, paragraph, table or
 * header/footer band on the page at m_currentPage, in the type, position, column widths and table
 * style set before it. Every laying call reaches that page through current(), so once EndDocument
 * has set m_finished, the next one swaps in a fresh document instead of changing the finished one.
 * NewPage inserts right after the current page, and PageCount and document() report only on a
 * finished document. splitTableText turns the "|" and ";" notation into the rows layTable lays.
 */
#include "components/pages/PageBuilder.h"

#include <algorithm>

namespace pages {

std::vector<QStringList> splitTableText(const QString &text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    // Records that something has been read since the last row ended, so a ";" with nothing before
    // it ends no empty row, and a last row without ";" is still kept.
    bool rowOpen = false;
    for (const QChar c : text) {
        if (c == u'|') {
            row.append(cell);
            cell.clear();
            rowOpen = true;
        } else if (c == u';' && cell.isEmpty() && rowOpen) {
            rows.push_back(std::move(row));
            row = {};
            rowOpen = false;
        } else {
            cell.append(c);
            rowOpen = true;
        }
    }
    // Text after the last "|" still counts as a last cell.
    if (!cell.isEmpty()) {
        row.append(cell);
    }
    if (rowOpen) {
        rows.push_back(std::move(row));
    }
    return rows;
}

PageBuilder::PageBuilder(const PageSetup &setup)
    : m_setup(setup), m_document(std::make_shared<PageDocument>(setup))
{
    m_document->addPage();
}

void PageBuilder::NewDocument()
{
    m_document = std::make_shared<PageDocument>(m_setup);
    m_document->addPage();
    m_currentPage = 0;
    m_finished = false;
    m_tableHeight = 0;
}

void PageBuilder::NewPage()
{
    if (m_finished) {
        return;
    }
    auto &pagesList = m_document->pages();
    // The new page goes right after the current one, not necessarily at the end; after EndDocument
    // this does nothing.
    pagesList.insert(pagesList.begin() + m_currentPage + 1, Page{});
    ++m_currentPage;
}

void PageBuilder::EndDocument()
{
    m_finished = true;
}

Page &PageBuilder::current()
{
    if (m_finished) {
        // Anything laid after the end starts a new document rather than changing the finished one,
        // which a view or a print job may still be showing.
        NewDocument();
    }
    return m_document->pages()[size_t(m_currentPage)];
}

void PageBuilder::TextAt(int x, int y, const QString &text)
{
    current().texts.push_back({x, y, text, m_style});
}

void PageBuilder::setParagraphText(const QString &text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normal.split(u'\n');
    // Splitting "a\n" gives a trailing empty entry; dropping it keeps a last break from counting
    // as a line. Empty lines in between still push y down by a step.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    const int step = LineHeight();
    Page &page = current();
    int y = m_y;
    for (const QString &line : lines) {
        if (!line.isEmpty()) {
            page.texts.push_back({m_x, y, line, m_style});
        }
        y += step;
    }
}

void PageBuilder::setTableText(const QString &text)
{
    layTable(splitTableText(text));
}

void PageBuilder::setTableRows(std::vector<QStringList> rows)
{
    layTable(std::move(rows));
}

void PageBuilder::layTable(std::vector<QStringList> rows)
{
    TableItem table;
    table.x = m_x;
    table.y = m_y;
    table.widths = m_widths;
    table.rows = std::move(rows);
    table.style = m_style;
    // With no row height set, rows are twice the type size: 10 points gives 10 * 2 * 20 = 400
    // twips.
    table.rowHeight =
        m_tableStyle.rowHeight > 0 ? m_tableStyle.rowHeight : m_style.pointSize * 2 * TwipsPerPoint;
    table.gridLines = m_tableStyle.gridLines;
    table.border = m_tableStyle.border;
    table.headerRows = m_tableStyle.headerRows;
    table.aligns = m_tableStyle.aligns;
    table.boldRows = m_tableStyle.boldRows;
    // Kept so the caller can move CurrentY past the table; the builder never moves it itself.
    m_tableHeight = table.height();
    current().tables.push_back(std::move(table));
}

void PageBuilder::setColumnWidths(const QString &widths)
{
    m_widths.clear();
    const QStringList parts = widths.split(u'|');
    // Every width ends with "|": what follows the last one is not a width.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        bool ok = false;
        const int width = parts[i].trimmed().toInt(&ok);
        // A width is clamped to 0..1000000. "1700|5130" gives only 1700, since 5130 has no closing
        // "|".
        m_widths.push_back(ok ? std::clamp(width, 0, 1000000) : 0);
    }
}

void PageBuilder::setFontSize(int points)
{
    m_style.pointSize = std::clamp(points, 1, 400);
}

int PageBuilder::LineHeight() const
{
    return lineHeight(m_style);
}

Band PageBuilder::band(const QString &text) const
{
    const QStringList parts = text.split(u'|');
    Band b;
    b.left = parts.value(0);
    b.centre = parts.value(1);
    // Every "|" past the second stays in the right part: "a|b|c|d" gives right "c|d"; missing
    // parts stay empty.
    b.right = parts.mid(2).join(u'|');
    b.style = m_style;
    return b;
}

void PageBuilder::setPageHeader(const QString &text)
{
    current().header = band(text);
}

void PageBuilder::setPageFooter(const QString &text)
{
    current().footer = band(text);
}

void PageBuilder::setTableSetting(int value)
{
    m_tableSetting = value;
    m_tableStyle.gridLines = value != 0;
    m_tableStyle.border = value != 0;
}

int PageBuilder::PageCount() const
{
    return m_finished ? m_document->pageCount() : 0;
}

void PageBuilder::adoptDocument(std::shared_ptr<PageDocument> document)
{
    m_document = std::move(document);
    // An empty document gets one page, so current() always has a page to index.
    if (m_document->pages().empty()) {
        m_document->addPage();
    }
    // Marked finished, so the next laying call starts a new document rather than adding to the
    // loaded one.
    m_currentPage = m_document->pageCount() - 1;
    m_finished = true;
}

} // namespace pages
