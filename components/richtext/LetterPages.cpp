#include "components/richtext/LetterPages.h"

#include "components/richtext/RichTextControl.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace richtext {
namespace {

// The page-number field a run shows the text of (see pageFieldKind).
int pageField(const QTextCharFormat &format)
{
    return pageFieldKind(format.stringProperty(FieldInstructionProperty));
}

bool hasPageFields(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (pageField(it.fragment().charFormat()) != 0) {
                return true;
            }
        }
    }
    return false;
}

// Puts the number of the page each page-number field stands on (`pageAt` of the field's position,
// from 0) and the number of pages into the page-number fields of a document.
void fillPageFields(QTextDocument &document, const std::function<int(int)> &pageAt, int pages)
{
    struct Field {
        int start;
        int end;
        int number;
        QTextCharFormat format;
    };
    std::vector<Field> fields;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const int kind = pageField(format);
            if (kind == 0) {
                continue;
            }
            const int serial = format.intProperty(FieldSerialProperty);
            // The runs of one field's text (its serial) make one number.
            if (!fields.empty() && fields.back().end == fragment.position() &&
                fields.back().format.intProperty(FieldSerialProperty) == serial) {
                fields.back().end = fragment.position() + fragment.length();
            } else {
                const int number = kind == 1 ? pageAt(fragment.position()) + 1 : pages;
                fields.push_back(
                    {fragment.position(), fragment.position() + fragment.length(), number, format});
            }
        }
    }
    QTextCursor cursor(&document);
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        cursor.setPosition(it->start);
        cursor.setPosition(it->end, QTextCursor::KeepAnchor);
        cursor.insertText(QString::number(it->number), it->format);
    }
}

// Prints the running text as a word processor does where the layout would not: a table wider than
// the text is narrowed to it, its columns keeping their proportions; a blank paragraph right after a
// table, which the layout would let the next table or paragraph cover, keeps its line; and as a
// border runs along the middle of its cell's edge, each table moves down by half its first row's
// top border, so that a table starting a page shows that border whole there (not half of it, the
// other half left under the last line of the page before).
void fitToText(QTextDocument &document, double width)
{
    std::vector<QTextTable *> tables;
    const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            tables.push_back(table);
        }
    }
    // One edit: the cursor never asks the layout where it stands.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (QTextTable *table : tables) {
        QTextTableFormat format = table->format();
        QList<QTextLength> columns = format.columnWidthConstraints();
        double total = 0;
        for (const QTextLength &column : std::as_const(columns)) {
            total += column.type() == QTextLength::FixedLength ? column.rawValue() : 0;
        }
        if (total > 0 && format.leftMargin() + total > width) {
            // Indented more than half the text, the table starts at the text's edge instead.
            const double left = format.leftMargin() > width / 2 ? 0 : format.leftMargin();
            const double scale = std::max(0.0, width - left) / total;
            for (QTextLength &column : columns) {
                if (column.type() == QTextLength::FixedLength) {
                    column = QTextLength(QTextLength::FixedLength, column.rawValue() * scale);
                }
            }
            format.setLeftMargin(left);
            format.setColumnWidthConstraints(columns);
        }
        double topBorder = 0;
        for (int column = 0; column < table->columns(); ++column) {
            topBorder =
                std::max(topBorder, table->cellAt(0, column).format().toTableCellFormat().topBorder());
        }
        format.setTopMargin(format.topMargin() + topBorder / 2);
        if (format != table->format()) {
            table->setFormat(format);
        }
        const QTextBlock blank = document.findBlock(table->lastPosition() + 1);
        if (blank.isValid() && blank.length() == 1 && blank.next().isValid()) {
            // An invisible character gives the line its height; the copy printed is the only one
            // that has it.
            cursor.setPosition(blank.position());
            cursor.insertText(QString(QChar(LayoutBreakCharacter)), blank.charFormat());
        }
    }
    cursor.endEditBlock();
}

// A table of the printed copy that goes on with the rows of the one before it, on a new page.
constexpr int ContinuedTableProperty = QTextFormat::UserProperty + 100;

// The top of a table row on the laid-out page: the top of its first cell's first paragraph.
double rowTop(const QTextDocument &document, const QTextTable &table, int row)
{
    const QTextBlock block = document.findBlock(table.cellAt(row, 0).firstPosition());
    return document.documentLayout()->blockBoundingRect(block).top();
}

