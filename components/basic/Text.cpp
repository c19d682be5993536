#include "components/basic/Text.h"

namespace basic {

int compareBinary(const QString &a, const QString &b)
{
    // QString compares UTF-16 code units one by one, which is the old binary comparison.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace basic
