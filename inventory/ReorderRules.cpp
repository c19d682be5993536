#include "inventory/ReorderRules.h"

#include "components/basic/Numbers.h"
#include "inventory/RecordRules.h"
#include "shell/rules/InventoryLayout.h"

#include <array>
#include <numeric>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using spread::CellRange;

namespace pelkin {

namespace {

// Paints `color` over every cell of the sheet below the header row. Cells of that colour keep
// their format, and the parts of the sheet holding none but them are left as they are (shared
// with the copies of the list).
void paintAll(spread::Sheet &sheet, spread::BgrColor color)
{
    sheet.setBackColor(CellRange{1, 1, sheet.maxCols(), sheet.maxRows()}, color);
}

// What cellValue() gives for rows 0..last of column `col`, read in one walk down the column.
std::vector<double> columnValues(const spread::Sheet &sheet, int col, int last)
{
    std::vector<double> values(size_t(std::max(last, 0)) + 1, 0.0);
    sheet.forEachNumber(col, 1, last, [&](int row, const spread::Sheet::ReadNumber &c) {
        values[size_t(row)] = c.ok ? c.value : inventory::leadingValue(sheet.text(col, row));
    });
    return values;
}

// Marks the in-stock cells of column `col` that read 0 or less (a text by its leading number) and
// are not marked yet, skipping the empty ones left in the normal colour.
void markZeroStockColumn(spread::Sheet &sheet, int col)
{
    // The rows to mark found in one walk down the column, then marked in one go, run by run.
    std::vector<int> marked;
    sheet.forEachNumber(col, 1, sheet.lastDataRow(), [&](int row, const spread::Sheet::ReadNumber &c) {
        if ((c.empty && c.back == inventory::kNormalColor) || c.back == inventory::kZeroStockColor) {
            return;
        }
        const double value = c.ok ? c.value : inventory::leadingValue(sheet.text(col, row));
        if (value <= 0) {
            marked.push_back(row);
        }
    });
    std::vector<CellRange> runs;
    for (size_t i = 0; i < marked.size();) {
        size_t end = i + 1;
        while (end < marked.size() && marked[end] == marked[end - 1] + 1) {
            ++end;
        }
        runs.push_back(CellRange{col, marked[i], col, marked[end - 1]});
        i = end;
    }
    sheet.setBackColor(runs, inventory::kZeroStockColor);
}
} // namespace

bool needsReorder(const spread::Sheet &sheet, int row)
{
    const double inStock = basic::roundHalfEven(cellValue(sheet, inventory::InStock, row));
    const double level = basic::roundHalfEven(cellValue(sheet, inventory::ReOrderLevel, row));
    return inStock < level;
}

std::vector<bool> rowsToReorder(const spread::Sheet &sheet)
{
    const int last = sheet.lastDataRow();
    const std::vector<double> inStock = columnValues(sheet, inventory::InStock, last);
    const std::vector<double> level = columnValues(sheet, inventory::ReOrderLevel, last);
    std::vector<bool> chosen(inStock.size());
    for (size_t row = 1; row < chosen.size(); ++row) {
        chosen[row] = basic::roundHalfEven(inStock[row]) < basic::roundHalfEven(level[row]);
    }
    return chosen;
}

std::vector<bool> rowsOfProductLine(const spread::Sheet &sheet, const QString &line)
{
    const int last = sheet.lastDataRow();
    std::vector<bool> chosen(size_t(std::max(last, 0)) + 1);
    if (line.isEmpty()) {
        return chosen;
    }
    sheet.forEachText(inventory::ProductLine, 1, last,
                      [&](int row, QStringView text) { chosen[size_t(row)] = text == line; });
    return chosen;
}

void SelectNone(spread::Sheet &sheet)
{
    // Every cell white: the stock cells marked then are the non-empty ones of 0 or less.
    paintAll(sheet, inventory::kNormalColor);
    markZeroStockColumn(sheet, inventory::InStock);
}

int highlightRows(spread::Sheet &sheet, const std::function<bool(int row)> &pick)
{
    const int last = sheet.lastDataRow();
    std::vector<CellRange> runs;
    int runStart = 0;
    for (int row = 1; row <= last + 1; ++row) {
        const bool chosen = row <= last && pick(row);
        if (chosen && runStart == 0) {
            runStart = row;
        } else if (!chosen && runStart != 0) {
            runs.push_back(CellRange{1, runStart, sheet.maxCols(), row - 1});
            runStart = 0;
        }
    }
    sheet.setBackColor(runs, inventory::kHighlightColor);
    return runs.empty() ? 0 : runs.front().row1;
}

void zeroStockPass(spread::Sheet &sheet)
{
    markZeroStockColumn(sheet, inventory::InStock);
}

int highlightAllToReorder(spread::Sheet &sheet)
{
    // The zero-stock marks SelectNone() makes are left to zeroStockPass(), which makes each of them
    // after the highlighting: the stock column is read and marked once.
    paintAll(sheet, inventory::kNormalColor);
    const std::vector<bool> reorder = rowsToReorder(sheet);
    const int first = highlightRows(sheet, [&reorder](int row) { return reorder[size_t(row)]; });
    zeroStockPass(sheet);
    return first;
}

bool isHighlighted(const spread::Sheet &sheet, int row)
{
    return sheet.backColor(inventory::PartNumber, row) == inventory::kHighlightColor;
}

// --- The items-to-reorder list ---

namespace {

// The list's order: by product line, ascending.
const spread::SortKey kListOrder{1, true};

struct ListColumn {
    int source;
    const char16_t *header;
    double width;
    spread::CellType type;
    qint64 minimum;
};

const std::array<ListColumn, kListColumns> &listColumns()
{
    static const std::array<ListColumn, kListColumns> columns{{
        {inventory::ProductLine, u"ProductLine", 10.38, spread::CellType::Text, 0},
        {inventory::PartNumber, u"PartNumber", 10, spread::CellType::Text, 0},
        {inventory::Description, u"Description", 24.37, spread::CellType::Text, 0},
        {inventory::Location, u"Location", 11.25, spread::CellType::Text, 0},
        {inventory::Cost, u"Cost", 11, spread::CellType::Text, 0},
        {inventory::InStock, u"InStock", 14.13, spread::CellType::Integer, -99999999},
        {inventory::ReOrderLevel, u"ReOrderLevel", 14.5, spread::CellType::Integer, 0},
        {inventory::ReOrderQuantity, u"ReOrderQuantity", 12.88, spread::CellType::Integer, 0},
        {inventory::WhereOrdered1, u"WhereOrdered1", 13, spread::CellType::Text, 0},
        {inventory::VendorID1, u"1VendorID", 13, spread::CellType::Text, 0},
        {inventory::WhereOrdered2, u"WhereOrdered2", 13.75, spread::CellType::Text, 0},
        {inventory::VendorID2, u"2VendorID", 10, spread::CellType::Text, 0},
    }};
    return columns;
}

void formatListRows(spread::Sheet &list, int firstRow)
{
    const int last = list.maxRows();
    if (firstRow > last) {
        return;
    }
    spread::TextSettings text;
    text.maxLength = kTextCellLength;
    for (int c = 1; c <= kListColumns; ++c) {
        const ListColumn &col = listColumns()[size_t(c - 1)];
        const CellRange rows{c, firstRow, c, last};
        list.setCellType(rows, col.type);
        if (col.type == spread::CellType::Integer) {
            list.setIntegerSettings(rows, {col.minimum, 99999999});
        } else {
            list.setTextSettings(rows, text);
        }
        // Figures stand right-aligned, the cost (kept as the grid shows it) among them.
        if (col.type == spread::CellType::Integer || col.source == inventory::Cost) {
            list.setHAlign(rows, spread::HAlign::Right);
        }
    }
}

} // namespace

int listSourceColumn(int listColumn)
{
    return listColumn >= 1 && listColumn <= kListColumns ? listColumns()[size_t(listColumn - 1)].source : 0;
}

void setupItemsList(spread::Sheet &list)
{
    list.setMaxCols(kListColumns);
    list.setMaxRows(kListRows);
    for (int c = 1; c <= kListColumns; ++c) {
        const ListColumn &col = listColumns()[size_t(c - 1)];
        list.setText(c, 0, QString::fromUtf16(col.header));
        list.setColumnWidth(c, col.width);
    }
    formatListRows(list, 1);
}

int copyHighlightedRecords(const spread::Sheet &grid, spread::Sheet &list, bool grouped,
                           std::vector<int> *listed)
{
    std::vector<int> rows =
        grid.rowsWithBackColor(inventory::PartNumber, 1, grid.lastDataRow(), inventory::kHighlightColor);
    const int next = list.lastDataRow() + 1;
    if (listed) {
        listed->resize(size_t(next - 1) + rows.size());
        std::iota(listed->begin(), listed->end(), 1);
    }
    if (rows.empty()) {
        return 0;
    }
    const int needed = next + int(rows.size()) - 1;
    if (needed > list.maxRows()) {
        // A long order list grows instead of dropping records, by whole steps of kListRows rows.
        const int from = list.maxRows() + 1;
        const int steps = (needed - list.maxRows() + kListRows - 1) / kListRows;
        list.setMaxRows(list.maxRows() + steps * kListRows);
        formatListRows(list, from);
    }
    // Where each record goes, counted from `next`: in grid order, or grouped by product line as the
    // list holds them (a number may read otherwise once shown), from that column copied first.
    std::vector<int> places;
    int firstColumn = 1;
    if (grouped && rows.size() > 1) {
        list.copyShownTexts(1, next, grid, listSourceColumn(1), rows);
        firstColumn = 2;
        std::vector<int> added(rows.size());
        std::iota(added.begin(), added.end(), next);
        const std::vector<int> order = list.rowsInSortOrder(added, kListOrder);
        if (order != added) {
            places.resize(rows.size());
            for (size_t i = 0; i < order.size(); ++i) {
                places[size_t(order[i] - next)] = int(i);
            }
            // The column copied put in that order where it stands: its rows' cells differ only in
            // what they hold, and moving them costs less than reading the grid again.
            list.arrangeRows(1, next, order);
        }
    }
    for (size_t i = 0; listed && i < places.size(); ++i) {
        (*listed)[size_t(next - 1) + i] = next + places[i];
    }
    // What the grid shows in the highlighted rows, each cell made when it is first wanted (shown,
    // printed, sorted, measured): a list of many records costs what is looked at.
    std::vector<spread::Sheet::ShownColumn> columns;
    for (int c = firstColumn; c <= kListColumns; ++c) {
        columns.push_back({c, listSourceColumn(c)});
    }
    list.copyShownColumnsWhenRead(columns, next, grid, rows, places);
    return int(rows.size());
}

void markListZeroStock(spread::Sheet &list)
{
    markZeroStockColumn(list, kListInStock);
}

void sortItemsList(spread::Sheet &list)
{
    if (list.lastDataRow() < 2) {
        return;
    }
    list.sortRows(CellRange{1, 1, list.maxCols(), list.lastDataRow()}, {kListOrder});
}

} // namespace pelkin
