#pragma once

#include <QString>
#include <QStringList>

// The inventory column layout: what row 0 of an inventory source file holds and where each
// record's values stand. The price-list editor writes it and the quote windows read it; both name
// the columns through these constants, never by bare numbers.
namespace inventory {

enum Column : int {
    ProductLine = 1,
    PartNumber = 2,
    Description = 3,
    Warrenty = 4,
    Capacity = 5,
    Location = 6,
    HowInventoried = 7,
    Cost = 8,
    MSRP = 9,
    InStock = 10,
    ReOrderLevel = 11,
    ReOrderQuantity = 12,
    WhereOrdered1 = 13,
    VendorID1 = 14,
    WhereOrdered2 = 15,
    VendorID2 = 16,
    MarginPercent = 17,
    RetailPrice = 18,
};

// The number of columns of the layout.
inline constexpr int kColumnCount = 18;

// Back colours of record cells (0x00BBGGRR).
inline constexpr unsigned kZeroStockColor = 0xFF80FF; // pink: InStock of 0 or less
inline constexpr unsigned kNormalColor = 0xFFFFFF;    // white
inline constexpr unsigned kHighlightColor = 0xFFFF00; // cyan: a highlighted record row

// The 18 header texts of row 0, in column order.
const QStringList &headerTexts();

// The header text of one column (1 to 18).
QString headerText(int column);

// The retail-price formula of record row `row`: Cost / (1 - Margin% x 0.01), as
// "sum(H7/(1-(Q7*0.01)))" for row 7.
QString retailPriceFormula(int row);

// The column letter of a column number (1 is "A").
QString columnLetter(int column);

} // namespace inventory
