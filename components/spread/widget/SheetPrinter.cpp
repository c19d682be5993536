#include "components/spread/widget/SheetPrinter.h"

#include "components/spread/widget/SheetModel.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace spread {

std::vector<PrintTitleLine> expandPrintTitle(const QString &text, int page)
{
    std::vector<PrintTitleLine> lines;
    if (text.isEmpty()) {
        return lines;
    }
    lines.emplace_back();
    QString *part = &lines.back().left;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A code is a slash, its letter and then a blank, another slash or the end: the slashes
        // of a file path ("/home/pat/Prices.VSF") are text.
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
    for (PrintTitleLine &line : lines) {
        line.left = line.left.trimmed();
        line.centre = line.centre.trimmed();
        line.right = line.right.trimmed();
    }
    return lines;
}

SheetPrinter::SheetPrinter(const Sheet &sheet, const PrintOptions &options, const QFont &font)
    : m_sheet(sheet), m_options(options), m_font(font)
{
}

QString SheetPrinter::headerText(int col) const
{
    const QString text = m_sheet.text(col, 0);
    return text.isEmpty() ? SheetModel::columnLetters(col) : text;
}

QString SheetPrinter::rowHeaderText(int row) const
{
    const QString text = m_sheet.text(0, row);
    return text.isEmpty() ? QString::number(row) : text;
}

void SheetPrinter::collectArea()
{
    int lastCol = m_sheet.maxCols();
    m_lastRow = m_sheet.maxRows();
    if (m_options.usedAreaOnly) {
        m_lastRow = m_sheet.lastDataRow();
        lastCol = m_sheet.lastDataCol();
        if (m_options.columnHeaders) {
            // A headed column belongs to the used area even while its cells are empty.
            for (int c = m_sheet.maxCols(); c > lastCol; --c) {
                if (!m_sheet.text(c, 0).isEmpty()) {
                    lastCol = c;
                    break;
                }
            }
        }
    }
    m_cols.clear();
    for (int c = 1; c <= lastCol; ++c) {
        if (!m_sheet.columnHidden(c)) {
            m_cols.push_back(c);
        }
    }
}

