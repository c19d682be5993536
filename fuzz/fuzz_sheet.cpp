// Sheet files as the loader meets them. The input is taken as a file's body and wrapped in a
// valid header and checksum, so the fuzzer reaches the body's parser instead of stopping at the
// checksum; bytes that start with the file's magic word are also tried as a whole file.

#include "components/spread/SheetData.h"
#include "components/spread/SheetFile.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

template <typename T> void append(QByteArray &out, T value)
{
    const T le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), sizeof le);
}

void read(const QByteArray &bytes)
{
    spread::detail::SheetData sheet;
    QString error;
    spread::detail::readSheetFileBytes(bytes, u"fuzz.VSF"_s, &sheet, &error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray file("VNSHEET\x1A", 8);
    append(file, spread::detail::kSheetFileVersion);
    append(file, quint32(0));
    append(file, quint64(input.size()));
    file.append(input);
    append(file, spread::detail::sheetFileChecksum(input.constData(), input.size()));
    read(file);
    if (input.startsWith(QByteArray("VNSHEET\x1A", 8))) {
        read(input);
    }
    return 0;
}
