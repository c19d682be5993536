#include "components/reports/Report.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace reports {

namespace {

constexpr QChar Separator = QChar(0x1f);
constexpr int PointSize = 9;
constexpr int RowHeight = 300;
constexpr int TitleBlock = 900; // the title and its line, on the first page

} // namespace

void ReportRows::append(const QStringList &cells)
{
    qsizetype length = m_columns > 0 ? m_columns - 1 : 0;
    for (int c = 0; c < m_columns && c < cells.size(); ++c) {
        length += cells[c].size();
    }
    QString joined;
    joined.reserve(length);
    for (int c = 0; c < m_columns; ++c) {
        if (c > 0) {
            joined.append(Separator);
        }
        if (c < cells.size()) {
            const qsizetype at = joined.size();
            joined.append(cells[c]);
            if (cells[c].contains(Separator)) {
                joined.replace(at, cells[c].size(), QString(cells[c]).replace(Separator, u' '));
            }
        }
    }
    m_rows.push_back(std::move(joined));
}

QStringList ReportRows::row(qsizetype index) const
{
    if (m_columns == 0) {
        return {};
    }
    return m_rows[size_t(index)].split(Separator);
}

QStringView ReportRows::cell(qsizetype index, int column) const
{
    QStringView rest(m_rows[size_t(index)]);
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
    for (; i < cell.size() && (isDigit(cell[i]) || cell[i] == u','); ++i) {
        if (cell[i] != u',') {
            if (++digits > 15) {
                return std::nullopt;
            }
            whole = whole * 10 + (cell[i].unicode() - u'0');
        }
    }
    int decimals = 0;
    qint64 fraction = 0;
    if (i < cell.size() && cell[i] == u'.' && kind == ColumnKind::Amount) {
        for (++i; i < cell.size() && isDigit(cell[i]); ++i) {
            if (++decimals > 2) {
                return std::nullopt;
            }
            fraction = fraction * 10 + (cell[i].unicode() - u'0');
        }
    }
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
        total = value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
}

} // namespace

qint64 cellValue(QStringView cell, ColumnKind kind)
{
    if (kind != ColumnKind::Amount && kind != ColumnKind::Number) {
        return 0;
    }
    if (const auto plain = plainValue(cell, kind)) {
        return *plain;
    }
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
    const QString sign = value < 0 ? u"-"_s : QString();
    const quint64 a = value < 0 ? 0 - quint64(value) : quint64(value);
    QString whole = QString::number(a / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) {
        whole.insert(i, u',');
    }
    return sign + whole + u'.' + QString::number(a % 100).rightJustified(2, u'0');
}

Report::Report(ReportDefinition definition, std::shared_ptr<const ReportRows> rows, QString madeOn)
    : m_definition(std::move(definition)), m_rows(std::move(rows)), m_madeOn(std::move(madeOn))
{
    if (!m_rows) {
        m_rows = std::make_shared<ReportRows>(int(m_definition.columns.size()));
    }
    if (m_definition.landscape) {
        std::swap(m_setup.paperWidth, m_setup.paperHeight);
    }
    // Headings and page bands take one row; the rest of the page holds lines.
    m_lines = std::max(1, m_setup.contentHeight() / RowHeight - 1);
    m_firstLines = std::max(1, (m_setup.contentHeight() - TitleBlock) / RowHeight - 1);

    const int columns = int(m_definition.columns.size());
    const int group = m_definition.groupColumn;
    const bool grouped = group >= 0 && group < columns;
    m_totals.assign(size_t(columns), 0);
    const ReportRows &all = *m_rows;
    m_lineList.reserve(size_t(all.size() + 16));
    for (qsizetype r = 0; r < all.size(); ++r) {
        if (grouped && (r == 0 || all.cell(r, group) != all.cell(r - 1, group))) {
            if (r > 0) {
                m_lineList.push_back({Line::GroupTotal, qint32(m_groups.size() - 1)});
            }
            m_groups.push_back({r, 0, std::vector<qint64>(size_t(columns), 0)});
            m_lineList.push_back({Line::GroupHeading, qint32(m_groups.size() - 1)});
        }
        for (int c = 0; c < columns; ++c) {
            const ReportColumn &column = m_definition.columns[size_t(c)];
            if (column.summed) {
                const qint64 v = cellValue(all.cell(r, c), column.kind);
                addTo(m_totals[size_t(c)], v);
                if (grouped) {
                    addTo(m_groups.back().sums[size_t(c)], v);
                }
            }
        }
        if (grouped) {
            ++m_groups.back().count;
        }
        m_lineList.push_back({Line::Detail, qint32(r)});
    }
    if (!m_groups.empty()) {
        m_lineList.push_back({Line::GroupTotal, qint32(m_groups.size() - 1)});
    }
    if (all.size() > 0) {
        m_lineList.push_back({Line::ReportTotal, 0});
    }
}

int Report::pageCount() const
{
    const qsizetype lines = qsizetype(m_lineList.size());
    if (lines <= m_firstLines) {
        return 1;
    }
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
        cells[0] = label;
    }
    return cells;
}

pages::Page Report::page(int index) const
{
    pages::Page page;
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
    const qsizetype last =
        std::min<qsizetype>(qsizetype(m_lineList.size()), first + (index == 0 ? m_firstLines : m_lines));
    const int group = m_definition.groupColumn;
    for (qsizetype i = first; i < last; ++i) {
        const Line line = m_lineList[size_t(i)];
        switch (line.kind) {
        case Line::Detail: table.rows.push_back(m_rows->row(line.index)); break;
        case Line::GroupHeading: {
            const Group &g = m_groups[size_t(line.index)];
            QStringList cells{m_rows->cell(g.first, group).toString()};
            table.boldRows.push_back(int(table.rows.size()));
            table.rows.push_back(cells);
            break;
        }
        case Line::GroupTotal: {
            const Group &g = m_groups[size_t(line.index)];
            table.boldRows.push_back(int(table.rows.size()));
            table.rows.push_back(totalCells(g.sums, u"Total (%1)"_s.arg(g.count)));
            break;
        }
        case Line::ReportTotal:
            table.boldRows.push_back(int(table.rows.size()));
            table.rows.push_back(totalCells(m_totals, u"Grand total (%1)"_s.arg(m_rows->size())));
            break;
        }
    }
    page.tables.push_back(std::move(table));
    return page;
}

} // namespace reports
