#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// The correspondence log: one row per quote, letter or e-mail sent to a client, under the
// client's first and last name as shown when it was logged.
namespace contacts {

// The kinds of a row.
enum LogKind : int { LoggedQuote = 0, LoggedLetter = 1, LoggedEMail = 2 };

// Logged as the path and the subject of an e-mail row.
inline const QString kEMailNote =
    QStringLiteral("See 'Sent Items' folder\r\nof your E-Mail Browser\r\nto locate this record.");

// The fields of a new row for kind `i` with path or note `pf`, logged for `first` `last` on
// `today`. While an e-mail is waiting to be logged (emailPending) the row is marked as sent by
// e-mail with `pf` as its subject; a quote is marked "NOSALE". Fields not named stay empty.
std::vector<std::pair<QString, QVariant>> logRowValues(int i, const QString &pf, const QString &first,
                                                       const QString &last, const QDate &today,
                                                       bool emailPending);

// The confirmation of a logged row; "" for a kind that has none.
QString logConfirmation(int i);

// Shown when a logged e-mail's document is asked for.
QString emailCannotOpenText();

} // namespace contacts