bool SheetPrinter::print(QPrinter &printer)
{
    m_pages = 0;
    collectArea();
    printer.setFullPage(true);

    const double res = printer.resolution();
    const QFontMetricsF fm(m_font, &printer);
    m_charWidth = fm.horizontalAdvance(u'0');
    const double pad = m_charWidth; // half a character of room on either side of a text
    m_rowHeight = std::ceil(fm.height() * 1.45);
    // A column is as wide as on screen, or wider where its texts need it on paper: a printed
    // list is read, not scrolled, so its texts are not cut off (up to the width of the page).
    QFont bold = m_font;
    bold.setBold(true);
    const QFontMetricsF fmBold(bold, &printer);
    const double pageWidth = printer.pageLayout().fullRectPixels(int(res)).width();
    m_columns.clear();
    double gridWidth = 0;
    for (int c : m_cols) {
        double needed = m_options.columnHeaders ? fmBold.horizontalAdvance(headerText(c)) : 0.0;
        for (int r = 1; r <= m_lastRow; ++r) {
            needed = std::max(needed, fm.horizontalAdvance(m_sheet.text(c, r)));
        }
        needed = std::min(needed + pad, pageWidth / 2);
        const double w = std::ceil(std::max(m_sheet.columnWidth(c) * m_charWidth + pad, needed));
        m_columns.push_back({c, w});
        gridWidth += w;
    }
    m_rowHeaderWidth = m_options.rowHeaders ? std::ceil(m_sheet.columnWidth(0) * m_charWidth + pad) : 0;
    gridWidth += m_rowHeaderWidth;

    const double twip = res / 1440.0;
    auto contentWidth = [&](QPageLayout::Orientation orientation) {
        QPageLayout layout = printer.pageLayout();
        layout.setOrientation(orientation);
        return layout.fullRectPixels(int(res)).width() -
               (m_options.marginLeft + m_options.marginRight) * twip;
    };

    double scale = 1.0;
    if (m_options.fit) {
        const double portrait = contentWidth(QPageLayout::Portrait);
        const bool landscape = gridWidth > portrait;
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const double available = contentWidth(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (gridWidth > available && gridWidth > 0) {
            // Shrink, but never below half size: a wider grid continues on further pages.
            scale = std::max(0.5, available / gridWidth);
        }
    }

    const QRectF paper = printer.pageLayout().fullRectPixels(int(res));
    const double left = m_options.marginLeft * twip;
    const double top = m_options.marginTop * twip;
    const double width = paper.width() - left - m_options.marginRight * twip;
    const double bottom = paper.height() - m_options.marginBottom * twip;
    const double lineHeight = std::ceil(fm.height() * 1.2);

    // Columns into groups that fit the width, rows into pages that fit the height.
    std::vector<std::pair<int, int>> groups;
    const double gridRoom = std::max(width / scale - m_rowHeaderWidth, m_charWidth);
    for (int i = 0; i < int(m_columns.size());) {
        double used = 0;
        int j = i;
        while (j < int(m_columns.size()) && (j == i || used + m_columns[size_t(j)].width <= gridRoom)) {
            used += m_columns[size_t(j)].width;
            ++j;
        }
        groups.emplace_back(i, j - 1);
        i = j;
    }
    if (groups.empty()) {
        groups.emplace_back(0, -1);
    }
    const size_t headerLines = expandPrintTitle(m_options.header, 1).size();
    const size_t footerLines = expandPrintTitle(m_options.footer, 1).size();
    const double gridTop = top + double(headerLines) * lineHeight;
    const double gridBottom =
        bottom - double(footerLines) * lineHeight - (footerLines > 0 ? lineHeight * 0.5 : 0);
    const double headerRow = m_options.columnHeaders ? m_rowHeight : 0;
    const int rowsPerPage =
        std::max(1, int(std::floor(((gridBottom - gridTop) / scale - headerRow) / m_rowHeight)));

    std::vector<Page> pages;
    for (const auto &[first, last] : groups) {
        if (m_lastRow == 0) {
            pages.push_back({first, last, 1, 0});
            continue;
        }
        for (int r = 1; r <= m_lastRow; r += rowsPerPage) {
            pages.push_back({first, last, r, std::min(m_lastRow, r + rowsPerPage - 1)});
        }
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        const int number = int(p) + 1;
        painter.setFont(m_font);
        drawTitle(painter, expandPrintTitle(m_options.header, number), top, left, width, lineHeight);
        drawTitle(painter, expandPrintTitle(m_options.footer, number),
                  bottom - double(footerLines) * lineHeight, left, width, lineHeight);
        painter.save();
        painter.translate(left, gridTop);
        painter.scale(scale, scale);
        drawGrid(painter, pages[p], res);
        painter.restore();
        ++m_pages;
    }
    return painter.end();
}

void SheetPrinter::drawTitle(QPainter &painter, const std::vector<PrintTitleLine> &lines, double top,
                             double left, double width, double lineHeight) const
{
    double y = top;
    for (const PrintTitleLine &line : lines) {
        const QRectF rect(left, y, width, lineHeight);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, line.left);
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, line.centre);
        painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, line.right);
        y += lineHeight;
    }
}

