/*
 * Finds a part number's first row in the back-order table by scanning from the front, so the
 * oldest row of a part wins.
 */
#include "shell/rules/BackOrders.h"

namespace backorders {

int find(const BackOrderTable &table, const QString &partNumber)
{
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].PartNumber == partNumber) {
            return int(i);
        }
    }
    return -1;
}

} // namespace backorders
