/*
 * Checks the tax rules against fixed cases: reading a typed percent as a fraction, writing that
 * fraction as the single-precision rate text that formulas carry, computing a tax from a base, a
 * rate and an amount taxed on top, and deciding whether a second tax is in use.
 */
#include "shell/rules/TaxRules.h"
#include "components/basic/Numbers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TaxRulesTest, RateIsThePercentTypedAsAFraction)
{
    // A percent sign and blanks around or inside the digits are passed over, so "1 5" reads as 15
    // %. Text that is no number and empty text read as 0, a minus sign is kept, and nothing caps
    // the size: 32768 gives 327.68.
    const struct {
        QString text;
        double fraction;
    } cases[] = {{u"7"_s, 0.07},    {u"7.5"_s, 0.075}, {u"8.5"_s, 0.085}, {u"8"_s, 0.08},
                 {u"12%"_s, 0.12},  {u"1 5"_s, 0.15},  {u"abc"_s, 0},     {u""_s, 0},
                 {u"-5"_s, -0.05},  {u"0"_s, 0},       {u"25"_s, 0.25},   {u"32768"_s, 327.68},
                 {u"\t 6 "_s, 0.06}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(taxrules::rateFraction(c.text), c.fraction) << c.text.toStdString();
    }
}

TEST(TaxRulesTest, WholePercentsWriteTheSameRateTextAsBefore)
{
    // Formulas carry the rate as single-precision text; whole percents keep their old text.
    for (int percent = -5; percent <= 100; ++percent) {
        const double fraction = taxrules::rateFraction(QString::number(percent));
        // The rate worked out as percent × 0.01 in single precision must print the same as the
        // parsed fraction, for each whole percent from −5 to 100.
        const float single = static_cast<float>(percent * 0.01);
        EXPECT_EQ(basic::singleText(fraction), basic::singleText(single)) << percent;
    }
    EXPECT_EQ(basic::singleText(taxrules::rateFraction(u"7"_s)), u"0.07"_s);
    EXPECT_EQ(basic::singleText(taxrules::rateFraction(u"10"_s)), u"0.1"_s);
    EXPECT_EQ(basic::singleText(taxrules::rateFraction(u"7.5"_s)), u"0.075"_s);
}

// A tax is the base times the rate the quote's formula writes, rounded once to cents, a half away
// from zero.
TEST(TaxRulesTest, TaxIsRoundedOnceToCentsAtTheRateTheQuoteWrites)
{
    // A cent is 100 raw units of Currency, so cents(33) is 0.33 and cents(406) is 4.06.
    const auto cents = [](qint64 c) { return basic::Currency::fromRaw(c * 100); };
    const struct {
        qint64 base;
        const char16_t *percent;
        qint64 onTax;
        const char16_t *rateText;
        qint64 tax;
    } cases[] = {
        {406, u"8.25", 0, u"0.0825", 33},             // 0.33495: once, not 0.3350 and then 0.34
        {10, u"5", 0, u"0.05", 1},                    // 0.005: the half away from zero
        {565637, u"5", 0, u"0.05", 28282},            // 282.8185
        {565637, u"9.975", 28282, u"0.09975", 59243}, // (5656.37 + 282.82) x 9.975 % = 592.4342...
        {100000, u"8.875", 0, u"0.08875", 8875},
        {100000, u"8.8888888", 0, u"0.08888889", 8889}, // the rate as the formula writes it
    };
    for (const auto &c : cases) {
        const double fraction = taxrules::rateFraction(QString::fromUtf16(c.percent));
        // rateText rounds the fraction to the digits a formula writes, so 8.8888888 % becomes
        // 0.08888889.
        EXPECT_EQ(taxrules::rateText(fraction), QString::fromUtf16(c.rateText));
        EXPECT_EQ(taxrules::tax(cents(c.base), fraction, cents(c.onTax)), cents(c.tax))
            << QString::fromUtf16(c.percent).toStdString() << " of " << c.base;
    }
}

TEST(TaxRulesTest, SecondTaxNeedsANameAndARateOtherThanZero)
{
    const struct {
        QString name;
        QString rate;
        bool present;
    } cases[] = {{u"PST"_s, u"7"_s, true},    {u"PST"_s, u"0.5"_s, true},  {u"PST"_s, u"0"_s, false},
                 {u"PST"_s, u"0.0"_s, false}, {u"PST"_s, u" 0 "_s, false}, {u"PST"_s, u""_s, false},
                 {u"PST"_s, u"abc"_s, false}, {u"PST"_s, u"7%"_s, true},   {u"PST"_s, u"0%"_s, false},
                 {u""_s, u"7"_s, false},      {u""_s, u"0"_s, false}};
    // A second tax needs both a name and a rate that reads as nonzero: "0.0", " 0 ", "0%", empty
    // and "abc" all read as 0, and an empty name fails even with 7.
    for (const auto &c : cases) {
        EXPECT_EQ(taxrules::hasSecondTax(c.name, c.rate), c.present)
            << c.name.toStdString() << " / " << c.rate.toStdString();
    }
}

} // namespace
