/*
 * Builds the main window, giving it its object name and the program title from the shared
 * application context.
 */
#include "shell/frame/frmMain.h"

#include "shell/common/AppContext.h"

using namespace Qt::StringLiterals;

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(u"frmMain"_s);
    setWindowTitle(AppContext::instance().programTitle());
}
