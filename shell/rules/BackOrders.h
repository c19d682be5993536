#pragma once

#include <QString>

#include <vector>

// The back-order table: one row for each quoted item that a sale could not deliver in full, kept
// for the whole run until an invoice lists the item. A sale adds its rows at the end; an invoice
// takes, for each of its items, the first row of the same part number and removes it. The table
// has no size limit.
struct BackOrderRow {
    QString PartNumber;
    // The quantity placed on back order: the shortfall of a partly available item, the quoted
    // quantity (the Qty cell's text) of an item with nothing in stock.
    QString OnOrder;
    // The quantity in stock before the sale (plain digits), " 0" for an item with nothing in stock.
    QString InStock;
    // The quote's RetailPrice text: the unit price.
    QString UnitPrice;
    // "Variance" for a partly available item, "" for one with nothing in stock.
    QString Variance;

    friend bool operator==(const BackOrderRow &, const BackOrderRow &) = default;
};

using BackOrderTable = std::vector<BackOrderRow>;

namespace backorders {

inline const QString kVariance = QStringLiteral("Variance");

// The position of the first row of `partNumber` (compared exactly), -1 when the table has none.
int find(const BackOrderTable &table, const QString &partNumber);

} // namespace backorders
