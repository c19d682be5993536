/*
 * Checks the numeric helpers of the basic component: lenient reading of the number a text begins
 * with, strict conversion that throws error 13, rounding to whole numbers, short and long number
 * texts, fixed-decimal amount text, and the Currency type kept as ten-thousandths in a qint64. Two
 * rounding rules are checked side by side. toWhole and Currency::fromDouble take halves to the
 * even neighbour, while fixedText, roundShown and Currency::rounded take them away from zero. The
 * first test changes the process-wide C locale and puts it back before it returns.
 */
#include "components/basic/Numbers.h"
#include "components/basic/BasicError.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace basic;

namespace {

struct LeadingCase {
    const char16_t *text;
    double value;
};

// The same under the C library's locale of a German and a Turkish desktop, where "," is the
// decimal point: our numbers never follow it.
TEST(Numbers, LeadingNumberReadsWhatATextBeginsWithInEveryLocale)
{
    // Spaces, tabs and newlines between digits are skipped ("1 5" gives 15), "," ends the number,
    // "D" marks an exponent like "E", and "&H" and "&O" read hex and octal. "&HFFFF" gives -1, so
    // the hex value is taken as a signed 16-bit number, and an exponent with no digits ("1E") is
    // ignored.
    const LeadingCase cases[] = {
        {u"12%", 12},   {u"1 5", 15},    {u"abc", 0},   {u"", 0},      {u"  -3.5x", -3.5}, {u"7.", 7},
        {u".5", 0.5},   {u"1e3", 1000},  {u"1E", 1},    {u"2D2", 200}, {u"1,000", 1},      {u"- 4", -4},
        {u"&HFF", 255}, {u"&HFFFF", -1}, {u"&O17", 15}, {u"+8", 8},    {u"0.07", 0.07},    {u"\t9\n1", 91},
        {u"3..4", 3},   {u"-", 0},       {u"7.5", 7.5}, {u"1e999", 0}, {u"+-1", 0},
    };
    // The name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    QStringList missing;
    for (const char *locale : {"", "de_DE.UTF-8", "tr_TR.UTF-8"}) {
        // The empty name keeps the environment's locale and always runs. A named locale that is
        // not installed is noted and its pass skipped, so the others are still checked before the
        // skip at the end.
        if (*locale && !std::setlocale(LC_ALL, locale)) {
            missing << QString::fromLatin1(locale);
            continue;
        }
        SCOPED_TRACE(std::setlocale(LC_ALL, nullptr));
        for (const auto &c : cases) {
            EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf16(c.text)), c.value)
                << QString::fromUtf16(c.text).toStdString();
        }
        EXPECT_EQ(singleText(7.5), u"7.5"_s);
        EXPECT_EQ(doubleText(-0.125), u"-0.125"_s);
        EXPECT_EQ(formatAmount(1234.5), u"1,234.50"_s);
    }
    // The locale is restored before GTEST_SKIP, because the skip returns from the test body.
    std::setlocale(LC_ALL, saved.c_str());
    if (!missing.isEmpty()) {
        GTEST_SKIP() << "not installed here (scripts/install-deps.sh generates them): "
                     << missing.join(u", "_s).toStdString();
    }
}

TEST(Numbers, StrictConversionFailsWithTypeMismatch)
{
    EXPECT_DOUBLE_EQ(toNumber(u" 12.5 "_s), 12.5);
    EXPECT_DOUBLE_EQ(toNumber(u"1,234"_s), 1234);
    EXPECT_DOUBLE_EQ(toNumber(u"-0.25"_s), -0.25);
    // Unlike leadingNumber, any text after the number, or a space inside it, fails. Surrounding
    // spaces and thousands separators are accepted (" 12.5 ", "1,234").
    for (const QString &bad : {u""_s, u"abc"_s, u"12%"_s, u"1 5"_s, u"nan"_s, u"inf"_s}) {
        try {
            toNumber(bad);
            ADD_FAILURE() << "no error for " << bad.toStdString();
        } catch (const BasicError &e) {
            EXPECT_EQ(e.number(), 13);
            EXPECT_EQ(e.description(), u"Type mismatch"_s);
        }
    }
    EXPECT_FALSE(isNumeric(u"x1"_s));
    EXPECT_TRUE(isNumeric(u"1e2"_s));
}

TEST(Numbers, RoundingTakesHalvesToTheEvenNeighbour)
{
    // 2.5 goes to 2 and 3.5 to 4. 1e12 + 0.5 is held exactly as a double, so it is a true tie and
    // goes to the even 1000000000000.
    const std::pair<double, qint64> cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},  {-0.5, 0},
        {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {7.51, 8}, {1e12 + 0.5, 1000000000000}};
    for (const auto &[value, expected] : cases) {
        EXPECT_EQ(toWhole(value), expected) << value;
    }
    // 1e30 lies outside the qint64 range, and NaN has no whole value, so both must raise
    // BasicError.
    EXPECT_THROW(toWhole(1e30), BasicError);
    EXPECT_THROW(toWhole(std::nan("")), BasicError);
}

