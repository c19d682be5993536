#pragma once

// The two category lists of the categories window: one column of up to 100 names from row 1,
// kept without gaps (a sort closes them up: names first, empty cells after).

#include "components/spread/Sheet.h"

#include <QString>
#include <QStringList>

namespace pelkin::catagories {

inline constexpr int kListRows = 100;

// The 23 default categories, in their own order.
const QStringList &defaultCatagories();

// Gives a sheet a list's shape: one column of 100 rows, width 20.
void setupList(spread::Sheet &list);
// The names of rows 1 to the last data row, in row order, empty texts left out.
QStringList items(const spread::Sheet &list);
// The lowest row whose text is empty, 0 when the list is full.
int firstEmptyRow(const spread::Sheet &list);
// Writes `name` into the first empty row; false (nothing written) when the list is full.
bool add(spread::Sheet &list, const QString &name);
// The first row holding exactly `name` (letter case counts), or without regard to letter case;
// 0 when none does.
int findExact(const spread::Sheet &list, const QString &name);
int findNoCase(const spread::Sheet &list, const QString &name);
// Sorts rows 1 to 100 ascending; empty cells end up after every name.
void sortList(spread::Sheet &list);
// Empties the list, contents and formats.
void clearList(spread::Sheet &list);

// Moves the name in `row` of `source` to `target`: an equal name in `target` is removed first, so
// it stands there once. A full target drops the name (it has left `source` already). Both lists
// end sorted.
void moveItem(spread::Sheet &source, int row, spread::Sheet &target);
// Moves every name of `source` to `target` the same way; `source` ends empty, `target` sorted.
void moveAll(spread::Sheet &source, spread::Sheet &target);

} // namespace pelkin::catagories
