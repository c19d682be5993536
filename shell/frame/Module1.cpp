#include "shell/frame/Module1.h"

#include "shell/common/AppContext.h"
#include "shell/frame/frmMain.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace Module1 {

namespace {
std::unique_ptr<frmMain> g_mainForm;
} // namespace

frmMain *MainForm()
{
    return g_mainForm.get();
}

void Main()
{
    g_mainForm = std::make_unique<frmMain>();
    g_mainForm->showMaximized();
}

void Shutdown()
{
    g_mainForm.reset();
}

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Varnol"_s);
    AppContext::instance().start(u"Varnol"_s);
    Main();
    const int rc = QApplication::exec();
    Shutdown();
    return rc;
}

} // namespace Module1
