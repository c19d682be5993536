/*
 * Lays a grid out on printed pages. The constructor does all the measuring once: printed column
 * widths, the type size and the paper orientation when fitting, and the split of the columns into
 * bands that each fit the page width. It also fixes the row height and how many rows a page holds.
 * pageCount and page then only read those results: each page is a band of rows crossed with a band
 * of columns, and it carries its header and footer lines and one table. expandTitle turns the
 * header and footer texts into lines with left, centre and right parts.
 */
#include "components/pages/GridPages.h"

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace pages {

std::vector<TitleLine> expandTitle(const QString &text, int page)
{
    std::vector<TitleLine> lines;
    if (text.isEmpty()) {
        return lines;
    }
    // Any non-empty text gives at least one line, even when all its parts end up blank, so a blank
    // header still takes a line of room.
    lines.emplace_back();
    QString *part = &lines.back().left;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A code counts only when the text ends after it or a blank or "/" follows, so "/cPage"
        // stays as text. "Report /c Page /p" on page 3 gives left "Report" and centre "Page 3"
        // after trimming.
        const bool endsCode = i + 2 >= n || text.at(i + 2) == u' ' || text.at(i + 2) == u'/';
        if (c == u'/' && i + 1 < n && endsCode) {
            const QChar code = text.at(i + 1);
            if (code == u'c' || code == u'r' || code == u'l' || code == u'n' || code == u'p') {
                ++i;
                if (code == u'c') {
                    part = &lines.back().centre;
                } else if (code == u'r') {
                    part = &lines.back().right;
                } else if (code == u'l') {
                    part = &lines.back().left;
                } else if (code == u'n') {
                    lines.emplace_back();
                    part = &lines.back().left;
                } else {
                    part->append(QString::number(page));
                }
                continue;
            }
        }
        // A "/" not starting a known code stays in the text as it is.
        part->append(c);
    }
    for (TitleLine &line : lines) {
        line.left = line.left.trimmed();
        line.centre = line.centre.trimmed();
        line.right = line.right.trimmed();
    }
    return lines;
}

GridPages::GridPages(std::shared_ptr<const GridSource> grid, GridOptions options)
    : m_grid(std::move(grid)), m_options(std::move(options)), m_setup(m_options.setup)
{
    const int columns = m_grid->columnCount();
    std::vector<int> widths;
    widths.reserve(size_t(std::max(0, columns)));
    for (int c = 0; c < columns; ++c) {
        // Negative widths count as zero.
        widths.push_back(std::max(0, m_grid->columnWidth(c)));
    }
    m_style = {std::clamp(m_options.pointSize, 4, 72), false};
    const int base = m_style.pointSize;
    m_widths = printedWidths(widths, base);
    m_rowHeaderWidth = rowHeaderWidth(m_style);
    const auto gridWidth = [this] {
        return std::accumulate(m_widths.begin(), m_widths.end(), m_rowHeaderWidth);
    };

    if (m_options.fit) {
        PageSetup portrait = m_setup;
        if (portrait.landscape()) {
            // Fitting starts from portrait and turns to landscape only when the grid is wider than
            // the portrait width.
            std::swap(portrait.paperWidth, portrait.paperHeight);
        }
        m_setup = portrait;
        if (gridWidth() > portrait.contentWidth()) {
            std::swap(m_setup.paperWidth, m_setup.paperHeight);
        }
        // The largest type in which the grid fits the width, measured at each size.
        const int room = m_setup.contentWidth();
        // Shrinks the type a point at a time until the grid fits, but never below MinFitPointSize,
        // and not at all when the size given is already below it. The type never grows.
        for (int size = base - 1; size >= std::min(base, MinFitPointSize) && gridWidth() > room; --size) {
            m_style.pointSize = size;
            m_widths = printedWidths(widths, size);
            m_rowHeaderWidth = rowHeaderWidth(m_style);
        }
    }
    // Rows are 1.4 lines high, rounded up: a line of 240 gives 336.
    m_rowHeight = int(std::ceil(lineHeight(m_style) * 1.4));

    // Columns into bands that fit the width; a column wider than the page has a band of its own.
    // The label columns start every further band, when they leave room for any other column.
    const int room = std::max(1, m_setup.contentWidth() - m_rowHeaderWidth);
    const int labels = std::clamp(m_grid->labelColumns(), 0, columns);
    const int labelWidth = std::accumulate(m_widths.begin(), m_widths.begin() + labels, 0);
    const int widestOther = std::accumulate(m_widths.begin() + labels, m_widths.end(), 0,
                                            [](int a, int b) { return std::max(a, b); });
    // The label columns repeat only when they and the widest other column fit together; otherwise
    // they print once, in the first band.
    m_labelColumns = labels > 0 && labelWidth + widestOther <= room ? labels : 0;
    for (int i = 0; i < columns;) {
        // The first band already holds the labels as its first columns; later bands lose their
        // width. For a room of 1000, widths 200 (label), 500, 400 and 300: band 0 takes columns
        // 0–1 (700), band 1 has 800 and takes columns 2–3 (700).
        const int bandRoom = i > 0 ? room - (m_labelColumns > 0 ? labelWidth : 0) : room;
        int used = 0;
        int j = i;
        // A band always takes at least one column, even one wider than its room, so the loop
        // always moves on.
        while (j < columns && (j == i || used + m_widths[size_t(j)] <= bandRoom)) {
            used += m_widths[size_t(j)];
            ++j;
        }
        m_bands.emplace_back(i, j - 1);
        i = j;
    }
    if (m_bands.empty()) {
        // A grid with no columns still gets one empty band, so there is one page, holding its
        // titles.
        m_bands.emplace_back(0, -1);
    }
    m_headerLines = int(expandTitle(m_options.header, 1).size());
    m_footerLines = int(expandTitle(m_options.footer, 1).size());
    const int titleHeight = lineHeight(m_style);
    // Room left for rows after the header and footer lines, half a line between the table and the
    // footer, and the heading row. At least one row goes on each page however little room is left.
    const int room2 = m_setup.contentHeight() - (m_headerLines + m_footerLines) * titleHeight -
                      (m_footerLines > 0 ? titleHeight / 2 : 0) - (m_options.columnHeaders ? m_rowHeight : 0);
    m_rowsPerPage = std::max(1, room2 / m_rowHeight);
}

