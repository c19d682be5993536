#include "components/spread/SheetFileStamp.h"

#include "components/files/FileReading.h"
#include "components/files/FileWriting.h"
#include "components/spread/Sheet.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstring>

using namespace Qt::StringLiterals;

namespace spread {

namespace {

// A sheet file ends with the checksum of its body, eight bytes.
constexpr qint64 kChecksumSize = 8;
constexpr qint64 kSmallestSheetFile = 32;

std::optional<quint64> storedChecksum(const QString &path)
{
    QFile file;
    if (files::openRegularFile(file, path) != files::ReadStatus::Ok) {
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (size < kSmallestSheetFile || !file.seek(size - kChecksumSize)) {
        return std::nullopt;
    }
    char bytes[kChecksumSize];
    if (file.read(bytes, kChecksumSize) != kChecksumSize) {
        return std::nullopt;
    }
    quint64 value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return qFromLittleEndian(value);
}

} // namespace

SheetFileStamp SheetFileStamp::of(const QString &path)
{
    SheetFileStamp s;
    s.file = files::FileStamp::of(path);
    if (s.file.exists) {
        s.checksum = storedChecksum(path);
    }
    return s;
}

bool SheetFileStamp::stillDescribes(const QString &path) const
{
    const files::FileStamp now = files::FileStamp::of(path);
    if (now == file) {
        return true;
    }
    if (!now.exists || !file.exists || now.size != file.size || !checksum) {
        return false;
    }
    return storedChecksum(path) == checksum;
}

bool loadSheetWithStamp(Sheet &sheet, const QString &path, SheetFileStamp *stamp, QString *error,
                        const Sheet::FileProgress &progress)
{
    const SheetFileStamp before = SheetFileStamp::of(path);
    if (!sheet.loadFromFile(path, error, progress)) {
        return false;
    }
    *stamp = before;
    return true;
}

GuardedSave saveSheetUnlessChanged(const Sheet &sheet, const QString &path, const SheetFileStamp *read,
                                   SheetFileStamp *written, QString *error)
{
    const auto failed = [&](const QString &reason) {
        if (error) {
            *error =
                u"The sheet file %1 could not be written: %2"_s.arg(QDir::toNativeSeparators(path), reason);
        }
        return GuardedSave::Failed;
    };
    // The sheet is written whole beside the file and flushed to the disk first, outside the lock:
    // only the check and the rename make other writers wait. It is written once; the commit renames
    // that very file.
    QString reason;
    files::AtomicFileWriter file;
    if (!file.open(path, &reason)) {
        return failed(reason);
    }
    Sheet::FileDigest digest;
    sheet.writeTo(file, {}, &digest);
    if (!file.sync()) {
        file.commit(&reason); // gives the reason and removes the new file
        return failed(reason);
    }
    const auto stillAsRead = [&] { return read == nullptr || read->stillDescribes(path); };
    // What was written is known: the new file's stamp is one stat and the checksum just written.
    const auto stamp = [&] { *written = {files::FileStamp::of(path), digest.checksum}; };
    switch (files::commitUnlessChanged(file, stillAsRead, &reason, stamp)) {
    case files::CommitOutcome::Committed: return GuardedSave::Saved;
    case files::CommitOutcome::TargetChanged: return GuardedSave::ChangedOnDisk;
    case files::CommitOutcome::Failed: break;
    }
    return failed(reason);
}

} // namespace spread
