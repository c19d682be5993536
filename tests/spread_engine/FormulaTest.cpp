#include "components/spread/Sheet.h"
#include "tests/support/InventoryFixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using spread::CellRange;
using spread::CellType;
using spread::Sheet;

namespace {

QString str(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// A quote-like sheet: Qty in column 18, RetailPrice in column 17, SubTotal in column 19.
void fillQuoteItems(Sheet &s)
{
    const double prices[] = {10.0, 2.5, 100.0};
    const double qty[] = {3, 4, 1};
    for (int r = 1; r <= 3; ++r) {
        s.setText(17, r, QString::number(prices[r - 1]));
        s.setText(18, r, QString::number(qty[r - 1]));
        ASSERT_TRUE(s.setFormula(19, r, u"(RC[-1]*RC[-2])"_s));
    }
}

TEST(Formula, ComputesTheFormulasTheProgramsWrite)
{
    struct Case {
        int col;
        int row;
        const char16_t *formula;
        double value;
    };
    // Items: 30 + 10 + 100 = 140 in R1C19:R3C19.
    const Case cases[] = {
        {19, 4, u"sum(R1C19:R3C19)", 140},
        {19, 5, u"(R[-1]C19 * 0.05)", 7},
        {19, 6, u"sum((R[-2]C19 + R[-1]C19) * 0.07)", (140 + 7) * 0.07},
        {19, 7, u"(R[-3]C19 * 0.07)", 140 * 0.07},
        {19, 8, u"sum(R[-4]C19:R[-1]C19)", 140 + 7 + 147 * 0.07 + 140 * 0.07},
        {19, 9, u"sum(R1C19:R0C19)", 0}, // a range that runs backwards is empty
        {19, 10, u"sum(S1:S3)", 140},
        {19, 11, u"sum($S$1:S3, 5, R1C19)", 175},
        {19, 12, u"1+2*3", 7},
        {19, 13, u"(1+2)*3", 9},
        {19, 14, u"-3+5 - -1", 3},
        {19, 15, u"10/4/5", 0.5},
        {19, 16, u"2*-R1C19", -60},
        {19, 17, u"=SUM(r1c19)+.5e1", 35},
        {19, 18, u"Q2*R2", 10},
        {19, 19, u"sum(R[-18]C[-2]) * RC[-1]", 0}, // RC[-1] is empty: counts as 0
    };
    Sheet s(30, 40);
    fillQuoteItems(s);
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.formula).toStdString());
        QString error;
        ASSERT_TRUE(s.setFormula(c.col, c.row, str(c.formula), &error)) << error.toStdString();
        bool ok = false;
        EXPECT_NEAR(s.number(c.col, c.row, &ok), c.value, 1e-9);
        EXPECT_TRUE(ok);
        EXPECT_EQ(s.formula(c.col, c.row), str(c.formula));
    }
    EXPECT_EQ(s.text(19, 1), u"30"_s);
    EXPECT_EQ(s.text(19, 2), u"10"_s);
}