// Copies rows `from` to the end of `table` into a new table after it, which starts the next page,
// and removes them from `table`.
void moveRowsToANewTable(QTextDocument &document, QTextTable &table, int from)
{
    const int rows = table.rows();
    const int columns = table.columns();
    QTextCursor cursor(&document);
    cursor.setPosition(table.lastPosition() + 1);
    // A paragraph of no height between the two parts.
    cursor.insertBlock(cursor.blockFormat(), cursor.blockCharFormat());
    cursor.movePosition(QTextCursor::PreviousBlock);
    QTextBlockFormat between;
    between.setLineHeight(0, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(between);
    QTextTableFormat restFormat = table.format();
    restFormat.setProperty(ContinuedTableProperty, true);
    QTextTable *rest = cursor.insertTable(rows - from, columns, restFormat);
    for (int r = from; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell source = table.cellAt(r, c);
            if (source.column() != c || (source.row() != r && r != from)) {
                continue; // a part of a merged cell, which its first part brings
            }
            QTextCursor text = source.firstCursorPosition();
            text.setPosition(source.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QTextTableCell target = rest->cellAt(r - from, c);
            target.setFormat(source.format());
            QTextCursor into = target.firstCursorPosition();
            into.setBlockFormat(source.firstCursorPosition().blockFormat());
            into.insertFragment(text.selection());
            const int rowSpan = source.rowSpan() - (r - source.row());
            if (rowSpan > 1 || source.columnSpan() > 1) {
                rest->mergeCells(r - from, c, std::min(rowSpan, rows - r), source.columnSpan());
            }
        }
    }
    table.removeRows(from, rows - from);
}

// The layout moves a row that does not fit on a page to the next one and stretches the row before
// it down to the page's foot. A table that runs over pages is printed as one table for each page
// instead, so that each page's last row is as high as its text.
void keepRowsToTheirPages(QTextDocument &document, double pageHeight)
{
    for (int pass = 0; pass < 4; ++pass) {
        // Each table's first row on a later page than the row before it, last first.
        std::vector<std::pair<QTextTable *, int>> splits;
        const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
        for (QTextFrame *frame : frames) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (!table) {
                continue;
            }
            int page = int(rowTop(document, *table, 0) / pageHeight);
            for (int row = 1; row < table->rows(); ++row) {
                const int rowPage = int(rowTop(document, *table, row) / pageHeight);
                if (rowPage > page) {
                    splits.emplace_back(table, row);
                }
                page = rowPage;
            }
        }
        if (splits.empty()) {
            break;
        }
        QTextCursor edit(&document);
        edit.beginEditBlock();
        for (auto it = splits.rbegin(); it != splits.rend(); ++it) {
            moveRowsToANewTable(document, *it->first, it->second);
        }
        edit.endEditBlock();
    }
    // Each table's later part starts on its page, its top border with it (the layout would start
    // it where the part before it ends, and draw that border there).
    QTextCursor edit(&document);
    edit.beginEditBlock();
    const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
    for (qsizetype i = 1; i < frames.size(); ++i) {
        auto *table = qobject_cast<QTextTable *>(frames[i]);
        if (!table || !table->format().boolProperty(ContinuedTableProperty)) {
            continue;
        }
        const double before = document.documentLayout()->frameBoundingRect(frames[i - 1]).bottom();
        const double pageTop = int(rowTop(document, *table, 0) / pageHeight) * pageHeight;
        if (pageTop > before) {
            QTextTableFormat format = table->format();
            format.setTopMargin(format.topMargin() + pageTop - before);
            table->setFormat(format);
        }
    }
    edit.endEditBlock();
}

void drawDocument(QPainter &painter, const QTextDocument &document, const QRectF &clip)
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
}

} // namespace

int minimumTextArea(const QTextDocument &document)
{
    double points = document.defaultFont().pointSizeF();
    const QList<QTextFormat> formats = document.allFormats();
    for (const QTextFormat &format : formats) {
        if (format.isCharFormat() && format.hasProperty(QTextFormat::FontPointSize)) {
            points = std::max(points, format.toCharFormat().fontPointSize());
        }
    }
    // A line is about 1.2 times its font's size; a point is 20 twips.
    return int(std::ceil(std::max(1.0, points) * 1.2 * 20));
}

LetterPages::LetterPages(const RichTextControl &control, const Area &area)
    : LetterPages(*control.document(), control.pageSetup(), control.letterParts(), area)
{
}

