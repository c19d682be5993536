#include "inventory/PelkinProgram.h"

#include "inventory/frmPelkin.h"
#include "shell/common/AppContext.h"
#include "shell/common/SettingsCommand.h"

#include <QApplication>

#include <memory>

using namespace Qt::StringLiterals;

namespace PelkinProgram {

namespace {
std::unique_ptr<frmPelkin> g_mainForm;
} // namespace

frmPelkin *MainForm()
{
    return g_mainForm.get();
}

void Main()
{
    // A damaged settings file is told and kept aside before anything reads the settings.
    SettingsCommand::checkAtStart(AppContext::instance().programTitle());
    g_mainForm = std::make_unique<frmPelkin>();
    g_mainForm->showMaximized();
}

void Shutdown()
{
    g_mainForm.reset();
}

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Pelkin"_s);
    AppContext::instance().start(u"Pelkin"_s);
    Main();
    const int rc = QApplication::exec();
    Shutdown();
    return rc;
}

} // namespace PelkinProgram
