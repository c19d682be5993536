#pragma once

// The record rules of a price list: what keeps a sheet in the inventory column layout. Each works
// on the sheet alone, so the windows, the demo-list tool and the tests share them.
//
// A record row is a row whose ProductLine or PartNumber holds text; the records stand in rows 1 to
// the sheet's last data row.

#include "components/spread/Sheet.h"

#include <QString>
#include <QStringList>

namespace pelkin {

// Rows and columns of a new grid.
inline constexpr int kNewGridCols = 18;
inline constexpr int kNewGridRows = 2000;
// The most rows a grid holds.
inline constexpr int kMaxGridRows = 10000000;
// Text cells of a cleared grid hold at most this many characters.
inline constexpr int kTextCellLength = 60;

// The 18 header texts in row 0, then TemplateCellTypes. The record rows keep what they hold.
void TemplateHeaders(spread::Sheet &sheet);
// The number formats and right alignment of the numeric columns, for every row below the header
// (from `firstRow` on: rows above it keep theirs).
void TemplateCellTypes(spread::Sheet &sheet, int firstRow = 1);
// The retail-price formula of every record row, written where it is not already its own row's.
void CheckFormulas(spread::Sheet &sheet);
// Sorts rows 1 to the sheet's end by ProductLine, ascending, empty product lines last. Columns 1
// to 17 move; RetailPrice stays, and its formulas, each naming its own row, price what arrives.
void SS1Sort(spread::Sheet &sheet);
// The zero-stock mark of every record row's InStock cell: pink at 0 or less (empty counts as 0),
// white above 0.
void CheckZeroValues(spread::Sheet &sheet);
// The same for one row.
void markZeroStock(spread::Sheet &sheet, int row);

// The grid reset: every cell cleared, the header row included, and made a left-aligned text cell
// of at most 60 characters. The sheet keeps its size.
void clearGrid(spread::Sheet &sheet);

// The numeric value of a cell: its number, or the number its text begins with (0 when none).
double cellValue(const spread::Sheet &sheet, int col, int row);

// Whether `row` holds a record (ProductLine or PartNumber not empty).
bool isRecordRow(const spread::Sheet &sheet, int row);

// Writes a record's 17 field texts into columns 1 to 17 of `row` and its retail-price formula
// into column 18. `fields` holds the texts of columns 1 to 17 in order.
void writeRecord(spread::Sheet &sheet, int row, const QStringList &fields);

// The texts of columns 1 to 17 of `row`.
QStringList recordFields(const spread::Sheet &sheet, int row);

// --- Where the record window writes ---

// Rows the record window adds when the grid has no room below its last record.
inline constexpr int kGrowRows = 50;

enum class WriteWay { Overwrite, Append };
struct RecordTarget {
    WriteWay way = WriteWay::Overwrite;
    int row = 0; // 0: no row to write (the header row or no row was chosen)
};

// The row the record window's Save Changes writes:
// - with `currentPartNumber` (the part number it appended last) the first record row holding it
//   exactly, else the row after the last record;
// - otherwise, when not adding, the grid's current row (0 when that is the header row or none);
// - otherwise (adding) a new row after the last record.
RecordTarget recordTarget(const spread::Sheet &sheet, const QString &currentPartNumber, bool adding,
                          int currentRow);

// Grows the sheet so that the row after the last record, and `row`, lie inside it with a row to
// spare: by 50 rows when the last record stands in the sheet's last two rows, and up to `row`
// when that lies beyond. Returns whether it grew (the new rows then need their cell types).
bool makeRoomForRecord(spread::Sheet &sheet, int row = 0);

} // namespace pelkin
