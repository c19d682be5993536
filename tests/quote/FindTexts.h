#pragma once

// The input boxes of Find, as the user reads them.

#include <QString>

namespace quotetest {

inline const QString kChoosePrompt =
    QStringLiteral("You have two potential options to run your search for Part Numbers.\r"
                   "Choose one of the options by entering its numeric value.\r\r"
                   "1) Specific\r2) Pattern");
inline const QString kSpecificPrompt = QStringLiteral("Enter Record Name. Be aware of Case sensitivity.");

} // namespace quotetest
