#pragma once

#include <QString>

#include <optional>

class QTextDocument;

namespace spell {

// A word of a document: its characters [start, end) and its text.
struct WordSpan {
    int start = 0;
    int end = 0;
    QString text;
};

// The first word that begins at or after `from`: a run of letters, with apostrophes inside it
// ("client's"). Runs that hold a digit ("2nd", "A4") are not words to check.
std::optional<WordSpan> nextWord(const QTextDocument &document, int from);

// The word that holds position `at`, or the first one after it.
std::optional<WordSpan> wordAt(const QTextDocument &document, int at);

} // namespace spell
