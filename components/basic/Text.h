#pragma once

#include <QList>
#include <QString>

namespace basic {

// Text compared by character code, one by one, letter case significant; a text sorts before any
// longer text that begins with it. Returns -1, 0 or 1.
int compareBinary(const QString &a, const QString &b);

// Text with the letter case of every alphabet taken away, one character for one ("\u010capek" and
// "\u010cAPEK" both "\u010dapek", "\u039f\u0394\u039f\u03a3" and "\u03bf\u03b4\u03bf\u03c2" both
// "\u03bf\u03b4\u03bf\u03c3"), by one rule whatever the desktop's language: "I" is "i" in Turkish too.
// Accents stay: "e" and "\u00e9" differ.
QString caseFolded(const QString &text);
// The characters whose letter case folds as that of `c` does, `c` among them, in code order.
QList<char32_t> sameCaseFolding(char32_t c);

// Lines of a message joined with a carriage return alone or with CR LF, as each message has them.
inline const QString kCr = QStringLiteral("\r");
inline const QString kCrLf = QStringLiteral("\r\n");

} // namespace basic
