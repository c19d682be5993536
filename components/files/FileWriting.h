#pragma once

#include "components/files/CrossProcessLock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>
#include <vector>

namespace files {

// The new files beside a target are hidden: "." + the target's name + "." + a random word + ".tmp"
// (the writers here put "w-" before the random word).
// Such files left behind by a write that was stopped half way (a kill, a power cut) are removed
// when the folder is next written (or removeStoppedWrites() looks): those of the writers here at
// once, as nobody holds them any more; those handed to another writer (newFileBeside) once they
// are an hour old and no process holds them open.

// Writes `bytes` as the whole content of the file `path`, atomically: the data goes to a new file
// beside it, every write, the flush to the disk and the close are checked, and only then does the
// new file take the old one's place. On any failure the old file is left exactly as it was, the
// new one is removed, and false is returned with the system's reason in `reason` ("No space left
// on device"). An existing file keeps its permissions; a link is followed to the file it names;
// a folder, pipe or device under the name is refused, as is a file the user may not write.
bool writeFileAtomically(const QString &path, QByteArrayView bytes, QString *reason = nullptr);

// Writes `bytes` as a new file `path` in the same way, but never in place of a file: when a file of
// that name exists already (or appears while writing), nothing is written, false is returned and
// `taken` is set, so the caller can try another name.
bool writeNewFileAtomically(const QString &path, QByteArrayView bytes, QString *reason = nullptr,
                            bool *taken = nullptr);

// One of several new files to write at once, and how its write went.
struct NewFile {
    NewFile(QString path_, QByteArray bytes_) : path(std::move(path_)), bytes(std::move(bytes_)) {}
    QString path;
    QByteArray bytes;
    bool written = false;
    bool taken = false; // a file of that name was there already (nothing was written)
    QString reason;     // why it was not written
};

// Writes each file as writeNewFileAtomically does, several at the same time: a disk flushes many
// files in one go about as fast as it flushes one, so a hundred files take the time of a few. Each
// file is written whole or not at all, on its own; true when every one was written.
bool writeNewFilesAtomically(std::vector<NewFile> &files);

// The same for a writer that hands over its bytes piece by piece: open(), write() each piece in
// order, then commit(). A writer destroyed before a successful commit removes its new file and
// leaves the old one as it was.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;
    ~AtomicFileWriter();

    bool open(const QString &path, QString *reason = nullptr);
    // False once a write has failed; commit() then gives the reason.
    bool write(const char *data, qsizetype size);
    // Flushes what was written to the disk now, so that commit() only renames the new file; a
    // writer that must wait for others before it commits (commitUnlessChanged) makes them wait
    // for no more than that. False once a write or the flush failed; commit() gives the reason.
    bool sync();
    bool commit(QString *reason = nullptr);
    // The file a commit replaces (a link followed to the file it names).
    const QString &target() const { return m_target; }

private:
    QString m_target;
    QString m_created;
    int m_fd = -1;
    CrossProcessLock m_hold;
    int m_error = 0;
    bool m_synced = false;
    // Bytes written, and how many of them the disk was asked to take already (see write()).
    qint64 m_written = 0;
    qint64 m_handedToDisk = 0;
};

// Removes, now, what writes stopped half way left in `folder`, as the next write there would.
void removeStoppedWrites(const QString &folder);

// For writers that cannot hand over their bytes (a library that writes its own file): a new,
// empty file beside `target` to write into, named so that it is hidden and never mistaken for the
// target. Empty, with the reason, when none can be made there.
QString newFileBeside(const QString &target, QString *reason = nullptr);

// Puts a file written by such a writer in the place of `target`: flushes it to the disk and
// renames it over the target. On failure the target is unchanged, `finished` is removed, and the
// reason is given.
bool commitFinishedFile(const QString &finished, const QString &target, QString *reason = nullptr);

// Why further writes to the file `partial` fail, in the system's words, learnt by trying to add
// to it; for a file that a library left incomplete without saying why. The trial bytes are cut
// off again. "" when such a write succeeds now.
QString whyWritesFail(const QString &partial);

} // namespace files
