#include "inventory/PelkinProgram.h"

#include "components/help/Help.h"
#include "inventory/frmAbout.h"
#include "inventory/frmCatagories.h"
#include "inventory/frmHighlightedItems.h"
#include "inventory/frmInvDetail.h"
#include "inventory/frmPLReOrder.h"
#include "inventory/frmPelkin.h"
#include "inventory/frmSplash.h"
#include "shell/common/AppContext.h"
#include "shell/common/OwnedWindow.h"
#include "shell/common/ProgramPicture.h"
#include "shell/common/SettingsCommand.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace PelkinProgram {

namespace {
// The main window while it is open.
QPointer<frmPelkin> &mainForm()
{
    static QPointer<frmPelkin> form;
    return form;
}
} // namespace

frmPelkin *MainForm()
{
    return mainForm().data();
}

void Main()
{
    // A damaged settings file is told and kept aside before anything reads the settings.
    SettingsCommand::checkAtStart(AppContext::instance().programTitle());
    mainForm() = new frmPelkin();
    // The record window belongs to it and stays above it (docs/windows.md).
    ownedwindows::setMainWindow(mainForm());
    // Closing the main window ends its life; the program runs on while other windows are shown.
    mainForm()->setAttribute(Qt::WA_DeleteOnClose);
    mainForm()->Form_Load();
    mainForm()->showMaximized();
    pelkin::frmSplash::showAtStart();
}

void Shutdown()
{
    pelkin::frmSplash::discard();
    pelkin::frmAbout::discard();
    frmPLReOrder::discard();
    frmHighlightedItems::discard();
    frmInvDetail::discard();
    frmCatagories::discard();
    help::closeHelp();
    delete mainForm().data();
}

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Pelkin"_s);
    QApplication::setWindowIcon(QIcon(programPicture(64, u"P"_s, QColor(0, 112, 96))));
    AppContext::instance().start(u"Pelkin"_s);
    Main();
    // The program ends when the last window it shows has closed; windows loaded hidden to read
    // their lists do not keep it running.
    const int rc = QApplication::exec();
    Shutdown();
    return rc;
}

} // namespace PelkinProgram
