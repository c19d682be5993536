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
    // The widest of the column's number cells (amounts, quantities), which the grid prints whole
    // whatever the column's width; empty when the column has none or the source does not keep it.
    // The pages' type is unhinted: the widest in one size is the widest in every size.
    virtual QString widestNumber(int /*column*/) const { return {}; }
    // How many of the first columns name the rows (a part number, a total's label): a page of
    // further columns repeats them at its left.
    virtual int labelColumns() const { return 0; }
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
    // Turn the paper when the grid is wider than a portrait page, and print it in smaller type (down
    // to MinFitPointSize) when it is wider still. Each column is measured again at the printed
    // size: its texts shrink with the type, while the room a cell keeps at each side stays, and
    // its heading and numbers print whole. Columns that do not fit even so continue on further
    // pages.
    bool fit = false;
    int pointSize = 9;
};

// The smallest type a fitted grid shrinks to.
constexpr int MinFitPointSize = 5;

// A grid laid out on pages: the title lines at the top and the foot of every page, the column
// headings repeated on each. Rows are never split, nor are columns: those that do not fit the
// width continue on further pages, each after the source's label columns, the pages of the same
// rows one after the other, so that they are read side by side.
class GridPages final : public PageSource {
public:
    GridPages(std::shared_ptr<const GridSource> grid, GridOptions options);

    PageSetup setup() const override { return m_setup; }
    int pageCount() const override;
    Page page(int index) const override;

    int rowsPerPage() const { return m_rowsPerPage; }
    int columnBands() const { return int(m_bands.size()); }

private:
    // The grid's columns on the pages of band `band`, left to right.
    std::vector<int> bandColumns(int band) const;
    // The columns' widths with the type at `pointSize`, from their widths at the options' size.
    std::vector<int> printedWidths(const std::vector<int> &widths, int pointSize) const;
    int rowHeaderWidth(const TextStyle &style) const;

    std::shared_ptr<const GridSource> m_grid;
    GridOptions m_options;
    PageSetup m_setup;
    std::vector<int> m_widths;                // per column, as printed
    std::vector<std::pair<int, int>> m_bands; // first and last column of each band of pages
    int m_labelColumns = 0;                   // repeated at the left of every further band
    TextStyle m_style;
    int m_rowHeight = 0;
    int m_rowHeaderWidth = 0;
    int m_headerLines = 0;
    int m_footerLines = 0;
    int m_rowsPerPage = 1;
};

} // namespace pages
