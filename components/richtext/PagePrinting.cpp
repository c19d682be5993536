/*
 * Prints and previews a letter through LetterPages. ATX_PRINT_START stores the painter in a
 * file-wide pointer, ATX_PRINT draws a range of pages with it, and ATX_PRINT_FINISH clears it, so
 * the three run in that order. The layout for a text area is cached in a LaidOutPages child of the
 * document and rebuilt when the document's contents change or when the page setup, area, default
 * font or letter parts differ. printPages and pageImage wrap that sequence for a printer job and
 * for one page image.
 */
#include "components/richtext/PagePrinting.h"

#include "components/printing/PrintService.h"
#include "components/richtext/LetterPages.h"
#include "components/richtext/RichTextControl.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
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

// The pages of a letter as last laid out for a text area, kept beside its document (a child of
// it) until the letter changes: the preview draws one page per pass, and each further page then
// costs only its drawing.
class LaidOutPages final : public QObject {
public:
    // As a child of the document, the cache is deleted with it; any content change drops the pages
    // so the next pages() call lays them out again.
    explicit LaidOutPages(QTextDocument &document) : QObject(&document)
    {
        connect(&document, &QTextDocument::contentsChanged, this, [this] { m_pages.reset(); });
    }

    // Parts enter the key by destination, footnote and content address, so a part replaced by
    // another document counts as a change.
    const LetterPages &pages(const RichTextControl &control, const LetterPages::Area &area)
    {
        Key key{control.pageSetup(), area, control.document()->defaultFont(), {}};
        for (const RtfPart &part : control.letterParts()) {
            key.parts.push_back({part.destination, part.footnote, part.content.get()});
        }
        // The old layout is freed before the new one is built, so two are never held at once.
        if (!m_pages || !(key == m_key)) {
            m_pages.reset();
            m_pages = std::make_unique<LetterPages>(control, area);
            m_key = std::move(key);
        }
        return *m_pages;
    }

    // Finds the cache among the document's children or makes one; the document owns the new object
    // through its parent, so nothing here deletes it.
    static LaidOutPages &of(const RichTextControl &control)
    {
        QTextDocument *document = control.document();
        for (QObject *child : document->children()) {
            if (auto *laidOut = dynamic_cast<LaidOutPages *>(child)) {
                return *laidOut;
            }
        }
        return *new LaidOutPages(*document);
    }

private:
    struct Part {
        QByteArray destination;
        int footnote = 0;
        const QTextDocument *content = nullptr;
        bool operator==(const Part &) const = default;
    };
    struct Key {
        PageSetup setup;
        LetterPages::Area area;
        QFont font;
        std::vector<Part> parts;
        bool operator==(const Key &other) const
        {
            // Area is compared field by field, all six of them.
            return setup == other.setup && area.width == other.area.width &&
                   area.height == other.area.height && area.roomAbove == other.area.roomAbove &&
                   area.roomBelow == other.area.roomBelow && area.paperAbove == other.area.paperAbove &&
                   area.paperBelow == other.area.paperBelow && font == other.font && parts == other.parts;
        }
    };
    Key m_key;
    std::unique_ptr<LetterPages> m_pages;
};

} // namespace

int minimumTextArea(const RichTextControl &control)
{
    return minimumTextArea(*control.document());
}

int ATX_GETPAGE_EXTPARAM(QPrinter &printer, PageGeometry &geometry)
{
    // Rects in points (1/72 inch) times 20 give twips: a Letter sheet's 612-point width becomes
    // 12240.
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

PageGeometry defaultPrinterPaper()
{
    // Without a system printer, or while capturing, a PDF printer on Letter paper still gives a
    // defined geometry.
    QPrinter printer(QPrinter::HighResolution);
    if (!printing::PrintService::instance().hasSystemPrinter() ||
        printing::PrintService::instance().capturing()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::Letter));
    }
    PageGeometry geometry;
    ATX_GETPAGE_EXTPARAM(printer, geometry);
    return geometry;
}

