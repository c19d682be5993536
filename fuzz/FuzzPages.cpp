/*
 * Helpers for the page fuzz targets: drawPages paints a few pages of a source onto one small image
 * and reads their text, and checkPageFile encodes a document as a page file, decodes it back and
 * calls breach when that fails or differs.
 */
#include "fuzz/FuzzPages.h"

#include "components/pages/PageFile.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// The font library keeps its caches for the process's life: not a leak of ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace fuzzpages {

void breach(const char *what)
{
    std::fprintf(stderr, "breach: %s\n", what);
    std::abort();
}

void drawPages(const pages::PageSource &source)
{
    const pages::PageSetup setup = source.setup();
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int count = source.pageCount();
    // Steps 0, 1, 2, then jumps to the last page: with count 10 it draws pages 0, 1, 2 and 9
    // (max(3, 9)), then max(10, 9) ends the loop.
    for (int i = 0; i < count; i = i < 2 ? i + 1 : std::max(i + 1, count - 1)) {
        const pages::Page page = source.page(i);
        (void)pages::pageText(page);
        // A new painter per page starts from an unscaled transform, so the scale below is not
        // compounded.
        QPainter painter(&image);
        painter.scale(image.width() / double(setup.paperWidth), image.height() / double(setup.paperHeight));
        pages::drawPage(painter, setup, page);
    }
}

void checkPageFile(const pages::PageDocument &document)
{
    QString reason;
    const auto again = pages::decodePages(pages::encodePages(document), &reason);
    if (!again) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        breach("a document written as a page file does not read back");
    }
    if (!(*again == document)) {
        breach("a document written as a page file reads back as another");
    }
}

} // namespace fuzzpages
