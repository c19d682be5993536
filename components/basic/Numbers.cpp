#include "components/basic/Numbers.h"

#include "components/basic/BasicError.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace basic {

namespace {

bool isSkippedBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

double radixNumber(const QString &digits, int radix)
{
    // "&H" and "&O" numbers keep their low 32 bits, read as a signed value ("&HFFFFFFFF" is -1);
    // up to four hex digits read as a signed 16-bit value ("&HFFFF" is -1).
    quint64 v = 0;
    int n = 0;
    for (QChar c : digits) {
        const int d = c.isDigit() ? c.digitValue()
                      : (radix == 16 && c.toUpper() >= u'A' && c.toUpper() <= u'F')
                          ? c.toUpper().unicode() - u'A' + 10
                          : -1;
        if (d < 0 || d >= radix) {
            break;
        }
        v = v * static_cast<quint64>(radix) + static_cast<quint64>(d);
        if (++n > 22) {
            break;
        }
    }
    const auto low = static_cast<quint32>(v & 0xffffffffULL);
    if (radix == 16 && n <= 4) {
        return static_cast<double>(static_cast<qint16>(static_cast<quint16>(low)));
    }
    return static_cast<double>(static_cast<qint32>(low));
}

} // namespace

double leadingNumber(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (!isSkippedBlank(c)) {
            s.append(c);
        }
    }
    if (s.size() >= 2 && s.at(0) == u'&') {
        const QChar kind = s.at(1).toUpper();
        if (kind == u'H') {
            return radixNumber(s.mid(2), 16);
        }
        if (kind == u'O') {
            return radixNumber(s.mid(2), 8);
        }
        return 0;
    }

    QByteArray number;
    qsizetype i = 0;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) {
        number.append(static_cast<char>(s.at(i).unicode()));
        ++i;
    }
    bool digits = false;
    while (i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 128) {
        number.append(static_cast<char>(s.at(i).unicode()));
        digits = true;
        ++i;
    }
    if (i < s.size() && s.at(i) == u'.') {
        number.append('.');
        ++i;
        while (i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 128) {
            number.append(static_cast<char>(s.at(i).unicode()));
            digits = true;
            ++i;
        }
    }
    if (!digits) {
        return 0;
    }
    if (i < s.size() && (s.at(i).toUpper() == u'E' || s.at(i).toUpper() == u'D')) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (j < s.size() && (s.at(j) == u'+' || s.at(j) == u'-')) {
            exponent.append(static_cast<char>(s.at(j).unicode()));
            ++j;
        }
        bool expDigits = false;
        while (j < s.size() && s.at(j).isDigit() && s.at(j).unicode() < 128) {
            exponent.append(static_cast<char>(s.at(j).unicode()));
            expDigits = true;
            ++j;
        }
        if (expDigits) {
            number.append(exponent);
        }
    }
    // from_chars reads "." as the decimal point whatever the locale (strtod would follow
    // LC_NUMERIC and read "7.5" as 7 under a German or Turkish desktop); it takes no "+".
    const char *first = number.constData();
    if (*first == '+') {
        ++first;
    }
    double v = 0;
    const auto [end, error] = std::from_chars(first, number.constData() + number.size(), v);
    Q_UNUSED(end);
    return error == std::errc() && std::isfinite(v) ? v : 0.0;
}

namespace {

bool parseStrict(const QString &text, double *out)
{
    QString s = text.trimmed();
    if (s.isEmpty()) {
        return false;
    }
    s.remove(u',');
    bool ok = false;
    const double v = s.toDouble(&ok); // QString::toDouble is locale-independent ("C")
    if (!ok || !std::isfinite(v)) {
        return false;
    }
    *out = v;
    return true;
}

} // namespace

double toNumber(const QString &text)
{
    double v = 0;
    if (!parseStrict(text, &v)) {
        throw BasicError(ErrTypeMismatch);
    }
    return v;
}

bool isNumeric(const QString &text)
{
    double v = 0;
    return parseStrict(text, &v);
}

double roundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode rounds halves to even
}

qint64 toWhole(double value)
{
    const double r = roundHalfEven(value);
    if (!std::isfinite(r) || r >= 9.2233720368547758e18 || r < -9.2233720368547758e18) {
        throw BasicError(ErrOverflow);
    }
    return static_cast<qint64>(r);
}

namespace {

QString significantText(double value, int digits)
{
    if (value == 0 || !std::isfinite(value)) {
        return u"0"_s;
    }
    QString s = QString::number(value, 'g', digits);
    const qsizetype e = s.indexOf(u'e');
    if (e < 0) {
        return s;
    }
    // Mantissa keeps its digits; the exponent is written "E+07" / "E-05".
    QString mantissa = s.left(e);
    QString exp = s.mid(e + 1);
    const QChar sign = exp.at(0) == u'-' ? u'-' : u'+';
    if (exp.at(0) == u'-' || exp.at(0) == u'+') {
        exp.remove(0, 1);
    }
    while (exp.size() < 2) {
        exp.prepend(u'0');
    }
    return mantissa + u'E' + sign + exp;
}

} // namespace

