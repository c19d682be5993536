#include "shell/rules/TaxRules.h"
#include "components/basic/Numbers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TaxRulesTest, RateIsThePercentTypedAsAFraction)
{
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
        const float single = static_cast<float>(percent * 0.01);
        EXPECT_EQ(basic::singleText(fraction), basic::singleText(single)) << percent;
    }
    EXPECT_EQ(basic::singleText(taxrules::rateFraction(u"7"_s)), u"0.07"_s);
    EXPECT_EQ(basic::singleText(taxrules::rateFraction(u"10"_s)), u"0.1"_s);
    EXPECT_EQ(basic::singleText(taxrules::rateFraction(u"7.5"_s)), u"0.075"_s);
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
    for (const auto &c : cases) {
        EXPECT_EQ(taxrules::hasSecondTax(c.name, c.rate), c.present)
            << c.name.toStdString() << " / " << c.rate.toStdString();
    }
}

} // namespace
