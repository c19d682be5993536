/*
 * Reads PDFs that tests printed by running the poppler command-line tools (pdfinfo, pdftotext,
 * pdftoppm) and parsing what they print to standard output. Each tool gets at most 30 seconds.
 * When a tool gives no output, the callers return -1, empty text or an empty rectangle.
 */
#include "tests/support/PdfReader.h"

#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // If a tool fails to start or runs past 30 seconds, the result is an empty string. The exit
    // status is never checked, so whatever the tool printed is returned.
    if (!p.waitForFinished(30000)) {
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

int pdfPageCount(const QString &path)
{
    const QString info = run(u"pdfinfo"_s, {path});
    // MultilineOption lets ^ match the "Pages:" line anywhere in pdfinfo's report. When there is
    // no such line, the result is -1.
    const QRegularExpression re(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption);
    const auto m = re.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString &path, int page)
{
    QStringList args{u"-layout"_s};
    // -f and -l with the same number limit the output to one page. Page 0 or below reads every
    // page, and "-" sends the text to standard output.
    if (page > 0) {
        args << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    }
    args << path << u"-"_s;
    return run(u"pdftotext"_s, args);
}

QRectF pdfWordBox(const QString &path, int page, const QString &word)
{
    // With -bbox, pdftotext writes HTML that has one word element with its corner coordinates for
    // each word on the page.
    const QString html = run(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                              QString::number(page), path, u"-"_s});
    static const QRegularExpression re(
        u"<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"_s);
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Only a whole-word, exact match counts, and the first one in pdftotext's output order is
        // returned.
        if (m.captured(5) == word) {
            return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        }
    }
    return {};
}

QString pdfPageImage(const QString &path, int page, const QString &outBase)
{
    // The tool's output is ignored. -singlefile names the file outBase.png with no page suffix,
    // and that is the path returned, whether or not pdftoppm wrote it.
    run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"80"_s, u"-f"_s, QString::number(page), u"-l"_s,
                        QString::number(page), u"-singlefile"_s, path, outBase});
    return outBase + u".png"_s;
}

} // namespace testsupport