QString singleText(double value)
{
    return significantText(static_cast<double>(static_cast<float>(value)), 7);
}

QString doubleText(double value)
{
    return significantText(value, 15);
}

QString strSingle(double value)
{
    const QString s = singleText(value);
    return s.startsWith(u'-') ? s : u' ' + s;
}

QString strDouble(double value)
{
    const QString s = doubleText(value);
    return s.startsWith(u'-') ? s : u' ' + s;
}

QString strWhole(qint64 value)
{
    return value < 0 ? QString::number(value) : u' ' + QString::number(value);
}

namespace {

// A value's decimal form is its 15 significant digits.
constexpr int kSignificant = 15;

// The 15 significant digits of `value` (finite, not negative), rounded to nearest with a half
// going up, in `out`; returns the decimal exponent of the first.
int significantDigits(double value, char *out)
{
    // One digit more than kept: "d.ddddddddddddddde+XX".
    char text[40];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, kSignificant).ptr;
    const char *e = std::find(text, end, 'e');
    int exp = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exp);
    const char next = text[kSignificant + 1];
    if (next == '5') {
        // Maybe exactly a half: made the way that rounds it up (the rounding above may differ).
        const QString q = QString::number(value, 'e', kSignificant - 1);
        out[0] = char(q.at(0).unicode());
        for (int i = 1; i < kSignificant; ++i) {
            out[i] = char(q.at(i + 1).unicode());
        }
        return QStringView(q).mid(q.indexOf(u'e') + 1).toInt();
    }
    out[0] = text[0];
    std::copy(text + 2, text + kSignificant + 1, out + 1);
    if (next > '5') {
        int i = kSignificant - 1;
        for (; i >= 0 && out[i] == '9'; --i) {
            out[i] = '0';
        }
        if (i >= 0) {
            ++out[i];
        } else {
            out[0] = '1';
            ++exp;
        }
    }
    return exp;
}

// The decimal digits of |value| (as its 15 significant digits show it) rounded to `decimals`
// places: the integer part's digits (no leading zeros; "0" when it is zero) followed by the
// `decimals` fraction digits. Returns the number of integer digits.
using Digits = QVarLengthArray<char, 128>;
int roundedDigits(double value, int decimals, bool halfEven, Digits *out)
{
    decimals = std::max(decimals, 0);
    char significant[kSignificant];
    const int exp = significantDigits(std::abs(value), significant);
    Digits digits;
    // value = 0.d1d2d3... * 10^(exp+1)
    int pointPos = exp + 1; // digits before the decimal point
    if (pointPos < 0) {
        digits.insert(digits.end(), -pointPos, '0');
        pointPos = 0;
    }
    digits.append(significant, kSignificant);
    const qsizetype keep = qsizetype(pointPos) + decimals;
    if (digits.size() < keep + 1) {
        digits.insert(digits.end(), keep + 1 - digits.size(), '0');
    }
    // Rounded at `keep` digits: up past a half, and at a half up (or to an even last digit).
    bool up = false;
    const char first = digits[keep];
    const bool tailNonZero =
        std::any_of(digits.begin() + keep + 1, digits.end(), [](char c) { return c != '0'; });
    if (first > '5' || (first == '5' && tailNonZero)) {
        up = true;
    } else if (first == '5') {
        up = !halfEven || (keep > 0 && (digits[keep - 1] - '0') % 2 == 1);
    }
    digits.resize(keep);
    if (digits.isEmpty()) {
        digits.append('0');
        ++pointPos;
    }
    if (up) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits[i] == '9'; --i) {
            digits[i] = '0';
        }
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.insert(digits.cbegin(), '1');
            ++pointPos;
        }
    }
    qsizetype zeros = 0;
    while (zeros + 1 < pointPos && digits[zeros] == '0') {
        ++zeros;
    }
    if (pointPos == 0) {
        // No integer digits: the integer part is "0".
        out->append('0');
        out->append(digits.constData(), digits.size());
        return 1;
    }
    out->append(digits.constData() + zeros, digits.size() - zeros);
    return int(pointPos - zeros);
}

} // namespace

void appendFixedText(double value, int decimals, bool thousands, FixedChars *out)
{
    if (!std::isfinite(value)) {
        value = 0;
    }
    Digits digits;
    const int intDigits = roundedDigits(value, decimals, false, &digits);
    const bool negative =
        value < 0 && std::any_of(digits.begin(), digits.end(), [](char c) { return c != '0'; });
    out->reserve(out->size() + digits.size() + intDigits / 3 + 2);
    if (negative) {
        out->append('-');
    }
    for (int i = 0; i < intDigits; ++i) {
        out->append(digits[i]);
        const int left = intDigits - 1 - i;
        if (thousands && left > 0 && left % 3 == 0) {
            out->append(',');
        }
    }
    if (digits.size() > intDigits) {
        out->append('.');
        out->append(digits.constData() + intDigits, digits.size() - intDigits);
    }
}