// round(value, decimals) gives what a cell showing that many decimals shows: half away from zero on
// the value's 15 significant digits, so that a total of rounded amounts is the sum of what is shown.
TEST(Formula, RoundGivesWhatTheCellShows)
{
    const struct {
        const char16_t *formula;
        double value;
        const char16_t *shown; // with two decimals
    } cases[] = {
        {u"round(A1 * 0.0825, 2)", 0.33, u"0.33"}, // 4.06 x 8.25 % is 0.33495
        {u"round(0.005, 2)", 0.01, u"0.01"},
        {u"ROUND(-0.005,2)", -0.01, u"-0.01"},
        {u"round(2.675, 2)", 2.68, u"2.68"}, // 2.67499999... as a double, 2.675 as shown
        {u"round(1.005, 2)", 1.01, u"1.01"},
        {u"round(A2 * round(A3, 2), 2)", 12.21, u"12.21"}, // 3 x 4.065 shown as 4.07
        {u"round(sum(A1:A3), 0) + round(2.5, 0)", 14, u"14.00"},
        {u"round ( 1/3 , 1+1 )", 0.33, u"0.33"},
        {u"round(123.456789, 15)", 123.456789, u"123.46"},
    };
    Sheet s(5, 20);
    s.setText(1, 1, u"4.06"_s);
    s.setText(1, 2, u"3"_s);
    s.setText(1, 3, u"4.065"_s);
    s.setCellType(CellRange{2, 1, 2, 20}, CellType::Float);
    int row = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.formula).toStdString());
        QString error;
        ASSERT_TRUE(s.setFormula(2, row, str(c.formula), &error)) << error.toStdString();
        EXPECT_EQ(s.number(2, row), c.value);
        EXPECT_EQ(s.text(2, row), str(c.shown));
        EXPECT_EQ(s.formula(2, row), str(c.formula));
        ++row;
    }
    // Decimals that are not a whole number from 0 to 15, and a value that is an error, give the
    // error value.
    for (const char16_t *f :
         {u"round(1, -1)", u"round(1, 16)", u"round(1, 0.5)", u"round(1/0, 2)", u"round(1, 1/0)"}) {
        ASSERT_TRUE(s.setFormula(3, 1, str(f))) << QString::fromUtf16(f).toStdString();
        EXPECT_EQ(s.text(3, 1), spread::kFormulaError) << QString::fromUtf16(f).toStdString();
    }
    // A rounded cell moves with its references like any formula.
    ASSERT_TRUE(s.setFormula(4, 5, u"round(RC[-3] * 2, 1)"_s));
    s.insertRows(1, 1);
    EXPECT_EQ(s.formula(4, 6), u"round(RC[-3] * 2, 1)"_s);
}

TEST(Formula, RetailPriceFollowsCostAndMargin)
{
    Sheet s(18, 10);
    s.setCellType(CellRange{8, 1, 18, 10}, CellType::Float);
    s.setText(8, 7, u"80"_s);
    s.setText(17, 7, u"20"_s);
    ASSERT_TRUE(s.setFormula(18, 7, u"sum(H7/(1-(Q7*0.01)))"_s));
    EXPECT_EQ(s.text(18, 7), u"100.00"_s);
    s.setText(8, 7, u"160"_s);
    EXPECT_EQ(s.text(18, 7), u"200.00"_s);
    s.setText(17, 7, u"100"_s); // a margin of 100 divides by zero
    EXPECT_EQ(s.text(18, 7), spread::kFormulaError);
    bool ok = true;
    EXPECT_EQ(s.number(18, 7, &ok), 0);
    EXPECT_FALSE(ok);
    s.setText(17, 7, u"50"_s);
    EXPECT_EQ(s.text(18, 7), u"320.00"_s);
}

TEST(Formula, TextThatReadsAsANumberCounts)
{
    Sheet s(5, 5);
    const std::pair<const char16_t *, double> cases[] = {
        {u"12.50", 25}, {u" 7 ", 14}, {u"1,234", 2468}, {u"-3", -6}, {u"abc", 0}, {u"12abc", 0}, {u"", 0},
    };
    ASSERT_TRUE(s.setFormula(2, 1, u"A1*2"_s));
    for (const auto &[text, value] : cases) {
        s.setText(1, 1, str(text));
        EXPECT_DOUBLE_EQ(s.number(2, 1), value) << QString::fromUtf16(text).toStdString();
    }
}