TEST(Numbers, SingleAndDoubleTextAndStr)
{
    // At most seven significant digits are shown. 1/3 gives 0.3333333, and 12345678 needs eight,
    // so it switches to E notation with a signed two-digit exponent.
    const std::pair<double, const char16_t *> singles[] = {
        {0.07, u"0.07"},
        {2.5, u"2.5"},
        {3, u"3"},
        {0, u"0"},
        {-1.25, u"-1.25"},
        {1.0 / 3, u"0.3333333"},
        {1234567, u"1234567"},
        {12345678, u"1.234568E+07"},
        {0.00001, u"1E-05"},
        {100, u"100"},
    };
    for (const auto &[value, text] : singles) {
        EXPECT_EQ(singleText(value), QString::fromUtf16(text)) << value;
    }
    EXPECT_EQ(doubleText(0.1 + 0.2), u"0.3"_s);
    EXPECT_EQ(doubleText(1.0 / 3), u"0.333333333333333"_s);
    // The str helpers put a space where a minus sign would stand for values of zero or more.
    EXPECT_EQ(strSingle(3), u" 3"_s);
    EXPECT_EQ(strSingle(0), u" 0"_s);
    EXPECT_EQ(strSingle(-3), u"-3"_s);
    EXPECT_EQ(strWhole(42), u" 42"_s);
    EXPECT_EQ(strWhole(-42), u"-42"_s);
    EXPECT_EQ(strDouble(0.075), u" 0.075"_s);
}

TEST(Numbers, AmountFormat)
{
    // Two decimals with comma groups and halves away from zero. 2.675 is held a little below the
    // half as a double, yet it shows 2.68. A value that rounds to zero, such as -0.001, shows no
    // sign.
    const std::pair<double, const char16_t *> cases[] = {
        {0, u"0.00"},           {5, u"5.00"},
        {1234.5, u"1,234.50"},  {1234567.891, u"1,234,567.89"},
        {2.675, u"2.68"},       {-1234.5, u"-1,234.50"},
        {0.005, u"0.01"},       {-0.001, u"0.00"},
        {999.995, u"1,000.00"}, {100, u"100.00"},
    };
    for (const auto &[value, text] : cases) {
        EXPECT_EQ(formatAmount(value), QString::fromUtf16(text)) << value;
    }
    EXPECT_EQ(fixedText(1.005, 2), u"1.01"_s);
    EXPECT_EQ(fixedText(12.5, 0), u"13"_s);
    // Rounding that carries into a new digit, halves away from zero, no integer digits, values
    // far below the last place and far above 2^53.
    const struct {
        double value;
        int decimals;
        bool thousands;
        const char16_t *text;
    } fixed[] = {
        {0.4, 0, false, u"0"},
        {0.5, 0, false, u"1"},
        {-0.5, 0, false, u"-1"},
        {9.5, 0, false, u"10"},
        {99.9999, 2, true, u"100.00"},
        {0.000125, 5, false, u"0.00013"},
        {-0.0004, 3, false, u"0.000"},
        {1e-300, 2, false, u"0.00"},
        {123456789012345.5, 0, true, u"123,456,789,012,346"},
        {1e20, 1, true, u"100,000,000,000,000,000,000.0"},
        // Exactly half way at the fifteenth significant digit: the half goes up.
        {365689700432462.5, 0, false, u"365689700432463"},
        {6588189546311525.0, 0, false, u"6588189546311530"},
    };
    for (const auto &c : fixed) {
        EXPECT_EQ(fixedText(c.value, c.decimals, c.thousands), QString::fromUtf16(c.text)) << c.value;
    }
}

TEST(Numbers, CurrencyKeepsFourDecimals)
{
    EXPECT_EQ(Currency::fromDouble(1.23456).raw(), 12346);
    // 0.00005 is half of one raw unit and goes to the even 0, while 0.00015 goes to the even 2.
    EXPECT_EQ(Currency::fromDouble(0.00005).raw(), 0); // half to even
    EXPECT_EQ(Currency::fromDouble(0.00015).raw(), 2);
    EXPECT_EQ(Currency::fromDouble(-2.5).raw(), -25000);
    EXPECT_EQ(Currency::fromDouble(2.5).toString(), u"2.5"_s);
    EXPECT_EQ(Currency::fromDouble(10).toString(), u"10"_s);
    EXPECT_EQ(Currency::fromDouble(-0.1234).toString(), u"-0.1234"_s);
    EXPECT_EQ((Currency::fromDouble(0.1) + Currency::fromDouble(0.2)).toString(), u"0.3"_s);
    EXPECT_THROW(Currency::fromDouble(1e20), BasicError);
    // Adding 1 to the largest raw value would pass the qint64 range, and the sum raises
    // BasicError.
    EXPECT_THROW(Currency::fromRaw(INT64_MAX) + Currency::fromRaw(1), BasicError);
}

