#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace files {

enum class ReadStatus {
    Ok,
    Missing,    // nothing under the name, or a folder on the way is missing
    NotRegular, // a folder, a named pipe, a device or a socket
    TooLarge,
    Failed, // the system refused it (no permission, a read error)
};

// Opens `path` for reading when it names a regular file; a link is followed to what it names.
// Anything else is refused at once, without waiting on a pipe or reading from a device. The
// reason of a refusal is in the system's words ("No such file or directory", "Is a named pipe,
// not a file").
ReadStatus openRegularFile(QFile &file, const QString &path, QString *reason = nullptr);

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    QByteArray bytes;
    QString reason;
    bool ok() const { return status == ReadStatus::Ok; }
};

// The whole content of the regular file `path` when it holds at most `maxSize` bytes. Memory and
// time stay bounded by `maxSize` whatever stands under the name.
ReadResult readRegularFile(const QString &path, qint64 maxSize);

} // namespace files
