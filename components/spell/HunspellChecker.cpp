#include "components/files/FileReading.h"
#include "components/files/FileWriting.h"
#include "components/spell/SpellChecker.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace spell {

namespace {

// The user's own words file holds one word a line, UTF-8; at most this much is read.
constexpr qint64 MaxUserWords = qint64(4) * 1024 * 1024;

// Words travel to and from Hunspell in its dictionary's encoding.
struct Encoding {
    bool utf8 = true;
    std::string encode(const QString &word) const
    {
        return utf8 ? word.toStdString() : word.toLatin1().toStdString();
    }
    QString decode(const std::string &word) const
    {
        return utf8 ? QString::fromStdString(word) : QString::fromLatin1(word.c_str());
    }
    QStringList suggestions(Hunspell &hunspell, const QString &word) const
    {
        QStringList list;
        for (const std::string &s : hunspell.suggest(encode(word))) {
            list.append(decode(s));
        }
        return list;
    }
};

// Works out suggestions ahead, on a thread of its own with a dictionary of its own (Hunspell is
// not shared between threads), opened when it is first needed. Suggestions take tens of
// milliseconds for most words: worked out while the user moves to F7 or reads a stop of the
// spelling check, they are there when asked for.
class SuggestionsAhead {
public:
    SuggestionsAhead(QByteArray aff, QByteArray dic, Encoding encoding, QStringList userWords)
        : m_aff(std::move(aff)), m_dic(std::move(dic)), m_encoding(encoding), m_added(std::move(userWords))
    {
    }
    ~SuggestionsAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    void prepare(const QString &word)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (word == m_working || m_ready.contains(word)) {
                return;
            }
            m_pending = word;
            if (!m_thread.joinable()) {
                m_thread = std::thread([this] { run(); });
            }
        }
        m_changed.notify_all();
    }

    // The suggestions for `word` when they are ready or being worked out (then waited for);
    // nothing when the word was not asked about ahead, or not yet started on.
    std::optional<QStringList> take(const QString &word)
    {
        std::unique_lock lock(m_mutex);
        if (m_pending == word) {
            m_pending.clear(); // the caller works them out as fast as this thread would
        }
        m_changed.wait(lock, [&] { return m_working != word; });
        const auto ready = m_ready.constFind(word);
        if (ready == m_ready.cend()) {
            return std::nullopt;
        }
        return *ready;
    }

    // A word the user made their own: suggestions change with it.
    void add(const QString &word)
    {
        const std::lock_guard lock(m_mutex);
        m_added.append(word);
        m_ready.clear();
    }

private:
    void run()
    {
        std::unique_ptr<Hunspell> hunspell;
        std::unique_lock lock(m_mutex);
        while (true) {
            m_changed.wait(lock, [&] { return m_stop || !m_pending.isEmpty(); });
            if (m_stop) {
                return;
            }
            const QString word = std::exchange(m_pending, QString());
            const QStringList added = std::exchange(m_added, QStringList());
            m_working = word;
            lock.unlock();
            if (!hunspell) {
                hunspell = std::make_unique<Hunspell>(m_aff.constData(), m_dic.constData());
            }
            for (const QString &w : added) {
                hunspell->add(m_encoding.encode(w));
            }
            const QStringList list = m_encoding.suggestions(*hunspell, word);
            lock.lock();
            if (m_ready.size() >= 256) {
                m_ready.clear();
            }
            if (m_added.isEmpty()) {
                m_ready.insert(word, list);
            }
            m_working.clear();
            m_changed.notify_all();
        }
    }

    const QByteArray m_aff;
    const QByteArray m_dic;
    const Encoding m_encoding;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_pending;
    QString m_working;
    QStringList m_added;
    QHash<QString, QStringList> m_ready;
    bool m_stop = false;
    std::thread m_thread;
};

class HunspellChecker final : public SpellChecker {
public:
    HunspellChecker(const QString &aff, const QString &dic, const QString &userWordsFile)
        : m_hunspell(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData()),
          m_aff(QFile::encodeName(aff)), m_dic(QFile::encodeName(dic)), m_userWordsFile(userWordsFile)
    {
        const QByteArray encoding = QByteArray(m_hunspell.get_dict_encoding().c_str()).toUpper();
        m_encoding.utf8 = encoding == "UTF-8" || encoding == "UTF8";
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
        if (check(word)) {
            return {};
        }
        if (m_ahead) {
            if (auto ready = m_ahead->take(word)) {
                return *std::move(ready);
            }
        }
        return m_encoding.suggestions(m_hunspell, word);
    }

    void prepare(const QString &word) override
    {
        if (word.isEmpty() || check(word)) {
            return;
        }
        if (!m_ahead) {
            m_ahead = std::make_unique<SuggestionsAhead>(m_aff, m_dic, m_encoding, m_userWords);
        }
        m_ahead->prepare(word);
    }

    void add(const QString &word) override
    {
        m_hunspell.add(encode(word));
        if (m_ahead) {
            m_ahead->add(word);
        }
        m_known.insert(word, true);
        if (m_userWordsFile.isEmpty() || m_userWords.contains(word)) {
            return;
        }
        m_userWords.append(word);
        // Kept for later runs; a word that cannot be written stays known for this run.
        files::writeFileAtomically(m_userWordsFile, (m_userWords.join(u'\n') + u'\n').toUtf8());
    }

private:
    std::string encode(const QString &word) const { return m_encoding.encode(word); }

    Hunspell m_hunspell;
    QByteArray m_aff;
    QByteArray m_dic;
    QString m_userWordsFile;
    QStringList m_userWords;
    QHash<QString, bool> m_known;
    Encoding m_encoding;
    std::unique_ptr<SuggestionsAhead> m_ahead; // made at the first `prepare`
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
