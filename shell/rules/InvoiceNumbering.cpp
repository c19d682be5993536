/*
 * Works out invoice numbers from the last one in the settings and the last one the database holds.
 * It takes the higher of the two, steps it by one, wraps from 9999 back to 1000 and skips the
 * numbers the caller reports as used. Failures are thrown as basic::BasicError with the overflow
 * or type-mismatch code.
 */
#include "shell/rules/InvoiceNumbering.h"

#include "components/basic/BasicError.h"
#include "components/basic/Numbers.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace invoicenumbers {

namespace {

inline const QString kFirst = u"1000"_s;
inline const QString kLast = u"9999"_s;

qint64 wholeValue(const QString &text)
{
    return basic::toWhole(basic::toNumber(text));
}

} // namespace

QString after(const QString &last)
{
    // Only the exact text "9999" wraps; a number above it, such as "12000", keeps counting up.
    if (last.isEmpty() || last == kLast) {
        return kFirst;
    }
    const qint64 value = wholeValue(last);
    // Stopping at the largest qint64 keeps value + 1 from overflowing.
    if (value == std::numeric_limits<qint64>::max()) {
        throw basic::BasicError(basic::ErrOverflow);
    }
    return QString::number(value + 1);
}

bool isNumber(const QString &text)
{
    const QString t = text.trimmed();
    // At most 18 digits always fit in a qint64, whose maximum has 19, so an accepted number can be
    // read and stepped without overflow.
    if (t.isEmpty() || t.size() > 18) {
        return false;
    }
    bool nonZero = false;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        // A text of zeros alone is refused: "000" is not a number.
        nonZero = nonZero || c != u'0';
    }
    return nonZero;
}

bool isHigher(const QString &a, const QString &b)
{
    // An empty `a` is never higher, even against an empty `b`.
    if (a.isEmpty()) {
        return false;
    }
    if (b.isEmpty()) {
        return true;
    }
    return wholeValue(a) > wholeValue(b);
}

QString next(const QString &settingsLast, const QString &databaseLast,
             const std::function<bool(const QString &)> &used)
{
    const QString database = isNumber(databaseLast) ? databaseLast : QString();
    QString settings = settingsLast;
    // A settings text that cannot be read is dropped only when the database has a number to fall
    // back on.
    if (!settings.isEmpty() && !isNumber(settings)) {
        if (database.isEmpty()) {
            throw basic::BasicError(basic::ErrTypeMismatch);
        }
        settings.clear();
    }
    // On a tie, settings wins, which gives the same value. Example: settings "1005" and database
    // "1010" give last "1010" and first "1011".
    const QString last = isHigher(database, settings) ? database : settings;
    const QString first = after(last);
    QString candidate = first;
    // A null `used` checks nothing. If "1011" is used, the loop moves on to "1012"; coming back
    // round to `first` means every number of the round was reported used.
    while (used && used(candidate)) {
        candidate = after(candidate);
        if (candidate == first) {
            // A whole round from 1000 to 9999 is recorded: no number is free.
            throw basic::BasicError(basic::ErrOverflow);
        }
    }
    return candidate;
}

} // namespace invoicenumbers
