#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

class QPainter;
class QPrinter;
class QWidget;

namespace richtext {

class RichTextControl;

// The print block the print dialog fills and `ATX_PRINT` reads; its byte layout is fixed
// (28 bytes, no padding). Lengths in twips, pages counted from 0.
#pragma pack(push, 1)
struct PrintBlock {
    qint32 Position = 0;
    qint32 TextLeft = 0; // from the printable area's left edge
    qint32 TextTop = 0;  // from the printable area's top edge
    qint32 TextWidth = 0;
    qint32 TextHeight = 0;
    qint16 Preview = 0; // -1 while a preview page is drawn: only page `FirstPage`
    qint16 FirstPage = 0;
    qint16 LastPage = -1;   // -1: to the end
    qint16 DocLastPage = 0; // written by ATX_PRINT: the document's last page
};
#pragma pack(pop)
static_assert(sizeof(PrintBlock) == 28);

// The paper of a printer, twips: its size, its printable area and where that area lies.
struct PageGeometry {
    qint32 PaperWidth = 0;
    qint32 PaperHeight = 0;
    qint32 PrintableWidth = 0;
    qint32 PrintableHeight = 0;
    qint32 OffsetLeft = 0;
    qint32 OffsetTop = 0;
};

// Reads the paper of `printer` (the printing service's printer for the job). Returns 0.
int ATX_GETPAGE_EXTPARAM(QPrinter &printer, PageGeometry &geometry);

// The paper of the default printer; a system without one (or a run whose print jobs are captured)
// prints Letter pages into PDF files, and that paper is the one given.
PageGeometry defaultPrinterPaper();

// One print pass. `ATX_PRINT_START` takes the painter of the device the pages go to (a printer
// whose job is open, or an image for a preview, whose origin is the printable area's top-left
// corner) and returns 0 when drawing can go on. `ATX_PRINT` lays the control's letter out in
// pages of TextWidth by TextHeight (LetterPages: its headers and footers included, placed from the
// paper's edges: a printer's own paper, or for an image the default printer's) and draws pages
// FirstPage to LastPage (only FirstPage when Preview is -1), each with its text area at
// (TextLeft, TextTop), starting a new printer page between pages; it writes the document's last
// page into DocLastPage and returns 0, or non-zero when there was nothing to draw on or the text
// area is smaller than `minimumTextArea`. `ATX_PRINT_FINISH` ends the pass. The preview and the
// printer get their pages from the same pass, so they show the same pages.
int ATX_PRINT_START(QWidget *window, QPainter *painter, int, int);
int ATX_PRINT(RichTextControl &control, PrintBlock &block, qint32 textTop, qint32 textHeight, qint32 textLeft,
              qint32 textWidth, int, int, int);
int ATX_PRINT_FINISH();

// The smallest text area a page of the control's letter can have, twips: one line of its largest
// text high, and two such lines wide. A smaller area would cut the letter into more pages than it
// has lines; `ATX_PRINT` and `pageCount` refuse it.
int minimumTextArea(const RichTextControl &control);

// The number of pages the control's letter takes with a text area of the given size (twips), its
// headers and footers where the letter puts them; 0 for an area smaller than `minimumTextArea`.
int pageCount(const RichTextControl &control, int textWidth, int textHeight);

// Prints the pages of `block`'s range on a printer of the printing service (a job named
// `jobName`); false when the printer could not start or the pass failed.
bool printPages(RichTextControl &control, PrintBlock &block, const QString &jobName);

// A page drawn as the preview shows it: the printable area (`printableSize` in pixels of the
// screen, 96 per inch), white, with the page's text area at (TextLeft, TextTop).
QImage pageImage(RichTextControl &control, PrintBlock block, int page, const QSize &printableSize);

} // namespace richtext
