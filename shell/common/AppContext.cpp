/*
 * Keeps one process-wide context, built on first use, that holds the program's title and folder,
 * where the settings live, the clock, the settings objects per section and the program state.
 * start() sets the title and folder and must run before programPath() or shippedFile() give usable
 * paths. reset() drops the shared settings objects, the fixed clock and the program state.
 */
#include "shell/common/AppContext.h"

#include "components/printing/PrintService.h"
#include "components/ui/Dialogs.h"
#include "shell/api/ProgramState.h"
#include "shell/common/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>

using namespace Qt::StringLiterals;

// The program state exists from construction, so state() works even before start().
AppContext::AppContext() : m_state(std::make_unique<ProgramState>()) {}

AppContext::~AppContext() = default;

AppContext &AppContext::instance()
{
    // A function-local static: made on the first call and kept until the program exits.
    static AppContext context;
    return context;
}

void AppContext::start(const QString &programTitle, const QString &programFolder)
{
    m_programTitle = programTitle;
    // A write past the system's limit on file sizes fails like one on a full disk: the error is
    // told and the work not yet saved stays, instead of the program ending at once.
    std::signal(SIGXFSZ, SIG_IGN);
    QString folder = programFolder;
    if (folder.isEmpty()) {
        folder = QCoreApplication::applicationDirPath();
        if (!QFileInfo(folder).isWritable()) {
            folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/varnol"_s;
        }
    }
    // mkpath's result is not checked; absolutePath() turns a relative folder such as "run" into
    // one under the current directory.
    QDir().mkpath(folder);
    m_programFolder = QDir(folder).absolutePath();
    ui::setProgramTitle(programTitle);
    printing::PrintService::instance().setFallbackFolder(programPath(u"Printed"_s));
}

QString AppContext::programPath(const QString &relative) const
{
    // With no start(), m_programFolder is empty and "Data" gives "/Data".
    return m_programFolder + u'/' + relative;
}

QString AppContext::shippedFile(const QString &name) const
{
    QString inFolder = programPath(name);
    if (QFileInfo::exists(inFolder)) {
        return inFolder;
    }
    // Returned even when no file exists there either.
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

QString AppContext::settingsFolder() const
{
    if (!m_settingsFolder.isEmpty()) {
        return m_settingsFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/varnol"_s;
}

QString AppContext::settingsFile(const QString &appName) const
{
    QString name = appName;
    // Slashes become underscores so the name stays one file: "Varnol/Prefs" gives
    // "Varnol_Prefs.ini".
    for (QChar &c : name) {
        if (c == u'/' || c == u'\\') {
            c = u'_';
        }
    }
    return settingsFolder() + u'/' + name + u".ini"_s;
}

QDateTime AppContext::now() const
{
    return m_fixedNow.value_or(QDateTime::currentDateTime());
}

Registry &AppContext::sharedRegistry(const QString &objectName)
{
    // operator[] inserts an empty slot on first use; the Registry lives behind a unique_ptr, so
    // references handed out stay valid until reset().
    auto &slot = m_registries[objectName];
    if (!slot) {
        slot = std::make_unique<Registry>();
    }
    return *slot;
}

void AppContext::reset()
{
    m_registries.clear();
    SettingsStore::instance().reset();
    m_fixedNow.reset();
    m_state->reset();
}

QString AppContext::findEntryNoCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (dir.exists(name)) {
        return name;
    }
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &e : entries) {
        // The first case-insensitive match in entryList order wins; hidden entries count.
        if (e.compare(name, Qt::CaseInsensitive) == 0) {
            return e;
        }
    }
    return {};
}
