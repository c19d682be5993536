#include "components/pages/GridPages.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pages {

std::vector<TitleLine> expandTitle(const QString &text, int page)
{
    std::vector<TitleLine> lines;
    if (text.isEmpty()) {
        return lines;
    }
    lines.emplace_back();
    QString *part = &lines.back().left;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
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
    int gridWidth = 0;
    for (int c = 0; c < columns; ++c) {
        m_widths.push_back(std::max(0, m_grid->columnWidth(c)));
        gridWidth += m_widths.back();
    }
    m_style = {std::clamp(m_options.pointSize, 4, 72), false};
    m_rowHeaderWidth =
        m_options.rowHeaders ? textWidth(QString::number(m_grid->rowCount()), m_style) + 240 : 0;
    gridWidth += m_rowHeaderWidth;

    if (m_options.fit) {
        PageSetup portrait = m_setup;
        if (portrait.landscape()) {
            std::swap(portrait.paperWidth, portrait.paperHeight);
        }
        m_setup = portrait;
        if (gridWidth > portrait.contentWidth()) {
            std::swap(m_setup.paperWidth, m_setup.paperHeight);
        }
        const int room = m_setup.contentWidth();
        if (gridWidth > room && gridWidth > 0) {
            const double scale = std::max(0.5, double(room) / gridWidth);
            for (int &w : m_widths) {
                w = int(std::floor(w * scale));
            }
            m_rowHeaderWidth = int(std::floor(m_rowHeaderWidth * scale));
            m_style.pointSize = std::max(5, int(std::floor(m_style.pointSize * scale)));
        }
    }
    m_rowHeight = int(std::ceil(lineHeight(m_style) * 1.4));

    // Columns into bands that fit the width; a column wider than the page has a band of its own.
    const int room = std::max(1, m_setup.contentWidth() - m_rowHeaderWidth);
    for (int i = 0; i < columns;) {
        int used = 0;
        int j = i;
        while (j < columns && (j == i || used + m_widths[size_t(j)] <= room)) {
            used += m_widths[size_t(j)];
            ++j;
        }
        m_bands.emplace_back(i, j - 1);
        i = j;
    }
    if (m_bands.empty()) {
        m_bands.emplace_back(0, -1);
    }
    m_headerLines = int(expandTitle(m_options.header, 1).size());
    m_footerLines = int(expandTitle(m_options.footer, 1).size());
    const int titleHeight = lineHeight(m_style);
    const int room2 = m_setup.contentHeight() - (m_headerLines + m_footerLines) * titleHeight -
                      (m_footerLines > 0 ? titleHeight / 2 : 0) - (m_options.columnHeaders ? m_rowHeight : 0);
    m_rowsPerPage = std::max(1, room2 / m_rowHeight);
}

int GridPages::pageCount() const
{
    const int rows = m_grid->rowCount();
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
    const int rowBand = index / bandCount;
    const auto [firstColumn, lastColumn] = m_bands[size_t(index % bandCount)];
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
        table.aligns.push_back(Align::Centre);
    }
    for (int c = firstColumn; c <= lastColumn; ++c) {
        table.widths.push_back(m_widths[size_t(c)]);
        table.aligns.push_back(Align::Auto);
    }
    if (m_options.columnHeaders) {
        QStringList headings;
        if (rowHeads) {
            headings.append(QString());
        }
        for (int c = firstColumn; c <= lastColumn; ++c) {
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
        for (int c = firstColumn; c <= lastColumn; ++c) {
            cells.append(m_grid->cell(r, c));
        }
        table.rows.push_back(cells);
    }
    // Explicit alignments come from the grid's first printed row; colours are the page's own.
    if (lastRow >= firstRow) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const Align a = m_grid->align(firstRow, c);
            if (a != Align::Auto) {
                table.aligns[size_t(c) - size_t(firstColumn) + (rowHeads ? 1 : 0)] = a;
            }
        }
    }
    if (m_options.color) {
        for (int r = firstRow; r <= lastRow; ++r) {
            for (int c = firstColumn; c <= lastColumn; ++c) {
                const QColor colour = m_grid->background(r, c);
                if (colour.isValid()) {
                    table.fills.push_back({int(table.rows.size()) - (lastRow - r) - 1,
                                           c - firstColumn + (rowHeads ? 1 : 0), colour.rgb()});
                }
            }
        }
    }
    page.tables.push_back(std::move(table));
    return page;
}

} // namespace pages
