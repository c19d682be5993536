#pragma once

// Inventory sheets made up for tests and benchmarks, in the 18-column layout of an inventory
// source file: the header row "ProductLine" .. "RetailPrice", one record per row from row 1, the
// columns' cell types, the retail-price formula in column 18 of every record row, and the pink
// mark on InStock cells of 0 or less. The same seed always gives the same sheet.

#include "components/spread/Sheet.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// The 18 header texts, columns 1 to 18.
QStringList inventoryHeaders();

// The retail-price formula of record row `row`, e.g. "sum(H7/(1-(Q7*0.01)))".
QString retailPriceFormula(int row);

inline constexpr spread::BgrColor kZeroStockPink = 0x00FF80FF;

// Makes `sheet` an inventory of `records` rows (18 columns; MaxRows is `records` plus 50 empty
// rows, as the record window leaves room to append).
void fillInventory(spread::Sheet &sheet, int records, quint32 seed = 1);

// Writes such an inventory as a sheet file; false with the reason in `error`.
bool writeInventoryFile(const QString &path, int records, quint32 seed = 1, QString *error = nullptr);

} // namespace testsupport
