#include "components/spread/Sheet.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using spread::CellRange;
using spread::CellType;
using spread::FloatSettings;
using spread::Sheet;

namespace {

QString str(const char16_t *s)
{
    return QString::fromUtf16(s);
}

FloatSettings floatSettings(int decimals, bool currency = false, bool thousands = false)
{
    FloatSettings f;
    f.decimals = decimals;
    f.showCurrency = currency;
    f.showThousands = thousands;
    return f;
}

TEST(Cell, ShowsTextByItsType)
{
    FloatSettings european = floatSettings(2, true, true);
    european.decimalChar = u',';
    european.thousandsChar = u'.';
    european.currencyChar = QChar(0x20AC);
    struct Case {
        CellType type;
        FloatSettings flt;
        const char16_t *written;
        const char16_t *shown;
        double number; // NAN: not a number
    };
    const Case cases[] = {
        {CellType::Float, floatSettings(2), u"0", u"0.00", 0},
        {CellType::Float, floatSettings(0), u"0", u"0", 0},
        {CellType::Float, floatSettings(2), u"", u"", 0},
        {CellType::Float, floatSettings(2), u"12.5", u"12.50", 12.5},
        {CellType::Float, floatSettings(2), u"2.675", u"2.68", 2.675},
        {CellType::Float, floatSettings(2), u"-0.001", u"0.00", -0.001},
        {CellType::Float, floatSettings(2, false, true), u"1234567.891", u"1,234,567.89", 1234567.891},
        {CellType::Float, floatSettings(2, true), u"1234.5", u"$1234.50", 1234.5},
        {CellType::Float, floatSettings(2, true, true), u"-5", u"-$5.00", -5},
        {CellType::Float, floatSettings(2, true, true), u"$1,234.50", u"$1,234.50", 1234.5},
        {CellType::Float, floatSettings(0), u"7", u"7", 7},
        {CellType::Float, european, u"1.234,5", u"\u20AC1.234,50", 1234.5},
        {CellType::Float, floatSettings(2), u"abc", u"abc", NAN},
        {CellType::Integer, {}, u"12", u"12", 12},
        {CellType::Integer, {}, u"-3", u"-3", -3},
        {CellType::Integer, {}, u"12.5", u"12", 12},
        {CellType::Integer, {}, u"13.5", u"14", 14},
        {CellType::Integer, {}, u"many", u"many", NAN},
        {CellType::Text, {}, u"0012", u"0012", 12},
        {CellType::Text, {}, u" Bath ", u" Bath ", NAN},
        {CellType::Text, {}, u"", u"", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.written).toStdString());
        Sheet s(3, 3);
        s.setCellType(2, 2, c.type);
        s.setFloatSettings(2, 2, c.flt);
        s.setText(2, 2, str(c.written));
        EXPECT_EQ(s.text(2, 2), str(c.shown));
        bool ok = false;
        const double v = s.number(2, 2, &ok);
        EXPECT_EQ(ok, !std::isnan(c.number));
        if (ok) {
            EXPECT_DOUBLE_EQ(v, c.number);
        }
    }
}

TEST(Cell, ChangingTheTypeReformatsAndKeepsTheValue)
{
    Sheet s(3, 3);
    s.setText(1, 1, u"12.5"_s);
    s.setCellType(1, 1, CellType::Float);
    EXPECT_EQ(s.text(1, 1), u"12.50"_s);
    s.setCellType(1, 1, CellType::Integer);
    EXPECT_EQ(s.text(1, 1), u"12"_s);
    s.setCellType(1, 1, CellType::Text);
    EXPECT_EQ(s.text(1, 1), u"12.5"_s);
    // A number stored by a decimal cell shows plainly in a text cell.
    s.setCellType(2, 1, CellType::Float);
    s.setText(2, 1, u"3.10"_s);
    s.setCellType(2, 1, CellType::Text);
    EXPECT_EQ(s.text(2, 1), u"3.1"_s);
}

