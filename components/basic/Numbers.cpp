#include "components/basic/Numbers.h"

#include "components/basic/BasicError.h"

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

// Rounds the decimal text of |value| (as its 15 significant digits show it) to `decimals` places.
// Returns the integer part and the fraction digits.
void decimalRound(double value, int decimals, bool halfEven, QString *intPart, QString *fraction)
{
    // A value's decimal form is its 15 significant digits.
    QString s = QString::number(std::abs(value), 'e', 14);
    const qsizetype e = s.indexOf(u'e');
    const int exp = QStringView(s).mid(e + 1).toInt();
    QString digits = s.left(e);
    digits.remove(u'.');
    // value = 0.d1d2d3... * 10^(exp+1)
    int pointPos = exp + 1; // digits before the decimal point
    if (pointPos < 0) {
        digits.prepend(QString(-pointPos, u'0'));
        pointPos = 0;
    }
    while (digits.size() < pointPos + decimals + 1) {
        digits.append(u'0');
    }
    QString kept = digits.left(pointPos + decimals);
    const QString rest = digits.mid(pointPos + decimals);
    bool up = false;
    if (!rest.isEmpty()) {
        const int first = rest.at(0).digitValue();
        bool tailNonZero = false;
        for (qsizetype i = 1; i < rest.size(); ++i) {
            if (rest.at(i) != u'0') {
                tailNonZero = true;
            }
        }
        if (first > 5 || (first == 5 && tailNonZero)) {
            up = true;
        } else if (first == 5) {
            if (halfEven) {
                const int last = kept.isEmpty() ? 0 : kept.back().digitValue();
                up = (last % 2) == 1;
            } else {
                up = true;
            }
        }
    }
    if (kept.isEmpty()) {
        kept = u"0"_s;
        ++pointPos;
    }
    if (up) {
        qsizetype i = kept.size() - 1;
        while (i >= 0) {
            if (kept[i] == u'9') {
                kept[i] = u'0';
                --i;
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            kept.prepend(u'1');
            ++pointPos;
        }
    }
    *intPart = kept.left(pointPos);
    while (intPart->size() > 1 && intPart->front() == u'0') {
        intPart->remove(0, 1);
    }
    if (intPart->isEmpty()) {
        *intPart = u"0"_s;
    }
    *fraction = kept.mid(pointPos);
}

QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        out.append(digits.at(i));
        const qsizetype left = n - 1 - i;
        if (left > 0 && left % 3 == 0) {
            out.append(u',');
        }
    }
    return out;
}

bool allZero(const QString &a, const QString &b)
{
    const QString both = a + b;
    for (QChar c : both) {
        if (c != u'0') {
            return false;
        }
    }
    return true;
}

} // namespace

QString fixedText(double value, int decimals, bool thousands)
{
    if (!std::isfinite(value)) {
        value = 0;
    }
    QString intPart;
    QString fraction;
    decimalRound(value, decimals, false, &intPart, &fraction);
    QString out = thousands ? groupThousands(intPart) : intPart;
    if (decimals > 0) {
        out += u'.' + fraction;
    }
    if (value < 0 && !allZero(intPart, fraction)) {
        out.prepend(u'-');
    }
    return out;
}

QString formatAmount(double value)
{
    return fixedText(value, 2, true);
}

Currency Currency::fromDouble(double value)
{
    if (!std::isfinite(value) || std::abs(value) > 922337203685477.0) {
        throw BasicError(ErrOverflow);
    }
    QString intPart;
    QString fraction;
    decimalRound(value, 4, true, &intPart, &fraction);
    qint64 raw = intPart.toLongLong() * 10000 + fraction.toLongLong();
    if (value < 0) {
        raw = -raw;
    }
    return fromRaw(raw);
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
