// RTF letters as the reader meets them: any bytes.

#include "components/richtext/RtfReader.h"

#include <QTextCursor>
#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    QTextCursor cursor(&document);
    richtext::readRtf(bytes, cursor);
    return 0;
}
