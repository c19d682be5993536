/*
 * Finds the program's shipped help folder and opens a keyword search there, returning the help
 * component's result.
 */
#include "inventory/PelkinHelp.h"

#include "components/help/Help.h"
#include "shell/common/AppContext.h"

using namespace Qt::StringLiterals;

namespace pelkin {

QString helpFolder()
{
    return AppContext::instance().shippedFile(u"help/pelkin"_s);
}

bool showHelp(const QString &keyword)
{
    return help::showKeywordSearch(helpFolder(), keyword);
}

} // namespace pelkin
