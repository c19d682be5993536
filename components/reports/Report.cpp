/*
 * Stores report rows as one string each with cells joined by a separator, reads amount and number
 * cells as integer hundredths or units, and pages a report as a sequence of lines. layOut counts
 * the lines once: for each group a heading, its detail rows and a total, then a grand total.
 * lineAt maps a line number back to its kind by a binary search over the groups' first lines, and
 * page() takes a page's line range, reads the rows it needs from the ReportSource in one call and
 * builds a table. Group sums and the grand totals are computed on first use and kept. A failed
 * read marks only the page that made it.
 */
#include "components/reports/Report.h"

#include "components/basic/BasicError.h"
#include "components/basic/Numbers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace reports {

namespace {

// Any occurrence of this character inside a cell becomes a space, so splitting a row always gives
// back its columns.
constexpr QChar Separator = QChar(0x1f);
constexpr int PointSize = 9;
constexpr int RowHeight = 300;
// Heights are in the same units as RowHeight: the title block takes three rows.
constexpr int TitleBlock = 900; // the title and its line, on the first page

} // namespace

void ReportRows::append(const QStringList &cells)
{
    // Reserves the joined size: one separator between columns plus each kept cell, so columns 3
    // and cells {"a","bc"} give "a" sep "bc" sep, 5 characters.
    qsizetype length = m_columns > 0 ? m_columns - 1 : 0;
    for (int c = 0; c < m_columns && c < cells.size(); ++c) {
        length += cells[c].size();
    }
    QString joined;
    joined.reserve(length);
    // Cells past the column count are dropped; missing ones stay empty.
    for (int c = 0; c < m_columns; ++c) {
        if (c > 0) {
            joined.append(Separator);
        }
        if (c < cells.size()) {
            const qsizetype at = joined.size();
            joined.append(cells[c]);
            // The cell is appended first and only rewritten when it holds the separator.
            if (cells[c].contains(Separator)) {
                joined.replace(at, cells[c].size(), QString(cells[c]).replace(Separator, u' '));
            }
        }
    }
    m_rows.push_back(std::move(joined));
}

QStringList ReportRows::row(qsizetype index) const
{
    // Splitting an empty string would give one empty cell, so a row without columns is returned as
    // empty instead.
    if (m_columns == 0) {
        return {};
    }
    return m_rows[size_t(index)].split(Separator);
}

QStringView ReportRows::cell(qsizetype index, int column) const
{
    QStringView rest(m_rows[size_t(index)]);
    // A column past the row's last separator gives an empty view.
    for (int c = 0; c < column; ++c) {
        const qsizetype at = rest.indexOf(Separator);
        if (at < 0) {
            return {};
        }
        rest = rest.sliced(at + 1);
    }
    const qsizetype end = rest.indexOf(Separator);
    return end < 0 ? rest : rest.first(end);
}

