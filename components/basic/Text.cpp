#include "components/basic/Text.h"

namespace basic {

int compareBinary(const QString &a, const QString &b)
{
    // Character codes compared one by one: QString compares UTF-16 code units.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace basic
