#pragma once

#include <QList>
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

// The number format of a numeric record column: decimals (Cost, MSRP, Margin%, RetailPrice) or
// whole numbers (InStock, ReOrderLevel, ReOrderQuantity). Decimal columns show the thousands
// separator ",", the decimal point "." and no currency symbol; all numeric columns are
// right-aligned. Every other column holds text.
struct NumberFormat {
    Column column;
    bool whole;      // whole numbers, else decimals
    int decimals;    // of a decimal column
    QString minimum; // as text: "0.00", "-99999999"
    QString maximum;
};

// The numeric columns, in the order the price-list editor gives them their formats.
const QList<NumberFormat> &numberFormats();

// The demo price list shipped in the program folder, and its four product lines. A price list
// whose path ends in exactly these nine characters is the demo list.
inline constexpr char16_t kDemoFileName[] = u"VDemo.VSF";
bool isDemoFile(const QString &path);
const QStringList &demoProductLines();

// The number a cell's text begins with: leading blanks skipped, then an optional sign, digits
// (a "," between digits is a thousands separator: "1,234.50" is 1234.5) and a decimal part. An
// empty text, or one that does not begin with a number, counts as 0.
double leadingValue(const QString &text);

} // namespace inventory
