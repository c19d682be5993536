#include "components/files/FileReading.h"
#include "components/files/FileWriting.h"
#include "components/spell/SpellChecker.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

using namespace Qt::StringLiterals;

namespace spell {

namespace {

// The user's own words file holds one word a line, UTF-8; at most this much is read.
constexpr qint64 MaxUserWords = qint64(4) * 1024 * 1024;

class HunspellChecker final : public SpellChecker {
public:
    HunspellChecker(const QString &aff, const QString &dic, const QString &userWordsFile)
        : m_hunspell(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData()),
          m_userWordsFile(userWordsFile)
    {
        const QByteArray encoding = QByteArray(m_hunspell.get_dict_encoding().c_str()).toUpper();
        m_utf8 = encoding == "UTF-8" || encoding == "UTF8";
        if (!m_userWordsFile.isEmpty()) {
            const files::ReadResult read = files::readRegularFile(m_userWordsFile, MaxUserWords);
            if (read.ok()) {
                const QStringList words = QString::fromUtf8(read.bytes).split(u'\n', Qt::SkipEmptyParts);
                for (const QString &word : words) {
                    const QString w = word.trimmed();
                    if (!w.isEmpty()) {
                        m_userWords.append(w);
                        m_hunspell.add(encode(w));
                    }
                }
            }
        }
    }

    bool usable() const { return !m_hunspell.get_dict_encoding().empty(); }

    bool check(const QString &word) override
    {
        const auto known = m_known.constFind(word);
        if (known != m_known.cend()) {
            return *known;
        }
        const bool right = m_hunspell.spell(encode(word));
        m_known.insert(word, right);
        return right;
    }

    QStringList suggest(const QString &word) override
    {
        QStringList list;
        if (check(word)) {
            return list;
        }
        for (const std::string &s : m_hunspell.suggest(encode(word))) {
            list.append(decode(s));
        }
        return list;
    }

    void add(const QString &word) override
    {
        m_hunspell.add(encode(word));
        m_known.insert(word, true);
        if (m_userWordsFile.isEmpty() || m_userWords.contains(word)) {
            return;
        }
        m_userWords.append(word);
        // Kept for later runs; a word that cannot be written stays known for this run.
        files::writeFileAtomically(m_userWordsFile, (m_userWords.join(u'\n') + u'\n').toUtf8());
    }

private:
    std::string encode(const QString &word) const
    {
        return m_utf8 ? word.toStdString() : word.toLatin1().toStdString();
    }
    QString decode(const std::string &word) const
    {
        return m_utf8 ? QString::fromStdString(word) : QString::fromLatin1(word.c_str());
    }

    Hunspell m_hunspell;
    QString m_userWordsFile;
    QStringList m_userWords;
    QHash<QString, bool> m_known;
    bool m_utf8 = true;
};

} // namespace

std::unique_ptr<SpellChecker> openHunspell(const QString &language, const QString &userWordsFile,
                                           const QString &folder)
{
    const QStringList folders =
        folder.isEmpty()
            ? QStringList{u"/usr/share/hunspell"_s, u"/usr/share/myspell"_s, u"/usr/share/myspell/dicts"_s}
            : QStringList{folder};
    for (const QString &f : folders) {
        const QString aff = f + u'/' + language + u".aff"_s;
        const QString dic = f + u'/' + language + u".dic"_s;
        if (QFileInfo(aff).isFile() && QFileInfo(dic).isFile() && QFileInfo(aff).isReadable() &&
            QFileInfo(dic).isReadable()) {
            auto checker = std::make_unique<HunspellChecker>(aff, dic, userWordsFile);
            if (checker->usable()) {
                return checker;
            }
        }
    }
    return nullptr;
}

} // namespace spell
