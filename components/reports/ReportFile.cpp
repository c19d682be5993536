/*
 * Stores a report as a binary record and reads it back. encodeReport writes a header with magic
 * and version, the definition's fields, each column, the day made, then every row's cells in row
 * order, and a trailer; decodeReport reads the same fields in the same order, so the two must
 * change together. The decoder checks counts, ranges and enumerations as it goes, its loops stop
 * once the reader is not ok, and only the header and trailer checks decide whether content is
 * returned. saveReportFile and loadReportFile add the atomic write and the size-limited read.
 */
#include "components/reports/ReportFile.h"

#include "components/basic/BasicError.h"
#include "components/files/BinaryRecord.h"
#include "components/files/FileWriting.h"

using namespace Qt::StringLiterals;

namespace reports {

namespace {

constexpr char Magic[] = "VARNOLRP";
constexpr qsizetype MagicSize = 8;
constexpr quint16 Version = 1;
// Bounds the decoder accepts for the column and row counts, so a damaged count cannot make it
// allocate without limit.
constexpr quint32 MaxColumns = 256;
constexpr quint32 MaxRows = 50'000'000;

} // namespace

QByteArray encodeReport(const Report &report)
{
    const ReportDefinition &d = report.definition();
    files::ByteWriter w;
    w.header(QByteArrayView(Magic, MagicSize), Version);
    w.text(d.title);
    w.text(d.subtitle);
    w.u8(d.landscape ? 1 : 0);
    // Written signed so that -1, no groups, survives the round trip.
    w.i32(d.groupColumn);
    w.u32(quint32(d.columns.size()));
    for (const ReportColumn &c : d.columns) {
        w.text(c.field);
        w.text(c.heading);
        w.i32(c.width);
        w.u8(quint8(c.kind));
        w.u8(c.summed ? 1 : 0);
    }
    w.text(report.madeOn());
    const std::shared_ptr<const ReportRows> all = report.allRows();
    const ReportRows &rows = *all;
    w.u32(quint32(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Cells follow each other with no row marker, so the reader splits them by the column
        // count it read from the definition.
        for (int c = 0; c < rows.columnCount(); ++c) {
            w.text(rows.cell(r, c).toString());
        }
    }
    w.trailer();
    return w.bytes();
}

std::optional<ReportContent> decodeReport(QByteArrayView bytes, QString *reason)
{
    files::ByteReader r(bytes, qsizetype(64) * 1024);
    if (!r.header(QByteArrayView(Magic, MagicSize), Version, u"report"_s, reason)) {
        return std::nullopt;
    }
    ReportContent content;
    ReportDefinition &d = content.definition;
    d.title = r.text();
    d.subtitle = r.text();
    const quint8 landscape = r.u8();
    if (landscape > 1) {
        r.fail(u"its orientation is not known"_s);
    }
    d.landscape = landscape == 1;
    // Accepts -1 up to the largest column allowed; the real column count is checked once the
    // columns are read.
    d.groupColumn = r.i32In(-1, qint32(MaxColumns) - 1, "group column");
    const quint32 columns = r.count(MaxColumns, 14, "columns");
    // Stops at the first failed read, so a damaged count cannot drive further reads.
    for (quint32 i = 0; i < columns && r.ok(); ++i) {
        ReportColumn c;
        c.field = r.text();
        c.heading = r.text();
        c.width = r.i32In(0, 144000, "column width");
        const quint8 kind = r.u8();
        const quint8 summed = r.u8();
        // Kinds past Date and summed flags other than 0 or 1 mark the file as damaged.
        if (kind > quint8(ColumnKind::Date) || summed > 1) {
            r.fail(u"a column's kind is not known"_s);
        }
        c.kind = ColumnKind(kind);
        c.summed = summed == 1;
        d.columns.push_back(std::move(c));
    }
    if (r.ok() && d.groupColumn >= int(columns)) {
        r.fail(u"its group column is not one of its columns"_s);
    }
    content.madeOn = r.text();
    // The second argument scales with the column count, with one column as its floor so a report
    // without columns still passes a nonzero value.
    const quint32 rowCount = r.count(MaxRows, qsizetype(4) * std::max<quint32>(columns, 1), "rows");
    auto rows = std::make_shared<ReportRows>(int(columns));
    // The count is already bounded by MaxRows here.
    rows->reserve(rowCount);
    QStringList cells;
    // One list is reused for every row rather than built anew.
    for (quint32 i = 0; i < rowCount && r.ok(); ++i) {
        cells.clear();
        for (quint32 c = 0; c < columns; ++c) {
            cells.append(r.text());
        }
        rows->append(cells);
    }
    if (!r.trailer(reason)) {
        return std::nullopt;
    }
    // The rows are handed over only after the trailer check passed.
    content.rows = std::move(rows);
    return content;
}

bool saveReportFile(const Report &report, const QString &path, QString *reason)
{
    QByteArray bytes;
    try {
        // encodeReport reads every row, which may throw basic::BasicError.
        bytes = encodeReport(report);
    } catch (const basic::BasicError &e) {
        if (reason != nullptr) {
            *reason = e.description();
        }
        return false;
    }
    return files::writeFileAtomically(path, bytes, reason);
}

std::optional<ReportContent> loadReportFile(const QString &path, QString *reason)
{
    // The file is refused before decoding when it is larger than MaxReportFileSize.
    const auto bytes = files::readRecordFile(path, MaxReportFileSize, u"report"_s, reason);
    if (!bytes) {
        return std::nullopt;
    }
    return decodeReport(*bytes, reason);
}

} // namespace reports
