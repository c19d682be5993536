/*
 * Keeps one record per settings file, keyed by path: the disk copy, a current copy with unwritten
 * changes laid over it, and the list of those changes. Every lookup compares the file's stamp and
 * re-reads it when it differs, replaying the pending changes. setValue and remove change only
 * memory; writePending rewrites each file that has pending changes, renaming a damaged file aside
 * first and refusing an unreadable one.
 */
#include "shell/common/SettingsStore.h"

#include "components/files/FileReading.h"
#include "components/files/FileWriting.h"
#include "components/files/SystemError.h"
#include "shell/common/AppContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;

SettingsStore &SettingsStore::instance()
{
    static SettingsStore store;
    return store;
}

// operator[] makes the record on first use, and refresh runs on every lookup, so reads never lag
// the disk.
SettingsStore::File &SettingsStore::file(const QString &appName)
{
    const QString path = AppContext::instance().settingsFile(appName);
    File &f = m_files[path];
    f.path = path;
    refresh(f);
    return f;
}

SettingsStore::Stamp SettingsStore::stampOf(const QString &path)
{
    struct stat st {};
    // When stat fails the stamp keeps exists false and its other fields at their defaults, so a
    // file that stays absent compares equal and is not re-read.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    // Modification time in nanoseconds: 5 s and 250 ns give 5000000250.
    return {true, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void SettingsStore::refresh(File &f)
{
    const Stamp now = stampOf(f.path);
    // Re-read only on first use or when device, inode, size or time differ.
    if (f.read && now == f.stamp) {
        return;
    }
    f.read = true;
    f.stamp = now;
    f.problem.clear();
    f.disk = {};
    f.state = State::Missing;
    if (now.exists) {
        const files::ReadResult r = files::readRegularFile(f.path, files::IniDocument::MaxSize);
        switch (r.status) {
        case files::ReadStatus::Ok:
            if (auto doc = files::IniDocument::parse(r.bytes, &f.problem)) {
                f.disk = std::move(*doc);
                f.state = State::Good;
            } else {
                f.state = State::Damaged;
            }
            break;
        case files::ReadStatus::Missing: break;
        case files::ReadStatus::TooLarge:
            f.state = State::Damaged;
            f.problem = u"The file is too large for settings."_s;
            break;
        // Not a regular file, or a read error: the system's reason is kept, and write refuses this
        // file.
        case files::ReadStatus::NotRegular:
        case files::ReadStatus::Failed:
            f.state = State::Unreadable;
            f.problem = r.reason;
            break;
        }
    }
    // Changes not written yet stay on top of what the disk holds now.
    f.current = f.disk;
    // Changes are replayed in the order made, so a later set or remove of the same key wins.
    for (const Change &c : f.pending) {
        if (c.remove) {
            f.current.remove(c.section, c.key);
        } else {
            f.current.setValue(c.section, c.key, c.value);
        }
    }
}

QString SettingsStore::value(const QString &appName, const QString &section, const QString &key)
{
    return file(appName).current.value(section, key).value_or(QString());
}

// current changes at once so the next read sees the value; pending keeps the change for the write
// and for replay after a re-read.
void SettingsStore::change(const QString &appName, Change c)
{
    File &f = file(appName);
    if (c.remove) {
        f.current.remove(c.section, c.key);
    } else {
        f.current.setValue(c.section, c.key, c.value);
    }
    f.pending.push_back(std::move(c));
}

void SettingsStore::setValue(const QString &appName, const QString &section, const QString &key,
                             const QString &value)
{
    change(appName, {section, key, value, false});
}

void SettingsStore::remove(const QString &appName, const QString &section, const QString &key)
{
    change(appName, {section, key, {}, true});
}

bool SettingsStore::setAside(File &f, Trouble *trouble)
{
    *trouble = {f.path, true, f.problem, {}, {}};
    // The name is the path plus ".damaged-" and today's date; when that is taken, even by a
    // dangling link, "-2", "-3" and so on are tried.
    const QString stem = f.path + u".damaged-"_s + AppContext::instance().today().toString(u"yyyy-MM-dd"_s);
    QString target = stem;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
        target = stem + u'-' + QString::number(n);
    }
    if (::rename(QFile::encodeName(f.path).constData(), QFile::encodeName(target).constData()) != 0) {
        trouble->reason = files::systemErrorText(errno);
        return false;
    }
    trouble->keptAs = target;
    // Re-reading the now-absent path leaves the record Missing, so current is rebuilt from the
    // pending changes alone and the new file holds only them.
    f.read = false;
    refresh(f);
    return true;
}

bool SettingsStore::write(File &f, Trouble *failure, std::vector<Trouble> *notices)
{
    refresh(f);
    // Only a good file is skipped when nothing differs; a missing one is still written.
    if (f.state == State::Good && f.current == f.disk) {
        // The file holds every value already: it stays as it is, unwritten.
        f.pending.clear();
        return true;
    }
    // On failure the pending changes are dropped and current returns to the disk copy, so reads
    // match the unchanged file.
    const auto fail = [&](Trouble trouble) {
        *failure = std::move(trouble);
        f.pending.clear();
        f.current = f.disk;
        return false;
    };
    if (f.state == State::Unreadable) {
        return fail({f.path, false, {}, {}, f.problem});
    }
    if (f.state == State::Damaged) {
        Trouble kept;
        if (!setAside(f, &kept)) {
            return fail(kept);
        }
        notices->push_back(kept);
    }
    QDir().mkpath(QFileInfo(f.path).absolutePath());
    QString reason;
    if (!files::writeFileAtomically(f.path, f.current.toText(), &reason)) {
        return fail({f.path, false, {}, {}, reason});
    }
    f.pending.clear();
    f.disk = f.current;
    f.state = State::Good;
    f.stamp = stampOf(f.path);
    return true;
}

bool SettingsStore::writePending(Trouble *failure, std::vector<Trouble> *notices)
{
    bool ok = true;
    for (auto &[path, f] : m_files) {
        if (f.pending.empty()) {
            continue;
        }
        Trouble trouble;
        // Only the first failing file's trouble is reported; later files are still written.
        if (!write(f, &trouble, notices) && ok) {
            ok = false;
            *failure = std::move(trouble);
        }
    }
    return ok;
}

bool SettingsStore::checkFile(const QString &appName, Trouble *trouble)
{
    File &f = file(appName);
    if (f.state == State::Damaged) {
        // True either way; keptAs in trouble is empty when the rename failed.
        setAside(f, trouble);
        return true;
    }
    if (f.state == State::Unreadable) {
        *trouble = {f.path, false, {}, {}, f.problem};
        return true;
    }
    return false;
}

void SettingsStore::reset()
{
    // Pending changes are dropped without being written.
    m_files.clear();
    m_commandDepth = 0;
}
