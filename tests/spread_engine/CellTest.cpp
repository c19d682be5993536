#include "components/spread/Sheet.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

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

    // The rows of a colour, found in one walk: also white ones no cell is kept for, and rows whose
    // other formats differ.
    Sheet rows(2, 3000);
    rows.setBackColor(CellRange{1, 2, 1, 3}, 0x00FFFF00);
    rows.setBackColor(CellRange{1, 2000, 2, 2500}, 0x00FFFF00);
    rows.setCellType(1, 2001, CellType::Integer);
    rows.setText(1, 2, u"x"_s);
    rows.setBackColor(1, 2400, spread::kWhite);
    const std::vector<int> cyan = rows.rowsWithBackColor(1, 0, 9999, 0x00FFFF00);
    ASSERT_EQ(cyan.size(), size_t(2 + 500));
    EXPECT_EQ(std::vector<int>(cyan.begin(), cyan.begin() + 4), (std::vector<int>{2, 3, 2000, 2001}));
    EXPECT_EQ(cyan.back(), 2500);
    EXPECT_EQ(std::count(cyan.begin(), cyan.end(), 2400), 0);
    EXPECT_EQ(rows.rowsWithBackColor(1, 1, 4, spread::kWhite), (std::vector<int>{1, 4}));
    EXPECT_EQ(rows.rowsWithBackColor(1, 2399, 2401, spread::kWhite), (std::vector<int>{2400}));
    EXPECT_EQ(rows.rowsWithBackColor(1, 2501, 3000, spread::kWhite).size(), size_t(500));
    EXPECT_TRUE(rows.rowsWithBackColor(3, 1, 3000, spread::kWhite).empty());
}

