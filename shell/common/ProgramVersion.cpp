#include "shell/common/ProgramVersion.h"

using namespace Qt::StringLiterals;

namespace programversion {

QString versionText()
{
    // Each number is appended whole, so a minor of 12 would give "Version 1.12.4".
    return u"Version "_s + QString::number(Major) + u'.' + QString::number(Minor) + u'.' +
           QString::number(Revision);
}

QString companyName()
{
    return u"Brantlow Software"_s;
}

QString legalWarning()
{
    return u"Warning: This program is protected by copyright law and international treaties. Unauthorized "
           "reproduction or distribution of this program, or any portion of it, may result in severe civil "
           "and criminal penalties."_s;
}

} // namespace programversion
