#pragma once

#include "components/spread/Sheet.h"

#include <QFont>
#include <QString>

#include <vector>

class QPainter;
class QPrinter;

namespace spread {

struct PrintOptions {
    QString header;
    QString footer;
    // Twips (1440 to the inch), from the paper's edges.
    int marginTop = 1080;
    int marginBottom = 1080;
    int marginLeft = 720;
    int marginRight = 720;
    bool gridLines = true;
    bool border = true;
    bool color = false;
    bool columnHeaders = true;
    bool rowHeaders = false;
    bool shadows = false;
    bool usedAreaOnly = true;
    // Choose the orientation and shrink the grid so that its columns fit the page's width.
    bool fit = false;
};

// One line of a page header or footer: its left, centred and right parts.
struct PrintTitleLine {
    QString left;
    QString centre;
    QString right;
    friend bool operator==(const PrintTitleLine &, const PrintTitleLine &) = default;
};

// Expands a header or footer text for page `page`: "/c" starts the centred part, "/r" the right
// part, "/l" the left part again, "/n" a new line, "/p" gives the page number. A code's letter is
// followed by a blank, another code or the end of the text; any other slash is text. Blanks at the
// ends of a part are dropped. An empty text gives no line.
std::vector<PrintTitleLine> expandPrintTitle(const QString &text, int page);

// Lays a sheet out on pages and prints it: the title lines at the top and bottom of every page,
// the column headers repeated on each page, rows never split. Columns that do not fit the width
// continue on further pages (all rows of the first columns first).
class SheetPrinter {
public:
    SheetPrinter(const Sheet &sheet, const PrintOptions &options, const QFont &font);

    // False when the printer could not start the job or a new page.
    bool print(QPrinter &printer);
    // Pages printed by the last print.
    int pageCount() const { return m_pages; }

private:
    struct Column {
        int col;
        double width;
    };
    struct Page {
        int firstColumn; // index into m_columns
        int lastColumn;
        int firstRow;
        int lastRow;
    };

    void collectArea();
    void drawTitle(QPainter &painter, const std::vector<PrintTitleLine> &lines, double top, double left,
                   double width, double lineHeight) const;
    void drawGrid(QPainter &painter, const Page &page, double res) const;
    QString headerText(int col) const;
    QString rowHeaderText(int row) const;

    const Sheet &m_sheet;
    PrintOptions m_options;
    QFont m_font;
    int m_lastRow = 0;
    std::vector<int> m_cols; // visible columns printed, in order
    std::vector<Column> m_columns;
    double m_rowHeaderWidth = 0;
    double m_rowHeight = 0;
    double m_charWidth = 0;
    int m_pages = 0;
};

} // namespace spread