// Many blocks coloured at once give each cell what colouring the blocks one by one gives: over
// dense and sparse chunks, rows no cell is kept for, chunk edges, blocks out of order, overlapping
// or reaching past the sheet; the other formats stay, a copy keeps its colours, and the change is
// told once.
TEST(Cell, ManyBlocksColourAsEachBlockWould)
{
    constexpr int kRows = 12000;
    Sheet s(4, kRows);
    for (int r = 1; r <= 9000; ++r) {
        s.setText(1, r, QString::number(r)); // dense chunks
    }
    for (int r = 3; r <= kRows; r += 397) {
        s.setText(2, r, u"x"_s); // sparse ones
    }
    s.setCellType(CellRange{3, 4000, 3, 4100}, CellType::Integer);
    s.setBackColor(CellRange{1, 5000, 4, 5100}, 0x00FF80FF);
    const std::vector<CellRange> blocks{
        {1, 1, 4, 1},
        {1, 3, 4, 5},
        {1, 4090, 4, 4200},
        {1, 4201, 4, 4201},
        {2, 8190, 3, 8200},
        {1, 8300, 4, 8300},
        {1, 100, 4, 120},
        {1, 110, 4, 130}, // back, overlap
        {3, 11990, 9, 12500},
        {1, 5050, 1, 5060},
        {4, 6000, 4, 5990},           // reversed rows
        {-3, 7000, 1, 7000},          // the part in the sheet: the row header too
        {1, kRows + 1, 4, kRows + 9}, // below the sheet: nothing
    };
    Sheet oneByOne(4, kRows);
    for (int c = 1; c <= 4; ++c) {
        for (int r = 0; r <= kRows; ++r) {
            oneByOne.setBackColor(c, r, s.backColor(c, r));
        }
    }
    for (const CellRange &b : blocks) {
        oneByOne.setBackColor(b, 0x00FFFF00);
    }
    const std::unique_ptr<Sheet> before = s.clone();
    QSignalSpy changed(&s, &Sheet::cellsChanged);
    s.setBackColor(blocks, 0x00FFFF00);
    ASSERT_EQ(changed.size(), 1);
    const auto told = changed.at(0).at(0).value<CellRange>();
    EXPECT_EQ(told, (CellRange{0, 1, 4, kRows}));
    int differ = 0;
    for (int c = 0; c <= 4; ++c) {
        for (int r = 0; r <= kRows; ++r) {
            differ += s.backColor(c, r) != oneByOne.backColor(c, r) ? 1 : 0;
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(s.backColor(1, 2), spread::kWhite);
    EXPECT_EQ(s.backColor(0, 7000), 0x00FFFF00u);
    EXPECT_EQ(s.backColor(4, 5055), 0x00FF80FFu);
    EXPECT_EQ(s.backColor(1, 5055), 0x00FFFF00u);
    EXPECT_EQ(s.cellType(3, 4095), CellType::Integer);
    EXPECT_EQ(s.text(1, 4100), u"4100"_s);
    EXPECT_EQ(before->backColor(1, 4100), spread::kWhite);
    EXPECT_EQ(before->backColor(1, 5055), 0x00FF80FFu);
    // No block in the sheet: no change.
    s.setBackColor(std::vector<CellRange>{{9, 1, 9, 5}}, 0x00FFFF00);
    s.setBackColor(std::vector<CellRange>{}, 0x00FFFF00);
    EXPECT_EQ(changed.size(), 1);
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
    s.setText(4, 4, u"y"_s); // before the formulas were first read, any of them may show a change
    EXPECT_EQ(cells.last().at(0).value<CellRange>(), (CellRange{0, 0, 5, 5}));
    s.deleteRows(2);
    s.setMaxRows(9);
    EXPECT_EQ(layout.count(), 2);
}

// An edit tells the cells it wrote and the formulas that show another value through it, by runs of
// rows, not the whole sheet: a quote window looks at only these rows when it joins its changes to
// another program's.
TEST(Cell, AnEditSignalsTheFormulasItReaches)
{
    Sheet s(3, 12);
    for (int r = 1; r <= 10; ++r) {
        s.setText(1, r, QString::number(r));
        s.setFormula(2, r, u"A"_s + QString::number(r) + u"*2"_s);
    }
    s.setFormula(2, 12, u"sum(B1:B10)"_s);
    s.setText(1, 1, u"1"_s);
    ASSERT_EQ(s.text(2, 12), u"110"_s); // read once: the formulas' reach is known from here on
    struct Case {
        const char *what;
        std::function<void()> edit;
        std::vector<CellRange> told;
        QString total;
    };
    const Case cases[] = {
        {"a cost read by its row and the total",
         [&] { s.setText(1, 3, u"13"_s); },
         {{1, 3, 1, 3}, {2, 3, 2, 3}, {2, 12, 2, 12}},
         u"130"_s},
        {"a cell nothing reads", [&] { s.setText(3, 5, u"x"_s); }, {{3, 5, 3, 5}}, u"130"_s},
        {"two costs side by side",
         [&] {
             const std::vector<QStringView> texts{u"0", u"0"};
             s.setTexts(1, 9, texts);
         },
         {{1, 9, 1, 10}, {2, 9, 2, 10}, {2, 12, 2, 12}},
         u"92"_s},
        {"a formula written",
         [&] { s.setFormula(2, 4, u"A4*3"_s); },
         {{2, 4, 2, 4}, {2, 12, 2, 12}},
         u"96"_s},
    };
    for (const Case &c : cases) {
        QSignalSpy spy(&s, &Sheet::cellsChanged);
        c.edit();
        std::vector<CellRange> told;
        for (const QList<QVariant> &signal : spy) {
            told.push_back(signal.at(0).value<CellRange>());
        }
        EXPECT_EQ(told, c.told) << c.what;
        EXPECT_EQ(s.text(2, 12), c.total) << c.what;
    }
}

TEST(Cell, LongestTextsAreWhatTheCellsShow)
{
    Sheet s(2, 12);
    s.setCellType(CellRange{2, 1, 2, 12}, CellType::Float);
    s.setFloatSettings(CellRange{2, 1, 2, 12}, floatSettings(2, false, true));
    const char16_t *texts[] = {u"ab", u"abcdef", u"", u"\u00E9t\u00E9s", u"abcdefgh", u"123"};
    for (int r = 1; r <= 6; ++r) {
        s.setText(1, r, str(texts[r - 1]));
    }
    s.setFormula(1, 7, u"1/3"_s); // shows 0.333333333333333, the longest
    s.setText(2, 2, u"1234567.5"_s);
    s.setText(2, 3, u"7"_s);
    EXPECT_EQ(s.longestTexts(1, 1, 12, 0, 10), QStringList{u"0.333333333333333"_s});
    EXPECT_EQ(s.longestTexts(1, 1, 6, 4, 10), (QStringList{u"abcdef"_s, u"\u00E9t\u00E9s"_s, u"abcdefgh"_s}));
    EXPECT_EQ(s.longestTexts(1, 1, 6, 4, 2), (QStringList{u"abcdef"_s, u"\u00E9t\u00E9s"_s}));
    EXPECT_EQ(s.longestTexts(2, 0, 12, 1, 10), QStringList{u"1,234,567.50"_s});
    EXPECT_EQ(s.longestTexts(2, 4, 12, 1, 10), QStringList());
    EXPECT_EQ(s.longestTexts(3, 1, 12, 1, 10), QStringList());
    // Over rows taken in a given order: the first found in that order.
    EXPECT_EQ(s.longestTexts(1, std::vector<int>{6, 5, 4, 3, 2, 1}, 4, 2),
              (QStringList{u"abcdefgh"_s, u"\u00E9t\u00E9s"_s}));
    EXPECT_EQ(s.longestTexts(1, std::vector<int>{9, 3, 40}, 4, 2), QStringList());
    // Several columns at once, each as alone (one outside the sheet).
    EXPECT_EQ(s.longestTexts(std::vector<int>{2, 9, 1}, std::vector<int>{1, 2, 3, 6, 7}, 1, 10),
              (std::vector<QStringList>{{u"1,234,567.50"_s}, {}, {u"0.333333333333333"_s}}));

    // Whole numbers are measured as they show, without their texts made for it.
    Sheet whole(1, 8);
    whole.setCellType(CellRange{1, 1, 1, 8}, CellType::Integer);
    const char16_t *numbers[] = {u"-0.4", u"99999", u"-12345", u"1e16", u"100000", u"7"};
    for (int r = 1; r <= 6; ++r) {
        whole.setText(1, r, str(numbers[r - 1]));
    }
    EXPECT_EQ(whole.longestTexts(1, 1, 8, 0, 10), QStringList{u"10000000000000000"_s});
    EXPECT_EQ(whole.longestTexts(1, 1, 3, 0, 10), QStringList{u"-12345"_s});
    EXPECT_EQ(whole.longestTexts(1, 1, 2, 0, 10), QStringList{u"99999"_s});
    EXPECT_EQ(whole.longestTexts(1, 1, 1, 0, 10), QStringList{u"0"_s});
}

// Both sheets written to files: the same bytes.
void expectSameFile(const Sheet &one, const Sheet &other)
{
    QTemporaryDir dir;
    ASSERT_TRUE(one.saveToFile(dir.filePath(u"one"_s)));
    ASSERT_TRUE(other.saveToFile(dir.filePath(u"other"_s)));
    QFile a(dir.filePath(u"one"_s));
    QFile b(dir.filePath(u"other"_s));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST(Cell, CopiedShownTextsAreStoredAsTheTextsWouldBe)
{
    // Every kind of source cell, copied into text, whole-number and decimal cells: the copy must
    // hold what storing the shown texts holds, down to the file's bytes.
    Sheet source(4, 12);
    source.setCellType(CellRange{2, 1, 2, 12}, CellType::Integer);
    source.setCellType(CellRange{3, 1, 3, 12}, CellType::Float);
    source.setFloatSettings(CellRange{3, 1, 3, 12}, floatSettings(2, false, true));
    const std::vector<std::vector<QString>> written = {
        {u"Bath"_s, u"12.50"_s, u"1,234"_s, u" 7 "_s, u"\u00C9t\u00E9"_s},
        {u"12"_s, u"-0.4"_s, u"13.5"_s, u"many"_s, u"1e20"_s},
        {u"1234.5"_s, u"abc"_s, u"-0.001"_s, u"2.675"_s, u"0"_s},
    };
    for (int c = 1; c <= 3; ++c) {
        for (int r = 1; r <= 5; ++r) {
            source.setText(c, r, written[size_t(c - 1)][size_t(r - 1)]);
        }
    }
    source.setFormula(4, 1, u"sum(R1C2:R3C2)"_s);
    source.setFormula(4, 2, u"1/0"_s);
    source.setText(4, 3, u"x"_s);
    source.setFormula(4, 5, u"R1C3*2"_s);
    source.setText(2, 1, u"40"_s); // the formula reading it is out of date until read
    const std::vector<int> rows{1, 2, 3, 5, 6, 40};

    const auto target = [] {
        auto t = std::make_unique<Sheet>(12, 10);
        for (int k = 0; k < 4; ++k) {
            t->setCellType(CellRange{3 * k + 2, 1, 3 * k + 2, 10}, CellType::Integer);
            t->setCellType(CellRange{3 * k + 3, 1, 3 * k + 3, 10}, CellType::Float);
        }
        t->setText(1, 3, u"old"_s);
        t->setFormula(2, 4, u"R1C5+1"_s);
        t->setText(5, 9, u"kept"_s);
        return t;
    };
    const std::unique_ptr<Sheet> copied = target();
    const std::unique_ptr<Sheet> typed = target();
    for (int k = 0; k < 4; ++k) {
        std::vector<QString> shown;
        shown.reserve(rows.size());
        for (const int r : rows) {
            shown.push_back(source.text(k + 1, r));
        }
        const std::vector<QStringView> views(shown.begin(), shown.end());
        for (int c = 3 * k + 1; c <= 3 * k + 3; ++c) {
            copied->copyShownTexts(c, 2, source, k + 1, rows);
            typed->setTexts(c, 2, views);
        }
    }
    for (int c = 1; c <= 12; ++c) {
        for (int r = 0; r <= 10; ++r) {
            bool okCopied = false;
            bool okTyped = false;
            EXPECT_EQ(copied->text(c, r), typed->text(c, r)) << c << "," << r;
            EXPECT_EQ(copied->number(c, r, &okCopied), typed->number(c, r, &okTyped)) << c << "," << r;
            EXPECT_EQ(okCopied, okTyped) << c << "," << r;
        }
    }
    EXPECT_EQ(copied->text(1, 2), u"Bath"_s);
    EXPECT_EQ(copied->text(10, 2), u"54"_s);
    EXPECT_EQ(copied->text(5, 9), u"kept"_s);
    expectSameFile(*copied, *typed);

    // Each row to a place of its own: stored as the texts typed in those places, over a formula
    // (row 4) and past the last row (from row 7 on, places 4 and 5 fall outside).
    const std::vector<int> places{3, 0, 5, 1, 4, 2};
    for (const int first : {3, 7}) {
        SCOPED_TRACE(first);
        const std::unique_ptr<Sheet> placed = target();
        const std::unique_ptr<Sheet> placedTyped = target();
        for (int k = 0; k < 4; ++k) {
            std::vector<QString> shown(rows.size());
            for (size_t i = 0; i < rows.size(); ++i) {
                shown[size_t(places[i])] = source.text(k + 1, rows[i]);
            }
            const std::vector<QStringView> views(shown.begin(), shown.end());
            for (int c = 3 * k + 1; c <= 3 * k + 3; ++c) {
                placed->copyShownTexts(c, first, source, k + 1, rows, places);
                placedTyped->setTexts(c, first, views);
            }
        }
        EXPECT_EQ(placed->text(1, first + 3), u"Bath"_s);
        expectSameFile(*placed, *placedTyped);
    }
    // Places that are not each place once store nothing.
    const std::unique_ptr<Sheet> untouched = target();
    untouched->copyShownTexts(1, 2, source, 1, rows, {0, 0, 1, 2, 3, 4});
    untouched->copyShownTexts(1, 2, source, 1, rows, {0, 1});
    expectSameFile(*untouched, *target());

    // From the sheet itself, over the rows being read.
    Sheet self(1, 6);
    for (int r = 1; r <= 4; ++r) {
        self.setText(1, r, u"row "_s + QString::number(r));
    }
    self.copyShownTexts(1, 2, self, 1, {1, 2, 3});
    EXPECT_EQ(self.text(1, 2), u"row 1"_s);
    EXPECT_EQ(self.text(1, 3), u"row 2"_s);
    EXPECT_EQ(self.text(1, 4), u"row 3"_s);
}

// Decimal cells copied into text and whole-number cells: the copy holds what storing the texts
// they show holds, for the values whose texts are awkward to make (halves at the rounding digit,
// signs that vanish, huge and tiny values, formula results), under each setting of the column.
TEST(Cell, CopiedDecimalTextsAreTheTextsShown)
{
    FloatSettings european = floatSettings(2, true, true);
    european.decimalChar = u',';
    european.thousandsChar = u'.';
    european.currencyChar = QChar(0x20AC);
    const FloatSettings settings[] = {floatSettings(2), floatSettings(0), floatSettings(4, true, true),
                                      european};
    const char16_t *written[] = {u"0",          u"-0.004", u"-0.005", u"0.005", u"2.675",   u"-2.675",
                                 u"1.005",      u"0.125",  u"12.5",   u"-12.5", u"99.995",  u"9999999.995",
                                 u"-1234567.5", u"1e15",   u"1.5e16", u"1e300", u"-1e-300", u"4.9e-324",
                                 u"0.1",        u"many",   u""};
    constexpr int kRows = int(std::size(written));
    Sheet source(int(std::size(settings)), kRows + 2);
    for (int c = 1; c <= int(std::size(settings)); ++c) {
        source.setCellType(CellRange{c, 1, c, kRows + 2}, CellType::Float);
        source.setFloatSettings(CellRange{c, 1, c, kRows + 2}, settings[c - 1]);
        for (int r = 1; r <= kRows; ++r) {
            source.setText(c, r, QString::fromUtf16(written[r - 1]));
        }
        source.setFormula(c, kRows + 1, u"R1C1-1/3"_s);
        source.setFormula(c, kRows + 2, u"R5C1*1000"_s);
    }
    // Copied to places of their own (last row first), the way the order list groups its records.
    std::vector<int> rows(size_t(kRows) + 2);
    std::iota(rows.begin(), rows.end(), 1);
    std::vector<int> places(rows.rbegin(), rows.rend());
    for (int &p : places) {
        --p;
    }
    for (int c = 1; c <= int(std::size(settings)); ++c) {
        SCOPED_TRACE(c);
        Sheet copied(2, kRows + 2);
        Sheet typed(2, kRows + 2);
        for (Sheet *t : {&copied, &typed}) {
            t->setCellType(CellRange{2, 1, 2, kRows + 2}, CellType::Integer);
        }
        std::vector<QString> shown;
        for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
            shown.push_back(source.text(c, *r));
        }
        const std::vector<QStringView> views(shown.begin(), shown.end());
        for (int to = 1; to <= 2; ++to) {
            copied.copyShownTexts(to, 1, source, c, rows, places);
            typed.setTexts(to, 1, views);
        }
        for (int r = 1; r <= kRows + 2; ++r) {
            EXPECT_EQ(copied.text(1, r), typed.text(1, r)) << r;
            EXPECT_EQ(copied.text(2, r), typed.text(2, r)) << r;
        }
        expectSameFile(copied, typed);
    }
    EXPECT_EQ(source.text(1, 5), u"2.68"_s);
    EXPECT_EQ(source.text(1, 2), u"0.00"_s);
    EXPECT_EQ(source.text(4, 13), u"-\u20AC12.345.675,00"_s);
}

// A long copy runs over several chunks of the target: formatted rows, rows no chunk covers yet and
// cells just outside the rows copied, each kept or filled as storing the texts would. The columns
// copied together are built side by side, or one by one where one of them holds a formula.
TEST(Cell, CopiedShownTextsCrossChunksAndKeepTheCellsAround)
{
    constexpr int kRows = 24000;
    Sheet source(2, kRows);
    source.setCellType(CellRange{2, 1, 2, kRows}, CellType::Integer);
    std::vector<int> rows;
    for (int r = 1; r <= kRows; r += 2) {
        source.setText(1, r, r % 7 == 0 ? u"Bath"_s : r % 11 == 0 ? QString() : u"t"_s + QString::number(r));
        source.setText(2, r, QString::number(r * 3));
        rows.push_back(r);
    }
    for (const bool formula : {false, true}) {
        SCOPED_TRACE(formula);
        const auto target = [formula] {
            auto t = std::make_unique<Sheet>(2, int(kRows));
            t->setHAlign(CellRange{1, 1, 2, 1500}, spread::HAlign::Right);
            t->setCellType(CellRange{2, 1, 2, 1500}, CellType::Integer);
            t->setText(1, 999, u"kept above"_s);
            t->setText(1, 12000, u"kept below"_s);
            if (formula) {
                t->setFormula(2, 5000, u"R1000C1"_s);
            }
            return t;
        };
        const std::unique_ptr<Sheet> copied = target();
        const std::unique_ptr<Sheet> typed = target();
        const auto copyBoth = [&](int row1, const std::vector<int> &from) {
            copied->copyShownColumns({{1, 1}, {2, 2}}, row1, source, from);
            for (int c = 1; c <= 2; ++c) {
                std::vector<QString> shown(from.size());
                std::transform(from.begin(), from.end(), shown.begin(),
                               [&](int r) { return source.text(c, r); });
                typed->setTexts(c, row1, std::vector<QStringView>(shown.begin(), shown.end()));
            }
        };
        copyBoth(1000, std::vector<int>(rows.begin(), rows.begin() + 11000));
        copyBoth(20000, {3, 5, 7}); // a few rows where nothing was: a short list of cells
        for (int r = 0; r <= kRows; ++r) {
            ASSERT_EQ(copied->text(1, r), typed->text(1, r)) << r;
            ASSERT_EQ(copied->text(2, r), typed->text(2, r)) << r;
        }
        EXPECT_EQ(copied->text(1, 999), u"kept above"_s);
        EXPECT_EQ(copied->text(1, 3499), u"t4999"_s);
        expectSameFile(*copied, *typed);
    }
}

// Cells copied to be made when read hold, whatever first reaches them, what the cells copied at
// once hold: read from the bottom up (a list scrolled), measured, sorted, counted, written over,
// moved or saved. They show the source as it was copied, not as it is changed afterwards.
TEST(Cell, CellsMadeWhenReadHoldWhatCellsCopiedAtOnceHold)
{
    constexpr int kRows = 3000;
    Sheet source(4, kRows);
    source.setCellType(CellRange{2, 1, 2, kRows}, CellType::Integer);
    source.setCellType(CellRange{3, 1, 4, kRows}, CellType::Float);
    for (int r = 1; r <= kRows; ++r) {
        source.setText(1, r,
                       r % 13 == 0 ? QString() : u"part "_s + QString(r % 97, u'x') + QString::number(r));
        source.setText(2, r, QString::number(r % 5 == 0 ? -r : r * 7));
        source.setText(3, r, QString::number(r * 1.25 + 0.5));
        source.setText(4, r, r % 17 == 0 ? QString() : QString::number(r / 3.0));
    }
    source.setFormula(3, 2999, u"R1C3*1000"_s);
    // Every other row, in reverse, into the rows after a heading: places of their own, as the
    // order list groups its records.
    std::vector<int> rows;
    for (int r = 1; r <= kRows; r += 2) {
        rows.push_back(r);
    }
    std::vector<int> places(rows.size());
    std::iota(places.rbegin(), places.rend(), 0);
    const std::vector<Sheet::ShownColumn> columns{{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    const auto target = [] {
        auto t = std::make_unique<Sheet>(4, 1600);
        t->setText(1, 1, u"heading"_s);
        t->setCellType(CellRange{2, 1, 2, 1600}, CellType::Integer);
        t->setCellType(CellRange{4, 1, 4, 1600}, CellType::Integer); // decimals shown as whole numbers
        return t;
    };
    std::vector<int> listed(rows.size());
    std::iota(listed.begin(), listed.end(), 2);
    const std::vector<std::pair<const char *, std::function<void(Sheet &)>>> firstReaches{
        {"read from the bottom up", [](Sheet &t) { (void)t.text(3, 1500); }},
        {"counted", [](Sheet &t) { (void)t.lastDataRow(); }},
        {"measured",
         [&](Sheet &t) {
             (void)t.longestTexts({1, 2, 3, 4}, listed, 4, 64);
         }},
        {"sorted",
         [](Sheet &t) {
             t.sortRows(CellRange{1, 2, 4, 1501}, {{2, true}});
         }},
        {"written over",
         [](Sheet &t) {
             t.setText(CellRange{1, 1400, 4, 1450}, u"7"_s);
         }},
        {"given a type",
         [](Sheet &t) {
             t.setCellType(CellRange{3, 1, 3, 1600}, CellType::Integer);
         }},
        {"moved", [](Sheet &t) { t.insertRows(3, 2); }},
        {"source changed", [&](Sheet &) { source.setText(1, 1, u"changed"_s); }},
        {"saved", [](Sheet &t) { (void)t.clone(); }},
    };
    for (const auto &[what, reach] : firstReaches) {
        SCOPED_TRACE(what);
        const std::unique_ptr<Sheet> atOnce = target();
        const std::unique_ptr<Sheet> whenRead = target();
        atOnce->copyShownColumns(columns, 2, source, rows, places);
        whenRead->copyShownColumnsWhenRead(columns, 2, source, rows, places);
        const QString before = source.text(1, 1);
        reach(*whenRead);
        reach(*atOnce);
        source.setText(1, 1, before);
        EXPECT_EQ(whenRead->longestTexts({1, 2, 3, 4}, listed, 4, 64),
                  atOnce->longestTexts({1, 2, 3, 4}, listed, 4, 64));
        ASSERT_EQ(whenRead->lastDataRow(), atOnce->lastDataRow());
        for (int c = 1; c <= 4; ++c) {
            for (int r = whenRead->maxRows(); r >= 0; --r) {
                ASSERT_EQ(whenRead->text(c, r), atOnce->text(c, r)) << c << " " << r;
            }
        }
        expectSameFile(*whenRead, *atOnce);
    }
}

} // namespace