LetterPages::LetterPages(const QTextDocument &document, const PageSetup &setup,
                         const std::vector<RtfPart> &parts, const Area &area)
    : m_area(area), m_setup(setup), m_parts(parts)
{
    const int line = minimumTextArea(document);
    if (area.height < line || area.width < 2 * line) {
        return; // no page can be laid out
    }
    const double width = twipsToUnits(area.width);
    // The header and footer are placed from the paper's edges, not from the text area: the text
    // may stand elsewhere than the letter's margins put it.
    const int marginTop = area.paperAbove >= 0 ? area.paperAbove : setup.marginTop;
    const int marginBottom = area.paperBelow >= 0
                                 ? area.paperBelow
                                 : std::max(0, setup.paperHeight - setup.marginTop - setup.pageHeight);
    // The headers and footers some page shows: the first page, a left and a right one.
    m_bands.resize(m_parts.size());
    int textTop = 0;
    int textBottom = area.height;
    for (int page = 0; page < 3; ++page) {
        for (const bool isHeader : {true, false}) {
            const RtfPart *part = partFor(page, isHeader);
            if (!part) {
                continue;
            }
            Band &band = m_bands[size_t(part - m_parts.data())];
            if (!band.document) {
                band.document.reset(part->content->clone());
                band.document->setDocumentMargin(0);
                band.document->setTextWidth(width);
                band.pageFields = hasPageFields(*band.document);
                const int height = unitsToTwips(band.document->documentLayout()->documentSize().height());
                if (isHeader) {
                    band.top = std::max(setup.headerY - marginTop, -area.roomAbove);
                } else {
                    band.top =
                        std::min(area.height + marginBottom - setup.footerY, area.height + area.roomBelow) -
                        height;
                }
                textTop = isHeader ? std::max(textTop, band.top + height) : textTop;
                textBottom = isHeader ? textBottom : std::min(textBottom, band.top);
            }
        }
    }
    // Where the headers and footers leave no line of room, the text keeps its area under them.
    if (textBottom - textTop < line) {
        textTop = 0;
        textBottom = area.height;
    }
    m_bodyTop = textTop;
    m_bodyHeight = textBottom - textTop;
    m_body.reset(document.clone());
    m_body->setDocumentMargin(0);
    fitToText(*m_body, width);
    const double pageHeight = twipsToUnits(m_bodyHeight);
    m_body->setPageSize(QSizeF(width, pageHeight));
    keepRowsToTheirPages(*m_body, pageHeight);
    m_pageCount = std::max(1, m_body->pageCount());
    if (hasPageFields(*m_body)) {
        // The running text's page numbers: each the number of the page it stands on.
        QAbstractTextDocumentLayout *layout = m_body->documentLayout();
        const auto pageAt = [&](int position) {
            const QTextBlock block = m_body->findBlock(position);
            const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
            const double y = layout->blockBoundingRect(block).top() + (line.isValid() ? line.y() : 0);
            return std::clamp(int(y / pageHeight), 0, m_pageCount - 1);
        };
        fillPageFields(*m_body, pageAt, m_pageCount);
        m_pageCount = std::max(1, m_body->pageCount());
    }
}

LetterPages::~LetterPages() = default;

// Which header or footer a page shows: the first page's own when the letter has its own first
// page, a left (even) or right (odd) page's own when it has facing pages, else the one of every
// page.
const RtfPart *LetterPages::partFor(int page, bool header) const
{
    const QByteArray kind = header ? "header" : "footer";
    auto find = [&](const char *which) -> const RtfPart * {
        for (const RtfPart &part : m_parts) {
            if (part.content && part.footnote == 0 && part.destination == kind + which) {
                return &part;
            }
        }
        return nullptr;
    };
    if (m_setup.titlePage && page == 0) {
        return find("f");
    }
    if (m_setup.facingPages) {
        const RtfPart *own = find(page % 2 == 1 ? "l" : "r");
        return own ? own : find("");
    }
    for (const char *which : {"", "r", "l"}) {
        if (const RtfPart *part = find(which)) {
            return part;
        }
    }
    return nullptr;
}

const LetterPages::Band *LetterPages::bandFor(int page, bool header) const
{
    const RtfPart *part = partFor(page, header);
    if (!part) {
        return nullptr;
    }
    const Band &band = m_bands[size_t(part - m_parts.data())];
    return band.document ? &band : nullptr;
}

const QTextDocument *LetterPages::header(int page) const
{
    const RtfPart *part = partFor(page, true);
    return part ? part->content.get() : nullptr;
}

const QTextDocument *LetterPages::footer(int page) const
{
    const RtfPart *part = partFor(page, false);
    return part ? part->content.get() : nullptr;
}

void LetterPages::drawBand(QPainter &painter, const Band &band, int page) const
{
    painter.save();
    painter.translate(0, twipsToUnits(band.top));
    if (band.pageFields) {
        const std::unique_ptr<QTextDocument> filled(band.document->clone());
        filled->setDocumentMargin(0);
        filled->setTextWidth(band.document->textWidth());
        fillPageFields(
            *filled, [page](int) { return page; }, m_pageCount);
        drawDocument(painter, *filled, QRectF(QPointF(0, 0), filled->size()));
    } else {
        drawDocument(painter, *band.document, QRectF(QPointF(0, 0), band.document->size()));
    }
    painter.restore();
}

void LetterPages::drawPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= m_pageCount) {
        return;
    }
    for (const bool isHeader : {true, false}) {
        if (const Band *band = bandFor(page, isHeader)) {
            drawBand(painter, *band, page);
        }
    }
    const QSizeF size(twipsToUnits(m_area.width), twipsToUnits(m_bodyHeight));
    // Only the page's height bounds what it shows of the text: the outer half of a table's border
    // at the text's left or right edge lies in the margin, as on any word processor's page.
    const QRectF shown(-size.width(), 0, 3 * size.width(), size.height());
    painter.save();
    painter.translate(0, twipsToUnits(m_bodyTop));
    painter.setClipRect(shown);
    painter.translate(0, -page * size.height());
    drawDocument(painter, *m_body, shown.translated(0, page * size.height()));
    painter.restore();
}

} // namespace richtext
