#pragma once

#include <QString>

namespace basic {

// Text compared by character code, one by one, letter case significant; a text sorts before any
// longer text that begins with it. Returns -1, 0 or 1.
int compareBinary(const QString &a, const QString &b);

// Lines of a message joined with a carriage return alone or with CR LF, as each message has them.
inline const QString kCr = QStringLiteral("\r");
inline const QString kCrLf = QStringLiteral("\r\n");

} // namespace basic
