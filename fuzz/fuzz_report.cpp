// Report files (".rpt") as the reader meets them: any bytes. A file that reads must write back
// to a file that reads as the same report, and the report it holds is laid out in pages and
// drawn as the report window shows it.

#include "components/reports/Report.h"
#include "components/reports/ReportFile.h"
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
    std::optional<reports::ReportContent> content = reports::decodeReport(bytes);
    if (!content) {
        return 0;
    }
    const reports::Report report(content->definition, content->rows, content->madeOn);
    QString reason;
    const auto again = reports::decodeReport(reports::encodeReport(report), &reason);
    if (!again) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        fuzzpages::breach("a report written as a file does not read back");
    }
    if (!(again->definition == content->definition) || !(*again->rows == *content->rows) ||
        again->madeOn != content->madeOn) {
        fuzzpages::breach("a report written as a file reads back as another");
    }
    fuzzpages::drawPages(report);
    return 0;
}
