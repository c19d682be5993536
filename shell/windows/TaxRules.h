#pragma once

#include <QString>

// The tax rules shared by the quote totals, the preferences window and the invoice.
namespace taxrules {

// A tax rate typed in percent as a fraction: the number the text begins with (as the old Val
// read it: "12%" gives 12, "1 5" gives 15, "abc" gives 0) times 0.01, in double precision at the
// percent typed ("7.5" gives 0.075, "7" gives 0.07). Any text gives a rate: there is no range
// to overflow.
double rateFraction(const QString &percentText);

// Whether a quote carries a second tax: the tax has a name and its rate text is a number other
// than 0 ("0", "0.0", an empty or non-numeric text: no second tax). The quote's totals and the
// invoice both decide with this rule, so the invoice reads the rows the totals wrote.
bool hasSecondTax(const QString &tax2Name, const QString &tax2RateText);

} // namespace taxrules
