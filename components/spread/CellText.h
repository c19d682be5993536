#pragma once

// How cells read numbers from text and show numbers as text.

#include "components/spread/Sheet.h"

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

namespace spread::detail {

// Reads a whole text as a number: blanks around it, an optional sign, an optional currency
// character (after the sign), digits with optional thousands characters between them, a decimal
// part and an exponent ("1e3"). False for anything else, an empty text included.
bool readNumber(QStringView text, double *value, QChar decimalChar = QLatin1Char('.'),
                QChar thousandsChar = QLatin1Char(','), QChar currencyChar = QLatin1Char('$'));

// A decimal cell's text: rounded to its decimals, with its decimal and thousands characters and,
// when shown, the currency character ("-$1,234.50").
QString floatText(double value, const FloatSettings &s);
// floatText()'s code units appended to `out`, without making a string.
using ShownUnits = QVarLengthArray<char16_t, 64>;
void appendFloatText(double value, const FloatSettings &s, ShownUnits *out);
// A whole-number cell's text (the value rounded, halves to even).
QString integerText(double value);
// A number in a text cell: up to 15 significant digits ("12.5", "0.07").
QString plainNumberText(double value);

} // namespace spread::detail
