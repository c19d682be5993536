/*
 * Draws pages with QPainter in twips and answers questions about their geometry and text. drawPage
 * moves the origin to the corner inside the margins and draws the header and footer in the
 * margins, then each table and each text item. It skips what paperOf shows to stand off the paper:
 * tables through rowsOnPaper, text lines through onPaper. Cell text goes through cellAlignment and
 * drawCellText, which draws text that fits straight at its point and elides the rest. pageText
 * gives the same page as plain text, ordered by position.
 */
#include "components/pages/PageDocument.h"

#include "components/pages/PageFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <numeric>

using namespace Qt::StringLiterals;

namespace pages {

int TableItem::width() const
{
    return std::accumulate(widths.begin(), widths.end(), 0);
}

Page PageDocument::page(int index) const
{
    // An index out of range gives an empty page rather than failing.
    if (index < 0 || index >= pageCount()) {
        return {};
    }
    return m_pages[size_t(index)];
}

int lineHeight(const TextStyle &style)
{
    // The font's line height, rounded to whole twips.
    return qRound(metrics(style).height());
}

int textWidth(const QString &text, const TextStyle &style)
{
    return qRound(metrics(style).horizontalAdvance(text));
}

bool looksNumeric(const QString &cell)
{
    static const QRegularExpression number(
        u"^\\s*[-+(]?\\s*[$€£]?\\s*[-+]?(\\d[\\d,.' ]*|\\.\\d+)\\)?\\s*%?\\s*$"_s);
    return !cell.isEmpty() && number.match(cell).hasMatch();
}

namespace {

// Pen width of the grid lines and the frame, twips.
constexpr int LineWidth = 10;
const QColor HeaderShade(0xEE, 0xEE, 0xEE);

Qt::Alignment cellAlignment(const TableItem &table, size_t column, const QString &cell)
{
    // A column with no entry, or an Auto one, is decided cell by cell from its text.
    Align align = column < table.aligns.size() ? table.aligns[column] : Align::Auto;
    if (align == Align::Auto) {
        align = looksNumeric(cell) ? Align::Right : Align::Left;
    }
    switch (align) {
    case Align::Right: return Qt::AlignRight;
    case Align::Centre: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Whether the text is one line that draws as its characters stand (no tab, break or other control).
bool isPlainLine(const QString &text)
{
    // Any character below 0x20 (tab, CR, LF and the like) makes the text take the laid-out draw.
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// Draws one cell's text set in `box` and centred in its height, cut with an ellipsis when it is
// wider than the box; `advance` is its width. Text that fits is drawn at its point, which spares
// the line layout: a grid of thousands of pages draws each of its cells this way.
void drawCellText(QPainter &painter, const QFontMetricsF &fm, const QRectF &box, Qt::Alignment align,
                  const QString &text, qreal advance)
{
    // Text wider than its box, or holding control characters, goes through the elided, laid-out
    // draw.
    if (advance > box.width() || !isPlainLine(text)) {
        painter.drawText(box, int(align | Qt::AlignVCenter),
                         fm.elidedText(text, Qt::ElideRight, box.width()));
        return;
    }
    const qreal x = align == Qt::AlignRight     ? box.right() - advance
                    : align == Qt::AlignHCenter ? box.left() + (box.width() - advance) / 2
                                                : box.left();
    // Centres ascent plus descent in the box: height 400, ascent 160, descent 40 puts the baseline
    // at top + 100 + 160 = top + 260.
    const qreal baseline = box.top() + (box.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
    painter.drawText(QPointF(x, baseline), text);
}

// Draws the part of `table` that stands on `paper`.
void drawTable(QPainter &painter, const TableItem &table, Paper paper)
{
    const int width = table.width();
    const int columns = int(table.widths.size());
    const TextStyle headerStyle{table.style.pointSize, true};
    const QFont bodyFont = font(table.style);
    const QFont boldFont = font(headerStyle);
    // lefts holds columns + 1 edges, the first at table.x and the last at the table's right side.
    std::vector<int> lefts{table.x};
    for (int c = 0; c < columns; ++c) {
        lefts.push_back(lefts.back() + table.widths[size_t(c)]);
    }
    // Only these rows are filled and drawn; a table running far past the page costs no more than
    // its rows on the paper.
    const auto [firstRow, endRow] = rowsOnPaper(table.y, table.rowHeight, table.rows.size(), paper);
    for (const CellFill &fill : table.fills) {
        // A fill is drawn only for a row on the paper and an existing column; fills for other
        // cells are skipped.
        if (fill.row >= int(firstRow) && fill.row < int(endRow) && fill.column >= 0 &&
            fill.column < columns) {
            painter.fillRect(QRect(lefts[size_t(fill.column)], table.y + fill.row * table.rowHeight,
                                   table.widths[size_t(fill.column)], table.rowHeight),
                             QColor::fromRgb(fill.colour));
        }
    }
    // The rows drawn bold, looked up once: a table may name as many as it has rows.
    std::vector<bool> boldRow(table.rows.size());
    for (const int row : table.boldRows) {
        if (row >= 0 && size_t(row) < boldRow.size()) {
            boldRow[size_t(row)] = true;
        }
    }
    for (size_t r = firstRow; r < endRow; ++r) {
        const int rowTop = table.y + int(r) * table.rowHeight;
        const bool header = int(r) < table.headerRows;
        if (header) {
            painter.fillRect(QRect(table.x, rowTop, width, table.rowHeight), HeaderShade);
        }
        // Header rows are always bold, whether or not boldRows names them.
        const bool bold = header || boldRow[r];
        const TextStyle &style = bold ? headerStyle : table.style;
        painter.setFont(bold ? boldFont : bodyFont);
        const QFontMetricsF &fm = metrics(style);
        const QStringList &cells = table.rows[r];
        int left = table.x;
        // Cells past the last column are never drawn; a short row leaves its remaining cells
        // blank.
        for (int c = 0; c < columns && c < cells.size(); ++c) {
            const int cellWidth = table.widths[size_t(c)];
            const QString &cell = cells[c];
            // A cell no wider than its two insets (120 twips) has no room for text and stays
            // blank.
            if (!cell.isEmpty() && cellWidth > 2 * CellInset) {
                // Left-set text too long for its cell runs on over the empty cells after it, as a
                // heading or a total's label does.
                int room = cellWidth;
                const Qt::Alignment align = cellAlignment(table, size_t(c), cell);
                const qreal advance = fm.horizontalAdvance(cell);
                // Widths 1000, 800, 800 with a 1500-twip left-set text in column 0 and column 1
                // empty: room becomes 1800, and the box 1680 wide holds the text whole.
                if (align == Qt::AlignLeft && advance > cellWidth - 2 * CellInset) {
                    for (int k = c + 1; k < columns && (k >= cells.size() || cells[k].isEmpty()); ++k) {
                        room += table.widths[size_t(k)];
                    }
                }
                const QRectF box(left + CellInset, rowTop, room - 2 * CellInset, table.rowHeight);
                drawCellText(painter, fm, box, align, cell, advance);
            }
            left += cellWidth;
        }
    }
    if (table.rows.empty() || (!table.gridLines && !table.border)) {
        return;
    }
    painter.setPen(QPen(Qt::black, LineWidth));
    const int height = table.height();
    if (table.gridLines) {
        // Starts at row 1: the top of row 0 is the frame's edge. Lines go at the tops of rows on
        // the paper only, so the table's bottom edge comes from the border alone.
        for (size_t r = std::max<size_t>(firstRow, 1); r < endRow; ++r) {
            const int y = table.y + int(r) * table.rowHeight;
            painter.drawLine(table.x, y, table.x + width, y);
        }
        // The lines between the columns, as far as the rows on the paper reach.
        const int linesTop = std::max(table.y, std::min(paper.top, table.y + height));
        const int linesBottom = std::min(table.y + height, std::max(paper.bottom, table.y));
        int x = table.x;
        for (int c = 0; c + 1 < columns; ++c) {
            x += table.widths[size_t(c)];
            painter.drawLine(x, linesTop, x, linesBottom);
        }
    } else if (table.headerRows > 0 && table.headerRows < int(table.rows.size())) {
        const int y = table.y + table.headerRows * table.rowHeight;
        painter.drawLine(table.x, y, table.x + width, y);
    }
    if (table.border) {
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(table.x, table.y, width, height);
    }
}

void drawBand(QPainter &painter, const Band &band, const QRect &area)
{
    if (band.isEmpty()) {
        return;
    }
    painter.setFont(font(band.style));
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    painter.drawText(area, flags | Qt::AlignLeft, band.left);
    painter.drawText(area, flags | Qt::AlignHCenter, band.centre);
    painter.drawText(area, flags | Qt::AlignRight, band.right);
}

} // namespace

void drawPage(QPainter &painter, const PageSetup &setup, const Page &page)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(setup.marginLeft, setup.marginTop);
    painter.setPen(Qt::black);
    // The header's area is the top margin, above the origin and so at negative y; the footer's is
    // the bottom margin below the content.
    drawBand(painter, page.header, QRect(0, -setup.marginTop, setup.contentWidth(), setup.marginTop));
    drawBand(painter, page.footer, QRect(0, setup.contentHeight(), setup.contentWidth(), setup.marginBottom));
    const Paper paper = paperOf(setup);
    for (const TableItem &table : page.tables) {
        // Reset before each table, since the previous table left its 10-twip line pen set; texts
        // are drawn after all tables, over them.
        painter.setPen(Qt::black);
        drawTable(painter, table, paper);
    }
    painter.setPen(Qt::black);
    for (const TextItem &item : page.texts) {
        if (!onPaper(item, paper)) {
            continue;
        }
        painter.setFont(font(item.style));
        // An item's y is its top, so the baseline lies one ascent lower.
        painter.drawText(QPointF(item.x, item.y + metrics(item.style).ascent()), item.text);
    }
    painter.restore();
}

Paper paperOf(const PageSetup &setup)
{
    // With the default setup, the paper runs from -720 to 15840 - 720 = 15120.
    return {-setup.marginTop, setup.paperHeight - setup.marginTop};
}

std::pair<size_t, size_t> rowsOnPaper(int y, int rowHeight, size_t count, Paper paper)
{
    // A row height below 1 counts as 1, so there is no division by zero; 64-bit values keep
    // far-off tables from overflowing.
    const qint64 height = std::max(1, rowHeight);
    const qint64 from = (qint64(paper.top) - y) / height;
    // At y 0 with rows 400 high on -720..15120: from is -1, clamped to 0, and to is 37 + 1 = 38,
    // the last row reaching onto the paper's foot.
    const qint64 to = (qint64(paper.bottom) - y) / height + 1;
    const auto clamp = [count](qint64 row) { return size_t(std::clamp<qint64>(row, 0, qint64(count))); };
    return {clamp(from), clamp(to)};
}

bool onPaper(const TextItem &item, Paper paper)
{
    // A line that only touches the paper's edge counts as on it.
    return item.y <= paper.bottom && item.y + lineHeight(item.style) >= paper.top;
}

QString pageText(const Page &page)
{
    // Lines by their top, each line's pieces by their left edge.
    std::map<int, std::map<int, QString>> lines;
    const auto put = [&lines](int y, int x, const QString &text) {
        QString &piece = lines[y][x];
        // Pieces starting at the same position are joined with a space, not lost.
        piece = piece.isEmpty() ? text : piece + u' ' + text;
    };
    const auto putBand = [&put](int y, const Band &band) {
        const QStringList parts{band.left, band.centre, band.right};
        put(y, 0, parts.join(u'\t'));
    };
    if (!page.header.isEmpty()) {
        // The header sorts before every line and the footer after, its three parts joined by tabs,
        // empty ones included.
        putBand(std::numeric_limits<int>::min(), page.header);
    }
    for (const TextItem &item : page.texts) {
        put(item.y, item.x, item.text);
    }
    for (const TableItem &table : page.tables) {
        for (size_t r = 0; r < table.rows.size(); ++r) {
            // Every row of a table is listed, also those that stand off the paper.
            put(table.y + int(r) * table.rowHeight, table.x, table.rows[r].join(u'\t'));
        }
    }
    if (!page.footer.isEmpty()) {
        putBand(std::numeric_limits<int>::max(), page.footer);
    }
    QStringList out;
    for (const auto &[y, pieces] : lines) {
        QStringList line;
        for (const auto &[x, text] : pieces) {
            line.append(text);
        }
        // The pieces of one line are joined by tabs, left to right.
        out.append(line.join(u'\t'));
    }
    return out.join(u'\n');
}

} // namespace pages
