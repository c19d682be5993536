#pragma once

#include <QString>

#include <memory>

namespace spread {
class Sheet;
} // namespace spread

// The inventory source files the quote windows and the zoom window show. Each window shows a sheet
// of its own, so that its edits stay its own until they are written back; but windows showing the
// same unchanged file share its cells: a window's sheet is a copy-on-write copy of the one sheet
// read from the file, and holds only the parts it changed itself.
namespace sourcesheets {

// A window's sheet of one source file, and the sheet read from the file that it shares its cells
// with (kept by every window that shows the file, so the next window can share it too).
struct SourceSheet {
    std::shared_ptr<const spread::Sheet> file;
    std::shared_ptr<spread::Sheet> sheet;
};

// The sheet of `path` for one more window: a copy of the sheet read from that file while the file
// is unchanged since, else the file read anew. An empty result, with the reason in `error`, when
// the file cannot be read; nothing is kept then.
SourceSheet load(const QString &path, QString *error);

// `sheet` was just written to `path`: windows showing that file from now on share its cells.
SourceSheet saved(const QString &path, const spread::Sheet &sheet);

// The error box of a source file that does not load, titled `title`: the number, " Description: "
// and the loader's reason.
void reportLoadFailure(const QString &path, const QString &reason, const QString &title);

} // namespace sourcesheets
