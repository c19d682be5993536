/*
 * Wraps the store's command depth: each command raises it when made and lowers it on commit. Only
 * a command that found no other running writes the pending changes and tells the user about
 * damaged, unkept or unwritable files. Messages use CRLF breaks and native path separators.
 */
#include "shell/common/SettingsCommand.h"

#include "components/ui/Dialogs.h"
#include "shell/common/AppContext.h"
#include "shell/common/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// On Windows "C:/x/y.ini" is shown as "C:\x\y.ini"; elsewhere the path is unchanged.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A sentence from the system's reason: "No space left on device."
QString sentence(QString text)
{
    // An empty reason stays empty; "No space left on device" gains a full stop, and a reason
    // already ending in one is left alone.
    if (!text.isEmpty() && !text.endsWith(u'.')) {
        text += u'.';
    }
    return text;
}

void tellDamaged(const SettingsStore::Trouble &t)
{
    const QString program = AppContext::instance().programTitle();
    QString text = u"The settings file\r\n"_s + shown(t.file) + u"\r\nis damaged and cannot be read: "_s +
                   sentence(t.problem) + u"\r\n\r\n"_s;
    // The kept file sits in the settings folder, so only its file name is given.
    if (!t.keptAs.isEmpty()) {
        text += u"It was kept as "_s + QFileInfo(t.keptAs).fileName() + u" in the same folder, and "_s +
                program + u" starts with empty settings."_s;
    } else {
        text += u"It could not be kept aside: "_s + sentence(t.reason) + u" "_s + program +
                u" starts with empty settings and cannot save settings until the file is moved away."_s;
    }
    ui::msgBox(text, ui::Buttons::OK, ui::Icon::Exclamation);
}

void tellUnreadable(const SettingsStore::Trouble &t)
{
    const QString program = AppContext::instance().programTitle();
    ui::msgBox(u"The settings file\r\n"_s + shown(t.file) + u"\r\ncannot be read: "_s + sentence(t.reason) +
                   u"\r\n\r\n"_s + program +
                   u" starts with empty settings and cannot save settings until the file can be read."_s,
               ui::Buttons::OK, ui::Icon::Exclamation);
}

} // namespace

// m_outer must be read before beginCommand raises the depth; read after it, every command would
// see one running and none would write.
SettingsCommand::SettingsCommand(QString afterFailure)
    : m_afterFailure(std::move(afterFailure)), m_outer(!SettingsStore::instance().inCommand())
{
    SettingsStore::instance().beginCommand();
}

SettingsCommand::~SettingsCommand()
{
    // A command still open when it goes out of scope commits here, so its changes are written
    // without an explicit commit.
    if (m_open) {
        commit();
    }
}

bool SettingsCommand::commit()
{
    if (!m_open) {
        return m_result;
    }
    // A second commit returns the first result without lowering the depth again.
    m_open = false;
    SettingsStore &store = SettingsStore::instance();
    store.endCommand();
    // A joined command writes nothing; its result stays true and the outer command reports.
    if (!m_outer) {
        return m_result;
    }
    SettingsStore::Trouble failure;
    std::vector<SettingsStore::Trouble> notices;
    m_result = store.writePending(&failure, &notices);
    for (const SettingsStore::Trouble &t : notices) {
        tellDamaged(t);
    }
    // A damaged file that could not be renamed aside arrives with keptAs empty, so tellDamaged
    // gives the message that it could not be kept.
    if (!m_result && failure.damaged) {
        tellDamaged(failure); // it says that nothing can be saved until the file is moved away
    } else if (!m_result) {
        QString text = u"Your settings could not be saved in the file\r\n"_s + shown(failure.file) +
                       u"\r\n\r\n"_s + sentence(failure.reason) +
                       u"\r\n\r\nThe settings saved before are unchanged."_s;
        if (!m_afterFailure.isEmpty()) {
            text += u' ' + m_afterFailure;
        }
        ui::msgBox(text, ui::Buttons::OK, ui::Icon::Critical);
    }
    return m_result;
}

void SettingsCommand::checkAtStart(const QString &appName)
{
    SettingsStore::Trouble trouble;
    // False means the file is missing or good, and nothing is shown.
    if (!SettingsStore::instance().checkFile(appName, &trouble)) {
        return;
    }
    if (trouble.damaged) {
        tellDamaged(trouble);
    } else {
        tellUnreadable(trouble);
    }
}
