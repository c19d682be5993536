#pragma once

#include "components/files/IniDocument.h"

#include <QString>

#include <map>
#include <vector>

// The per-user settings store: one INI file per program (application name) in the settings
// folder. Values are read from the file as it is on the disk (another program's change is seen
// at the next read) and written by rewriting the whole file atomically, so a failed write leaves
// the file as it was. A file that cannot be read as settings is never written over: a damaged one
// is first kept aside under another name, one that cannot be read at all is left alone.
//
// Writes made while a SettingsCommand runs wait for its end and go to the disk together.
class SettingsStore final {
public:
    static SettingsStore &instance();

    // The stored value, "" when none is stored.
    QString value(const QString &appName, const QString &section, const QString &key);
    void setValue(const QString &appName, const QString &section, const QString &key, const QString &value);
    void remove(const QString &appName, const QString &section, const QString &key);

    // What went wrong with a settings file, for the user.
    struct Trouble {
        QString file;
        bool damaged = false;
        QString problem; // what is wrong with a damaged file
        QString keptAs;  // where a damaged file was kept aside, "" when it could not be
        QString reason;  // the system's reason a file could not be written, read or kept aside
    };

    // Writes every value stored since the last write. False when a file could not be written: its
    // changes are dropped and the file stays as it was. `notices` gets damaged files that were
    // kept aside on the way.
    bool writePending(Trouble *failure, std::vector<Trouble> *notices);

    // Looks at the settings file of `appName` before the program uses it: a damaged file is kept
    // aside (named after the day, "Varnol.ini.damaged-2026-12-14"); true with what happened in
    // `trouble` when the file was damaged or cannot be read.
    bool checkFile(const QString &appName, Trouble *trouble);

    // Commands that store settings; writes wait while one runs.
    void beginCommand() { ++m_commandDepth; }
    void endCommand() { --m_commandDepth; }
    bool inCommand() const { return m_commandDepth > 0; }

    // Forgets everything held in memory (a fresh program in the same process).
    void reset();

private:
    SettingsStore() = default;

    enum class State { Missing, Good, Damaged, Unreadable };
    struct Stamp {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };
    struct Change {
        QString section;
        QString key;
        QString value;
        bool remove = false;
    };
    struct File {
        QString path;
        Stamp stamp;
        bool read = false;
        State state = State::Missing;
        QString problem;
        files::IniDocument disk;    // as the file holds it
        files::IniDocument current; // with the changes not written yet
        std::vector<Change> pending;
    };

    File &file(const QString &appName);
    static Stamp stampOf(const QString &path);
    void refresh(File &f);
    void change(const QString &appName, Change c);
    bool setAside(File &f, Trouble *trouble);
    bool write(File &f, Trouble *failure, std::vector<Trouble> *notices);

    std::map<QString, File> m_files;
    int m_commandDepth = 0;
};
