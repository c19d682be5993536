#pragma once

// The order a sort puts rows in, worked out from the key cells alone: the cells themselves move
// afterwards, each once (SheetData::permuteRows), or, when only a few rows at the end are out of
// place (a record just added to a sorted list), by moving just those rows.

#include "components/spread/Scratch.h"
#include "components/spread/Sheet.h"

#include <QtGlobal>

#include <utility>
#include <vector>

namespace spread::detail {

struct SheetData;

struct SortPlan {
    enum Way { InOrder, Moves, Permutation };
    Way way = InOrder;
    // The last row that moves: rows below it stand where they belong.
    int row2 = 0;
    // Moves: each (from, to), rows counted from the first sorted row, applied in turn; a move
    // takes the row out and puts it back at `to`, the rows between shifting by one.
    std::vector<std::pair<int, int>> moves;
    // Permutation: the row that ends up i-th is row order[i].
    RowList order;
};

// How rows row1..row2 sort by `keys` (columns inside the sheet, formula values up to date):
// stable; empty key cells after every cell that holds something, whatever the direction; numbers
// by value and before texts in ascending order; texts by character code. The sheet remembers the
// rows as sorted (SheetData::sorted): the next sort by the same keys looks only at the rows whose
// keys changed since.
SortPlan planSort(SheetData &d, const std::vector<SortKey> &keys, int row1, int row2);

// The rows `rows` in the order a sort by `key` puts them in when they stand in that order: stable,
// compared as planSort() compares (key values up to date; rows outside the sheet read as empty).
std::vector<int> orderOfRows(const SheetData &d, const SortKey &key, const std::vector<int> &rows);

} // namespace spread::detail