void SheetPrinter::drawGrid(QPainter &painter, const Page &page, double res) const
{
    const double hairline = std::max(1.0, res / 144.0); // half a point
    const double pad = m_charWidth * 0.5;
    QFont bold = m_font;
    bold.setBold(true);
    const QFontMetricsF fm(m_font, painter.device());
    const QFontMetricsF fmBold(bold, painter.device());

    std::vector<std::pair<int, double>> xs; // column, left edge
    double x = m_rowHeaderWidth;
    for (int i = page.firstColumn; i <= page.lastColumn; ++i) {
        xs.emplace_back(i, x);
        x += m_columns[size_t(i)].width;
    }
    const double totalWidth = x;
    const double headerRow = m_options.columnHeaders ? m_rowHeight : 0;
    const int rows = std::max(0, page.lastRow - page.firstRow + 1);
    const double totalHeight = headerRow + rows * m_rowHeight;
    const QColor shade(226, 226, 226);

    auto cellText = [&](const QRectF &rect, const QString &text, Qt::Alignment align,
                        const QFontMetricsF &metrics) {
        const QRectF inner = rect.adjusted(pad, 0, -pad, 0);
        painter.drawText(inner, int(align | Qt::AlignVCenter),
                         metrics.elidedText(text, Qt::ElideRight, inner.width()));
    };

    // Column headers.
    if (m_options.columnHeaders) {
        painter.setFont(bold);
        if (m_options.shadows) {
            painter.fillRect(QRectF(0, 0, totalWidth, headerRow), shade);
        }
        for (const auto &[i, left] : xs) {
            const Column &column = m_columns[size_t(i)];
            cellText(QRectF(left, 0, column.width, headerRow), headerText(column.col), Qt::AlignHCenter,
                     fmBold);
        }
    }

    // Cells.
    for (int r = page.firstRow; r <= page.lastRow; ++r) {
        const double y = headerRow + (r - page.firstRow) * m_rowHeight;
        if (m_options.rowHeaders) {
            const QRectF rect(0, y, m_rowHeaderWidth, m_rowHeight);
            if (m_options.shadows) {
                painter.fillRect(rect, shade);
            }
            painter.setFont(bold);
            cellText(rect, rowHeaderText(r), Qt::AlignHCenter, fmBold);
        }
        painter.setFont(m_font);
        for (const auto &[i, left] : xs) {
            const Column &column = m_columns[size_t(i)];
            const QRectF rect(left, y, column.width, m_rowHeight);
            if (m_options.color) {
                const BgrColor color = m_sheet.backColor(column.col, r);
                if (color != kWhite) {
                    painter.fillRect(rect, SheetModel::toQColor(color));
                }
            }
            const QString text = m_sheet.text(column.col, r);
            if (text.isEmpty()) {
                continue;
            }
            Qt::Alignment align = Qt::AlignLeft;
            switch (m_sheet.hAlign(column.col, r)) {
            case HAlign::Right: align = Qt::AlignRight; break;
            case HAlign::Center: align = Qt::AlignHCenter; break;
            case HAlign::Left: break;
            }
            cellText(rect, text, align, fm);
        }
    }

    // Lines.
    if (m_options.gridLines) {
        painter.setPen(QPen(QColor(150, 150, 150), hairline));
        for (int k = 1; k <= rows; ++k) {
            const double y = headerRow + k * m_rowHeight;
            painter.drawLine(QPointF(0, y), QPointF(totalWidth, y));
        }
        for (size_t k = 0; k < xs.size(); ++k) {
            const double left = xs[k].second;
            if (left > 0) {
                painter.drawLine(QPointF(left, 0), QPointF(left, totalHeight));
            }
        }
        if (!m_options.border) {
            painter.drawLine(QPointF(totalWidth, 0), QPointF(totalWidth, totalHeight));
        }
    }
    painter.setPen(QPen(Qt::black, hairline * 1.5));
    if (m_options.columnHeaders) {
        painter.drawLine(QPointF(0, headerRow), QPointF(totalWidth, headerRow));
    }
    if (m_options.rowHeaders) {
        painter.drawLine(QPointF(m_rowHeaderWidth, 0), QPointF(m_rowHeaderWidth, totalHeight));
    }
    if (m_options.border) {
        painter.setPen(QPen(Qt::black, hairline * 2));
        painter.drawRect(QRectF(0, 0, totalWidth, totalHeight));
    }
}

} // namespace spread
