#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace help {

struct HelpTopic {
    QString title;
    QString path; // absolute path of the HTML file
};

// The keyword index of a help folder: every keyword of every topic, sorted without regard to
// letter case, each with the topics that list it.
class HelpIndex {
public:
    // Reads the topics of `folder`; files that cannot be read are left out.
    void load(const QString &folder);

    bool isEmpty() const { return m_topics.isEmpty(); }
    const QList<HelpTopic> &topics() const { return m_topics; }
    const QStringList &keywords() const { return m_keywords; }
    // Topics listing keywords()[i], by title.
    QList<HelpTopic> topicsFor(int keywordIndex) const;
    // The contents topic: the folder's "index.html" (or ".htm", any letter case); -1 when there is
    // none.
    int contentsTopic() const;

    // The first keyword that begins with `partial` (letter case and surrounding blanks ignored);
    // when none does, the first keyword that sorts after it (the last when none does); -1 for an
    // empty index.
    int findPartial(const QString &partial) const;

private:
    QList<HelpTopic> m_topics;
    QStringList m_keywords;
    QList<QList<int>> m_keywordTopics;
};

} // namespace help
