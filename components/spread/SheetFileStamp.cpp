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
    // The sheet is written whole beside the file first, outside the lock: only the check and the
    // rename make other writers wait.
    QString reason;
    const QString finished = files::newFileBeside(path, &reason);
    if (finished.isEmpty()) {
        if (error) {
            *error =
                u"The sheet file %1 could not be written: %2"_s.arg(QDir::toNativeSeparators(path), reason);
        }
        return GuardedSave::Failed;
    }
    if (!sheet.saveToFile(finished, error)) {
        QFile::remove(finished);
        if (error) {
            // The user knows the file by its own name, not by the one it was written under.
            error->replace(QDir::toNativeSeparators(finished), QDir::toNativeSeparators(path));
        }
        return GuardedSave::Failed;
    }
    const auto stillAsRead = [&] { return read == nullptr || read->stillDescribes(path); };
    const auto stamp = [&] { *written = SheetFileStamp::of(path); };
    switch (files::commitUnlessChanged(finished, path, stillAsRead, &reason, stamp)) {
    case files::CommitOutcome::Committed: return GuardedSave::Saved;
    case files::CommitOutcome::TargetChanged: return GuardedSave::ChangedOnDisk;
    case files::CommitOutcome::Failed: break;
    }
    if (error) {
        *error = u"The sheet file %1 could not be written: %2"_s.arg(QDir::toNativeSeparators(path), reason);
    }
    return GuardedSave::Failed;
}

} // namespace spread
