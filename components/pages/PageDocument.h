#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

class QPainter;

namespace pages {

// Every position and length of a page is in twips (1440 to the inch); x runs right, y runs down.
constexpr int TwipsPerInch = 1440;
constexpr int TwipsPerPoint = 20;

// The paper and its margins. Positions on a page are measured from the top-left corner inside the
// margins; the page header and footer stand in the top and bottom margins.
struct PageSetup {
    int paperWidth = 12240;  // 8.5 in
    int paperHeight = 15840; // 11 in
    int marginLeft = 720;
    int marginTop = 720;
    int marginRight = 720;
    int marginBottom = 720;

    int contentWidth() const { return paperWidth - marginLeft - marginRight; }
    int contentHeight() const { return paperHeight - marginTop - marginBottom; }
    bool landscape() const { return paperWidth > paperHeight; }
    friend bool operator==(const PageSetup &, const PageSetup &) = default;
};

// Type of one block: the face is the pages' own sans-serif; only the size and the weight vary.
struct TextStyle {
    int pointSize = 10;
    bool bold = false;
    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

enum class Align : quint8 { Left = 0, Right = 1, Centre = 2, Auto = 3 };

// One line of text with its top-left corner at (x, y).
struct TextItem {
    int x = 0;
    int y = 0;
    QString text;
    TextStyle style;
    friend bool operator==(const TextItem &, const TextItem &) = default;
};

// A cell drawn on a colour of its own.
struct CellFill {
    int row = 0;
    int column = 0;
    QRgb colour = 0;
    friend bool operator==(const CellFill &, const CellFill &) = default;
};

// The room a table's cell keeps at each side of its text, twips, whatever the size of the type.
constexpr int CellInset = 60;

// A table with its top-left corner at (x, y): rows of cells in columns of fixed widths. A cell is
// text as it stands, whatever characters it holds. Cells past the last column are not drawn; a
// row with fewer cells leaves the rest empty.
struct TableItem {
    int x = 0;
    int y = 0;
    std::vector<int> widths;
    std::vector<QStringList> rows;
    TextStyle style;
    int rowHeight = 400;
    bool gridLines = true;     // lines between the cells
    bool border = true;        // a frame around the table
    int headerRows = 0;        // the first rows are drawn bold on a light shade
    std::vector<int> boldRows; // further rows drawn bold (totals, group headings), by index
    std::vector<CellFill> fills;
    // Per column; a missing entry is Auto: numbers to the right, other text to the left.
    std::vector<Align> aligns;

    int height() const { return int(rows.size()) * rowHeight; }
    int width() const;
    friend bool operator==(const TableItem &, const TableItem &) = default;
};

// A page header or footer: three parts, at the left, in the centre and at the right.
struct Band {
    QString left;
    QString centre;
    QString right;
    TextStyle style;
    bool isEmpty() const { return left.isEmpty() && centre.isEmpty() && right.isEmpty(); }
    friend bool operator==(const Band &, const Band &) = default;
};

struct Page {
    std::vector<TextItem> texts;
    std::vector<TableItem> tables;
    Band header;
    Band footer;
    friend bool operator==(const Page &, const Page &) = default;
};

// Pages to show or print. A document holds its pages; a report or a long grid makes each page
// when it is asked for, so that its first page is ready at once and memory stays small.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual PageSetup setup() const = 0;
    virtual int pageCount() const = 0;
    // Page `index`, counted from 0; an empty page outside 0..pageCount()-1.
    virtual Page page(int index) const = 0;
};

// A laid-out document: its paper and its pages, kept whole.
class PageDocument final : public PageSource {
public:
    PageDocument() = default;
    explicit PageDocument(const PageSetup &setup) : m_setup(setup) {}

    PageSetup setup() const override { return m_setup; }
    void setSetup(const PageSetup &setup) { m_setup = setup; }
    int pageCount() const override { return int(m_pages.size()); }
    Page page(int index) const override;

    const std::vector<Page> &pages() const { return m_pages; }
    std::vector<Page> &pages() { return m_pages; }
    Page &addPage() { return m_pages.emplace_back(); }

    friend bool operator==(const PageDocument &a, const PageDocument &b)
    {
        return a.m_setup == b.m_setup && a.m_pages == b.m_pages;
    }

private:
    PageSetup m_setup;
    std::vector<Page> m_pages;
};

// The height of one line of text in `style`, twips: what a paragraph advances by per line.
int lineHeight(const TextStyle &style);
// The width `text` takes in `style`, twips.
int textWidth(const QString &text, const TextStyle &style);

// Whether a cell is a number (digits with separators, a sign, a currency sign or a percent), and
// so is set to the right of its cell when its column aligns automatically.
bool looksNumeric(const QString &cell);

// Draws `page` with `painter` in twips: the painter's origin is the paper's top-left corner and
// one unit is one twip. Text too long for its cell ends with an ellipsis. Only what stands on the
// paper is drawn: a table may run far past its page's foot.
void drawPage(QPainter &painter, const PageSetup &setup, const Page &page);

// The paper of `setup` in the coordinates of a page's items (from the corner inside the margins):
// what stands wholly above or below it is never seen, on the screen or printed.
struct Paper {
    int top = 0;
    int bottom = 0;
};
Paper paperOf(const PageSetup &setup);
// The rows of a table at `y` of `count` rows, each `rowHeight` high, that stand at least in part
// on `paper`: the first and one past the last.
std::pair<size_t, size_t> rowsOnPaper(int y, int rowHeight, size_t count, Paper paper);
// Whether a line of text stands at least in part on `paper`.
bool onPaper(const TextItem &item, Paper paper);

// The text of a page, line by line from the top: each table row as its cells joined by tabs; for
// tests and for searching.
QString pageText(const Page &page);

} // namespace pages
