/*
 * Converts between rows of cell texts and tab-separated text. Writing adds quotes only to the
 * cells that need them. Reading walks the text once, character by character, growing the current
 * cell and row and closing them at tabs and line ends.
 */
#include "components/spread/widget/TabSeparated.h"

using namespace Qt::StringLiterals;

namespace spread {

namespace {

// A cell is quoted only when it holds a tab, CR or LF, or begins with a quote. For example a"b
// stays as it is, while "x becomes """x".
QString quoted(const QString &cell)
{
    if (!cell.contains(u'\t') && !cell.contains(u'\n') && !cell.contains(u'\r') && !cell.startsWith(u'"')) {
        return cell;
    }
    QString out = cell;
    out.replace(u"\""_s, u"\"\""_s);
    return u'"' + out + u'"';
}

} // namespace

QString toTabSeparated(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0) {
                out += u'\t';
            }
            out += quoted(row.at(c));
        }
        // Every row, the last one included, ends with CR LF, so an empty list gives an empty
        // string.
        out += u"\r\n"_s;
    }
    return out;
}

QList<QStringList> fromTabSeparated(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool rowStarted = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // A quote opens a quoted cell only at the start of a cell; a quote later in a cell is
        // plain text.
        if (c == u'"' && cell.isEmpty()) {
            // A quoted cell: up to the closing quote; "" stands for one quote.
            qsizetype j = i + 1;
            QString value;
            bool closed = false;
            while (j < n) {
                if (text.at(j) == u'"') {
                    if (j + 1 < n && text.at(j + 1) == u'"') {
                        value += u'"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += text.at(j++);
            }
            // The closing quote counts only if the cell ends right after it. For "ab"c this test
            // fails, and the whole text, quotes included, is read as plain characters from the
            // opening quote on.
            if (closed && (j == n || text.at(j) == u'\t' || text.at(j) == u'\r' || text.at(j) == u'\n')) {
                cell = value;
                i = j;
                rowStarted = true;
                continue;
            }
            // Not a well-formed quoted cell: the quote is ordinary text.
        }
        if (c == u'\t') {
            row.append(cell);
            cell.clear();
            rowStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            row.append(cell);
            cell.clear();
            rows.append(row);
            row.clear();
            rowStarted = false;
            // CR LF counts as one line end, so it adds no empty row between them.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
                ++i;
            }
        } else {
            cell += c;
            rowStarted = true;
        }
        ++i;
    }
    // rowStarted marks a row that has text, a quoted cell or a tab since the last line end. So
    // "a\r\n" gives one row {a} and no empty row after it, and "a\tb" without a line end still
    // gives the row {a, b}.
    if (rowStarted || !cell.isEmpty()) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

} // namespace spread
