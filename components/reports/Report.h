#pragma once

#include "components/pages/PageDocument.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace reports {

// What a column holds: it decides how a cell is summed and how it is exported.
enum class ColumnKind : quint8 {
    Text = 0,
    Number = 1, // a whole number ("12")
    Amount = 2, // an amount with two decimals ("1,234.50")
    Date = 3,   // a date "mmm/dd/yyyy" ("Mar/07/1999")
};

struct ReportColumn {
    QString field;    // the name of the field it shows
    QString heading;  // its heading on the page
    int width = 1440; // twips
    ColumnKind kind = ColumnKind::Text;
    bool summed = false; // totalled at the foot of each group and of the report
    friend bool operator==(const ReportColumn &, const ReportColumn &) = default;
};

// What a report shows and how: a title, a line under it, the columns, and the column whose equal
// neighbouring values form a group with a heading and a total line.
struct ReportDefinition {
    QString title;
    QString subtitle;
    std::vector<ReportColumn> columns;
    int groupColumn = -1; // -1: no groups
    bool landscape = false;
    friend bool operator==(const ReportDefinition &, const ReportDefinition &) = default;
};

// The rows of a report as shown, one text per cell, kept compactly (one string a row).
class ReportRows {
public:
    explicit ReportRows(int columns = 0) : m_columns(columns) {}
    int columnCount() const { return m_columns; }
    qsizetype size() const { return qsizetype(m_rows.size()); }
    void reserve(qsizetype n) { m_rows.reserve(size_t(n)); }
    // Cells past the column count are dropped, missing ones are empty.
    void append(const QStringList &cells);
    QStringList row(qsizetype index) const;
    QStringView cell(qsizetype index, int column) const;
    friend bool operator==(const ReportRows &, const ReportRows &) = default;

private:
    int m_columns;
    std::vector<QString> m_rows; // cells joined by the unit separator
};

// A report laid out in pages as they are asked for: the title and its line on the first page, the
// column headings at the top of every page, each group's heading, rows and total, the report's
// total at the end; "Page n of m" at the foot and the day it was made at the top of each page.
class Report final : public pages::PageSource {
public:
    Report(ReportDefinition definition, std::shared_ptr<const ReportRows> rows, QString madeOn);

    pages::PageSetup setup() const override { return m_setup; }
    int pageCount() const override;
    pages::Page page(int index) const override;

    const ReportDefinition &definition() const { return m_definition; }
    const ReportRows &rows() const { return *m_rows; }
    std::shared_ptr<const ReportRows> sharedRows() const { return m_rows; }
    QString madeOn() const { return m_madeOn; }

    // Lines of one page's table (the headings excluded).
    int linesOnFirstPage() const { return m_firstLines; }
    int linesPerPage() const { return m_lines; }

private:
    struct Line {
        enum Kind : quint8 { Detail, GroupHeading, GroupTotal, ReportTotal };
        Kind kind;
        qint32 index; // the row, or the group
    };
    struct Group {
        qsizetype first = 0;
        qsizetype count = 0;
        std::vector<qint64> sums; // per column: hundredths for amounts, units for numbers
    };

    QStringList totalCells(const std::vector<qint64> &sums, const QString &label) const;

    ReportDefinition m_definition;
    std::shared_ptr<const ReportRows> m_rows;
    QString m_madeOn;
    pages::PageSetup m_setup;
    std::vector<Line> m_lineList;
    std::vector<Group> m_groups;
    std::vector<qint64> m_totals;
    int m_firstLines = 0;
    int m_lines = 0;
};

// A summed cell's value: hundredths of an amount, or a whole number; 0 for anything else.
qint64 cellValue(QStringView cell, ColumnKind kind);
// The text of a total: "1,234.50" for amounts, "12" for numbers.
QString totalText(qint64 value, ColumnKind kind);

} // namespace reports
