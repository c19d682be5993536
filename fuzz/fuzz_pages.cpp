// Page files (held invoices in the Forms folder, saved previews) as the reader meets them: any
// bytes. A file that reads must write back to a file that reads as the same pages, and its pages
// are drawn and searched as the preview and the held invoices do.

#include "components/pages/PageFile.h"
#include "fuzz/FuzzPages.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Pages are measured and drawn in a font, which needs an application object.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<pages::PageDocument> document = pages::decodePages(bytes);
    if (!document) {
        return 0;
    }
    fuzzpages::checkPageFile(*document);
    fuzzpages::drawPages(*document);
    return 0;
}
