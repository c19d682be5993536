// The record rules over a sheet: header template, cell types, retail-price formulas, the sort,
// zero-stock marks, the grid reset and where the record window writes.

#include "inventory/PelkinPrinting.h"
#include "tests/inventory/PelkinFixture.h"

#include <QLocale>

using namespace pelkintest;
using pelkin::RecordTarget;
using pelkin::WriteWay;

namespace {

// Leading spaces and a sign are accepted, and commas are read as thousands separators. Reading
// stops at the first other character: "12," gives 12, while ",5" gives 0 because no digit comes
// first.
TEST(LeadingValueTest, ReadsTheNumberATextBeginsWith)
{
    const struct {
        const char16_t *text;
        double value;
    } cases[] = {
        {u"", 0},         {u"abc", 0},           {u"  12", 12},           {u"12 pcs", 12}, {u"-3", -3},
        {u"+4.5", 4.5},   {u"1,234.50", 1234.5}, {u"1,234,567", 1234567}, {u"12,", 12},    {u",5", 0},
        {u"0.75x", 0.75}, {u".5", 0.5},          {u"99999999", 99999999},
    };
    for (const auto &c : cases) {
        // The text is streamed into the failure message, so a failing case names its input.
        EXPECT_DOUBLE_EQ(inventory::leadingValue(QString::fromUtf16(c.text)), c.value)
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(LeadingValueTest, FiguresAndDatesDoNotDependOnTheLocale)
{
    // The default locale is saved here and restored after the loop, so that later tests run under
    // the locale they started with.
    const QLocale before;
    for (const QLocale::Language language : {QLocale::German, QLocale::Turkish}) {
        // German uses a comma for decimals, and Turkish upper-cases i to a dotted capital I. Each
        // result must still come out as under the C conventions.
        QLocale::setDefault(QLocale(language));
        EXPECT_DOUBLE_EQ(inventory::leadingValue(u"1,234.50"_s), 1234.5);
        spread::Sheet s(18, 5);
        pelkin::TemplateHeaders(s);
        s.setText(inventory::Cost, 1, u"1234.5"_s);
        EXPECT_EQ(s.text(inventory::Cost, 1), u"1,234.50"_s);
        EXPECT_EQ(u"Item"_s.toUpper(), u"ITEM"_s); // no dotted capital I in a path shown in capitals
        // General dates are written as month/day/year with a 12-hour clock; 17:05:09 becomes
        // 5:05:09 PM.
        EXPECT_EQ(pelkin::generalDate(QDateTime(QDate(2026, 12, 14), QTime(17, 5, 9))),
                  u"12/14/2026 5:05:09 PM"_s);
    }
    QLocale::setDefault(before);
}

TEST(RecordRulesTest, HeaderTemplateWritesRowZeroOnlyAndTypesTheNumericColumns)
{
    spread::Sheet s(18, 2000);
    // Row 1 is written before the template is applied. Its survival shows that only row 0 is
    // touched.
    s.setText(3, 1, u"kept"_s);
    pelkin::TemplateHeaders(s);
    QStringList headers;
    for (int c = 1; c <= 18; ++c) {
        headers.append(s.text(c, 0));
    }
    EXPECT_EQ(headers,
              (QStringList{u"ProductLine"_s, u"PartNumber"_s, u"Description"_s, u"Warrenty"_s, u"Capacity"_s,
                           u"Location"_s, u"HowInventoried"_s, u"Cost"_s, u"MSRP"_s, u"InStock"_s,
                           u"ReOrderLevel"_s, u"ReOrderQuantity"_s, u"WhereOrdered1"_s, u"1VendorID"_s,
                           u"WhereOrdered2"_s, u"2VendorID"_s, u"Margin%"_s, u"RetailPrice"_s}));
    EXPECT_EQ(s.text(3, 1), u"kept"_s);

    // Down to the last row: amounts with thousands separators, whole-number stock, whole percent.
    for (int row : {1, 2000}) {
        s.setText(8, row, u"1234.5"_s);
        s.setText(10, row, u"-7"_s);
        s.setText(17, row, u"25"_s);
        EXPECT_EQ(s.text(8, row), u"1,234.50"_s);
        EXPECT_EQ(s.text(10, row), u"-7"_s);
        EXPECT_EQ(s.text(17, row), u"25"_s);
        EXPECT_EQ(s.hAlign(10, row), spread::HAlign::Right);
    }
    EXPECT_EQ(s.cellType(10, 1), spread::CellType::Integer);
    EXPECT_EQ(s.cellType(1, 1), spread::CellType::Text);
    // ReOrderLevel (column 11) cannot go below zero, while InStock (column 10) accepts negative
    // stock down to -99999999.
    EXPECT_EQ(s.integerSettings(11, 5).minimum, 0);
    EXPECT_EQ(s.integerSettings(10, 5).minimum, -99999999);
    EXPECT_DOUBLE_EQ(s.floatSettings(9, 5).maximum, 9999999.99);
}

TEST(RecordRulesTest, SortMovesRecordsWhileEachRowKeepsItsOwnRetailFormula)
{
    spread::Sheet s(18, 2000);
    fillSheet(s, {{u"Electrical"_s, u"E-1"_s, u"80.00"_s, u"3"_s, u"1"_s, u"20"_s},
                  {u"Bath"_s, u"B-1"_s, u"50.00"_s, u"3"_s, u"1"_s, u"50"_s},
                  {u"Audio/Video"_s, u"A-1"_s, u"90.00"_s, u"3"_s, u"1"_s, u"10"_s}});
    EXPECT_EQ(s.formula(18, 1), u"sum(H1/(1-(Q1*0.01)))"_s);
    EXPECT_EQ(s.text(18, 1), u"100.00"_s); // 80 at 20 %

    // The sort orders the records by product line. CheckFormulas then gives each row its own
    // retail formula: row 1, now A-1, gives 90 / (1 - 0.10) = 100.00.
    pelkin::SS1Sort(s);
    pelkin::CheckFormulas(s);
    EXPECT_EQ(s.text(1, 1), u"Audio/Video"_s);
    EXPECT_EQ(s.text(1, 2), u"Bath"_s);
    EXPECT_EQ(s.text(1, 3), u"Electrical"_s);
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(s.formula(18, row), inventory::retailPriceFormula(row));
    }
    EXPECT_EQ(s.text(18, 1), u"100.00"_s); // 90 at 10 %
    EXPECT_EQ(s.text(18, 3), u"100.00"_s);

    // A row without a formula, or with another row's, gets its own; right ones stay as they are.
    s.setFormula(18, 2, QString());
    s.setFormula(18, 3, inventory::retailPriceFormula(1));
    pelkin::CheckFormulas(s);
    EXPECT_EQ(s.formula(18, 2), u"sum(H2/(1-(Q2*0.01)))"_s);
    EXPECT_EQ(s.formula(18, 3), u"sum(H3/(1-(Q3*0.01)))"_s);
}

TEST(RecordRulesTest, ZeroStockMarksRunToTheLastRecord)
{
    spread::Sheet s(18, 2000);
    pelkin::TemplateHeaders(s);
    // Empty, zero, negative and non-numeric stock all count as zero and get the pink mark. "5" and
    // "1,200" are back to normal, even though every row starts out highlighted.
    const QStringList stock{u"-3"_s, u"0"_s, QString(), u"5"_s, u"abc"_s, u"1,200"_s};
    for (int i = 0; i < stock.size(); ++i) {
        // Part numbers in column 2 decide where the records end. Row 7 has none, so it lies below
        // the last record.
        s.setText(2, i + 1, u"P"_s + QString::number(i));
        s.setText(10, i + 1, stock.at(i));
        s.setBackColor(10, i + 1, inventory::kHighlightColor);
    }
    s.setBackColor(10, 7, inventory::kHighlightColor); // below the last record: left alone
    pelkin::CheckZeroValues(s);
    const QList<spread::BgrColor> expected{inventory::kZeroStockColor, inventory::kZeroStockColor,
                                           inventory::kZeroStockColor, inventory::kNormalColor,
                                           inventory::kZeroStockColor, inventory::kNormalColor};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s.backColor(10, i + 1), expected.at(i)) << "row " << i + 1;
    }
    EXPECT_EQ(s.backColor(10, 7), inventory::kHighlightColor);
}

