#include "shell/common/Registry.h"

#include "shell/common/SettingsCommand.h"
#include "shell/common/SettingsStore.h"

void Registry::RegGet()
{
    Setting = SettingsStore::instance().value(Appname, Section, Key);
}

void Registry::RegSave()
{
    // On its own the save is a command of its own; inside a window's command it waits for it.
    SettingsCommand command;
    SettingsStore::instance().setValue(Appname, Section, Key, Setting);
    command.commit();
}

void Registry::RegDel()
{
    SettingsCommand command;
    SettingsStore::instance().remove(Appname, Section, Key);
    command.commit();
}