// Money is shown, printed and totalled in cents: ten-thousandths to cents with the half cent away
// from zero, exactly at both ends of the range, and written "###,##0.00".
TEST(Numbers, CurrencyInCentsAndAsShown)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const struct {
        qint64 raw;
        qint64 cents;
        QString text;
    } cases[] = {
        {0, 0, u"0.00"_s},
        {49, 0, u"0.00"_s},
        {50, 1, u"0.01"_s},
        {-40, 0, u"0.00"_s},
        {-50, -1, u"-0.01"_s},
        {17849, 178, u"1.78"_s},
        {17850, 179, u"1.79"_s},
        {-17850, -179, u"-1.79"_s},
        {125000, 1250, u"12.50"_s},
        {999950, 10000, u"100.00"_s},
        {9999999, 100000, u"1,000.00"_s},
        {-12345000, -123450, u"-1,234.50"_s},
        {12345678900, 123456789, u"1,234,567.89"_s},
        {kMax, 92233720368547758, u"922,337,203,685,477.58"_s},
        {kMin, -92233720368547758, u"-922,337,203,685,477.58"_s},
    };
    // Ten-thousandths become cents with the half away from zero: 17850 gives 179 and -17850 gives
    // -179, but 49 gives 0. kMax ends in ...5807, so its cents are ...58 with the 07 dropped.
    for (const auto &c : cases) {
        const Currency amount = Currency::fromRaw(c.raw);
        EXPECT_EQ(amount.cents(), c.cents) << c.raw;
        EXPECT_EQ(amount.amountText(), c.text) << c.raw;
    }
    // Totals of cents reach past what one amount holds.
    EXPECT_EQ(Currency::centsText(kMax), u"92,233,720,368,547,758.07"_s);
    EXPECT_EQ(Currency::centsText(kMin), u"-92,233,720,368,547,758.08"_s);
    EXPECT_EQ(Currency::centsText(-100000), u"-1,000.00"_s);
}

// Money is rounded once, to what a cell with that many decimals shows: the number rounded and the
// amount rounded are the text shown read back, and rounding again changes nothing.
TEST(Numbers, RoundShownIsWhatTheCellShows)
{
    // The value, the decimals and the value rounded.
    const std::tuple<double, int, double> cases[] = {
        {0.33495, 2, 0.33},       {0.005, 2, 0.01},
        {-0.005, 2, -0.01},       {2.675, 2, 2.68},
        {1.005, 2, 1.01},         {0.1 * 3, 2, 0.3},
        {466.650525, 2, 466.65},  {282.8185, 2, 282.82},
        {0.00495, 2, 0.0},        {0.03125, 4, 0.0313},
        {12.5, 0, 13.0},          {-0.001, 2, 0.0},
        {4.06 * 0.0825, 2, 0.33}, {1e20 / 3, 2, 3.33333333333333e19},
        {123.456, 15, 123.456},
    };
    for (const auto &[value, decimals, rounded] : cases) {
        const double r = roundShown(value, decimals);
        EXPECT_EQ(r, rounded) << value << " at " << decimals;
        // The rounded value must equal fixedText's text read back by toNumber, so 0.33495 at two
        // decimals must become 0.33 because the cell shows "0.33".
        EXPECT_EQ(r, toNumber(fixedText(value, decimals))) << value;
        EXPECT_EQ(roundShown(r, decimals), r) << value;
        // Currency::rounded is only compared where four decimals are enough and the value stays
        // well inside what qint64 ten-thousandths hold.
        if (decimals <= 4 && std::abs(value) < 1e12) {
            EXPECT_EQ(Currency::rounded(value, decimals).toDouble(), r) << value;
        }
    }
    // The result must be +0.0, not -0.0, to match the unsigned "0.00" the cell shows.
    EXPECT_FALSE(std::signbit(roundShown(-0.001, 2)));
    // Half away from zero where Currency::fromDouble keeps halves even.
    EXPECT_EQ(Currency::rounded(0.03125, 4).raw(), 313);
    EXPECT_EQ(Currency::fromDouble(0.03125).raw(), 312);
    EXPECT_EQ(Currency::rounded(0.1665, 2).raw(), 1700);
    EXPECT_THROW(Currency::rounded(1e20, 2), BasicError);
}

TEST(Numbers, CurrencyReadsBackTheTextItWrites)
{
    for (const qint64 raw : std::initializer_list<qint64>{0, 125000, -1234, 7, INT64_MAX, -INT64_MAX}) {
        const Currency c = Currency::fromRaw(raw);
        EXPECT_EQ(Currency::fromText(c.toString()), c) << raw;
    }
    // fromText accepts only the form toString writes. Thousands separators, a leading space, a
    // currency sign, exponents, more than four decimals and a dot without digits on both sides are
    // refused. 922337203685478 is above the largest whole amount a Currency holds.
    for (const char16_t *bad : {u"", u"-", u"1.", u".5", u"1.23456", u"1,000", u"$1", u" 1", u"1e3",
                                u"922337203685478", u"--1", u"1.2.3"}) {
        EXPECT_FALSE(Currency::fromText(QStringView(bad)).has_value())
            << QString::fromUtf16(bad).toStdString();
    }
}

} // namespace