TEST(RecordRulesTest, GridResetEmptiesEverythingAndKeepsTheSize)
{
    spread::Sheet s(18, 2000);
    fillSheet(s, {{u"Bath"_s, u"B-1"_s}});
    s.setBackColor(spread::CellRange{1, 1, 18, 1}, inventory::kHighlightColor);
    // The reset clears the headers and every record, and returns the cells to Text, left-aligned
    // and white. The row and column counts are kept, as is column 5's 60-character limit down to
    // row 2000.
    pelkin::clearGrid(s);
    EXPECT_EQ(s.lastDataRow(), 0);
    EXPECT_EQ(s.text(1, 0), QString());
    EXPECT_EQ(s.maxRows(), 2000);
    EXPECT_EQ(s.maxCols(), 18);
    EXPECT_EQ(s.cellType(10, 1), spread::CellType::Text);
    EXPECT_EQ(s.hAlign(10, 1), spread::HAlign::Left);
    EXPECT_EQ(s.textSettings(5, 2000).maxLength, 60);
    EXPECT_EQ(s.backColor(3, 1), spread::kWhite);
}

TEST(RecordRulesTest, RecordTargetFollowsPartNumberAddingAndCurrentRow)
{
    spread::Sheet s(18, 2000);
    fillSheet(s, {{u"Bath"_s, u"B-1"_s}, {u"Bath"_s, u"B-2"_s}, {u"Lumber"_s, u"L-1"_s}});
    const struct {
        const char16_t *part;
        bool adding;
        int currentRow;
        WriteWay way;
        int row;
    } cases[] = {
        {u"B-2", false, 1, WriteWay::Overwrite, 2}, // the appended record, wherever it is now
        {u"B-2", true, 1, WriteWay::Overwrite, 2},
        {u"b-2", false, 1, WriteWay::Overwrite, 4}, // letter case counts: not found, after the last
        {u"", false, 3, WriteWay::Overwrite, 3},    // the grid's current row
        {u"", false, 0, WriteWay::Overwrite, 0},    // the header row or none: nothing to write
        {u"", true, 2, WriteWay::Append, 4},
    };
    for (const auto &t : cases) {
        const RecordTarget target =
            pelkin::recordTarget(s, QString::fromUtf16(t.part), t.adding, t.currentRow);
        EXPECT_EQ(target.way, t.way) << QString::fromUtf16(t.part).toStdString();
        EXPECT_EQ(target.row, t.row) << QString::fromUtf16(t.part).toStdString();
    }
}

TEST(RecordRulesTest, RoomForARecordGrowsTheSheetBeforeItIsFull)
{
    const struct {
        int lastRecord;
        int maxRows;
        int row;
        int grownTo;
    } cases[] = {
        {1999, 2000, 0, 2050},
        {1998, 2000, 0, 2000},
        {2000, 2000, 0, 2050},
        {5, 2000, 2500, 2500},
    };
    for (const auto &t : cases) {
        spread::Sheet s(18, t.maxRows);
        s.setText(2, t.lastRecord, u"P"_s);
        // The return value is true exactly when the row count changed.
        EXPECT_EQ(pelkin::makeRoomForRecord(s, t.row), t.grownTo != t.maxRows);
        EXPECT_EQ(s.maxRows(), t.grownTo) << t.lastRecord;
        EXPECT_EQ(s.text(2, t.lastRecord), u"P"_s);
    }
}

} // namespace
