// Sheet files as the loader meets them. The input is taken as a file's body and wrapped in a
// valid header and checksum, so the fuzzer reaches the body's parser instead of stopping at the
// checksum; bytes that start with the file's magic word are also tried as a whole file.
//
// A file that loads must give a working sheet: its formulas compute, a write computes what a
// recalculation of the whole sheet computes, and the sheet saves into a file that loads again.
// The same bytes are also read as a file from the disk, in windows of a few bytes, on one thread
// and on the reading threads, and must give the same sheet (or the same refusal). A breach of
// these stops the run like a crash.

#include "components/spread/SheetData.h"
#include "components/spread/SheetFile.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace spread::detail;

namespace {

template <typename T> void append(QByteArray &out, T value)
{
    const T le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), sizeof le);
}

[[noreturn]] void breach(const char *what)
{
    std::fprintf(stderr, "sheet breach: %s\n", what);
    std::abort();
}

// Every stored cell of `a` and `b` holds the same content and value.
bool sameValues(const SheetData &a, const SheetData &b)
{
    bool same = true;
    a.forUsedColumns(0, a.maxCols, [&](int c) {
        a.forSlots(c, 0, a.maxRows, [&](int row, const Chunk &ch, int, int s) {
            const Cell x = ch.cell(s);
            const Cell y = b.cell(c, row);
            same = x.kind() == y.kind() && std::bit_cast<quint64>(x.num) == std::bit_cast<quint64>(y.num);
            return same;
        });
    });
    return same;
}

void write(SheetData &d, int col, int row, double value)
{
    if (d.valid(col, row)) {
        d.putContent(col, row, Kind::Number, value, 0, {});
        d.contentChanged(spread::CellRange{col, row, col, row});
    }
}

// The bytes as a file of this process's own.
QString asFile(const QByteArray &bytes)
{
    static const QString path = QDir::temp().filePath(u"fuzz_sheet_%1.VSF"_s.arg(qint64(::getpid())));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        breach("the scratch file cannot be written");
    }
    return path;
}

void read(const QByteArray &bytes)
{
    SheetData sheet;
    QString error;
    const bool loaded = readSheetFileBytes(bytes, u"fuzz.VSF"_s, &sheet, &error);
    // From the disk on this thread in windows of 61 bytes, and on the reading threads in windows
    // of 16 to 199 bytes (the size follows the input, so every size is met).
    const QString path = asFile(bytes);
    const ReadSizes sizes[] = {{61, qint64(1) << 40}, {qint64(16 + qHash(bytes) % 184), 0}};
    for (const ReadSizes &size : sizes) {
        setReadSizes(size);
        SheetData fromDisk;
        QString diskError;
        if (loadSheetFile(path, &fromDisk, &diskError) != loaded) {
            breach("the file read from the disk in windows gave another answer than its bytes");
        }
        if (loaded && sheetFileBytes(fromDisk) != sheetFileBytes(sheet)) {
            breach("the file read from the disk in windows gave another sheet than its bytes");
        }
    }
    if (!loaded) {
        return;
    }
    sheet.recalc();

    SheetData edited = sheet;
    write(edited, 1, 1, 2.5);
    write(edited, edited.maxCols / 2, edited.maxRows / 2, -4);
    edited.update();
    SheetData whole = edited;
    whole.invalidateAll();
    whole.recalc();
    if (!sameValues(whole, edited)) {
        breach("a write computed other values than a whole recalculation");
    }

    SheetData again;
    if (!readSheetFileBytes(sheetFileBytes(sheet), u"again.VSF"_s, &again, &error)) {
        breach("a loaded sheet saved into a file that does not load");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray file("VNSHEET\x1A", 8);
    append(file, kSheetFileVersion);
    append(file, quint32(0));
    append(file, quint64(input.size()));
    file.append(input);
    append(file, sheetFileChecksum(input.constData(), input.size()));
    read(file);
    if (input.startsWith(QByteArray("VNSHEET\x1A", 8))) {
        read(input);
    }
    return 0;
}
