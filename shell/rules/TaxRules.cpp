/*
 * Reads percent rate texts and computes taxes to cents from the digits the rate is written with.
 */
#include "shell/rules/TaxRules.h"

namespace taxrules {

double rateFraction(const QString &percentText)
{
    return basic::leadingNumber(percentText) * 0.01;
}

bool hasSecondTax(const QString &tax2Name, const QString &tax2RateText)
{
    return !tax2Name.isEmpty() && rateFraction(tax2RateText) != 0;
}

QString rateText(double fraction)
{
    return basic::singleText(fraction);
}

basic::Currency tax(basic::Currency base, double fraction, basic::Currency onTax)
{
    // The rate goes through its 7-digit text and back, so 0.0825 multiplies exactly as the quote
    // formula's "0.0825" does.
    const double rate = basic::toNumber(rateText(fraction));
    return basic::Currency::rounded((base.toDouble() + onTax.toDouble()) * rate, 2);
}

} // namespace taxrules
