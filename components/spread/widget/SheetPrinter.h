#pragma once

#include "components/pages/GridPages.h"
#include "components/pages/PagePrinting.h"
#include "components/spread/Sheet.h"

#include <QFont>
#include <QString>

#include <memory>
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
    // The text of the progress window with its Cancel button (none when empty), and the name of
    // the print job (the printing service's default when empty).
    QString abortText;
    QString jobName;
};

// One line of a page header or footer: its left, centred and right parts.
using PrintTitleLine = pages::TitleLine;

// Expands a header or footer text for page `page`: "/c" starts the centred part, "/r" the right
// part, "/l" the left part again, "/n" a new line, "/p" gives the page number. A code's letter is
// followed by a blank, another code or the end of the text; any other slash is text. Blanks at the
// ends of a part are dropped. An empty text gives no line.
inline std::vector<PrintTitleLine> expandPrintTitle(const QString &text, int page)
{
    return pages::expandTitle(text, page);
}

// Lays a sheet out on pages of the page model and prints them: the title lines at the top and
// bottom of every page, the column headers repeated on each page, rows never split. Columns that
// do not fit the width continue on further pages, the pages of the same rows one after the other.
class SheetPrinter {
public:
    SheetPrinter(const Sheet &sheet, const PrintOptions &options, const QFont &font);

    // The pages as they print.
    std::shared_ptr<const pages::PageSource> pages() const;
    // Prints on a printer whose job has been started. False when the printer could not start the
    // job or a new page, or when `progress` stopped it (cancelled() then says so).
    bool print(QPrinter &printer, const pages::PrintProgress &progress = {});
    bool cancelled() const { return m_cancelled; }
    // Pages printed by the last print.
    int pageCount() const { return m_pages; }

private:
    const Sheet &m_sheet;
    PrintOptions m_options;
    QFont m_font;
    int m_pages = 0;
    bool m_cancelled = false;
    mutable std::shared_ptr<const pages::PageSource> m_laidOut;
};

} // namespace spread
