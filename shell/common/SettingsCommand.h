#pragma once

#include <QString>

// A command that stores settings (a window's Save or OK, the program's end). What it stores goes
// to the disk in one write when it commits or ends, and a write that fails is told to the user
// once, in plain words, with the system's reason; the settings then stay as they were before the
// command. A command started while another runs joins it: the outer one writes and tells.
class SettingsCommand {
public:
    // `afterFailure` is added to the message of a failed write (what the window does about it).
    explicit SettingsCommand(QString afterFailure = {});
    ~SettingsCommand();
    SettingsCommand(const SettingsCommand &) = delete;
    SettingsCommand &operator=(const SettingsCommand &) = delete;

    // Writes what the command stored. False when it could not be written (the user has been told).
    bool commit();

    // Tells the user about a damaged or unreadable settings file found at the program's start;
    // a damaged file is kept aside first.
    static void checkAtStart(const QString &appName);

private:
    QString m_afterFailure;
    bool m_open = true;
    bool m_outer;
    bool m_result = true;
};
