#pragma once

#include "shell/common/AppContext.h"
#include "shell/common/Registry.h"

#include <QAbstractButton>

using namespace Qt::StringLiterals;

// A window's settings section, reached through the program-wide settings object of that section.
// The owning window's load step opens it (program title and section); later reads and writes set
// only the key and the value.
class SectionSettings {
public:
    explicit SectionSettings(const QString &objectName)
        : m_reg(AppContext::instance().sharedRegistry(objectName))
    {
    }
    // The load step's form: gives the object the program's title and `section`.
    SectionSettings(const QString &objectName, const QString &section) : SectionSettings(objectName)
    {
        m_reg.setAppname(AppContext::instance().programTitle());
        m_reg.setSection(section);
    }

    QString read(const QString &key)
    {
        m_reg.setKey(key);
        m_reg.RegGet();
        return m_reg.Setting;
    }
    void write(const QString &key, const QString &value)
    {
        m_reg.setKey(key);
        m_reg.setSetting(value);
        m_reg.RegSave();
    }

    // Yes/no values: "True" checks, "False" clears, any other value leaves the control as it is.
    static void applyYesNo(QAbstractButton *button, const QString &setting)
    {
        if (setting == u"True"_s) {
            button->setChecked(true);
        } else if (setting == u"False"_s) {
            button->setChecked(false);
        }
    }
    static QString yesNo(bool on) { return on ? u"True"_s : u"False"_s; }

private:
    Registry &m_reg;
};
