/*
 * Turns a percent text into a fraction, and counts a second tax only when it has a name and a rate
 * that basic::isNumeric accepts and that is not 0.
 */
#include "shell/windows/TaxRules.h"

#include "components/basic/Numbers.h"

namespace taxrules {

double rateFraction(const QString &percentText)
{
    return basic::leadingNumber(percentText) * 0.01;
}

bool hasSecondTax(const QString &tax2Name, const QString &tax2RateText)
{
    if (tax2Name.isEmpty() || !basic::isNumeric(tax2RateText)) {
        return false;
    }
    return basic::toNumber(tax2RateText) != 0;
}

} // namespace taxrules
