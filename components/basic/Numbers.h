#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <QtGlobal>

#include <optional>

namespace basic {

// The number a text begins with: blanks, tabs and line feeds
// are skipped wherever they stand ("1 5" gives 15), reading stops at the first character that
// cannot continue a number ("12%" gives 12), and a text without a leading number gives 0.
// "&H" and "&O" prefixes read hexadecimal and octal numbers.
double leadingNumber(const QString &text);

// Strict conversion of a whole text to a number (blanks around it allowed, "," as thousands
// separator allowed). Throws BasicError 13 "Type mismatch" when the text is not a number.
double toNumber(const QString &text);

// Whether toNumber would succeed.
bool isNumeric(const QString &text);

// Rounds to the nearest whole number, a half going to the even neighbour (2.5 gives 2, 3.5 gives 4).
double roundHalfEven(double value);

// roundHalfEven as a whole number; throws BasicError 6 "Overflow" outside the 64-bit range or for
// a value that is not a number.
qint64 toWhole(double value);

// A single-precision number as text: at most 7 significant digits,
// "." as the decimal point, no trailing zeros ("0.07", "2.5", "3", "1.234568E+07").
QString singleText(double value);

// The same with the 15 significant digits of a double-precision value.
QString doubleText(double value);

// Str(): a non-negative number gets one leading blank, a negative one its minus sign (" 3", "-3").
QString strSingle(double value);
QString strDouble(double value);
QString strWhole(qint64 value);

// A number rounded to `decimals` places, half away from zero, on the value's decimal digits as the
// 15 significant digits give them (2.675 gives "2.68"), with optional thousands separators.
QString fixedText(double value, int decimals, bool thousands = false);

// fixedText()'s characters appended to `out`, without making a string: for callers that format
// many numbers in a row.
using FixedChars = QVarLengthArray<char, 64>;
void appendFixedText(double value, int decimals, bool thousands, FixedChars *out);

// Format(value, "###,##0.00").
QString formatAmount(double value);

// `value` rounded to `decimals` places (0 to 15) exactly as fixedText() shows it: half away from
// zero, on the value's 15 significant digits. The result is the number nearest to the text shown,
// so a value rounded once rounds again to itself, and two computations that show the same text
// round to the same number. Money every customer sees is rounded by this one rule: the quote's
// round() formulas and the invoice's amounts.
double roundShown(double value, int decimals);

// A currency amount: a whole number of ten-thousandths.
class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 tenThousandths)
    {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    // Rounds to 4 decimals, a half going to the even neighbour; throws BasicError 6 when out of
    // range.
    static Currency fromDouble(double value);
    // `value` rounded to `decimals` places (0 to 4) as roundShown() rounds it: the amount a cell
    // with that many decimals shows. Throws BasicError 6 when out of range.
    static Currency rounded(double value, int decimals);
    // The amount toString() writes ("12.5", "-0.1234"): digits, at most four of them after a "."
    // and an optional leading "-". None for any other text or an amount out of range.
    static std::optional<Currency> fromText(QStringView text);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / 10000.0; }
    // The amount as text: up to 4 decimals, no trailing zeros.
    QString toString() const;

    // Money is shown, printed and totalled in whole cents: the amount rounded to cents, a half cent
    // away from zero (1.2350 gives 124 cents, -1.2350 gives -124, 0.0049 gives 0). Exact for every
    // amount.
    qint64 cents() const;
    // The amount as "###,##0.00" in the cents cents() gives: "1,234.50", "-0.01", "0.00".
    QString amountText() const { return centsText(cents()); }
    // A number of cents as "###,##0.00" ("-92,233,720,368,547,758.08" at the smallest).
    static QString centsText(qint64 cents);

    friend constexpr bool operator==(Currency a, Currency b) { return a.m_raw == b.m_raw; }
    friend Currency operator+(Currency a, Currency b);
    friend Currency operator-(Currency a, Currency b);

private:
    qint64 m_raw = 0;
};

} // namespace basic
