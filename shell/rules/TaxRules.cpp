#include "shell/rules/TaxRules.h"

#include "components/basic/Numbers.h"

namespace taxrules {

double rateFraction(const QString &percentText)
{
    return basic::leadingNumber(percentText) * 0.01;
}

bool hasSecondTax(const QString &tax2Name, const QString &tax2RateText)
{
    return !tax2Name.isEmpty() && rateFraction(tax2RateText) != 0;
}

} // namespace taxrules
