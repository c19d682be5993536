/*
 * Lays a Sheet out for printing through the pages grid model. SheetGrid fixes once, at
 * construction, which sheet rows and visible columns print and how wide each column is. It maps
 * printed column i to sheet column m_cols[i] and printed row r to sheet row r + 1, because row 0
 * holds the headings and column 0 the row labels. SheetPrinter turns its PrintOptions into
 * GridOptions, builds a GridPages over a SheetGrid on the first call to pages() and keeps it.
 * print() paints those pages and records the count and any cancellation.
 */
#include "components/spread/widget/SheetPrinter.h"

#include "components/spread/widget/SheetModel.h"

#include <QFontMetricsF>
#include <QPrinter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace spread {

namespace {

// The used (or whole) area of a sheet as a grid of pages: visible columns only, each as wide as on
// screen or wider where its texts need it on paper (up to half a page, numbers whole), since a
// printed list is read, not scrolled.
class SheetGrid final : public pages::GridSource {
public:
    SheetGrid(const Sheet &sheet, const PrintOptions &options, int pointSize) : m_sheet(sheet)
    {
        int lastCol = sheet.maxCols();
        m_lastRow = sheet.maxRows();
        if (options.usedAreaOnly) {
            m_lastRow = sheet.lastDataRow();
            lastCol = sheet.lastDataCol();
            // Only columns right of the last data column are tried, from the far end down, so the
            // rightmost headed one widens the range.
            if (options.columnHeaders) {
                // A headed column belongs to the used area even while its cells are empty.
                for (int c = sheet.maxCols(); c > lastCol; --c) {
                    if (!sheet.text(c, 0).isEmpty()) {
                        lastCol = c;
                        break;
                    }
                }
            }
        }
        const pages::TextStyle body{pointSize, false};
        const pages::TextStyle bold{pointSize, true};
        // The width of "0" is the unit that the sheet's column widths, counted in characters, are
        // multiplied by.
        const int charWidth = pages::textWidth(u"0"_s, body);
        // For a charWidth of 100 the padding is 120 + 50 = 170.
        const int pad = 2 * 60 + charWidth / 2;
        const int halfPage = 12240 / 2;
        for (int c = 1; c <= lastCol; ++c) {
            if (sheet.columnHidden(c)) {
                continue;
            }
            int needed = options.columnHeaders ? pages::textWidth(headingOf(c), bold) : 0;
            QString widestNumber;
            int numberWidth = -1;
            for (int r = 1; r <= m_lastRow; ++r) {
                const QString text = sheet.text(c, r);
                if (!text.isEmpty()) {
                    const int width = pages::textWidth(text, body);
                    needed = std::max(needed, width);
                    // The widest numeric text is kept, the first on a tie; a column without
                    // numbers gets an empty string.
                    if (width > numberWidth && pages::looksNumeric(text)) {
                        widestNumber = text;
                        numberWidth = width;
                    }
                }
            }
            // The cap limits only what the texts ask for, so a column already wider on screen
            // keeps that width. With pad 170, a 9000-wide text gives min(9170, 6120) = 6120.
            needed = std::min(needed + pad, halfPage);
            m_cols.push_back(c);
            m_widestNumbers.push_back(widestNumber);
            // 8.43 characters at 100 rounds up to 843, plus 170 gives 1013, unless the texts need
            // more.
            m_widths.push_back(std::max(int(std::ceil(sheet.columnWidth(c) * charWidth)) + pad, needed));
        }
    }

    int rowCount() const override { return m_lastRow; }
    int columnCount() const override { return int(m_cols.size()); }
    QString heading(int column) const override { return headingOf(m_cols[size_t(column)]); }
    QString cell(int row, int column) const override { return m_sheet.text(m_cols[size_t(column)], row + 1); }
    int columnWidth(int column) const override { return m_widths[size_t(column)]; }
    pages::Align align(int row, int column) const override
    {
        switch (m_sheet.hAlign(m_cols[size_t(column)], row + 1)) {
        case HAlign::Right: return pages::Align::Right;
        case HAlign::Center: return pages::Align::Centre;
        case HAlign::Left: break;
        }
        return pages::Align::Left;
    }
    QColor background(int row, int column) const override
    {
        const BgrColor color = m_sheet.backColor(m_cols[size_t(column)], row + 1);
        // White gives an invalid QColor, which leaves the cell unpainted.
        return color == kWhite ? QColor() : SheetModel::toQColor(color);
    }
    QString widestNumber(int column) const override { return m_widestNumbers[size_t(column)]; }
    // The first printed column names the rows: a quote's part numbers and its totals' labels, a
    // price list's product lines.
    int labelColumns() const override { return m_cols.size() > 1 ? 1 : 0; }
    QString rowHeading(int row) const override
    {
        const QString text = m_sheet.text(0, row + 1);
        return text.isEmpty() ? QString::number(row + 1) : text;
    }

private:
    QString headingOf(int col) const
    {
        const QString text = m_sheet.text(col, 0);
        return text.isEmpty() ? SheetModel::columnLetters(col) : text;
    }

    // Held by reference: the sheet must outlive this grid and the GridPages holding it.
    const Sheet &m_sheet;
    int m_lastRow = 0;
    std::vector<int> m_cols;
    std::vector<int> m_widths;
    std::vector<QString> m_widestNumbers;
};

} // namespace

SheetPrinter::SheetPrinter(const Sheet &sheet, const PrintOptions &options, const QFont &font)
    : m_sheet(sheet), m_options(options), m_font(font)
{
}

// Built once, so the printed columns and widths are those of the first call, while cell texts are
// still read from the sheet when asked.
std::shared_ptr<const pages::PageSource> SheetPrinter::pages() const
{
    if (m_laidOut) {
        return m_laidOut;
    }
    // A font sized in pixels reports a point size of -1; 9 points is used then.
    const int pointSize = m_font.pointSize() > 0 ? m_font.pointSize() : 9;
    pages::GridOptions grid;
    grid.header = m_options.header;
    grid.footer = m_options.footer;
    grid.setup.marginTop = m_options.marginTop;
    grid.setup.marginBottom = m_options.marginBottom;
    grid.setup.marginLeft = m_options.marginLeft;
    grid.setup.marginRight = m_options.marginRight;
    grid.gridLines = m_options.gridLines;
    grid.border = m_options.border;
    grid.color = m_options.color;
    grid.columnHeaders = m_options.columnHeaders;
    grid.rowHeaders = m_options.rowHeaders;
    grid.fit = m_options.fit;
    grid.pointSize = pointSize;
    m_laidOut =
        std::make_shared<pages::GridPages>(std::make_shared<SheetGrid>(m_sheet, m_options, pointSize), grid);
    return m_laidOut;
}

bool SheetPrinter::print(QPrinter &printer, const pages::PrintProgress &progress)
{
    // Reset first, so a failed job leaves no count from an earlier one.
    m_pages = 0;
    m_cancelled = false;
    const auto source = pages();
    const pages::PrintResult result = pages::paintPages(printer, *source, 1, -1, progress);
    m_cancelled = result.status == pages::PrintResult::Status::Cancelled;
    if (result.printed()) {
        m_pages = source->pageCount();
    }
    return result.printed();
}

} // namespace spread
