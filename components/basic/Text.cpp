/*
 * Gives binary text comparison and Unicode case folding. compareBinary orders strings by UTF-16
 * code units. caseFolded folds whole code points. sameCaseFolding lists every code point that
 * folds to the same value as a given one.
 */
#include "components/basic/Text.h"

#include <algorithm>
#include <unordered_map>

namespace basic {

int compareBinary(const QString &a, const QString &b)
{
    // Character codes compared one by one: QString compares UTF-16 code units.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    // Reduces QString's result to exactly -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString caseFolded(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    // Works on code points so a surrogate pair folds as one character; the result is re-encoded as
    // a pair when it needs one.
    for (const char32_t c : text.toUcs4()) {
        const char32_t f = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(f)) {
            folded.append(QChar(QChar::highSurrogate(f)));
            folded.append(QChar(QChar::lowSurrogate(f)));
        } else {
            folded.append(QChar(static_cast<char16_t>(f)));
        }
    }
    return folded;
}

QList<char32_t> sameCaseFolding(char32_t c)
{
    // The characters of each folding that more than one character has, gathered once.
    static const std::unordered_map<char32_t, QList<char32_t>> classes = [] {
        std::unordered_map<char32_t, QList<char32_t>> byFolding;
        for (char32_t x = 0; x <= QChar::LastValidCodePoint; ++x) {
            const char32_t f = QChar::toCaseFolded(x);
            if (f != x) {
                QList<char32_t> &members = byFolding[f];
                if (members.isEmpty()) {
                    members.append(f);
                }
                members.append(x);
            }
        }
        for (auto &entry : byFolding) {
            std::sort(entry.second.begin(), entry.second.end());
        }
        return byFolding;
    }();
    const auto it = classes.find(QChar::toCaseFolded(c));
    // The lookup uses c's folded value, and a character in no class returns a list holding only
    // itself.
    return it == classes.end() ? QList<char32_t>{c} : it->second;
}

} // namespace basic
