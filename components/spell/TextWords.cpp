#include "components/spell/TextWords.h"

#include <QTextBlock>
#include <QTextDocument>

namespace spell {

namespace {

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == QChar(0x2019);
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// A soft hyphen marks where a line may break a word: it stands inside the word, and the word is
// checked without it.
constexpr QChar SoftHyphen(0x00AD);

// Whether the character at `i` joins the letters around it into one word ("client's", "let-ter"
// with a soft hyphen).
bool joinsWord(const QString &text, int i)
{
    const QChar c = text.at(i);
    return (isApostrophe(c) || c == SoftHyphen) && i > 0 && i + 1 < int(text.size()) &&
           isWordChar(text.at(i - 1)) && isWordChar(text.at(i + 1));
}

QString wordText(const QString &text, int start, int end)
{
    return text.mid(start, end - start).remove(SoftHyphen);
}

// Scans `text` from `offset`: the next run and where it ends; runs with a digit are skipped.
std::optional<std::pair<int, int>> nextRun(const QString &text, int offset)
{
    int i = offset;
    const int n = int(text.size());
    while (i < n) {
        while (i < n && !isWordChar(text.at(i))) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        const int start = i;
        bool digit = false;
        while (i < n) {
            const QChar c = text.at(i);
            if (isWordChar(c)) {
                digit = digit || c.isDigit();
                ++i;
            } else if (i > start && joinsWord(text, i)) {
                ++i;
            } else {
                break;
            }
        }
        if (!digit) {
            return std::make_pair(start, i);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<WordSpan> WordWalk::next(int from)
{
    from = std::max(0, from);
    if (!m_block.isValid() || from < m_block.position() || from >= m_block.position() + m_block.length()) {
        m_block = m_document.findBlock(from);
        m_text = m_block.isValid() ? m_block.text() : QString();
    }
    while (m_block.isValid()) {
        const int base = m_block.position();
        if (const auto run = nextRun(m_text, std::max(0, from - base))) {
            return WordSpan{base + run->first, base + run->second, wordText(m_text, run->first, run->second)};
        }
        m_block = m_block.next();
        m_text = m_block.isValid() ? m_block.text() : QString();
    }
    return std::nullopt;
}

QStringList wordsOf(const QString &text)
{
    QStringList words;
    int from = 0;
    while (const auto run = nextRun(text, from)) {
        words.append(wordText(text, run->first, run->second));
        from = run->second;
    }
    return words;
}

std::optional<WordSpan> nextWord(const QTextDocument &document, int from)
{
    return WordWalk(document).next(from);
}

std::optional<WordSpan> wordAt(const QTextDocument &document, int at)
{
    const QTextBlock block = document.findBlock(std::max(0, at));
    if (block.isValid()) {
        const QString text = block.text();
        int start = at - block.position();
        while (start > 0 && (isWordChar(text.at(start - 1)) || (start > 1 && joinsWord(text, start - 1)))) {
            --start;
        }
        if (auto word = nextWord(document, block.position() + start)) {
            return word;
        }
    }
    return nextWord(document, at);
}

} // namespace spell
