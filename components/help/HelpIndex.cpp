/*
 * Builds a help folder's keyword index from its topic files and answers lookups on it. load reads
 * each HTML topic in file-name order, takes its title and its keywords, and merges keywords that
 * differ only in letter case. It fills three lists that share one numbering: m_topics, the sorted
 * keyword spellings in m_keywords, and the topic numbers of each keyword in m_keywordTopics.
 * topicsFor, contentsTopic and findPartial only read those lists, so load must run first.
 */
#include "components/help/HelpIndex.h"

#include "components/files/FileReading.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace help {

namespace {

// A topic file larger than this is not a help topic.
constexpr qint64 MaxTopicSize = qint64(1024) * 1024;

// "&amp;" is decoded last, so "&amp;lt;" becomes "&lt;" and not "<".
QString decodeEntities(QString text)
{
    text.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&quot;"_s, u"\""_s);
    return text.replace(u"&amp;"_s, u"&"_s);
}

} // namespace

void HelpIndex::load(const QString &folder)
{
    // Every load starts from an empty index, so loading again replaces the old index.
    m_topics.clear();
    m_keywords.clear();
    m_keywordTopics.clear();

    // The match is non-greedy and spans lines, so a title broken over lines is still found, and
    // the first </title> ends it.
    static const QRegularExpression titleRx(u"<title>(.*?)</title>"_s,
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    // The attribute is found only when name comes before content.
    static const QRegularExpression keywordsRx(u"<meta\\s+name=\"keywords\"\\s+content=\"([^\"]*)\""_s,
                                               QRegularExpression::CaseInsensitiveOption);

    // Keywords compared without letter case; the first spelling met is the one shown.
    std::map<QString, std::pair<QString, QList<int>>> byKey;
    const QDir dir(folder);
    const QStringList files =
        dir.entryList({u"*.html"_s, u"*.htm"_s}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : files) {
        // A file that cannot be read, is not a regular file or is over 1 MiB is skipped without a
        // topic.
        const files::ReadResult read = files::readRegularFile(dir.filePath(name), MaxTopicSize);
        if (!read.ok()) {
            continue;
        }
        const QString html = QString::fromUtf8(read.bytes);
        HelpTopic topic;
        topic.path = dir.absoluteFilePath(name);
        const auto title = titleRx.match(html);
        topic.title = title.hasMatch() ? decodeEntities(title.captured(1).simplified()) : name;
        const int topicIndex = static_cast<int>(m_topics.size());
        m_topics.append(topic);
        // The title is always a keyword, so every topic can be reached from the index.
        QStringList words{topic.title};
        const auto keywords = keywordsRx.match(html);
        if (keywords.hasMatch()) {
            words += decodeEntities(keywords.captured(1)).split(u';');
        }
        for (const QString &raw : std::as_const(words)) {
            const QString word = raw.simplified();
            if (word.isEmpty()) {
                continue;
            }
            // The map is keyed on the case-folded word, so "Grid" and "grid" share one entry, and
            // walking the map gives the keywords already sorted without regard to case.
            auto &entry = byKey[word.toCaseFolded()];
            if (entry.first.isEmpty()) {
                entry.first = word;
            }
            // A topic listing the same keyword twice is counted once.
            if (!entry.second.contains(topicIndex)) {
                entry.second.append(topicIndex);
            }
        }
    }
    for (const auto &[key, entry] : byKey) {
        m_keywords.append(entry.first);
        m_keywordTopics.append(entry.second);
    }
}

QList<HelpTopic> HelpIndex::topicsFor(int keywordIndex) const
{
    QList<HelpTopic> result;
    // An index out of range, including the -1 of a list with no choice, gives no topics.
    if (keywordIndex < 0 || keywordIndex >= m_keywordTopics.size()) {
        return result;
    }
    for (int t : m_keywordTopics[keywordIndex]) {
        result.append(m_topics[t]);
    }
    std::sort(result.begin(), result.end(), [](const HelpTopic &a, const HelpTopic &b) {
        return a.title.compare(b.title, Qt::CaseInsensitive) < 0;
    });
    return result;
}

int HelpIndex::contentsTopic() const
{
    // Topics are in file-name order, so when both "index.html" and "index.htm" are there, the
    // first of them in that order is taken.
    for (int i = 0; i < m_topics.size(); ++i) {
        const QString name = QFileInfo(m_topics[i].path).fileName();
        if (name.compare(u"index.html"_s, Qt::CaseInsensitive) == 0 ||
            name.compare(u"index.htm"_s, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

int HelpIndex::findPartial(const QString &partial) const
{
    if (m_keywords.isEmpty()) {
        return -1;
    }
    // With keywords "Alpha", "Beta", "Gamma": "be" finds "Beta" (1); "c" matches none and stops at
    // "Gamma" (2); "z" gives the last (2). An empty or blank text is a prefix of every keyword, so
    // it gives 0.
    const QString key = partial.simplified().toCaseFolded();
    for (int i = 0; i < m_keywords.size(); ++i) {
        if (m_keywords[i].toCaseFolded().startsWith(key)) {
            return i;
        }
    }
    for (int i = 0; i < m_keywords.size(); ++i) {
        if (m_keywords[i].toCaseFolded() > key) {
            return i;
        }
    }
    return static_cast<int>(m_keywords.size()) - 1;
}

} // namespace help
