/*
 * Tracks the newest living RecordGrid in a function-local static, which a destructor clears only
 * while it still points there.
 */
#include "inventory/RecordGrid.h"

namespace {

RecordGrid *&currentGrid()
{
    static RecordGrid *grid = nullptr;
    return grid;
}

} // namespace

RecordGrid::RecordGrid()
{
    currentGrid() = this;
}

RecordGrid::~RecordGrid()
{
    if (currentGrid() == this) {
        currentGrid() = nullptr;
    }
}

RecordGrid *RecordGrid::current()
{
    return currentGrid();
}
