#include "inventory/frmPelkin.h"

#include "shell/common/AppContext.h"

using namespace Qt::StringLiterals;

frmPelkin::frmPelkin(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(u"frmPelkin"_s);
    setWindowTitle(AppContext::instance().programTitle());
}
