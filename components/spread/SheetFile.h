#pragma once

// Sheet files: the whole sheet in our own versioned binary format (docs/sheet-file-format.md).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace spread::detail {

struct SheetData;

// The newest version this program reads and writes. Version 2 is version 1 with formula texts
// longer than a formula can be typed; a sheet is written as version 1 unless it holds such a
// formula, so that a program reading only version 1 reads every file it could before.
inline constexpr quint32 kSheetFileVersion = 2;
inline constexpr qint64 kMaxSheetFileSize = qint64(1) << 30;

// The checksum that ends a sheet file, over the bytes of its body.
quint64 sheetFileChecksum(const char *data, qsizetype size);

// The file's bytes for a sheet.
QByteArray sheetFileBytes(const SheetData &d);
// Reads a file's bytes into `out` (a fresh sheet). False with a message naming `name` when the
// bytes are not a complete, undamaged sheet file of a version this program reads.
bool readSheetFileBytes(QByteArrayView bytes, const QString &name, SheetData *out, QString *error);

bool saveSheetFile(const SheetData &d, const QString &path, QString *error);
bool loadSheetFile(const QString &path, SheetData *out, QString *error);

} // namespace spread::detail
