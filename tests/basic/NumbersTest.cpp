#include "components/basic/Numbers.h"
#include "components/basic/BasicError.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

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
    const LeadingCase cases[] = {
        {u"12%", 12},   {u"1 5", 15},    {u"abc", 0},   {u"", 0},      {u"  -3.5x", -3.5}, {u"7.", 7},
        {u".5", 0.5},   {u"1e3", 1000},  {u"1E", 1},    {u"2D2", 200}, {u"1,000", 1},      {u"- 4", -4},
        {u"&HFF", 255}, {u"&HFFFF", -1}, {u"&O17", 15}, {u"+8", 8},    {u"0.07", 0.07},    {u"\t9\n1", 91},
        {u"3..4", 3},   {u"-", 0},       {u"7.5", 7.5}, {u"1e999", 0}, {u"+-1", 0},
    };
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    QStringList missing;
    for (const char *locale : {"", "de_DE.UTF-8", "tr_TR.UTF-8"}) {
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
    const std::pair<double, qint64> cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},  {-0.5, 0},
        {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {7.51, 8}, {1e12 + 0.5, 1000000000000}};
    for (const auto &[value, expected] : cases) {
        EXPECT_EQ(toWhole(value), expected) << value;
    }
    EXPECT_THROW(toWhole(1e30), BasicError);
    EXPECT_THROW(toWhole(std::nan("")), BasicError);
}

TEST(Numbers, SingleAndDoubleTextAndStr)
{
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
    EXPECT_EQ(strSingle(3), u" 3"_s);
    EXPECT_EQ(strSingle(0), u" 0"_s);
    EXPECT_EQ(strSingle(-3), u"-3"_s);
    EXPECT_EQ(strWhole(42), u" 42"_s);
    EXPECT_EQ(strWhole(-42), u"-42"_s);
    EXPECT_EQ(strDouble(0.075), u" 0.075"_s);
}

TEST(Numbers, AmountFormat)
{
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
    EXPECT_EQ(Currency::fromDouble(0.00005).raw(), 0); // half to even
    EXPECT_EQ(Currency::fromDouble(0.00015).raw(), 2);
    EXPECT_EQ(Currency::fromDouble(-2.5).raw(), -25000);
    EXPECT_EQ(Currency::fromDouble(2.5).toString(), u"2.5"_s);
    EXPECT_EQ(Currency::fromDouble(10).toString(), u"10"_s);
    EXPECT_EQ(Currency::fromDouble(-0.1234).toString(), u"-0.1234"_s);
    EXPECT_EQ((Currency::fromDouble(0.1) + Currency::fromDouble(0.2)).toString(), u"0.3"_s);
    EXPECT_THROW(Currency::fromDouble(1e20), BasicError);
    EXPECT_THROW(Currency::fromRaw(INT64_MAX) + Currency::fromRaw(1), BasicError);
}

} // namespace
