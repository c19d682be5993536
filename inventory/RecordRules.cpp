/*
 * Keeps a spread::Sheet in the inventory column layout: header texts, per-column number formats,
 * retail-price formulas, sorting by product line, zero-stock colouring and a full reset. Records
 * are the texts of columns 1 to RetailPrice-1. writeRecord pairs them with a RetailPrice formula
 * built from inventory::retailPriceFormula for that row. recordTarget picks the row the record
 * window writes. makeRoomForRecord grows the sheet first and reports growth, so the caller can run
 * TemplateCellTypes on the new rows.
 */
#include "inventory/RecordRules.h"

#include "shell/rules/InventoryLayout.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using spread::CellRange;

namespace pelkin {

void TemplateHeaders(spread::Sheet &sheet)
{
    for (int c = 1; c <= inventory::kColumnCount; ++c) {
        sheet.setText(c, 0, inventory::headerText(c));
    }
    // Headers come first, then the numeric formats for every row below them.
    TemplateCellTypes(sheet);
}

void TemplateCellTypes(spread::Sheet &sheet, int firstRow)
{
    const int last = sheet.maxRows();
    // Clamping keeps the header row from ever getting a numeric type; a sheet with no rows from
    // firstRow on is left untouched.
    firstRow = std::max(firstRow, 1);
    if (last < firstRow) {
        return;
    }
    for (const inventory::NumberFormat &f : inventory::numberFormats()) {
        const CellRange column{f.column, firstRow, f.column, last};
        if (f.whole) {
            sheet.setCellType(column, spread::CellType::Integer);
            sheet.setIntegerSettings(column, {f.minimum.toLongLong(), f.maximum.toLongLong()});
        } else {
            spread::FloatSettings s;
            s.decimals = f.decimals;
            s.minimum = f.minimum.toDouble();
            s.maximum = f.maximum.toDouble();
            s.showCurrency = false;
            s.showThousands = true;
            s.decimalChar = u'.';
            s.thousandsChar = u',';
            sheet.setCellType(column, spread::CellType::Float);
            sheet.setFloatSettings(column, s);
        }
        sheet.setHAlign(column, spread::HAlign::Right);
    }
}

void CheckFormulas(spread::Sheet &sheet)
{
    const int last = sheet.lastDataRow();
    for (int row = 1; row <= last; ++row) {
        const QString formula = inventory::retailPriceFormula(row);
        // Only differing formulas are rewritten, so rows whose formula already names their own row
        // are not set again.
        if (sheet.formula(inventory::RetailPrice, row) != formula) {
            sheet.setFormula(inventory::RetailPrice, row, formula);
        }
    }
}

void SS1Sort(spread::Sheet &sheet)
{
    // The range ends just before RetailPrice, so the formula column stays put and each formula
    // prices whatever row lands beside it.
    sheet.sortRows(CellRange{1, 1, inventory::RetailPrice - 1, sheet.maxRows()},
                   {spread::SortKey{inventory::ProductLine, true}});
}

void markZeroStock(spread::Sheet &sheet, int row)
{
    const double value = cellValue(sheet, inventory::InStock, row);
    const spread::BgrColor color = sheet.backColor(inventory::InStock, row);
    // An empty cell reads as 0 through cellValue, so it is marked pink; the colour is set only
    // when it differs from the current one.
    if (value <= 0 && color != inventory::kZeroStockColor) {
        sheet.setBackColor(inventory::InStock, row, inventory::kZeroStockColor);
    } else if (value > 0 && color != inventory::kNormalColor) {
        sheet.setBackColor(inventory::InStock, row, inventory::kNormalColor);
    }
}

void CheckZeroValues(spread::Sheet &sheet)
{
    const int last = sheet.lastDataRow();
    for (int row = 1; row <= last; ++row) {
        markZeroStock(sheet, row);
    }
}

void clearGrid(spread::Sheet &sheet)
{
    // Row 0 is included here, so the headers go too; the text settings below start at row 1.
    const CellRange all{1, 0, sheet.maxCols(), sheet.maxRows()};
    sheet.clear(all, true);
    // Cleared cells are text cells already; only the settings differ from a fresh cell's.
    spread::TextSettings text;
    text.maxLength = kTextCellLength;
    const CellRange below{1, 1, sheet.maxCols(), sheet.maxRows()};
    sheet.setCellType(below, spread::CellType::Text);
    sheet.setHAlign(below, spread::HAlign::Left);
    sheet.setTextSettings(below, text);
}

double cellValue(const spread::Sheet &sheet, int col, int row)
{
    bool ok = false;
    const double value = sheet.number(col, row, &ok);
    // A cell that is not a number falls back to the number its text begins with, e.g. "12 boxes"
    // gives 12.
    return ok ? value : inventory::leadingValue(sheet.text(col, row));
}

bool isRecordRow(const spread::Sheet &sheet, int row)
{
    return !sheet.isEmpty(inventory::ProductLine, row) || !sheet.isEmpty(inventory::PartNumber, row);
}

void writeRecord(spread::Sheet &sheet, int row, const QStringList &fields)
{
    for (int c = 1; c < inventory::RetailPrice; ++c) {
        // Missing fields become empty texts and extra ones are ignored: 10 fields leave columns 11
        // to 17 empty.
        sheet.setText(c, row, c - 1 < fields.size() ? fields.at(c - 1) : QString());
    }
    sheet.setFormula(inventory::RetailPrice, row, inventory::retailPriceFormula(row));
}

QStringList recordFields(const spread::Sheet &sheet, int row)
{
    QStringList fields;
    fields.reserve(inventory::RetailPrice - 1);
    for (int c = 1; c < inventory::RetailPrice; ++c) {
        fields.append(sheet.text(c, row));
    }
    return fields;
}

RecordTarget recordTarget(const spread::Sheet &sheet, const QString &currentPartNumber, bool adding,
                          int currentRow)
{
    const int last = sheet.lastDataRow();
    // A remembered part number wins over `adding`; when no row holds it, the write goes to last +
    // 1 as an overwrite.
    if (!currentPartNumber.isEmpty()) {
        for (int row = 1; row <= last; ++row) {
            if (sheet.text(inventory::PartNumber, row) == currentPartNumber) {
                return {WriteWay::Overwrite, row};
            }
        }
        return {WriteWay::Overwrite, last + 1};
    }
    if (!adding) {
        // A negative current row (none chosen) becomes 0, the "no row" value.
        return {WriteWay::Overwrite, std::max(currentRow, 0)};
    }
    return {WriteWay::Append, last + 1};
}

bool makeRoomForRecord(spread::Sheet &sheet, int row)
{
    const int before = sheet.maxRows();
    // With maxRows 2000 and the last record in row 1999, the sheet grows to 2050, never past
    // kMaxGridRows.
    if (sheet.lastDataRow() >= sheet.maxRows() - 1) {
        sheet.setMaxRows(std::min(sheet.maxRows() + kGrowRows, kMaxGridRows));
    }
    if (row > sheet.maxRows()) {
        sheet.setMaxRows(std::min(row, kMaxGridRows));
    }
    // Growth is judged by comparing with the starting size, so a sheet already at kMaxGridRows
    // reports false.
    return sheet.maxRows() != before;
}

} // namespace pelkin
