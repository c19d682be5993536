/*
 * Keeps each category list in column 1 of a spread::Sheet, rows 1 to kListRows, with the sheet's
 * cells as the only state. add writes into the first empty row. Every removal blanks a cell and
 * then sorts, which moves empty cells after the names, so later adds and row-order reads see no
 * gaps. The lookups scan up to lastDataRow and return a row number, with 0 meaning none, because
 * row 0 is never a list row.
 */
#include "inventory/CategoryLists.h"

using namespace Qt::StringLiterals;
using spread::CellRange;

namespace pelkin::catagories {

namespace {

constexpr double kListWidth = 20;

// Removes the first name equal to `name` from `list` and closes the gap.
void removeExact(spread::Sheet &list, const QString &name)
{
    // findExact gives 0 when the name is absent, so nothing changes then. Otherwise the cell is
    // blanked and the sort closes the gap it leaves.
    if (const int row = findExact(list, name)) {
        list.setText(1, row, QString());
        sortList(list);
    }
}

} // namespace

const QStringList &defaultCatagories()
{
    static const QStringList names{u"Appliances"_s,
                                   u"Audio/Video"_s,
                                   u"Bath"_s,
                                   u"Cleaning Supplies"_s,
                                   u"Clothing"_s,
                                   u"Computer Hardware"_s,
                                   u"Computer Software"_s,
                                   u"Decoration & Art"_s,
                                   u"Electrical"_s,
                                   u"Electronics"_s,
                                   u"Emergency Supplies"_s,
                                   u"Furnishings"_s,
                                   u"Garage & Yard"_s,
                                   u"Hobbies & Crafts"_s,
                                   u"Jewelry & Valuables"_s,
                                   u"Kitchen"_s,
                                   u"Lumber"_s,
                                   u"Linens"_s,
                                   u"Medical"_s,
                                   u"Plumbing"_s,
                                   u"Office Equipment"_s,
                                   u"Sports & Recreation"_s,
                                   u"Vehicles"_s};
    return names;
}

void setupList(spread::Sheet &list)
{
    list.setMaxCols(1);
    list.setMaxRows(kListRows);
    list.setColumnWidth(1, kListWidth);
}

QStringList items(const spread::Sheet &list)
{
    QStringList names;
    const int last = list.lastDataRow();
    for (int row = 1; row <= last; ++row) {
        const QString name = list.text(1, row);
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    return names;
}

int firstEmptyRow(const spread::Sheet &list)
{
    // The scan stops at the list size or at the sheet's own row count, whichever is lower, so a
    // sheet not shaped by setupList counts as full at its last row.
    for (int row = 1; row <= kListRows && row <= list.maxRows(); ++row) {
        if (list.text(1, row).isEmpty()) {
            return row;
        }
    }
    return 0;
}

bool add(spread::Sheet &list, const QString &name)
{
    const int row = firstEmptyRow(list);
    if (row == 0) {
        return false;
    }
    list.setText(1, row, name);
    return true;
}

int findExact(const spread::Sheet &list, const QString &name)
{
    const int last = list.lastDataRow();
    for (int row = 1; row <= last; ++row) {
        if (list.text(1, row) == name) {
            return row;
        }
    }
    return 0;
}

int findNoCase(const spread::Sheet &list, const QString &name)
{
    const int last = list.lastDataRow();
    for (int row = 1; row <= last; ++row) {
        if (list.text(1, row).compare(name, Qt::CaseInsensitive) == 0) {
            return row;
        }
    }
    return 0;
}

void sortList(spread::Sheet &list)
{
    list.sortRows(CellRange{1, 1, 1, kListRows}, {spread::SortKey{1, true}});
}

void clearList(spread::Sheet &list)
{
    // The range reaches maxCols and maxRows rather than kListRows, so every cell of the sheet is
    // emptied. The true argument clears formats as well as texts.
    list.clear(CellRange{1, 1, list.maxCols(), list.maxRows()}, true);
}

void moveItem(spread::Sheet &source, int row, spread::Sheet &target)
{
    const QString name = source.text(1, row);
    if (name.isEmpty()) {
        return;
    }
    // The equal name is taken out of target first, so it never stands there twice, and its row is
    // free for the add. Source is blanked before add, so with a full target the name ends in
    // neither list.
    removeExact(target, name);
    source.setText(1, row, QString());
    add(target, name);
    source.setColumnWidth(1, kListWidth);
    target.setColumnWidth(1, kListWidth);
    sortList(target);
    sortList(source);
}

void moveAll(spread::Sheet &source, spread::Sheet &target)
{
    // The first pass takes every source name out of target before any is added, so rows freed by
    // duplicates are free for the adds.
    for (int row = 1; row <= kListRows; ++row) {
        const QString name = source.text(1, row);
        if (!name.isEmpty()) {
            removeExact(target, name);
        }
    }
    // This loop stops at the first empty row, so only names above a gap are moved. A sorted source
    // has no gap.
    for (int row = 1; row <= kListRows; ++row) {
        const QString name = source.text(1, row);
        if (name.isEmpty()) {
            break;
        }
        add(target, name);
    }
    clearList(source);
    source.setColumnWidth(1, kListWidth);
    target.setColumnWidth(1, kListWidth);
    sortList(target);
}

} // namespace pelkin::catagories
