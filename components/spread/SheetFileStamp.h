#pragma once

// Whether a sheet file still holds what a program read from it, so that a save never writes over
// what another program (or another window of the same one) saved in between.

#include "components/files/FileStamp.h"
#include "components/spread/Sheet.h"

#include <QString>

#include <optional>

namespace spread {

class Sheet;

// What a sheet file looked like when it was read or written: one stat of it, and the checksum the
// file carries of its content (docs/sheet-file-format.md).
struct SheetFileStamp {
    files::FileStamp file;
    std::optional<quint64> checksum;

    // The stamp of the file at `path` now: one stat and its last eight bytes.
    static SheetFileStamp of(const QString &path);

    // Whether `path` still holds the content this stamp describes. While nobody wrote the file
    // this is one stat; once the stat differs, the checksum the file now carries decides, so a
    // file only touched, or written again with the same content, still counts as the same.
    bool stillDescribes(const QString &path) const;

    friend bool operator==(const SheetFileStamp &, const SheetFileStamp &) = default;
};

// Loads the sheet file `path` into `sheet` as Sheet::loadFromFile does, and gives the stamp of
// what was read. The stamp is taken before the file is opened, so that a file written while it
// was being read counts as changed, never the other way round. `progress` as Sheet::loadFromFile's.
bool loadSheetWithStamp(Sheet &sheet, const QString &path, SheetFileStamp *stamp, QString *error = nullptr,
                        const Sheet::FileProgress &progress = {});

enum class GuardedSave {
    Saved,         // written; `written` is the new file's stamp
    ChangedOnDisk, // the file no longer holds what `read` describes: nothing was written
    Failed,        // the system refused (`error` says why): the file is as it was
};

// Writes `sheet` as the sheet file `path`, as Sheet::saveToFile does, but only while the file
// still holds what `read` describes; with no `read`, over whatever it holds. The check and the
// replacement are one step for every program that saves through here (files::commitUnlessChanged).
GuardedSave saveSheetUnlessChanged(const Sheet &sheet, const QString &path, const SheetFileStamp *read,
                                   SheetFileStamp *written, QString *error = nullptr);

} // namespace spread