std::vector<int> GridPages::printedWidths(const std::vector<int> &widths, int pointSize) const
{
    // A column's text shrinks with the type; the room at each side of it does not.
    const int base = std::clamp(m_options.pointSize, 4, 72);
    const double scale = double(pointSize) / base;
    const TextStyle body{pointSize, false};
    const TextStyle bold{pointSize, true};
    // A measured width is rounded: a text is given a twip more than that.
    const auto room = [](int text) { return text + 2 * CellInset + 1; };
    std::vector<int> printed;
    printed.reserve(widths.size());
    for (size_t c = 0; c < widths.size(); ++c) {
        int width = widths[c];
        if (pointSize != base) {
            // Only the text part between the two cell insets scales. At the size given, widths
            // stay as the grid has them.
            width = 2 * CellInset + int(std::ceil(std::max(0, widths[c] - 2 * CellInset) * scale));
            // Headings read whole in smaller type, up to half the page.
            if (m_options.columnHeaders) {
                const int heading = textWidth(m_grid->heading(int(c)), bold);
                // Widening for a heading is held to half the content width.
                width = std::max(width, std::min(room(heading), m_setup.contentWidth() / 2));
            }
        }
        const QString number = m_grid->widestNumber(int(c));
        if (!number.isEmpty()) {
            // A column is never narrower than its widest number, at any size.
            width = std::max(width, room(textWidth(number, body)));
        }
        printed.push_back(width);
    }
    return printed;
}

int GridPages::rowHeaderWidth(const TextStyle &style) const
{
    // Sized for the largest row number in the given style; no width when rows have no headings.
    return m_options.rowHeaders ? textWidth(QString::number(m_grid->rowCount()), style) + 240 : 0;
}

std::vector<int> GridPages::bandColumns(int band) const
{
    std::vector<int> columns;
    if (band < 0 || band >= int(m_bands.size())) {
        return columns;
    }
    const auto [first, last] = m_bands[size_t(band)];
    // The first band already begins with the label columns, so they are added only in front of
    // later bands.
    if (first > 0) {
        for (int c = 0; c < m_labelColumns; ++c) {
            columns.push_back(c);
        }
    }
    for (int c = first; c <= last; ++c) {
        columns.push_back(c);
    }
    return columns;
}

