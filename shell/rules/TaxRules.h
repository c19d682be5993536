#pragma once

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

} // namespace taxrules
