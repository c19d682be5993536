// RTF letters as the reader meets them: any bytes. What was read is written (with its headers,
// footers, notes and document properties) and read again, and must read.

#include "components/richtext/RtfReader.h"
#include "components/richtext/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    QTextCursor cursor(&document);
    const richtext::RtfReadResult result = richtext::readRtf(bytes, cursor);
    if (result.ok()) {
        const QByteArray written = richtext::writeRtf(document, result.pageSetup, result.parts, result.info);
        QTextDocument again;
        QTextCursor at(&again);
        if (!richtext::readRtf(written, at).ok()) {
            std::abort(); // our own letter must read
        }
    }
    return 0;
}