QString fixedText(double value, int decimals, bool thousands)
{
    FixedChars chars;
    appendFixedText(value, decimals, thousands, &chars);
    return QString::fromLatin1(chars.constData(), chars.size());
}

QString formatAmount(double value)
{
    return fixedText(value, 2, true);
}

double roundShown(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return value;
    }
    decimals = std::clamp(decimals, 0, 15);
    Digits digits;
    const int intDigits = roundedDigits(value, decimals, false, &digits);
    // "-ddd.ddd" read back: the number nearest to the digits shown.
    Digits text;
    if (value < 0) {
        text.append('-');
    }
    text.append(digits.constData(), intDigits);
    text.append('.');
    text.append(digits.constData() + intDigits, digits.size() - intDigits);
    text.append('0');
    double v = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), v);
    return v == 0 ? 0.0 : v; // no "-0"
}

namespace {

// `value` in ten-thousandths, rounded at `decimals` places (0 to 4), halves as `halfEven` says.
qint64 tenThousandths(double value, int decimals, bool halfEven)
{
    if (!std::isfinite(value) || std::abs(value) > 922337203685477.0) {
        throw BasicError(ErrOverflow);
    }
    // The integer digits and the fraction digits read together are the value in units of the
    // last place.
    Digits digits;
    roundedDigits(value, decimals, halfEven, &digits);
    qint64 raw = 0;
    for (const char c : digits) {
        raw = raw * 10 + (c - '0');
    }
    for (int i = decimals; i < 4; ++i) {
        raw *= 10;
    }
    return value < 0 ? -raw : raw;
}

} // namespace

Currency Currency::fromDouble(double value)
{
    return fromRaw(tenThousandths(value, 4, true));
}

Currency Currency::rounded(double value, int decimals)
{
    return fromRaw(tenThousandths(value, std::clamp(decimals, 0, 4), false));
}

std::optional<Currency> Currency::fromText(QStringView text)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative) {
        ++i;
    }
    qint64 raw = 0;
    int whole = 0;
    int fraction = -1; // digits after the ".", -1 before it
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'.' && fraction < 0 && whole > 0) {
            fraction = 0;
            continue;
        }
        if (c < u'0' || c > u'9' || fraction == 4 || __builtin_mul_overflow(raw, 10, &raw) ||
            __builtin_add_overflow(raw, qint64(c - u'0'), &raw)) {
            return std::nullopt;
        }
        ++(fraction < 0 ? whole : fraction);
    }
    if (whole == 0 || fraction == 0) {
        return std::nullopt;
    }
    for (int f = std::max(fraction, 0); f < 4; ++f) {
        if (__builtin_mul_overflow(raw, 10, &raw)) {
            return std::nullopt;
        }
    }
    return fromRaw(negative ? -raw : raw);
}

QString Currency::toString() const
{
    const qint64 a = m_raw < 0 ? -m_raw : m_raw;
    QString s = QString::number(a / 10000);
    qint64 frac = a % 10000;
    if (frac != 0) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0')) {
            f.chop(1);
        }
        s += u'.' + f;
    }
    return m_raw < 0 ? u'-' + s : s;
}

qint64 Currency::cents() const
{
    // The magnitude as an unsigned number, which the smallest amount has too.
    const quint64 magnitude = m_raw < 0 ? 0 - quint64(m_raw) : quint64(m_raw);
    const auto cents = qint64((magnitude + 50) / 100);
    return m_raw < 0 ? -cents : cents;
}

QString Currency::centsText(qint64 cents)
{
    // Written from the last digit back, without a floating-point number: reports show hundreds
    // of thousands of amounts.
    quint64 rest = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    std::array<char16_t, 32> text{};
    char16_t *const end = text.data() + text.size();
    char16_t *at = end;
    *--at = char16_t(u'0' + rest % 10);
    rest /= 10;
    *--at = char16_t(u'0' + rest % 10);
    rest /= 10;
    *--at = u'.';
    for (int digits = 0; digits == 0 || rest != 0; ++digits) {
        if (digits > 0 && digits % 3 == 0) {
            *--at = u',';
        }
        *--at = char16_t(u'0' + rest % 10);
        rest /= 10;
    }
    if (cents < 0) {
        *--at = u'-';
    }
    return QStringView(at, end).toString();
}

Currency operator+(Currency a, Currency b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a.m_raw, b.m_raw, &r)) {
        throw BasicError(ErrOverflow);
    }
    return Currency::fromRaw(r);
}

Currency operator-(Currency a, Currency b)
{
    qint64 r = 0;
    if (__builtin_sub_overflow(a.m_raw, b.m_raw, &r)) {
        throw BasicError(ErrOverflow);
    }
    return Currency::fromRaw(r);
}

} // namespace basic
