#pragma once

#include "shell/common/Registry.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class ProgramState;

// What a running program knows of its surroundings: its title, its program folder, where its
// settings live, and the clock; and what it keeps for the whole run (the program state). Tests give
// each a temporary value.
class AppContext final {
public:
    static AppContext &instance();

    // Sets the program's title ("Varnol" or "Pelkin") and its folders. An empty programFolder
    // takes the folder of the executable, or the per-user data folder when that cannot be written.
    // From then on a write past the system's file-size limit fails with an error, as on a full
    // disk, instead of ending the program.
    void start(const QString &programTitle, const QString &programFolder = {});

    QString programTitle() const { return m_programTitle; }
    QString programFolder() const { return m_programFolder; }
    // A path in the program folder ("Data", "Forms/In1.vpr").
    QString programPath(const QString &relative) const;
    // A file shipped with the programs: in the program folder, else beside the executable.
    QString shippedFile(const QString &name) const;

    // The folder holding the settings store, one INI file per application name.
    void setSettingsFolder(const QString &folder) { m_settingsFolder = folder; }
    QString settingsFolder() const;
    QString settingsFile(const QString &appName) const;

    // The clock; a test can fix it.
    QDateTime now() const;
    QDate today() const { return now().date(); }
    void setFixedNow(const QDateTime &when) { m_fixedNow = when; }
    void clearFixedNow() { m_fixedNow.reset(); }

    // The program-wide settings object of one section, created on first use and shared by every
    // window that uses the section.
    Registry &sharedRegistry(const QString &objectName);

    // What the program keeps for the whole run outside any one window: the quote-window table,
    // the current inventory and the ports through which the windows reach each other.
    ProgramState &state() { return *m_state; }

    // Forgets every shared settings object, fixed value and the program state: a fresh program in
    // the same process.
    void reset();

    // The entry of `folder` named `name` in any letter case, or "" when there is none.
    static QString findEntryNoCase(const QString &folder, const QString &name);

private:
    AppContext();
    ~AppContext();

    QString m_programTitle;
    QString m_programFolder;
    QString m_settingsFolder;
    std::optional<QDateTime> m_fixedNow;
    std::map<QString, std::unique_ptr<Registry>> m_registries;
    std::unique_ptr<ProgramState> m_state;
};

// The program state of the running program (AppContext::instance().state()).
inline ProgramState &programState()
{
    return AppContext::instance().state();
}
