/*
 * Converts between cell text and numbers. `readNumber` trims blanks and turns down most words by
 * their first character. It then copies the accepted characters into a plain ASCII buffer, writing
 * the decimal character as '.' and dropping any thousands and currency characters, and lets
 * std::from_chars parse that buffer. The text functions go the other way: `appendFloatText` takes
 * fixed text written with '.' and ',' and swaps in the settings' characters, and `floatText` wraps
 * the result in a QString.
 */
#include "components/spread/CellText.h"

#include "components/basic/Numbers.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace spread::detail {

bool readNumber(QStringView text, double *value, QChar decimalChar, QChar thousandsChar, QChar currencyChar)
{
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && text.at(i).isSpace()) {
        ++i;
    }
    while (n > i && text.at(n - 1).isSpace()) {
        --n;
    }
    // Each input character adds at most one character to `buf`. The 400-character limit therefore
    // keeps `len` below the buffer's 420 characters.
    if (i == n || n - i > 400) {
        return false;
    }
    // Most texts are words: reject them before building anything.
    const QChar first = text.at(i);
    if (!(first.unicode() >= u'0' && first.unicode() <= u'9') && first != u'-' && first != u'+' &&
        first != decimalChar && first != currencyChar) {
        return false;
    }
    char buf[420];
    int len = 0;
    if (text.at(i) == u'-' || text.at(i) == u'+') {
        if (text.at(i) == u'-') {
            buf[len++] = '-';
        }
        ++i;
    }
    if (i < n && text.at(i) == currencyChar) {
        ++i;
    }
    auto isDigit = [&](qsizetype k) {
        return k < n && text.at(k).unicode() >= u'0' && text.at(k).unicode() <= u'9';
    };
    int intDigits = 0;
    // A thousands character counts only between digits. "1,234" reads as 1234, while "1," stops at
    // the comma and then fails the check that the whole text was read.
    while (isDigit(i) || (intDigits > 0 && i < n && text.at(i) == thousandsChar && isDigit(i + 1))) {
        if (text.at(i) != thousandsChar) {
            buf[len++] = char(text.at(i).unicode());
            ++intDigits;
        }
        ++i;
    }
    int fracDigits = 0;
    if (i < n && text.at(i) == decimalChar) {
        buf[len++] = '.';
        ++i;
        while (isDigit(i)) {
            buf[len++] = char(text.at(i++).unicode());
            ++fracDigits;
        }
    }
    // A sign, a currency character or a decimal character with no digits ("-", "$.") is not a
    // number.
    if (intDigits + fracDigits == 0) {
        return false;
    }
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        buf[len++] = 'e';
        ++i;
        if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
            buf[len++] = char(text.at(i++).unicode());
        }
        // An exponent needs at least one digit, so "1e" and "1e+" are turned down.
        if (!isDigit(i)) {
            return false;
        }
        while (isDigit(i)) {
            buf[len++] = char(text.at(i++).unicode());
        }
    }
    if (i != n) {
        return false;
    }
    double v = 0;
    const auto [ptr, ec] = std::from_chars(buf, buf + len, v);
    // An exponent beyond the double's range, such as "1e999", is reported as an error by
    // from_chars and turned down here.
    if (ec != std::errc() || ptr != buf + len || !std::isfinite(v)) {
        return false;
    }
    *value = v;
    return true;
}

void appendFloatText(double value, const FloatSettings &s, ShownUnits *out)
{
    basic::FixedChars fixed;
    basic::appendFixedText(value, s.decimals, s.showThousands, &fixed);
    out->reserve(out->size() + fixed.size() + 2);
    qsizetype i = 0;
    // The sign is written before the currency character, so -1234.5 shows as "-$1,234.50".
    if (!fixed.isEmpty() && fixed.front() == '-') {
        out->append(u'-');
        i = 1;
    }
    if (s.showCurrency) {
        out->append(s.currencyChar.unicode());
    }
    for (; i < fixed.size(); ++i) {
        const char c = fixed[i];
        out->append(c == '.' ? s.decimalChar.unicode() : c == ',' ? s.thousandsChar.unicode() : char16_t(c));
    }
}

QString floatText(double value, const FloatSettings &s)
{
    ShownUnits units;
    appendFloatText(value, s, &units);
    return QString(reinterpret_cast<const QChar *>(units.constData()), units.size());
}

QString integerText(double value)
{
    const double r = basic::roundHalfEven(value);
    // 9e15 lies below 2^53, so an integer-valued double under it converts to qint64 exactly.
    // Larger values are printed in 'f' form.
    if (std::abs(r) < 9.0e15) {
        return QString::number(qint64(r));
    }
    return QString::number(r, 'f', 0);
}

QString plainNumberText(double value)
{
    // Both 0 and -0.0 compare equal to zero here, so each shows as "0".
    if (value == 0) {
        return u"0"_s;
    }
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as "0.3".
    return QString::number(value, 'g', 15);
}

} // namespace spread::detail