TEST(Formula, ErrorsAndCyclesGiveTheErrorValue)
{
    Sheet s(5, 5);
    ASSERT_TRUE(s.setFormula(1, 1, u"B1+1"_s));
    ASSERT_TRUE(s.setFormula(2, 1, u"A1+1"_s)); // cycle A1 -> B1 -> A1
    ASSERT_TRUE(s.setFormula(3, 1, u"C1"_s));   // reads itself
    ASSERT_TRUE(s.setFormula(4, 1, u"A1*0+1"_s));
    ASSERT_TRUE(s.setFormula(1, 2, u"1/0"_s));
    ASSERT_TRUE(s.setFormula(2, 2, u"R[-3]C"_s)); // above the sheet
    ASSERT_TRUE(s.setFormula(3, 2, u"sum(A1:E1)"_s));
    ASSERT_TRUE(s.setFormula(4, 2, u"1e308*10"_s));
    ASSERT_TRUE(s.setFormula(5, 2, u"sum(R1C1:R99C1)"_s)); // reaches past the last row
    for (auto [c, r] : {std::pair{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}) {
        EXPECT_EQ(s.text(c, r), spread::kFormulaError) << c << "," << r;
    }
    // Breaking the cycle mends every formula that depended on it.
    ASSERT_TRUE(s.setFormula(2, 1, u"5"_s));
    EXPECT_EQ(s.text(1, 1), u"6"_s);
    EXPECT_EQ(s.text(4, 1), u"1"_s);
}

TEST(Formula, LongChainsComputeWithoutDeepRecursion)
{
    const int rows = 50000;
    Sheet s(2, rows);
    s.setText(1, 1, u"1"_s);
    for (int r = 2; r <= rows; ++r) {
        ASSERT_TRUE(s.setFormula(1, r, u"R[-1]C+1"_s));
    }
    EXPECT_EQ(s.text(1, rows), QString::number(rows));
    s.setText(1, 1, u"10"_s);
    EXPECT_EQ(s.text(1, rows), QString::number(rows + 9));
}

TEST(Formula, IsKeptExactlyAsWritten)
{
    Sheet s(20, 20);
    const char16_t *written[] = {
        u"sum( H7 / (1-(Q7*0.01)))", u"h7+1", u"R[0]C[-1]*2", u"R[+1]C1", u"=1", u"$A$1+$B2+C$3", u"R07C1",
    };
    for (const char16_t *f : written) {
        ASSERT_TRUE(s.setFormula(5, 7, str(f))) << QString::fromUtf16(f).toStdString();
        EXPECT_EQ(s.formula(5, 7), str(f));
    }
    // A relative formula written in one row reads its own row when copied by writing it again.
    ASSERT_TRUE(s.setFormula(18, 7, u"sum(H7/(1-(Q7*0.01)))"_s));
    ASSERT_TRUE(s.setFormula(18, 8, u"sum(H8/(1-(Q8*0.01)))"_s));
    EXPECT_EQ(s.formula(18, 8), u"sum(H8/(1-(Q8*0.01)))"_s);
    EXPECT_EQ(s.formula(18, 9), QString());
}

TEST(Formula, RefusesTextOutsideTheLanguage)
{
    const char16_t *refused[] = {
        u"1+",           u"foo(1)",
        u"sum()",        u"H7:H8",
        u"((1)",         u"1 2",
        u"A1B",          u"=",
        u"R[1C1",        u"sum(1;2)",
        u"shell(\"x\")", u"A1000000000",
        u"ABCD1",        u"1..2",
        u"3%",           u"'A1",
        u"sum(A1:)",     u"R1C1C1",
        u"file:/etc",    u"2^3",
        u"sum(A1:B2",    u"R[999999999]C1",
        u"round(1)",     u"round(1, 2, 3)",
        u"round()",      u"round(A1:A2, 2)",
    };
    Sheet s(10, 10);
    s.setText(2, 2, u"kept"_s);
    for (const char16_t *f : refused) {
        QString error;
        EXPECT_FALSE(s.setFormula(2, 2, str(f), &error)) << QString::fromUtf16(f).toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(s.setFormula(2, 2, QString(200, u'(') + u'1' + QString(200, u')')));
    EXPECT_FALSE(s.setFormula(2, 2, QString(40000, u'1')));
    EXPECT_EQ(s.text(2, 2), u"kept"_s);
    EXPECT_EQ(s.formula(2, 2), QString());
    // An empty formula removes the formula.
    ASSERT_TRUE(s.setFormula(2, 2, u"1+1"_s));
    ASSERT_TRUE(s.setFormula(2, 2, QString()));
    EXPECT_TRUE(s.isEmpty(2, 2));
}

TEST(Formula, RandomTextNeverBreaksTheEngine)
{
    // Fragments of the language shuffled at random: each is either refused or computes.
    const char16_t *parts[] = {u"sum(",   u"(",      u")",  u"+",    u"-", u"*", u"/", u"R1C1",
                               u"RC[-1]", u"R[-2]C", u"A1", u"$B$2", u":", u",", u"0", u"1.5",
                               u" ",      u"e",      u"C",  u"R",    u"[", u"]"};
    QRandomGenerator rng(20261214);
    Sheet s(6, 6);
    s.setText(1, 1, u"2"_s);
    s.setText(2, 2, u"3"_s);
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        QString f;
        const int n = int(rng.bounded(1, 12));
        for (int k = 0; k < n; ++k) {
            f += QString::fromUtf16(parts[rng.bounded(int(std::size(parts)))]);
        }
        const int col = int(rng.bounded(1, 7));
        const int row = int(rng.bounded(1, 7));
        if (s.setFormula(col, row, f)) {
            ++accepted;
            EXPECT_EQ(s.formula(col, row), f);
            (void)s.text(col, row);
        }
    }
    EXPECT_GT(accepted, 100);
    for (int c = 0; c <= 6; ++c) {
        for (int r = 0; r <= 6; ++r) {
            (void)s.text(c, r);
        }
    }
}

// A write computes again the formulas that read the cell, directly or through other formulas, and
// no others.
TEST(Formula, AWriteComputesOnlyTheFormulasThatReadIt)
{
    Sheet s;
    testsupport::fillInventory(s, 300, 4); // each retail price (column 18) reads its cost and margin
    s.setMaxCols(24);
    for (int r = 1; r <= 3; ++r) { // a quote's amounts and totals
        s.setText(19, r, QString::number(r));
        ASSERT_TRUE(s.setFormula(20, r, u"(RC[-1]*RC[-2])"_s));
    }
    ASSERT_TRUE(s.setFormula(20, 4, u"sum(R1C20:R3C20)"_s));
    ASSERT_TRUE(s.setFormula(20, 5, u"(R[-1]C20 * 0.05)"_s));
    ASSERT_TRUE(s.setFormula(20, 6, u"sum(R[-2]C20:R[-1]C20)"_s));
    for (int r = 1; r <= 50; ++r) { // absolute columns, absolute rows
        ASSERT_TRUE(s.setFormula(22, r, u"$U%1*2"_s.arg(r)));
        ASSERT_TRUE(s.setFormula(23, r, u"U$1+1"_s));
    }
    s.recalcAll(); // every value up to date (growing the sheet left them to be computed when read)

    struct Case {
        const char *what;
        int col;
        int row;
        int computed;
    };
    const Case cases[] = {
        {"InStock", 10, 150, 0},
        {"a product line", 1, 5, 0},
        {"a cost", 8, 150, 1},
        {"a margin", 17, 299, 1},
        {"a quantity", 19, 2, 4}, // its amount, the total, the tax, the grand total
        {"a header", 20, 0, 0},
        {"the cell every row of W reads", 21, 1, 51},
        {"a cell one row of V reads", 21, 7, 1},
        {"a cell nothing reads", 24, 30, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const quint64 before = s.formulaEvaluations();
        s.setText(c.col, c.row, u"7"_s);
        (void)s.text(18, 1);
        EXPECT_EQ(s.formulaEvaluations() - before, quint64(c.computed));
    }
    EXPECT_DOUBLE_EQ(s.number(20, 2), 7 * s.number(18, 2));
    EXPECT_EQ(s.number(23, 50), 8);
    EXPECT_DOUBLE_EQ(s.number(18, 150), 7 / (1 - s.number(17, 150) * 0.01));
}

// However cells change, the values are those of a recalculation of the whole sheet.
TEST(Formula, ChangesGiveWhatAWholeRecalculationGives)
{
    const char16_t *formulas[] = {
        u"RC[-1]+1",        u"R[-1]C*2",
        u"sum(R1C1:R40C3)", u"sum(R[-3]C:R[-1]C)",
        u"$A$1+B2",         u"$A1-A$2",
        u"sum(RC1:RC[-1])", u"1/RC[-1]",
        u"R[1]C",           u"RC",
        u"sum(R40C1:R1C1)", u"sum(R[-2]C[-2]:R[2]C[2])",
        u"sum(A$1:$B3)*C1", u"R[-1]C[1]-R[1]C[-1]",
        u"sum(R1C:R[-1]C)", u"R0C1+RC0",
    };
    const QString texts[] = {u"3"_s, u"-1.5"_s, u"x"_s, QString(), u"1,000"_s};
    QRandomGenerator rng(20261215);
    for (int round = 0; round < 8; ++round) {
        Sheet s(5, 160);
        for (int step = 0; step < 300; ++step) {
            const int col = int(rng.bounded(0, 6));
            const int row = int(rng.bounded(0, 161));
            const quint32 what = rng.bounded(100);
            if (what < 40) {
                s.setFormula(col, row, QString::fromUtf16(formulas[rng.bounded(int(std::size(formulas)))]));
            } else if (what < 85) {
                s.setText(col, row, texts[rng.bounded(int(std::size(texts)))]);
            } else if (what < 90) {
                s.clear(CellRange{col, row, col + 1, row + int(rng.bounded(30))}, false);
            } else if (what < 93) {
                s.setText(CellRange{col, row, col, row + 3}, u"2"_s);
            } else if (what < 95) {
                s.insertRows(std::max(row, 1), 2);
            } else if (what < 97) {
                s.deleteRows(std::max(row, 1), 3);
            } else if (what < 98) {
                s.sortRows(CellRange{1, 1, 3, 160}, {spread::SortKey{col, what % 2 == 0}});
            } else {
                s.setAutoCalc(!s.autoCalc());
            }
            if (!s.autoCalc()) {
                continue;
            }
            const auto whole = s.clone(); // the sheet brings its values up to date first
            whole->recalcAll();
            for (int c = 0; c <= 5; ++c) {
                for (int r = 0; r <= 160; ++r) {
                    ASSERT_EQ(s.text(c, r), whole->text(c, r))
                        << "cell " << c << "," << r << " at step " << step;
                }
            }
        }
    }
}

// A list with a total of a whole column in every row, opened and then read row by row as its grid
// shows it or a printout prints it: each range is summed about once, not once for every formula
// that reads it; an edit sums it again, once.
TEST(Formula, TotalsInEveryRowSumTheirColumnOnceWhenReadRowByRow)
{
    constexpr int Rows = 400;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Sums.VSF"_s);
    {
        Sheet s(5, Rows);
        for (int r = 1; r <= Rows; ++r) {
            s.setText(1, r, QString::number(r));
            ASSERT_TRUE(s.setFormula(2, r, u"RC[-1]*2"_s));
            ASSERT_TRUE(s.setFormula(3, r, u"sum(R1C1:R%1C1)"_s.arg(Rows)));   // numbers
            ASSERT_TRUE(s.setFormula(4, r, u"sum(R1C2:R%1C2)"_s.arg(Rows)));   // formulas
            ASSERT_TRUE(s.setFormula(5, r, u"sum(R1C1:R%1C2)/2"_s.arg(Rows))); // two columns
        }
        ASSERT_TRUE(s.saveToFile(path));
    }
    Sheet s;
    ASSERT_TRUE(s.loadFromFile(path));
    const QString total = QString::number(Rows * (Rows + 1) / 2);
    const QString twice = QString::number(Rows * (Rows + 1));
    const QString both = QString::number(3 * Rows * (Rows + 1) / 4);
    const auto readAll = [&](const QString &sum, const QString &sumOfTwice, const QString &sumOfBoth) {
        for (int r = 1; r <= Rows; ++r) {
            ASSERT_EQ(s.text(3, r), sum) << r;
            ASSERT_EQ(s.text(4, r), sumOfTwice) << r;
            ASSERT_EQ(s.text(5, r), sumOfBoth) << r;
        }
    };
    readAll(total, twice, both);
    // Each of the four ranges' cells once (the formulas of column 2 read while still out of date
    // count twice): 5 * Rows. Summed again for every formula, it would be 4 * Rows * Rows.
    EXPECT_LE(s.cellsSummed(), quint64(6 * Rows));

    const quint64 before = s.cellsSummed();
    s.setText(1, 1, u"1001"_s);
    readAll(QString::number(Rows * (Rows + 1) / 2 + 1000), QString::number(Rows * (Rows + 1) + 2000),
            QString::number(3 * Rows * (Rows + 1) / 4 + 1500));
    EXPECT_LE(s.cellsSummed() - before, quint64(6 * Rows));
}

TEST(Formula, WaitsWhileAutomaticCalculationIsOff)
{
    Sheet s(3, 3);
    s.setText(1, 1, u"2"_s);
    ASSERT_TRUE(s.setFormula(2, 1, u"A1*10"_s));
    EXPECT_EQ(s.text(2, 1), u"20"_s);
    s.setAutoCalc(false);
    s.setText(1, 1, u"3"_s);
    EXPECT_EQ(s.text(2, 1), u"20"_s);
    s.setAutoCalc(true);
    EXPECT_EQ(s.text(2, 1), u"30"_s);
}

} // namespace
