/*
 * Formats and reads dates using fixed English month abbreviations and zero-padded numeric fields.
 * An invalid date or an out-of-range month gives an empty string, and text that does not read as a
 * date gives an invalid QDate. parseMmmDdYyyy reads back what formatMmmDdYyyy writes.
 */
#include "components/basic/Dates.h"

#include <array>

using namespace Qt::StringLiterals;

namespace basic {

namespace {
constexpr std::array<const char16_t *, 12> kMonths{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}
} // namespace

QString monthAbbreviation(int month)
{
    if (month < 1 || month > 12) {
        return {};
    }
    return QString::fromUtf16(kMonths[static_cast<size_t>(month - 1)]);
}

QString formatMmmDdYyyy(const QDate &date)
{
    if (!date.isValid()) {
        return {};
    }
    return monthAbbreviation(date.month()) + u'/' + twoDigits(date.day()) + u'/' +
           QString::number(date.year()).rightJustified(4, u'0');
}

QString formatMMddyy(const QDate &date)
{
    if (!date.isValid()) {
        return {};
    }
    // Adding 100 keeps the two digits non-negative for negative years: -5 % 100 is -5, and (-5 +
    // 100) % 100 is 95.
    return twoDigits(date.month()) + u'/' + twoDigits(date.day()) + u'/' +
           twoDigits(((date.year() % 100) + 100) % 100);
}

QDate parseMmmDdYyyy(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'/');
    if (parts.size() != 3) {
        return {};
    }
    int month = 0;
    // All twelve months are tried without stopping, and since the abbreviations differ, at most
    // one can match.
    for (int m = 1; m <= 12; ++m) {
        if (parts[0].compare(monthAbbreviation(m), Qt::CaseInsensitive) == 0) {
            month = m;
        }
    }
    bool okDay = false;
    bool okYear = false;
    const int day = parts[1].toInt(&okDay);
    const int year = parts[2].toInt(&okYear);
    if (month == 0 || !okDay || !okYear) {
        return {};
    }
    // A day that does not exist in the month, as in "Feb/30/2026", makes QDate return an invalid
    // date.
    return QDate(year, month, day);
}

} // namespace basic
