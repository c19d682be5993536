#pragma once

#include <QString>

// The settings object: the address of one value in the per-user settings store (SettingsStore)
// and the value.
// All four properties start empty. Values are strings, stored exactly as given; an absent value
// reads as "".
class Registry {
public:
    QString Appname;
    QString Section;
    QString Key;
    QString Setting;

    void setAppname(const QString &sAppName) { Appname = sAppName; }
    void setSection(const QString &sSection) { Section = sSection; }
    void setKey(const QString &sKey) { Key = sKey; }
    void setSetting(const QString &sSetting) { Setting = sSetting; }

    // Setting = the stored value, "" when none is stored.
    void RegGet();
    // Stores Setting, creating the section and key when needed; an empty Setting is stored as an
    // empty value. Inside a SettingsCommand the value is written with the command's others; on its
    // own it is written at once. A write that fails is told to the user and stores nothing.
    void RegSave();
    // Deletes the value; deleting a value that is not there does nothing. Written as RegSave.
    void RegDel();
};
