// Reorder selection over a sheet: the reorder test, highlighting and its zero-stock pass, Select
// None, and the items-to-reorder list.

#include "inventory/ReorderRules.h"
#include "tests/inventory/PelkinFixture.h"

#include <QTemporaryDir>

using namespace pelkintest;

namespace {

constexpr spread::BgrColor kCyan = inventory::kHighlightColor;
constexpr spread::BgrColor kPink = inventory::kZeroStockColor;
constexpr spread::BgrColor kWhite = inventory::kNormalColor;

TEST(ReorderRulesTest, ReorderTestComparesWholeNumbersRoundedHalfToEven)
{
    const struct {
        const char16_t *inStock;
        const char16_t *level;
        bool reorder;
    } cases[] = {
        {u"5", u"5", false},        {u"4", u"5", true},         {u"", u"3", true},
        {u"", u"", false},          {u"-2", u"", true},         {u"0", u"0", false},
        {u"2.5", u"2", false},      {u"3.5", u"4", false},      {u"2.6", u"3", false},
        {u"2.4", u"3", true},       {u"40000", u"70000", true}, {u"99999998", u"99999999", true},
        {u"12 boxes", u"13", true}, {u"1,500", u"2,000", true},
    };
    spread::Sheet s(18, 20);
    int row = 0;
    for (const auto &t : cases) {
        ++row;
        // Text cells, so that halves and texts reach the test as typed.
        s.setText(10, row, QString::fromUtf16(t.inStock));
        s.setText(11, row, QString::fromUtf16(t.level));
        EXPECT_EQ(pelkin::needsReorder(s, row), t.reorder)
            << QString::fromUtf16(t.inStock).toStdString() << " / "
            << QString::fromUtf16(t.level).toStdString();
    }
    // A stock a formula gives, and a level in a whole-number cell.
    s.setFormula(10, ++row, u"1+2"_s);
    s.setText(11, row, u"4"_s);
    s.setCellType(10, ++row, spread::CellType::Integer);
    s.setText(10, row, u"7"_s);
    s.setCellType(11, row, spread::CellType::Integer);
    s.setText(11, row, u"7"_s);
    // Read a column at a time, every row gets the same answer; the header row is never chosen.
    s.setText(11, 0, u"9"_s);
    const std::vector<bool> chosen = pelkin::rowsToReorder(s);
    ASSERT_EQ(chosen.size(), size_t(row) + 1);
    EXPECT_FALSE(chosen[0]);
    EXPECT_TRUE(chosen[size_t(row) - 1]);
    EXPECT_FALSE(chosen[size_t(row)]);
    for (int r = 1; r <= row; ++r) {
        EXPECT_EQ(chosen[size_t(r)], pelkin::needsReorder(s, r)) << "row " << r;
    }
}

TEST(ReorderRulesTest, HighlightPaintsWholeRowsAndThePassMarksZeroStockOnTop)
{
    spread::Sheet s(18, 100);
    fillSheet(s, {{u"A"_s, u"1"_s, u"1.00"_s, u"5"_s, u"5"_s},    // at its level: not chosen
                  {u"A"_s, u"2"_s, u"1.00"_s, u"4"_s, u"5"_s},    // below
                  {u"A"_s, u"3"_s, u"1.00"_s, u"-2"_s, u"1"_s},   // below, negative stock
                  {u"A"_s, u"4"_s, u"1.00"_s, QString(), u"3"_s}, // empty stock, level 3
                  {u"A"_s, u"5"_s, u"1.00"_s, QString(), QString()},
                  {u"A"_s, u"6"_s, u"1.00"_s, u"n/a"_s, QString()},       // a text reads as 0
                  {u"A"_s, u"7"_s, u"1.00"_s, u"3 boxes"_s, QString()}}); // by its leading number
    s.setBackColor(10, 4, kWhite);
    s.setBackColor(10, 5, kWhite);
    const int first = pelkin::highlightRows(s, [&s](int row) { return pelkin::needsReorder(s, row); });
    pelkin::zeroStockPass(s);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(s.backColor(3, 1), kWhite);
    for (int col : {1, 2, 9, 18}) {
        EXPECT_EQ(s.backColor(col, 2), kCyan);
        EXPECT_EQ(s.backColor(col, 3), kCyan);
        EXPECT_EQ(s.backColor(col, 4), kCyan);
    }
    EXPECT_EQ(s.backColor(10, 2), kCyan);
    EXPECT_EQ(s.backColor(10, 3), kPink);
    EXPECT_EQ(s.backColor(10, 4), kPink);  // empty but coloured
    EXPECT_EQ(s.backColor(10, 5), kWhite); // empty and white: left alone
    EXPECT_EQ(s.backColor(10, 6), kPink);
    EXPECT_EQ(s.backColor(10, 7), kWhite);
    EXPECT_EQ(s.backColor(1, 5), kWhite);
}

TEST(ReorderRulesTest, SelectNoneClearsEveryColourAndMarksZeroStockAgain)
{
    spread::Sheet s(18, 100);
    fillSheet(s, {{u"A"_s, u"1"_s, u"1.00"_s, u"0"_s},
                  {u"A"_s, u"2"_s, u"1.00"_s, u"7"_s},
                  {u"A"_s, u"3"_s, u"1.00"_s, QString()}});
    s.setBackColor(spread::CellRange{1, 1, 18, 3}, kCyan);
    s.setBackColor(4, 60, kCyan); // colours below the records, as a file may bring them
    pelkin::SelectNone(s);
    EXPECT_EQ(s.backColor(10, 1), kPink);
    EXPECT_EQ(s.backColor(10, 2), kWhite);
    EXPECT_EQ(s.backColor(10, 3), kWhite); // empty stock is not marked by None
    EXPECT_EQ(s.backColor(5, 2), kWhite);
    EXPECT_EQ(s.backColor(4, 60), kWhite);
}

TEST(ReorderRulesTest, ItemsListCopiesHighlightedRecordsAndKeepsEveryOne)
{
    spread::Sheet grid(18, 2000);
    QList<Rec> records;
    for (int i = 1; i <= 520; ++i) {
        records.append({u"Bath"_s, u"P"_s + QString::number(i), u"1,234.50"_s, u"0"_s, u"3"_s});
    }
    records[1].inStock = u"-3"_s;
    records[2].line.clear(); // a record known by its part number alone
    fillSheet(grid, records);
    grid.setText(inventory::Location, 1, u"Aisle 3"_s);
    grid.setText(inventory::VendorID2, 1, u"W-1"_s);
    grid.setBackColor(spread::CellRange{1, 1, 18, 520}, kCyan);
    grid.setBackColor(spread::CellRange{1, 4, 18, 4}, kWhite); // not highlighted

    spread::Sheet list;
    pelkin::setupItemsList(list);
    EXPECT_EQ(list.text(1, 0), u"ProductLine"_s);
    EXPECT_EQ(list.text(12, 0), u"2VendorID"_s);
    EXPECT_EQ(pelkin::copyHighlightedRecords(grid, list), 519);
    pelkin::markListZeroStock(list);

    // Twelve columns: line, part, description, location, cost, stock, level, quantity, vendors.
    EXPECT_EQ(list.text(2, 1), u"P1"_s);
    EXPECT_EQ(list.text(3, 1), u"Item P1"_s);
    EXPECT_EQ(list.text(4, 1), u"Aisle 3"_s);
    EXPECT_EQ(list.text(5, 1), u"1,234.50"_s);
    EXPECT_EQ(list.text(7, 1), u"3"_s);
    EXPECT_EQ(list.text(12, 1), u"W-1"_s);
    EXPECT_EQ(list.text(2, 3), u"P3"_s); // the record without a product line stays listed
    EXPECT_EQ(list.text(2, 4), u"P5"_s);
    EXPECT_EQ(list.text(2, 519), u"P520"_s); // more than 500: the list grew
    EXPECT_EQ(list.backColor(6, 1), kPink);  // none in stock
    EXPECT_EQ(list.backColor(6, 2), kPink);  // below zero: owed to back orders

    // A second Display appends after what is listed.
    EXPECT_EQ(pelkin::copyHighlightedRecords(grid, list), 519);
    EXPECT_EQ(list.text(2, 520), u"P1"_s);

    pelkin::sortItemsList(list);
    EXPECT_EQ(list.text(1, 1), u"Bath"_s);
    EXPECT_EQ(list.text(2, 1), u"P1"_s);          // stable within the product line
    EXPECT_EQ(list.text(2, 1038), u"P3"_s);       // no product line: last
    EXPECT_EQ(list.text(1, 0), u"ProductLine"_s); // the header row stays
}

// The list as a file: what a save of it writes.
QByteArray savedBytes(const spread::Sheet &list)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.vsf"_s);
    if (!list.saveToFile(path)) {
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ReorderRulesTest, ItemsCopiedInProductLineOrderAreTheSortedListToTheByte)
{
    // Product lines in no order, some empty, one a number; two of them tie only once shown (a
    // decimal cell's 12.004 shows "12.00", as the list then holds it, next to a typed "12").
    const QString lines[] = {u"Kitchen"_s, u"Bath"_s, QString(), u"12"_s, u"bath"_s, u"Audio"_s, u"Bath"_s};
    spread::Sheet grid(18, 2000);
    QList<Rec> records;
    for (int i = 1; i <= 700; ++i) {
        records.append({lines[(i * 5 + i / 7) % 7], u"P"_s + QString::number(i), u"1,234.50"_s,
                        QString::number(i % 9 - 2), u"3"_s});
    }
    fillSheet(grid, records);
    grid.setCellType(inventory::ProductLine, 2, spread::CellType::Float);
    grid.setText(inventory::ProductLine, 2, u"12.004"_s);
    ASSERT_EQ(grid.text(inventory::ProductLine, 2), u"12.00"_s);
    grid.setBackColor(spread::CellRange{1, 1, 18, 700}, kCyan);
    grid.setBackColor(spread::CellRange{1, 40, 18, 60}, kWhite); // not highlighted

    spread::Sheet sorted;
    spread::Sheet grouped;
    pelkin::setupItemsList(sorted);
    pelkin::setupItemsList(grouped);
    // Twice: a second Display appends to the rows listed, and the sort takes in every row.
    for (int display = 1; display <= 2; ++display) {
        SCOPED_TRACE(display);
        const int before = grouped.lastDataRow();
        EXPECT_EQ(pelkin::copyHighlightedRecords(grid, sorted), 679);
        std::vector<int> listed;
        EXPECT_EQ(pelkin::copyHighlightedRecords(grid, grouped, true, &listed), 679);
        // Where each record went, in the order they were listed.
        ASSERT_EQ(listed.size(), size_t(before + 679));
        for (int i = 0; i < before; ++i) {
            EXPECT_EQ(listed[size_t(i)], i + 1);
        }
        EXPECT_EQ(grouped.text(2, listed[size_t(before)]), u"P1"_s);
        EXPECT_EQ(grouped.text(2, listed[size_t(before + 38)]), u"P39"_s);
        EXPECT_EQ(grouped.text(2, listed[size_t(before + 39)]), u"P61"_s);
        EXPECT_EQ(grouped.text(2, listed.back()), u"P700"_s);
        for (spread::Sheet *list : {&sorted, &grouped}) {
            pelkin::markListZeroStock(*list);
            pelkin::sortItemsList(*list);
        }
        EXPECT_EQ(savedBytes(grouped), savedBytes(sorted));
        ASSERT_FALSE(savedBytes(grouped).isEmpty());
    }
    EXPECT_EQ(grouped.text(1, 1), u"12.00"_s);   // read as numbers, before the texts
    EXPECT_EQ(grouped.text(2, 1), u"P2"_s);      // and tied with "12" as the list holds them
    EXPECT_EQ(grouped.text(1, 1358), QString()); // no product line: last
    EXPECT_EQ(grouped.maxRows(), 1500);
}

} // namespace