TEST(Cell, FormatsAndColoursReadBackAsSet)
{
    Sheet s(5, 5);
    EXPECT_EQ(s.backColor(3, 3), spread::kWhite);
    EXPECT_EQ(s.cellType(3, 3), CellType::Text);
    s.setBackColor(CellRange{0, 0, 5, 1}, 0x00FF80FF);
    s.setHAlign(CellRange{2, 2, 3, 3}, spread::HAlign::Right);
    spread::TextSettings t;
    t.maxLength = 60;
    s.setTextSettings(CellRange{1, 1, 5, 5}, t);
    spread::IntegerSettings i{0, 99999999};
    s.setCellType(4, 4, CellType::Integer);
    s.setIntegerSettings(4, 4, i);
    FloatSettings f = floatSettings(0, true);
    f.minimum = 1;
    s.setFloatSettings(5, 5, f);

    EXPECT_EQ(s.backColor(0, 0), 0x00FF80FFu); // header cells of the block included
    EXPECT_EQ(s.backColor(5, 1), 0x00FF80FFu);
    EXPECT_EQ(s.backColor(5, 2), spread::kWhite);
    EXPECT_EQ(s.hAlign(3, 3), spread::HAlign::Right);
    EXPECT_EQ(s.hAlign(1, 3), spread::HAlign::Left);
    EXPECT_EQ(s.textSettings(5, 5).maxLength, 60);
    EXPECT_EQ(s.textSettings(0, 5).maxLength, 0);
    EXPECT_EQ(s.integerSettings(4, 4), i);
    EXPECT_EQ(s.cellType(4, 4), CellType::Integer);
    EXPECT_EQ(s.floatSettings(5, 5), f);
    // Out of the sheet: defaults, and writes are ignored.
    s.setBackColor(9, 9, 1);
    EXPECT_EQ(s.backColor(9, 9), spread::kWhite);
    EXPECT_EQ(s.text(-1, 2), QString());
}

TEST(Cell, LastDataRowCountsOnlyData)
{
    Sheet s(18, 2000);
    EXPECT_EQ(s.lastDataRow(), 0);
    s.setText(1, 0, u"ProductLine"_s); // headers are not data rows
    s.setText(0, 30, u"30"_s);         // nor row headers
    s.setBackColor(10, 1500, 0x00FF80FF);
    s.setCellType(CellRange{8, 1, 8, 2000}, CellType::Float);
    EXPECT_EQ(s.lastDataRow(), 0);
    EXPECT_EQ(s.lastDataCol(), 0);
    s.setText(2, 7, u"A-1"_s);
    s.setText(5, 1200, u"x"_s);
    EXPECT_EQ(s.lastDataRow(), 1200);
    EXPECT_EQ(s.lastDataCol(), 5);
    ASSERT_TRUE(s.setFormula(18, 1300, u"1"_s));
    EXPECT_EQ(s.lastDataRow(), 1300);
    s.setText(5, 1200, QString());
    s.setFormula(18, 1300, QString());
    EXPECT_EQ(s.lastDataRow(), 7);
    EXPECT_EQ(s.lastDataCol(), 2);
}

TEST(Cell, SizeChangesKeepWhatFits)
{
    Sheet s(5, 5);
    s.setText(5, 5, u"corner"_s);
    s.setText(2, 2, u"inside"_s);
    s.setMaxRows(2000);
    s.setMaxCols(30);
    EXPECT_EQ(s.text(5, 5), u"corner"_s);
    s.setText(30, 2000, u"far"_s);
    s.setMaxRows(4);
    s.setMaxCols(4);
    EXPECT_EQ(s.maxRows(), 4);
    EXPECT_EQ(s.text(5, 5), QString());
    s.setMaxRows(2000);
    s.setMaxCols(30);
    EXPECT_EQ(s.text(5, 5), QString()); // dropped, not hidden
    EXPECT_EQ(s.text(30, 2000), QString());
    EXPECT_EQ(s.text(2, 2), u"inside"_s);
    EXPECT_EQ(s.lastDataRow(), 2);
}

TEST(Cell, ColumnsKeepWidthAndHiddenState)
{
    Sheet s(20, 5);
    QSignalSpy spy(&s, &Sheet::columnChanged);
    EXPECT_EQ(s.columnWidth(3), 8.0);
    s.setColumnWidth(3, 14.5);
    s.setColumnHidden(20, true);
    s.setColumnWidth(3, qInf()); // ignored
    EXPECT_EQ(s.columnWidth(3), 14.5);
    EXPECT_TRUE(s.columnHidden(20));
    EXPECT_FALSE(s.columnHidden(19));
    EXPECT_EQ(spy.count(), 2);
}

TEST(Cell, ChangesAreSignalled)
{
    Sheet s(5, 5);
    QSignalSpy cells(&s, &Sheet::cellsChanged);
    QSignalSpy layout(&s, &Sheet::layoutChanged);
    s.setText(2, 3, u"x"_s);
    ASSERT_EQ(cells.count(), 1);
    EXPECT_EQ(cells.at(0).at(0).value<CellRange>(), (CellRange{2, 3, 2, 3}));
    s.setFormula(1, 1, u"B3"_s);
    s.setText(4, 4, u"y"_s); // with formulas in the sheet, every cell may change
    EXPECT_EQ(cells.last().at(0).value<CellRange>(), (CellRange{0, 0, 5, 5}));
    s.deleteRows(2);
    s.setMaxRows(9);
    EXPECT_EQ(layout.count(), 2);
}

} // namespace