int GridPages::pageCount() const
{
    const int rows = m_grid->rowCount();
    // Rows divided by rows per page, rounded up, never less than one. For 120 rows at 50 a page
    // and 2 column bands: 3 × 2 = 6 pages.
    const int rowBands = std::max(1, (rows + m_rowsPerPage - 1) / m_rowsPerPage);
    return rowBands * int(m_bands.size());
}

Page GridPages::page(int index) const
{
    Page page;
    if (index < 0 || index >= pageCount()) {
        return page;
    }
    const int bandCount = int(m_bands.size());
    // Pages run across the column bands first. With 2 bands, index 3 is row band 1, column band 1,
    // page number 4.
    const int rowBand = index / bandCount;
    const std::vector<int> columns = bandColumns(index % bandCount);
    const int number = index + 1;
    const int titleHeight = lineHeight(m_style);
    const int width = m_setup.contentWidth();
    const auto layTitle = [&](const std::vector<TitleLine> &lines, int top) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const TitleLine &line = lines[i];
            const int y = top + int(i) * titleHeight;
            if (!line.left.isEmpty()) {
                page.texts.push_back({0, y, line.left, m_style});
            }
            if (!line.centre.isEmpty()) {
                page.texts.push_back(
                    {(width - textWidth(line.centre, m_style)) / 2, y, line.centre, m_style});
            }
            if (!line.right.isEmpty()) {
                page.texts.push_back({width - textWidth(line.right, m_style), y, line.right, m_style});
            }
        }
    };
    layTitle(expandTitle(m_options.header, number), 0);
    // The footer's last line ends at the bottom of the content area.
    layTitle(expandTitle(m_options.footer, number), m_setup.contentHeight() - m_footerLines * titleHeight);

    TableItem table;
    table.x = 0;
    table.y = m_headerLines * titleHeight;
    table.style = m_style;
    table.rowHeight = m_rowHeight;
    table.gridLines = m_options.gridLines;
    table.border = m_options.border;
    const bool rowHeads = m_options.rowHeaders;
    if (rowHeads) {
        table.widths.push_back(m_rowHeaderWidth);
        // The row-number column is always centred. The grid's columns start as Auto and may be
        // overridden below.
        table.aligns.push_back(Align::Centre);
    }
    for (const int c : columns) {
        table.widths.push_back(m_widths[size_t(c)]);
        table.aligns.push_back(Align::Auto);
    }
    if (m_options.columnHeaders) {
        QStringList headings;
        if (rowHeads) {
            headings.append(QString());
        }
        for (const int c : columns) {
            headings.append(m_grid->heading(c));
        }
        table.rows.push_back(headings);
        table.headerRows = 1;
    }
    const int firstRow = rowBand * m_rowsPerPage;
    const int lastRow = std::min(m_grid->rowCount(), firstRow + m_rowsPerPage) - 1;
    for (int r = firstRow; r <= lastRow; ++r) {
        QStringList cells;
        if (rowHeads) {
            cells.append(m_grid->rowHeading(r));
        }
        for (const int c : columns) {
            cells.append(m_grid->cell(r, c));
        }
        table.rows.push_back(cells);
    }
    // Explicit alignments come from the grid's first printed row; colours are the page's own.
    if (lastRow >= firstRow) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const Align a = m_grid->align(firstRow, columns[i]);
            if (a != Align::Auto) {
                // The shift by one skips the row-number column.
                table.aligns[i + (rowHeads ? 1 : 0)] = a;
            }
        }
    }
    if (m_options.color) {
        for (int r = firstRow; r <= lastRow; ++r) {
            for (size_t i = 0; i < columns.size(); ++i) {
                const QColor colour = m_grid->background(r, columns[i]);
                if (colour.isValid()) {
                    // Maps grid row r to its table row, counted from the end so that a heading row
                    // is allowed for. With headings and rows 50–99, table.rows holds 51 rows, and
                    // r = 50 gives 51 − 49 − 1 = 1.
                    table.fills.push_back({int(table.rows.size()) - (lastRow - r) - 1,
                                           int(i) + (rowHeads ? 1 : 0), colour.rgb()});
                }
            }
        }
    }
    page.tables.push_back(std::move(table));
    return page;
}

} // namespace pages
