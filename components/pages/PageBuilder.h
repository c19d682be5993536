#pragma once

#include "components/pages/PageDocument.h"

#include <QString>

#include <memory>
#include <vector>

namespace pages {

// How the next tables look. `rowHeight` 0 makes rows twice the type size high (400 twips at 10
// points).
struct TableStyle {
    int rowHeight = 0;
    bool gridLines = true;
    bool border = true;
    int headerRows = 0;
    std::vector<Align> aligns;
    std::vector<int> boldRows;
};

// Lays a document out page by page, as a form is written: a position, a type size and weight, and
// blocks laid at a place on the page being laid out (lines of text, paragraphs, tables), with a
// header and a footer per page. The document is whole once EndDocument has run; a new one
// replaces it.
//
// Positions are twips from the top-left corner inside the margins. The layout keeps its own
// position: nothing here moves CurrentX or CurrentY, and TableHeight tells how far a table went.
class PageBuilder {
public:
    explicit PageBuilder(const PageSetup &setup = {});
    virtual ~PageBuilder() = default;

    // The paper of the documents started from now on.
    void setPageSetup(const PageSetup &setup) { m_setup = setup; }
    PageSetup pageSetup() const { return m_setup; }

    // Discards the document and starts an empty one whose page 1 is the page being laid out. The
    // type, position and settings stay as they were.
    void NewDocument();
    // A new page follows the current one and becomes the page being laid out.
    void NewPage();
    // Finishes the document: PageCount and document() now work on it.
    void EndDocument();

    // One line of text with its top-left corner at (x, y), in the current type.
    void TextAt(int x, int y, const QString &text);
    // Lines separated by CR LF (or LF), laid one under another from (CurrentX, CurrentY). A last
    // line break starts no further line.
    void setParagraphText(const QString &text);
    // A table written as text: each cell ends with "|", each row with ";" after its last "|"; a
    // last row without ";" still counts. Laid at (CurrentX, CurrentY) in the columns of
    // ColumnWidths and the current type.
    void setTableText(const QString &text);
    // The same with the cells given one by one: any character, "|" and ";" included, is text.
    void setTableRows(std::vector<QStringList> rows);
    // Widths in twips, each ended by "|" ("1700|5130|"); a width that is not a whole number of
    // twips counts as 0.
    void setColumnWidths(const QString &widths);
    void setColumnWidths(const std::vector<int> &widths) { m_widths = widths; }
    // The height of the table laid last.
    int TableHeight() const { return m_tableHeight; }
    void setTableStyle(const TableStyle &style) { m_tableStyle = style; }
    TableStyle tableStyle() const { return m_tableStyle; }

    void setFontBold(bool bold) { m_style.bold = bold; }
    bool FontBold() const { return m_style.bold; }
    // Points, 1 to 400.
    void setFontSize(int points);
    int FontSize() const { return m_style.pointSize; }
    void setCurrentX(int x) { m_x = x; }
    void setCurrentY(int y) { m_y = y; }
    int CurrentX() const { return m_x; }
    int CurrentY() const { return m_y; }
    // The height of a line in the current type.
    int LineHeight() const;

    // Three parts separated by "|": left, centre and right. They belong to the page being laid
    // out, in the current type; pages never given one have none.
    void setPageHeader(const QString &text);
    void setPageFooter(const QString &text);

    // Accepted and kept; the look of a page depends on the type, the table style and the
    // positions alone. TableSetting 0 lays the next tables without lines, any other value with
    // grid lines and a border.
    void setTextSetting(int value) { m_textSetting = value; }
    void setLayoutSetting(int value) { m_layoutSetting = value; }
    void setTableSetting(int value);
    void setParagraphSetting(int value) { m_paragraphSetting = value; }
    int TextSetting() const { return m_textSetting; }
    int LayoutSetting() const { return m_layoutSetting; }
    int TableSetting() const { return m_tableSetting; }
    int ParagraphSetting() const { return m_paragraphSetting; }

    // Pages of the finished document; 0 while none is finished.
    int PageCount() const;
    // The finished document, or null while the document is still being laid out.
    std::shared_ptr<const PageDocument> document() const { return m_finished ? m_document : nullptr; }
    // The pages laid out so far, finished or not.
    const PageDocument &pagesSoFar() const { return *m_document; }

protected:
    // Puts a whole document in place, as finished (a document loaded from a file).
    void adoptDocument(std::shared_ptr<PageDocument> document);

private:
    Page &current();
    void layTable(std::vector<QStringList> rows);
    Band band(const QString &text) const;

    PageSetup m_setup;
    std::shared_ptr<PageDocument> m_document;
    int m_currentPage = 0; // index of the page being laid out
    bool m_finished = false;
    TextStyle m_style;
    int m_x = 0;
    int m_y = 0;
    std::vector<int> m_widths;
    TableStyle m_tableStyle;
    int m_tableHeight = 0;
    int m_textSetting = 0;
    int m_layoutSetting = 0;
    int m_tableSetting = 1;
    int m_paragraphSetting = 0;
};

// The rows of a table text (see PageBuilder::setTableText).
std::vector<QStringList> splitTableText(const QString &text);

} // namespace pages
