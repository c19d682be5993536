#include "components/richtext/PagePrinting.h"

#include "components/printing/PrintService.h"
#include "components/richtext/RichTextControl.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace richtext {
namespace {

// The pass under way between ATX_PRINT_START and ATX_PRINT_FINISH.
QPainter *s_painter = nullptr;

// A copy of the control's document laid out in pages of the given text area (twips).
std::unique_ptr<QTextDocument> paginate(const RichTextControl &control, int textWidth, int textHeight)
{
    std::unique_ptr<QTextDocument> document(control.document()->clone());
    document->setDocumentMargin(0);
    document->setPageSize(QSizeF(twipsToUnits(textWidth), twipsToUnits(textHeight)));
    return document;
}

} // namespace

int minimumTextArea(const RichTextControl &control)
{
    double points = control.document()->defaultFont().pointSizeF();
    const QList<QTextFormat> formats = control.document()->allFormats();
    for (const QTextFormat &format : formats) {
        if (format.isCharFormat() && format.hasProperty(QTextFormat::FontPointSize)) {
            points = std::max(points, format.toCharFormat().fontPointSize());
        }
    }
    // A line is about 1.2 times its font's size; a point is 20 twips.
    return int(std::ceil(std::max(1.0, points) * 1.2 * 20));
}

int ATX_GETPAGE_EXTPARAM(QPrinter &printer, PageGeometry &geometry)
{
    const QRectF paper = printer.paperRect(QPrinter::Point);
    const QRectF printable = printer.pageRect(QPrinter::Point);
    auto twips = [](double points) { return qint32(std::lround(points * 20)); };
    geometry.PaperWidth = twips(paper.width());
    geometry.PaperHeight = twips(paper.height());
    geometry.PrintableWidth = twips(printable.width());
    geometry.PrintableHeight = twips(printable.height());
    geometry.OffsetLeft = twips(printable.left() - paper.left());
    geometry.OffsetTop = twips(printable.top() - paper.top());
    return 0;
}

int ATX_PRINT_START(QWidget *, QPainter *painter, int, int)
{
    if (!painter || !painter->isActive()) {
        s_painter = nullptr;
        return 1;
    }
    s_painter = painter;
    return 0;
}

int ATX_PRINT(RichTextControl &control, PrintBlock &block, qint32 textTop, qint32 textHeight, qint32 textLeft,
              qint32 textWidth, int, int, int)
{
    if (!s_painter || !s_painter->isActive()) {
        return 1;
    }
    const int line = minimumTextArea(control);
    if (textHeight < line || textWidth < 2 * line) {
        return 1;
    }
    const std::unique_ptr<QTextDocument> document = paginate(control, textWidth, textHeight);
    const int pages = std::max(1, document->pageCount());
    block.DocLastPage = qint16(std::min(pages - 1, 32767));
    const int first = std::max<int>(0, block.FirstPage);
    int last = block.LastPage < 0 ? pages - 1 : std::min<int>(block.LastPage, pages - 1);
    if (block.Preview == -1) {
        last = std::min(first, pages - 1);
    }
    QPainter &painter = *s_painter;
    QPaintDevice *device = painter.device();
    // Device pixels per document unit (a document unit is 15 twips, 1/96 inch).
    const double sx = device->logicalDpiX() / 96.0;
    const double sy = device->logicalDpiY() / 96.0;
    const QSizeF page(twipsToUnits(textWidth), twipsToUnits(textHeight));
    auto *paged = dynamic_cast<QPagedPaintDevice *>(device);
    for (int p = first; p <= last; ++p) {
        if (p > first && paged) {
            paged->newPage();
        }
        painter.save();
        painter.resetTransform();
        painter.translate(textLeft / 1440.0 * device->logicalDpiX(),
                          textTop / 1440.0 * device->logicalDpiY());
        painter.scale(sx, sy);
        painter.setClipRect(QRectF(QPointF(0, 0), page));
        painter.translate(0, -p * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, p * page.height()), page);
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return 0;
}

int ATX_PRINT_FINISH()
{
    s_painter = nullptr;
    return 0;
}

int pageCount(const RichTextControl &control, int textWidth, int textHeight)
{
    const int line = minimumTextArea(control);
    if (textHeight < line || textWidth < 2 * line) {
        return 0;
    }
    return std::max(1, paginate(control, textWidth, textHeight)->pageCount());
}

bool printPages(RichTextControl &control, PrintBlock &block, const QString &jobName)
{
    printing::PrintService &service = printing::PrintService::instance();
    std::unique_ptr<QPrinter> printer = service.newPrinter(jobName);
    if (!printer) {
        return false;
    }
    QPainter painter;
    if (!painter.begin(printer.get())) {
        service.discardJob(*printer);
        return false;
    }
    bool ok = ATX_PRINT_START(nullptr, &painter, 1, 1) == 0;
    if (ok) {
        ok = ATX_PRINT(control, block, block.TextTop, block.TextHeight, block.TextLeft, block.TextWidth, 0,
                       -1, 0) == 0;
        ATX_PRINT_FINISH();
    }
    painter.end();
    return service.jobFinished(*printer) && ok;
}

QImage pageImage(RichTextControl &control, PrintBlock block, int page, const QSize &printableSize)
{
    QImage image(printableSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    block.Preview = -1;
    block.FirstPage = qint16(page);
    if (ATX_PRINT_START(nullptr, &painter, 1, 1) == 0) {
        ATX_PRINT(control, block, block.TextTop, block.TextHeight, block.TextLeft, block.TextWidth, 0, -1, 0);
        ATX_PRINT_FINISH();
    }
    return image;
}

} // namespace richtext
