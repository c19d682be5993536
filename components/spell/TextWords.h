#pragma once

#include <QString>
#include <QStringList>
#include <QTextBlock>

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
// ("client's") and soft hyphens (its text is without them). Runs that hold a digit ("2nd", "A4")
// are not words to check.
std::optional<WordSpan> nextWord(const QTextDocument &document, int from);

// The words of a plain text, in order, by the same rule.
QStringList wordsOf(const QString &text);

// The word that holds position `at`, or the first one after it.
std::optional<WordSpan> wordAt(const QTextDocument &document, int at);

// Walks the words of a document from front to back, reading each paragraph's text once, so that a
// walk over a whole letter costs what its text holds. The document must not change during the
// walk; after a change, `restart` reads the paragraph again.
class WordWalk {
public:
    explicit WordWalk(const QTextDocument &document) : m_document(document) {}
    // As nextWord; `block` is then the word's paragraph.
    std::optional<WordSpan> next(int from);
    const QTextBlock &block() const { return m_block; }
    void restart() { m_block = {}; }

private:
    const QTextDocument &m_document;
    QTextBlock m_block;
    QString m_text;
};

} // namespace spell
