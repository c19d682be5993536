#pragma once

#include <QDate>
#include <QString>

namespace basic {

// English month abbreviation ("Jan" … "Dec"), whatever the system's locale.
QString monthAbbreviation(int month);

// "mmm/dd/yyyy": "Dec/14/2026".
QString formatMmmDdYyyy(const QDate &date);

// "MM/dd/yy": "12/14/26".
QString formatMMddyy(const QDate &date);

// Reads "mmm/dd/yyyy" back (month name in any letter case); an invalid date when it is not one.
QDate parseMmmDdYyyy(const QString &text);

} // namespace basic
