#pragma once

#include <QString>

namespace spread {
class Sheet;
} // namespace spread

// Writing a master grid back to its inventory source file.
namespace writeback {

// Writes `sheet` to the inventory source file `path`, then shows the saved data in every open quote
// window that shows that same file and, with `reloadZoom`, in the zoom window when it shows it;
// windows showing another file keep theirs. A path that does not name an inventory source file
// (".VSF" in any letter case) is not written, and a write the system refuses leaves the file as it
// was; both are reported (a refused write in an error box titled `errorTitle`) and reload nothing.
// True when the file was written. Shows the wait pointer while it works.
bool writeBack(const spread::Sheet &sheet, const QString &path, const QString &errorTitle, bool reloadZoom);

} // namespace writeback
