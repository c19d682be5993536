#pragma once

#include "components/basic/Numbers.h"

#include <QString>

// The tax rules shared by the quote totals, the preferences window and the invoice.
namespace taxrules {

// A tax rate typed in percent as a fraction: the number the text begins with ("12%" gives 12, "1 5" gives 15,
// "abc" gives 0) times 0.01, in double precision at the percent typed ("7.5" gives 0.075, "7" gives 0.07).
// Any text gives a rate: there is no range to overflow.
double rateFraction(const QString &percentText);

// Whether a quote carries a second tax: the tax has a name and its rate, read as rateFraction()
// reads it, is not 0 ("7" and "7%" are a tax of 7 %; "0", "0.0", an empty text or "abc" are no
// second tax). The quote's totals and the invoice both decide with this rule, so the invoice
// reads the rows the totals wrote, and a tax row is written exactly when it charges something.
bool hasSecondTax(const QString &tax2Name, const QString &tax2RateText);

// A rate as the quote's tax formulas write it: the fraction's 7 significant digits ("0.0825",
// "0.09975").
QString rateText(double fraction);

// A tax as the customer sees it, on the quote and on the invoice alike: `base` (plus `onTax`, the
// first tax when the second is charged on it too) times the rate as rateText() writes it, rounded
// once to cents by basic::roundShown(). It is computed exactly as the quote's tax row computes
// "round(<base> * <rateText>, 2)" or "round((<base> + <onTax>) * <rateText>, 2)". Throws
// basic::BasicError 6 when the tax is out of range.
basic::Currency tax(basic::Currency base, double fraction, basic::Currency onTax = {});

} // namespace taxrules
