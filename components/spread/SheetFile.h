#pragma once

// Sheet files: the whole sheet in our own versioned binary format (docs/sheet-file-format.md).
//
// Writing sizes every part first and encodes the parts on several threads into buffers of a
// bounded size, each written as soon as it and those before it are done; the checksum follows
// the buffers as they are written. Reading takes the file in windows of a bounded size: one
// thread walks the cells to find where each chunk's cells lie, others decode the chunks straight
// into the cell store, and another computes the checksum. A large file therefore costs about the
// time the disk takes, and its memory stays that of the sheet it holds.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace files {
class AtomicFileWriter;
} // namespace files

namespace spread::detail {

struct SheetData;

// The newest version this program reads and writes. Version 2 is version 1 with formula texts
// longer than a formula can be typed; a sheet is written as version 1 unless it holds such a
// formula, so that a program reading only version 1 reads every file it could before.
inline constexpr quint32 kSheetFileVersion = 2;
// A list of the most rows a sheet holds (10,000,000 records of an inventory take some 3.2 GB).
inline constexpr qint64 kMaxSheetFileSize = qint64(8) << 30;

// How far a long read or write is: `done` of `total` bytes. A read calls it on the thread that
// reads, a write on the thread that writes; often enough to move a progress bar.
using FileProgress = std::function<void(qint64 done, qint64 total)>;

// The checksum that ends a sheet file, over the bytes of its body.
quint64 sheetFileChecksum(const char *data, qsizetype size);

// The file's bytes for a sheet.
QByteArray sheetFileBytes(const SheetData &d);
// Reads a file's bytes into `out` (a fresh sheet). False with a message naming `name` when the
// bytes are not a complete, undamaged sheet file of a version this program reads.
bool readSheetFileBytes(QByteArrayView bytes, const QString &name, SheetData *out, QString *error);

// What a loaded file was: its size and the checksum it ends with, a digest of its whole content.
struct SheetFileDigest {
    qint64 size = -1;
    quint64 checksum = 0;
    friend bool operator==(const SheetFileDigest &, const SheetFileDigest &) = default;
};

// How a read takes a file from the disk: the bytes it reads at once, and the body size from which
// files are read (and written) on several threads. The defaults suit the machine: windows that
// stay in the processor's cache while the checksum, the walk over the cells and the decoders read
// them, and few enough that their buffers are reused. The fuzz target and the tests make them
// small so that small files cross windows and take the threaded path as large ones do. Reads
// started afterwards use them.
struct ReadSizes {
    qint64 windowBytes = 512 << 10;
    qint64 threadedBytes = 2 << 20;
};
ReadSizes readSizes();
void setReadSizes(const ReadSizes &sizes);

// Writes the sheet's file into `file` (opened, not committed: the caller commits it, and learns
// from the commit whether every write succeeded).
void writeSheetFile(const SheetData &d, files::AtomicFileWriter &file, const FileProgress &progress = {},
                    SheetFileDigest *digest = nullptr);
bool saveSheetFile(const SheetData &d, const QString &path, QString *error, const FileProgress &progress = {},
                   SheetFileDigest *digest = nullptr);
bool loadSheetFile(const QString &path, SheetData *out, QString *error, const FileProgress &progress = {},
                   SheetFileDigest *digest = nullptr);

} // namespace spread::detail
