#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace spread {

// Cell texts on the clipboard as other spreadsheet programs put them there: cells separated by
// tabs, rows ended by CR LF. A cell holding a tab, a line break or a double quote is written in
// double quotes with its quotes doubled, and read back the same way.
QString toTabSeparated(const QList<QStringList> &rows);
// Reads such text (also with LF or CR line ends, with or without a final line end).
QList<QStringList> fromTabSeparated(const QString &text);

} // namespace spread
