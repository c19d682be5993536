#include "shell/common/Registry.h"

#include "shell/common/AppContext.h"

#include <QSettings>

namespace {

QString settingsKey(const Registry &r)
{
    // Sections and keys are addressed as "section/key" in the store's INI file.
    return r.Section + u'/' + r.Key;
}

} // namespace

void Registry::RegGet()
{
    QSettings store(AppContext::instance().settingsFile(Appname), QSettings::IniFormat);
    Setting = store.value(settingsKey(*this)).toString();
}

void Registry::RegSave()
{
    QSettings store(AppContext::instance().settingsFile(Appname), QSettings::IniFormat);
    store.setValue(settingsKey(*this), Setting);
    store.sync();
}

void Registry::RegDel()
{
    QSettings store(AppContext::instance().settingsFile(Appname), QSettings::IniFormat);
    store.remove(settingsKey(*this));
    store.sync();
}
