#pragma once

#include <QString>

namespace pelkin {

// The inventory program's help topics: "help/pelkin" in the program folder.
QString helpFolder();
// Opens the help window at the first keyword beginning with `keyword`; false when there is no help.
bool showHelp(const QString &keyword);

} // namespace pelkin