namespace {

// The hundredths (amounts) or units (numbers) of a cell written plainly: an optional sign, digits
// with or without thousands commas, and for amounts at most two decimals. Empty for anything else.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

std::optional<qint64> plainValue(QStringView cell, ColumnKind kind)
{
    cell = cell.trimmed();
    qsizetype i = 0;
    const bool negative = i < cell.size() && cell[i] == u'-';
    if (negative || (i < cell.size() && cell[i] == u'+')) {
        ++i;
    }
    qint64 whole = 0;
    int digits = 0;
    // Commas may stand anywhere among the digits: "1,2,3" reads as 123.
    for (; i < cell.size() && (isDigit(cell[i]) || cell[i] == u','); ++i) {
        if (cell[i] != u',') {
            // Sixteen or more digits are refused, so the later times 100 cannot overflow.
            if (++digits > 15) {
                return std::nullopt;
            }
            whole = whole * 10 + (cell[i].unicode() - u'0');
        }
    }
    int decimals = 0;
    qint64 fraction = 0;
    // In a Number column a '.' is left unread, so the check below refuses it and cellValue falls
    // back to parsing a double.
    if (i < cell.size() && cell[i] == u'.' && kind == ColumnKind::Amount) {
        for (++i; i < cell.size() && isDigit(cell[i]); ++i) {
            if (++decimals > 2) {
                return std::nullopt;
            }
            fraction = fraction * 10 + (cell[i].unicode() - u'0');
        }
    }
    // Refuses trailing text and cells with no digits, such as "" or "-". Example: "1,234.5" as an
    // Amount gives 1234 and fraction 5, so 123450.
    if (i != cell.size() || digits + decimals == 0) {
        return std::nullopt;
    }
    if (kind == ColumnKind::Amount) {
        whole = whole * 100 + (decimals == 1 ? fraction * 10 : fraction);
    }
    return negative ? -whole : whole;
}

// Adds to a total, which stops at the largest (or smallest) value it can hold.
void addTo(qint64 &total, qint64 value)
{
    if (__builtin_add_overflow(total, value, &total)) {
        // The total saturates in the direction of the value that overflowed it.
        total = value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
}

} // namespace

qint64 cellValue(QStringView cell, ColumnKind kind)
{
    // Cells of any other kind count as zero in sums.
    if (kind != ColumnKind::Amount && kind != ColumnKind::Number) {
        return 0;
    }
    if (const auto plain = plainValue(cell, kind)) {
        return *plain;
    }
    // Fallback for what the plain reader refuses: "1.234" as an Amount gives 123.4, rounded to
    // 123; "1e3" as a Number gives 1000.
    QString digits = cell.toString();
    digits.remove(u',');
    bool ok = false;
    const double value = digits.trimmed().toDouble(&ok);
    // Beyond a thousand trillion (or no number at all) counts as text.
    if (!ok || !std::isfinite(value) || std::abs(value) >= 1e15) {
        return 0;
    }
    return kind == ColumnKind::Amount ? qRound64(value * 100) : qRound64(value);
}

QString totalText(qint64 value, ColumnKind kind)
{
    if (kind == ColumnKind::Number) {
        return QString::number(value);
    }
    // Every kind other than Number is written as hundredths.
    return basic::Currency::centsText(value);
}

// Runs of adjacent rows with equal cells in `column`, as (first row, count); values A, A, B, A
// give (0,2), (2,1), (3,1). No rows give no runs.
std::vector<std::pair<qsizetype, qsizetype>> ReportSource::groups(int column) const
{
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    const std::shared_ptr<const ReportRows> all = read(0, rowCount());
    for (qsizetype r = 0; r < all->size(); ++r) {
        if (r == 0 || all->cell(r, column) != all->cell(r - 1, column)) {
            runs.emplace_back(r, 0);
        }
        ++runs.back().second;
    }
    return runs;
}

std::vector<qint64> ReportSource::sums(qsizetype first, qsizetype count,
                                       const std::vector<ReportColumn> &columns) const
{
    // Columns that are not summed stay 0.
    std::vector<qint64> sums(columns.size(), 0);
    const std::shared_ptr<const ReportRows> rows = read(first, count);
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].summed) {
            for (qsizetype r = 0; r < rows->size(); ++r) {
                addTo(sums[c], cellValue(rows->cell(r, int(c)), columns[c].kind));
            }
        }
    }
    return sums;
}

std::shared_ptr<const ReportRows> RowsAtHand::read(qsizetype first, qsizetype count) const
{
    // The whole set is handed out as it is; any other range is copied row by row.
    if (first == 0 && count >= m_rows->size()) {
        return m_rows;
    }
    auto part = std::make_shared<ReportRows>(m_rows->columnCount());
    // The range is cut at the last row, and a negative start begins at row 0.
    const qsizetype end = std::min(m_rows->size(), first + count);
    part->reserve(std::max<qsizetype>(0, end - first));
    for (qsizetype r = std::max<qsizetype>(0, first); r < end; ++r) {
        part->append(m_rows->row(r));
    }
    return part;
}

Report::Report(ReportDefinition definition, std::shared_ptr<const ReportRows> rows, QString madeOn)
    : m_definition(std::move(definition)), m_madeOn(std::move(madeOn))
{
    // Without rows the report has an empty set with one column per defined column.
    m_atHand = rows ? std::move(rows) : std::make_shared<ReportRows>(int(m_definition.columns.size()));
    m_source = std::make_shared<RowsAtHand>(m_atHand);
    layOut();
}

