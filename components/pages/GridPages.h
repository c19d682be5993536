#pragma once

#include "components/pages/PageDocument.h"

#include <QColor>
#include <QString>

#include <memory>
#include <vector>

namespace pages {

// A grid to print: headings, cells and column widths, read as each page is made.
class GridSource {
public:
    virtual ~GridSource() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString heading(int column) const = 0;
    virtual QString cell(int row, int column) const = 0;
    // Twips.
    virtual int columnWidth(int column) const = 0;
    virtual Align align(int /*row*/, int /*column*/) const { return Align::Auto; }
    // An invalid colour leaves the cell white.
    virtual QColor background(int /*row*/, int /*column*/) const { return {}; }
    virtual QString rowHeading(int row) const { return QString::number(row + 1); }
};

// One line of a page title: its left, centred and right parts.
struct TitleLine {
    QString left;
    QString centre;
    QString right;
    friend bool operator==(const TitleLine &, const TitleLine &) = default;
};

// Expands a title text for page `page`: "/c" starts the centred part, "/r" the right part, "/l"
// the left part again, "/n" a new line, "/p" gives the page number. A code's letter is followed by
// a blank, another code or the end of the text; any other slash is text (so a path stays whole).
// Blanks at the ends of a part are dropped. An empty text gives no line.
std::vector<TitleLine> expandTitle(const QString &text, int page);

struct GridOptions {
    QString header; // title codes as expandTitle reads them
    QString footer;
    PageSetup setup; // the paper and the margins
    bool gridLines = true;
    bool border = true;
    bool color = false;
    bool columnHeaders = true;
    bool rowHeaders = false;
    // Turn the paper when the grid is wider than a portrait page, and shrink it (to half its size at
    // most) when it is wider still.
    bool fit = false;
    int pointSize = 9;
};

// A grid laid out on pages: the title lines at the top and the foot of every page, the column
// headings repeated on each. Rows are never split. Columns that do not fit the width continue on
// further pages, the pages of the same rows one after the other, so that they are read side by
// side.
class GridPages final : public PageSource {
public:
    GridPages(std::shared_ptr<const GridSource> grid, GridOptions options);

    PageSetup setup() const override { return m_setup; }
    int pageCount() const override;
    Page page(int index) const override;

    int rowsPerPage() const { return m_rowsPerPage; }
    int columnBands() const { return int(m_bands.size()); }

private:
    std::shared_ptr<const GridSource> m_grid;
    GridOptions m_options;
    PageSetup m_setup;
    std::vector<int> m_widths;                // per column, as printed
    std::vector<std::pair<int, int>> m_bands; // first and last column of each band of pages
    TextStyle m_style;
    int m_rowHeight = 0;
    int m_rowHeaderWidth = 0;
    int m_headerLines = 0;
    int m_footerLines = 0;
    int m_rowsPerPage = 1;
};

} // namespace pages
