/*
 * Builds the sample sheets whose saved files are kept as fixtures, each by a fixed run of Sheet
 * calls, so that the same calls give the same file bytes every time. sheetSamples pairs every
 * builder with its fixture file name. The builders in the unnamed namespace are reached only
 * through that list, while fillQuote and fillMovedFormulas are also callable on their own. Every
 * call and its order is part of what the fixture holds, so adding, removing or reordering a call
 * changes the expected bytes of that sample.
 */
#include "tests/support/SheetSamples.h"

#include "tests/support/InventoryFixture.h"

using namespace Qt::StringLiterals;
using spread::CellRange;
using spread::CellType;
using spread::Sheet;
using spread::SortKey;

namespace testsupport {

namespace {

void inventory(Sheet &s)
{
    // The arguments to fillInventory decide every cell of inventory.VSF; changing either one
    // changes that fixture.
    fillInventory(s, 300, 5);
}

// What a day in the price-list editor does to a list: sorted, records deleted and added, columns
// hidden and widened, colours set and cleared.
void editedInventory(Sheet &s)
{
    fillInventory(s, 1300, 9);
    // Sorts columns 1 to 17 over rows 1 to the last row on column 2. Row 0 and column 0, which
    // fillQuote below uses for titles and a row header, lie outside the range and stay where they
    // are.
    s.sortRows(CellRange{1, 1, 17, s.maxRows()}, {SortKey{2, true}});
    s.deleteRows(700, 3);
    // Opens two blank rows at 1030; the loop below fills only the first of them, so the second
    // stays empty through the sort.
    s.insertRows(1030, 2);
    const QStringList record{u"Bath"_s,    u"NEW-1"_s, u"Towel Rail"_s,  u"1 Year"_s, QString(),
                             u"Aisle 2"_s, u"Each"_s,  u"12.50"_s,       u"19.99"_s,  u"0"_s,
                             u"2"_s,       u"5"_s,     u"Summit Parts"_s};
    // The record has 13 entries, so it fills columns 1 to 13 of row 1030, with column 5 left empty
    // by the blank entry.
    for (int c = 1; c <= record.size(); ++c) {
        s.setText(c, 1030, record.at(c - 1));
    }
    // Column 18 lies outside the sorted columns 1 to 17, so the next sort moves the new record but
    // leaves this formula in row 1030.
    s.setFormula(18, 1030, retailPriceFormula(1030));
    s.sortRows(CellRange{1, 1, 17, s.maxRows()}, {SortKey{1, true}});
    s.setBackColor(CellRange{1, 40, s.maxCols(), 60}, 0x00FFFF00);
    // Clears a block of columns 13 to 16 that the row insert and the deletes above have already
    // shifted.
    s.clear(CellRange{13, 1000, 16, 1100}, false);
    s.setColumnHidden(5, true);
    s.setColumnWidth(3, 30.5);
    // The lower-case text written here is moved by the delete below: 50 rows go from row 1200, so
    // row 1250 becomes row 1200 in the saved file.
    s.setText(2, 1250, u"bath"_s);
    s.deleteRows(1200, 50);
}

} // namespace

void fillQuote(Sheet &s)
{
    // The quote builds on a six-record inventory and then widens the sheet to 21 columns for the
    // quantity, subtotal and hidden columns.
    fillInventory(s, 6, 11);
    s.setMaxCols(21);
    s.setText(19, 0, u"Qty"_s);
    s.setText(20, 0, u"SubTotal"_s);
    s.setText(21, 0, u"Hidden"_s);
    s.setText(21, 1, u"/home/sales/Data/VDemo.VSF"_s);
    s.setColumnHidden(21, true);
    // Width 0 on column 0 hides the row-header column, which still holds the text set at the end.
    s.setColumnWidth(0, 0);
    spread::FloatSettings amount;
    amount.decimals = 2;
    amount.minimum = 0;
    amount.maximum = 9999999.99;
    amount.showCurrency = true;
    for (int r = 1; r <= 6; ++r) {
        s.setText(19, r, QString::number(r));
        // Each subtotal multiplies the quantity one column left by the value two columns left. For
        // row 3 this is 3 times the value in column 18 of row 3.
        s.setFormula(20, r, u"(RC[-1]*RC[-2])"_s);
    }
    s.setCellType(CellRange{20, 1, 20, 9}, CellType::Float);
    // Only the three total rows 7 to 9 get the amount settings, while the whole column 20 from row
    // 1 is Float.
    s.setFloatSettings(CellRange{20, 7, 20, 9}, amount);
    s.setHAlign(CellRange{20, 1, 20, 9}, spread::HAlign::Center);
    s.setText(1, 7, u"TOTAL"_s);
    s.setFormula(20, 7, u"sum(R1C20:R6C20)"_s);
    // Mixes a lower-case reference, a range that ends in header row 0 and an A1-style absolute
    // reference. $T$7 is column 20, row 7, which is the total above, so the file keeps all three
    // spellings.
    s.setFormula(20, 8, u"sum(r1c20:R0C20) + $T$7*0.07"_s);
    // The division by zero is the quote's error cell.
    s.setFormula(20, 9, u"1/0"_s);
    spread::TextSettings edit;
    edit.maxLength = 60;
    edit.multiLine = true;
    s.setTextSettings(CellRange{1, 1, 7, 9}, edit);
    // The row-header column has width 0, yet its text must still be saved.
    s.setText(0, 4, u"row header"_s);
}

namespace {

// Texts as users and other programs leave them: accents, other scripts, characters outside the
// basic plane, unpaired halves of such characters, the last characters of the plane, texts that
// read as numbers and texts too long for a short length field.
void texts(Sheet &s)
{
    s.setMaxCols(6);
    s.setMaxRows(40);
    const QString list[] = {
        u"Crème brûlée"_s,
        u"Größe"_s,
        u"配管レンチ"_s,
        QString::fromUtf16(u"\U0001F6BF shower"),
        QString(QChar(0xD800)) + u"lone high"_s,
        u"lone low"_s + QChar(0xDC00),
        QString(QChar(0xFFFF)) + QChar(0xE000) + QChar(0x7FF) + QChar(0x800) + QChar(0x80) + QChar(0x7F),
        u"  12.50 "_s,
        u"1,234"_s,
        u"$-5"_s,
        u"1e3"_s,
        QString(QChar(0x00A0)) + u"7"_s,
        QString(200, QChar(0x263A)),
        u"x"_s,
    };
    // Rows 1 to 14 take one text each, in column 1 and in column 2, before column 2 becomes Float.
    // The type therefore meets texts that are already stored.
    int row = 1;
    for (const QString &t : list) {
        s.setText(1, row, t);
        s.setText(2, row, t);
        ++row;
    }
    s.setCellType(CellRange{2, 1, 2, 40}, CellType::Float);
    s.setCellType(CellRange{3, 1, 3, 40}, CellType::Integer);
    // Rows 1 to 15 run one past the 14 texts, so row 15 copies an empty cell. Copies go to column
    // 2 at rows 21 to 35 (Float), column 3 (Integer) and a doubling formula in column 4.
    for (int r = 1; r <= 15; ++r) {
        s.setText(2, r + 20, s.text(1, r));
        s.setText(3, r, s.text(1, r));
        s.setFormula(4, r, u"RC[-3]*2"_s);
    }
    s.setText(5, 1, QString(20000, u'w')); // a length of three bytes
    // Sorts column 1 alone on itself with the key flag false. The copies in the other columns keep
    // their rows.
    s.sortRows(CellRange{1, 1, 1, 40}, {SortKey{1, false}});
    // Sorts columns 3 and 4 together on column 3, so each doubling formula moves with its integer
    // cell and its relative reference must follow.
    s.sortRows(CellRange{3, 1, 4, 40}, {SortKey{3, true}});
}

void sparse(Sheet &s)
{
    // The widest and tallest sheet the sample asks for, with only a few cells filled, so the file
    // stores a sparse sheet.
    s.setMaxCols(16384);
    s.setMaxRows(10000000);
    s.setText(1, 1, u"1"_s);
    s.setText(9000, 5000000, u"3"_s);
    s.setText(16384, 10000000, u"2"_s);
    s.setBackColor(300, 4999999, 0x0000FF00);
    s.setCellType(CellRange{7, 1, 7, 3000}, CellType::Integer);
    // r runs 1, 38, ... 1999 and writes to row r*3. Rows up to 3000 lie inside the Integer range
    // set above; from r = 1037 (row 3111) the writes fall outside it.
    for (int r = 1; r <= 2000; r += 37) {
        s.setText(7, r * 3, QString::number(r));
    }
    // A formula at column 2, row 7 that covers the whole sheet. The row insert and the row delete
    // below make its reference be rewritten.
    s.setFormula(2, 7, u"sum(R1C1:R10000000C16384)"_s);
    s.insertRows(2, 3);
    s.deleteRows(4000000, 7);
    s.setColumnWidth(16384, 2.25);
}

} // namespace

void fillMovedFormulas(Sheet &s)
{
    s.setMaxCols(500);
    s.setMaxRows(6);
    s.setText(0, 2, u"5"_s);
    QString sum = u"A2"_s;
    // Grows "A2" by "+A2" while another term fits: 2 + 3k ≤ 8192 gives k = 2730, so the formula is
    // exactly 8192 characters with 2731 terms.
    while (sum.size() + 3 <= 8192) {
        sum += u"+A2"_s;
    }
    s.setFormula(2, 2, sum);
    s.deleteColumns(1); // its references now name the row headers
    s.setText(470, 3, u"42"_s);
    // Set after the column delete, so it is stored as written here, unlike the long formula.
    s.setFormula(2, 1, u"RB3*2"_s);
    // The column insert and the row insert move both formulas again, so their references are
    // rewritten once more. This can carry the 8192-character formula past that length.
    s.insertColumns(2);
    s.insertRows(1, 2);
}

const std::vector<SheetSample> &sheetSamples()
{
    // Built once, on the first call, and shared by every later caller; the order here is the order
    // in which tests meet the samples.
    static const std::vector<SheetSample> samples{
        {u"inventory.VSF"_s, inventory}, {u"edited-inventory.VSF"_s, editedInventory},
        {u"quote.VTS"_s, fillQuote},     {u"texts.VTS"_s, texts},
        {u"sparse.VTS"_s, sparse},       {u"moved.VTS"_s, fillMovedFormulas},
    };
    return samples;
}

} // namespace testsupport