Report::Report(ReportDefinition definition, std::shared_ptr<const ReportSource> source, QString madeOn)
    : m_definition(std::move(definition)), m_source(std::move(source)), m_madeOn(std::move(madeOn))
{
    layOut();
}

void Report::layOut()
{
    if (m_definition.landscape) {
        // layOut runs once, from a constructor, so the paper is turned only once.
        std::swap(m_setup.paperWidth, m_setup.paperHeight);
    }
    // Headings and page bands take one row; the rest of the page holds lines.
    m_lines = std::max(1, m_setup.contentHeight() / RowHeight - 1);
    m_firstLines = std::max(1, (m_setup.contentHeight() - TitleBlock) / RowHeight - 1);

    const int columns = int(m_definition.columns.size());
    const int group = m_definition.groupColumn;
    m_rowCount = m_source->rowCount();
    // A group column out of range lays the report out ungrouped.
    m_grouped = group >= 0 && group < columns;
    if (m_grouped) {
        for (const auto &[first, count] : m_source->groups(group)) {
            m_groups.push_back({first, count, 0});
        }
    } else if (m_rowCount > 0) {
        // Ungrouped rows form one group; without rows there are no groups and no lines.
        m_groups.push_back({0, m_rowCount, 0});
    }
    m_groupSums.resize(m_groups.size());
    // Each group is its heading, its rows and its total line; the report's total ends it.
    for (Group &g : m_groups) {
        g.firstLine = m_lineCount;
        m_lineCount += g.count + (m_grouped ? 2 : 0);
    }
    if (m_rowCount > 0) {
        // The grand total line exists only when there are rows.
        ++m_lineCount;
    }
}

Report::Line Report::lineAt(qsizetype line) const
{
    if (m_rowCount > 0 && line == m_lineCount - 1) {
        return {Line::ReportTotal, 0};
    }
    // The first group starting after `line`, minus one, is the group holding it; `line` must be
    // below m_lineCount.
    const auto after = std::upper_bound(m_groups.begin(), m_groups.end(), line,
                                        [](qsizetype l, const Group &g) { return l < g.firstLine; });
    const qsizetype g = qsizetype(after - m_groups.begin()) - 1;
    const qsizetype at = line - m_groups[size_t(g)].firstLine;
    if (!m_grouped) {
        return {Line::Detail, m_groups[size_t(g)].first + at};
    }
    if (at == 0) {
        return {Line::GroupHeading, g};
    }
    return at <= m_groups[size_t(g)].count ? Line{Line::Detail, m_groups[size_t(g)].first + at - 1}
                                           : Line{Line::GroupTotal, g};
}

std::shared_ptr<const ReportRows> Report::allRows() const
{
    // Rows given to the constructor are returned without reading the source.
    return m_atHand ? m_atHand : m_source->read(0, m_rowCount);
}

const std::vector<qint64> &Report::groupSums(size_t group) const
{
    std::optional<std::vector<qint64>> &sums = m_groupSums[group];
    if (!sums) {
        // Each group's sums are read from the source once and kept for later pages.
        sums = m_source->sums(m_groups[group].first, m_groups[group].count, m_definition.columns);
    }
    return *sums;
}

const std::vector<qint64> &Report::totals() const
{
    if (!m_totals) {
        m_totals = m_source->sums(0, m_rowCount, m_definition.columns);
    }
    return *m_totals;
}

int Report::pageCount() const
{
    const qsizetype lines = m_lineCount;
    // A report with no lines still has one page.
    if (lines <= m_firstLines) {
        return 1;
    }
    // Example: 60 lines with 26 on the first page and 29 on the rest give 1 + (34 + 28) / 29 = 3
    // pages.
    return int(1 + (lines - m_firstLines + m_lines - 1) / m_lines);
}

QStringList Report::totalCells(const std::vector<qint64> &sums, const QString &label) const
{
    QStringList cells;
    for (size_t c = 0; c < m_definition.columns.size(); ++c) {
        const ReportColumn &column = m_definition.columns[c];
        cells.append(column.summed ? totalText(sums[c], column.kind) : QString());
    }
    if (!cells.isEmpty()) {
        // The label replaces the first column's cell, even when that column is summed.
        cells[0] = label;
    }
    return cells;
}

