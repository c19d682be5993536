#pragma once

#include <QString>

#include <functional>

// Invoice numbers: decimal texts, "1000" to "9999" in normal use. The settings remember the last
// one issued (section "InvoiceNumber"), and the contact database records every invoice it holds;
// the next number follows the higher of the two, so that a settings file and a database that
// disagree (a crash between the two writes, a settings file restored from a copy) never give out
// a number twice.
namespace invoicenumbers {

// The number after `last`: "" or exactly "9999" gives "1000"; any other whole number gives its
// value plus one as plain digits ("1000" gives "1001", "12000" gives "12001"). Throws
// basic::BasicError 13 (Type mismatch) for a text that is not a number and 6 (Overflow) past the
// widest whole number.
QString after(const QString &last);

// Whether `text` is an invoice number: a positive whole number of at most 18 digits, blanks around
// it allowed. "1O01", "0x10", "-5", "0" and a number of twenty digits are not.
bool isNumber(const QString &text);

// Whether `a` is higher than `b` as a whole number; "" is lower than any number.
bool isHigher(const QString &a, const QString &b);

// The number of the next invoice: the number after the higher of `settingsLast` and
// `databaseLast`, passing over every number `used` says the database holds already (after
// "9999" the numbers start again at "1000", and those still recorded are skipped). A settings
// text that is not a number (isNumber) is passed over when the database holds a number; with no
// number in the database it throws basic::BasicError 13 (Type mismatch), as no number can be
// trusted then. A database text that is not a number counts as none. Throws basic::BasicError 6
// when every number of the round is taken.
QString next(const QString &settingsLast, const QString &databaseLast,
             const std::function<bool(const QString &)> &used);

} // namespace invoicenumbers
