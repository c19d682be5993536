// Settings files as the reader meets them: any bytes. What it reads must be written back to a
// text that reads as the same settings.

#include "components/files/IniDocument.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<files::IniDocument> doc = files::IniDocument::parse(bytes);
    if (!doc) {
        return 0;
    }
    const std::optional<files::IniDocument> again = files::IniDocument::parse(doc->toText());
    if (!again || !(*again == *doc)) {
        std::abort();
    }
    return 0;
}