pages::Page Report::page(int index) const
{
    pages::Page page;
    // An index outside the pages gives an empty page.
    if (index < 0 || index >= pageCount()) {
        return page;
    }
    const pages::TextStyle body{PointSize, false};
    page.header = {u"Printed "_s + m_madeOn, {}, m_definition.title, body};
    page.footer = {{}, {}, u"Page %1 of %2"_s.arg(index + 1).arg(pageCount()), body};
    int top = 0;
    if (index == 0) {
        page.texts.push_back({0, 0, m_definition.title, {16, true}});
        page.texts.push_back({0, 480, m_definition.subtitle, {10, false}});
        top = TitleBlock;
    }
    pages::TableItem table;
    table.x = 0;
    table.y = top;
    table.style = body;
    table.rowHeight = RowHeight;
    table.gridLines = false;
    table.border = false;
    table.headerRows = 1;
    QStringList headings;
    for (const ReportColumn &column : m_definition.columns) {
        table.widths.push_back(column.width);
        headings.append(column.heading);
        table.aligns.push_back(column.kind == ColumnKind::Number || column.kind == ColumnKind::Amount
                                   ? pages::Align::Right
                                   : pages::Align::Left);
    }
    table.rows.push_back(headings);
    const qsizetype first = index == 0 ? 0 : m_firstLines + qsizetype(index - 1) * m_lines;
    const qsizetype last = std::min<qsizetype>(m_lineCount, first + (index == 0 ? m_firstLines : m_lines));
    const int group = m_definition.groupColumn;
    // The rows the page shows, and the first rows of the groups it heads, read in one piece.
    qsizetype fromRow = -1;
    qsizetype toRow = -1;
    // First pass: finds the lowest and highest row the page needs, counting a group heading's
    // first row for its group cell, so the source is read once.
    for (qsizetype i = first; i < last; ++i) {
        const Line line = lineAt(i);
        const qsizetype row = line.kind == Line::Detail         ? line.index
                              : line.kind == Line::GroupHeading ? m_groups[size_t(line.index)].first
                                                                : -1;
        if (row >= 0) {
            fromRow = fromRow < 0 ? row : std::min(fromRow, row);
            toRow = std::max(toRow, row);
        }
    }
    try {
        const std::shared_ptr<const ReportRows> rows =
            fromRow >= 0 ? m_source->read(fromRow, toRow - fromRow + 1) : std::make_shared<ReportRows>();
        const auto rowAt = [&rows, fromRow](qsizetype row) {
            // Rows beyond what the read returned show as empty lines.
            return row - fromRow < rows->size() ? rows->row(row - fromRow) : QStringList();
        };
        for (qsizetype i = first; i < last; ++i) {
            const Line line = lineAt(i);
            switch (line.kind) {
            case Line::Detail: table.rows.push_back(rowAt(line.index)); break;
            case Line::GroupHeading: {
                const Group &g = m_groups[size_t(line.index)];
                table.boldRows.push_back(int(table.rows.size()));
                // A heading holds only the group column's cell; a row too short for it gives an
                // empty heading.
                table.rows.push_back(QStringList{rowAt(g.first).value(group)});
                break;
            }
            case Line::GroupTotal: {
                const Group &g = m_groups[size_t(line.index)];
                table.boldRows.push_back(int(table.rows.size()));
                table.rows.push_back(totalCells(groupSums(size_t(line.index)), u"Total (%1)"_s.arg(g.count)));
                break;
            }
            case Line::ReportTotal:
                table.boldRows.push_back(int(table.rows.size()));
                table.rows.push_back(totalCells(totals(), u"Grand total (%1)"_s.arg(m_rowCount)));
                break;
            }
        }
    } catch (const basic::BasicError &e) {
        // The page says what went wrong in place of its rows; the report's other pages stay.
        m_failure = e.description().isEmpty() ? QString::fromUtf8(e.what()) : e.description();
        ++m_failedReads;
        // Only the headings row stays, with the notice drawn below it.
        table.rows.resize(1);
        table.boldRows.clear();
        page.texts.push_back({0, top + 2 * RowHeight, u"The rows of this page could not be read."_s, body});
    }
    page.tables.push_back(std::move(table));
    return page;
}

} // namespace reports
