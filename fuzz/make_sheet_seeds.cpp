// Writes the seeds of the sheet fuzz target into a folder: small sheet files as the programs save
// them (an inventory, a quote with its totals and taxes, formulas of every shape, a vast sparse
// sheet, moved formulas, formats), each as a whole file and as its body alone (the target takes
// its input as a body). Run it again when the sheet file format changes:
//   build/fuzz/fuzz/make_sheet_seeds fuzz/seeds/sheet

#include "components/spread/Sheet.h"
#include "tests/support/InventoryFixture.h"
#include "tests/support/SheetSamples.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using spread::CellRange;
using spread::CellType;
using spread::Sheet;

namespace {

// File layout: a 24-byte header, the body, an 8-byte checksum.
constexpr qsizetype kHeader = 24;
constexpr qsizetype kTrailer = 8;

// Each seed starts as a 4 by 4 sheet that fill may enlarge. It is saved through saveToFile and
// read back, and its body is written as "<base>.body": "quote.VTS" gives "quote.body".
bool writeSeed(const QDir &dir, const QString &name, const std::function<void(Sheet &)> &fill)
{
    Sheet sheet(4, 4);
    fill(sheet);
    const QString path = dir.filePath(name);
    QString error;
    if (!sheet.saveToFile(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    QFile whole(path);
    QFile body(dir.filePath(QFileInfo(name).completeBaseName() + u".body"_s));
    if (!whole.open(QIODevice::ReadOnly) || !body.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray bytes = whole.readAll();
    // True only when the whole body is written. A file of N bytes gives a body of N - 32 bytes.
    return body.write(bytes.mid(kHeader, bytes.size() - kHeader - kTrailer)) ==
           bytes.size() - kHeader - kTrailer;
}

void quote(Sheet &s)
{
    testsupport::fillInventory(s, 3, 7);
    s.setMaxCols(21);
    // Columns 19 to 21 are written after widening to 21. Column 21 holds a path and is hidden.
    s.setText(19, 0, u"Qty"_s);
    s.setText(20, 0, u"SubTotal"_s);
    s.setText(21, 0, u"Hidden"_s);
    s.setText(21, 1, u"/home/sales/Data/VDemo.VSF"_s);
    s.setColumnHidden(21, true);
    for (int r = 1; r <= 3; ++r) {
        s.setText(19, r, QString::number(r + 1));
        // Each row's subtotal in column 20 is its own columns 19 and 18 multiplied, through
        // relative R1C1 references.
        s.setFormula(20, r, u"(RC[-1]*RC[-2])"_s);
    }
    // Rows 4 to 8 hold the totals. Relative rows count from the formula's own row, so the grand
    // total in row 8 sums rows 4 to 7. "S & H" has no formula and gets the text "0.00".
    const char16_t *totals[][2] = {
        {u"TOTAL COST", u"sum(R1C20:R3C20)"},
        {u"Sales Tax", u"(R[-1]C20 * 0.05)"},
        {u"County Tax", u"sum((R[-2]C20 + R[-1]C20) * 0.07)"},
        {u"S & H", nullptr},
        {u"GRAND TOTAL", u"sum(R[-4]C20:R[-1]C20)"},
    };
    spread::FloatSettings amount;
    amount.maximum = 9999999.99;
    amount.minimum = 0;
    for (int i = 0; i < 5; ++i) {
        const int row = 4 + i;
        s.setText(1, row, QString::fromUtf16(totals[i][0]));
        s.setCellType(20, row, CellType::Float);
        amount.showCurrency = i == 4;
        s.setFloatSettings(20, row, amount);
        if (totals[i][1]) {
            s.setFormula(20, row, QString::fromUtf16(totals[i][1]));
        } else {
            s.setText(20, row, u"0.00"_s);
        }
    }
    s.setColumnWidth(2, 14.25);
}

void formulas(Sheet &s)
{
    s.setMaxCols(8);
    s.setMaxRows(12);
    s.setText(1, 1, u"2"_s);
    s.setText(2, 1, u"1,234.5"_s);
    s.setText(3, 1, u"word"_s);
    s.setText(0, 2, u"7"_s);
    const char16_t *list[] = {
        u"A1+B1*2",    u"$A$1-$B1+C$1",   u"h1/(1-(a1*0.01))",       u"R1C1+RC[-1]", u"R[-1]C[0]*R[+1]C",
        u"sum(A1:C1)", u"sum(R1C3:R1C1)", u"sum(R0C0:R12C8)",        u"RC",          u"1/0",
        u"1e308*10",   u"-(-A1)",         u"=SUM(r1c1, 2, $B$1:B2)", u"R[-9]C",      u"sum(R[-2]C:R[-1]C)",
        u"RC0*2",
    };
    int i = 0;
    for (const char16_t *f : list) {
        // The 16 formulas fill columns 4 to 8 row by row from row 2: i = 0 goes to (4,2), i = 5 to
        // (4,3), and i = 15 to (4,5). They include a reversed range, division by zero, an
        // overflow, a leading "=", and a relative row before row 1.
        s.setFormula(4 + i % 5, 2 + i / 5, QString::fromUtf16(f));
        ++i;
    }
}

void sparse(Sheet &s)
{
    // This is the largest shape, with values at a corner, the middle and the far corner. The row-0
    // formulas sum the whole sheet.
    s.setMaxCols(16384);
    s.setMaxRows(10000000);
    s.setText(1, 1, u"1"_s);
    s.setText(9000, 5000000, u"3"_s);
    s.setText(16384, 10000000, u"2"_s);
    for (int c = 1; c <= 3; ++c) {
        s.setFormula(c, 0, u"sum(R1C1:R10000000C16384)"_s);
    }
    s.setFormula(2, 7, u"sum(R1C1:R10000000C16384)"_s); // reads itself
}

void formats(Sheet &s)
{
    s.setMaxCols(6);
    s.setMaxRows(6);
    // Column 1 is Float with default settings and column 2 is Float with euro settings: three
    // decimals, ',' as the decimal mark and '.' between thousands.
    s.setCellType(CellRange{1, 1, 2, 6}, CellType::Float);
    spread::FloatSettings euro;
    euro.decimals = 3;
    euro.showCurrency = true;
    euro.showThousands = true;
    euro.currencyChar = QChar(0x20AC);
    euro.decimalChar = u',';
    euro.thousandsChar = u'.';
    s.setFloatSettings(CellRange{2, 1, 2, 6}, euro);
    s.setCellType(CellRange{3, 1, 3, 6}, CellType::Integer);
    s.setIntegerSettings(CellRange{3, 1, 3, 6}, {-5, 500});
    spread::TextSettings text;
    text.maxLength = 60;
    text.multiLine = true;
    text.password = true;
    s.setTextSettings(CellRange{4, 1, 4, 6}, text);
    s.setHAlign(CellRange{1, 0, 6, 0}, spread::HAlign::Center);
    s.setBackColor(CellRange{5, 2, 6, 3}, 0x00FF80FF);
    s.setText(1, 1, u"1234.5678"_s);
    s.setText(2, 1, u"-9876543,21"_s);
    s.setText(3, 1, u"2.5"_s);
    s.setText(4, 1, u"secret"_s);
    // The 300 x's and a non-Latin-1 character test long Unicode text. Column 6 is hidden and
    // column 0 has zero width.
    s.setText(5, 5, QString(300, u'x') + QChar(0x263A));
    s.setColumnHidden(6, true);
    s.setColumnWidth(0, 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        return 1;
    }
    // The && chain stops at the first seed that fails, and main then returns 1.
    const bool ok =
        writeSeed(dir, u"inventory.VSF"_s, [](Sheet &s) { testsupport::fillInventory(s, 5, 3); }) &&
        writeSeed(dir, u"quote.VTS"_s, quote) && writeSeed(dir, u"formulas.VTS"_s, formulas) &&
        writeSeed(dir, u"sparse.VTS"_s, sparse) &&
        writeSeed(dir, u"moved.VTS"_s, testsupport::fillMovedFormulas) &&
        writeSeed(dir, u"formats.VTS"_s, formats);
    return ok ? 0 : 1;
}