int ATX_PRINT_START(QWidget *, QPainter *painter, int, int)
{
    // An absent or inactive painter is not kept, so a later ATX_PRINT returns 1.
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
    QPainter &painter = *s_painter;
    QPaintDevice *device = painter.device();
    // The headers and footers stay on the device: the room it has above and below the text.
    LetterPages::Area area;
    area.width = textWidth;
    area.height = textHeight;
    area.roomAbove = std::max(0, textTop);
    // Device height converted to twips minus the text's bottom: 1056 pixels at 96 dpi is 15840
    // twips; with textTop 1440 and textHeight 12960, 1440 twips remain below.
    area.roomBelow = std::max(0, int(std::lround(device->height() * 1440.0 / device->logicalDpiY())) -
                                     textTop - textHeight);
    // The paper the text area stands on: the headers and footers are placed from its edges.
    PageGeometry paper;
    if (auto *printer = dynamic_cast<QPrinter *>(device)) {
        ATX_GETPAGE_EXTPARAM(*printer, paper);
    } else {
        paper = defaultPrinterPaper(); // a preview shows the default printer's printable area
    }
    // The printable area's offset plus the text's offset inside it: OffsetTop 360 and textTop 1080
    // put the text 1440 twips below the paper's top.
    area.paperAbove = std::max(0, paper.OffsetTop + textTop);
    area.paperBelow = std::max(0, paper.PaperHeight - paper.OffsetTop - textTop - textHeight);
    const LetterPages &pages = LaidOutPages::of(control).pages(control, area);
    if (pages.pageCount() == 0) {
        return 1; // a text area smaller than a line
    }
    // The last page's index from 0, capped to fit the qint16 field.
    block.DocLastPage = qint16(std::min(pages.pageCount() - 1, 32767));
    const int first = std::max<int>(0, block.FirstPage);
    // A negative LastPage means through the last page.
    int last =
        block.LastPage < 0 ? pages.pageCount() - 1 : std::min<int>(block.LastPage, pages.pageCount() - 1);
    // Preview -1 draws only FirstPage; when FirstPage lies past the end, last falls below first
    // and nothing is drawn.
    if (block.Preview == -1) {
        last = std::min(first, pages.pageCount() - 1);
    }
    auto *paged = dynamic_cast<QPagedPaintDevice *>(device);
    for (int p = first; p <= last; ++p) {
        // A new page starts only between pages and only on a paged device.
        if (p > first && paged) {
            paged->newPage();
        }
        painter.save();
        painter.resetTransform();
        // Text origin from twips to device pixels: textLeft 1440 at 600 dpi is 600 pixels.
        painter.translate(textLeft / 1440.0 * device->logicalDpiX(),
                          textTop / 1440.0 * device->logicalDpiY());
        // Device pixels per document unit (a document unit is 15 twips, 1/96 inch).
        painter.scale(device->logicalDpiX() / 96.0, device->logicalDpiY() / 96.0);
        pages.drawPage(painter, p);
        painter.restore();
    }
    return 0;
}

int ATX_PRINT_FINISH()
{
    s_painter = nullptr;
    return 0;
}

// A layout built outside the cache, with the Area defaults for room and paper placement.
int pageCount(const RichTextControl &control, int textWidth, int textHeight)
{
    LetterPages::Area area;
    area.width = textWidth;
    area.height = textHeight;
    return LetterPages(control, area).pageCount();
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
        // The trailing integers are unnamed in ATX_PRINT and have no effect; the block's FirstPage
        // and LastPage choose the pages.
        ok = ATX_PRINT(control, block, block.TextTop, block.TextHeight, block.TextLeft, block.TextWidth, 0,
                       -1, 0) == 0;
        ATX_PRINT_FINISH();
    }
    painter.end();
    // The job is handed back even when drawing failed; either failure makes the result false.
    return service.jobFinished(*printer) && ok;
}

QImage pageImage(RichTextControl &control, PrintBlock block, int page, const QSize &printableSize)
{
    QImage image(printableSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The block is a copy, so these settings leave the caller's block as it was; an image is not a
    // QPrinter, so the paper comes from defaultPrinterPaper.
    block.Preview = -1;
    block.FirstPage = qint16(page);
    if (ATX_PRINT_START(nullptr, &painter, 1, 1) == 0) {
        ATX_PRINT(control, block, block.TextTop, block.TextHeight, block.TextLeft, block.TextWidth, 0, -1, 0);
        ATX_PRINT_FINISH();
    }
    return image;
}

} // namespace richtext
