#include "shell/common/ProgramVersion.h"

using namespace Qt::StringLiterals;

namespace programversion {

QString versionText()
{
    return u"Version "_s + QString::number(Major) + u'.' + QString::number(Minor) + u'.' +
           QString::number(Revision);
}

} // namespace programversion
