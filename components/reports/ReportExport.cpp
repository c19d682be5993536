/*
 * Turns a report into CSV text or a PDF file. csvText reads every row at once through
 * Report::allRows, writes the headings, then each cell, converting it with exported and quoting it
 * with appendField; exportCsv turns a read failure into a reason and writes the bytes in one
 * atomic step. exportPdf notes the report's failed-read count before printing and treats any rise
 * in it as a failed export, both while printing and afterwards.
 */
#include "components/reports/ReportExport.h"

#include "components/basic/BasicError.h"
#include "components/basic/Dates.h"
#include "components/files/FileWriting.h"

using namespace Qt::StringLiterals;

namespace reports {

namespace {

void appendField(QString &out, QStringView field)
{
    // A field is quoted when it holds a separator, a quote or a line break, or begins or ends with
    // a space, so the spaces survive; "a,b" becomes "\"a,b\"".
    const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
                       field.contains(u'\r') || field.startsWith(u' ') || field.endsWith(u' ');
    if (!quote) {
        out.append(field);
        return;
    }
    out.append(u'"');
    // Each quote inside is doubled: say "hi" is written as "say ""hi""" between outer quotes.
    for (const QChar c : field) {
        if (c == u'"') {
            out.append(u'"');
        }
        out.append(c);
    }
    out.append(u'"');
}

QString exported(QStringView cell, ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Amount:
    case ColumnKind::Number: {
        // Separators are removed so the value reads as a number: "1,234.50" becomes "1234.50".
        QString plain = cell.toString();
        plain.remove(u',');
        return plain;
    }
    case ColumnKind::Date: {
        // Rows of one day follow each other: the last date read is kept.
        thread_local QString lastCell;
        // Only a cell that differs from the previous one is parsed again; being thread_local, the
        // cache is not shared between threads.
        thread_local QString lastText;
        if (cell != lastCell) {
            lastCell = cell.toString();
            const QDate date = basic::parseMmmDdYyyy(lastCell);
            // "Mar/07/1999" becomes "1999-03-07"; a cell that does not parse as a date keeps its
            // shown text.
            lastText = date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : lastCell;
        }
        return lastText;
    }
    default: return cell.toString();
    }
}

} // namespace

QByteArray csvText(const Report &report)
{
    const ReportDefinition &d = report.definition();
    // allRows may throw basic::BasicError; exportCsv catches it and returns the reason.
    const std::shared_ptr<const ReportRows> all = report.allRows();
    const ReportRows &rows = *all;
    QString out;
    // About 80 characters a row plus room for the headings; only a capacity hint.
    out.reserve(qsizetype(rows.size()) * 80 + 256);
    // The byte-order mark U+FEFF tells spreadsheets the text is UTF-8.
    out.append(QChar(0xfeff));
    for (size_t c = 0; c < d.columns.size(); ++c) {
        if (c > 0) {
            out.append(u',');
        }
        appendField(out, d.columns[c].heading);
    }
    out.append(u"\r\n"_s);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.columnCount(); ++c) {
            if (c > 0) {
                out.append(u',');
            }
            // Cells past the definition's columns are exported as text, unconverted.
            const ColumnKind kind =
                size_t(c) < d.columns.size() ? d.columns[size_t(c)].kind : ColumnKind::Text;
            appendField(out, exported(rows.cell(r, c), kind));
        }
        out.append(u"\r\n"_s);
    }
    return out.toUtf8();
}

bool exportCsv(const Report &report, const QString &path, QString *reason)
{
    QByteArray text;
    try {
        text = csvText(report);
    } catch (const basic::BasicError &e) {
        if (reason != nullptr) {
            *reason = e.description();
        }
        return false;
    }
    return files::writeFileAtomically(path, text, reason);
}

pages::PrintResult exportPdf(const Report &report, const QString &path, const pages::PrintProgress &progress)
{
    // Pages whose rows could not be read stop the file: it is not written.
    const int before = report.failedReads();
    // Returning false from the callback asks writePdf to stop as soon as a page's rows fail to
    // read.
    pages::PrintResult result =
        pages::writePdf(report, path, report.definition().title, 1, -1, [&](int done, int total) {
            return report.failedReads() == before && (!progress || progress(done, total));
        });
    // A failed read turns the result into a failure even if writing finished, with the last read
    // failure as its reason.
    if (report.failedReads() != before) {
        result.status = pages::PrintResult::Status::Failed;
        result.reason = report.readFailure();
    }
    return result;
}

} // namespace reports
