#pragma once

#include "components/pages/PageDocument.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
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

// Where a report's rows come from: rows at hand, or a store that reads the rows a page shows when
// it is shown. Reading may throw basic::BasicError; the report shows the failure on its pages.
class ReportSource {
public:
    virtual ~ReportSource() = default;
    virtual int columnCount() const = 0;
    virtual qsizetype rowCount() const = 0;
    // The runs of neighbouring rows with the same text in `column`: each run's first row and its
    // length, in order, covering every row.
    virtual std::vector<std::pair<qsizetype, qsizetype>> groups(int column) const;
    // Rows [first, first + count) as shown; fewer at the end of the rows.
    virtual std::shared_ptr<const ReportRows> read(qsizetype first, qsizetype count) const = 0;
    // Per column, the sum over rows [first, first + count) of the columns summed (0 for the
    // others), each row counting as its shown cell does, each sum stopping at the largest value it
    // can hold. A store sums the values it holds (an amount's basic::Currency::cents()); this
    // one, for rows that are only their texts (a report file's), sums cellValue of the cells.
    virtual std::vector<qint64> sums(qsizetype first, qsizetype count,
                                     const std::vector<ReportColumn> &columns) const;
};

// Rows at hand as a report's source.
class RowsAtHand final : public ReportSource {
public:
    explicit RowsAtHand(std::shared_ptr<const ReportRows> rows) : m_rows(std::move(rows)) {}
    int columnCount() const override { return m_rows->columnCount(); }
    qsizetype rowCount() const override { return m_rows->size(); }
    std::shared_ptr<const ReportRows> read(qsizetype first, qsizetype count) const override;

private:
    std::shared_ptr<const ReportRows> m_rows;
};

// A report laid out in pages as they are asked for: the title and its line on the first page, the
// column headings at the top of every page, each group's heading, rows and total, the report's
// total at the end; "Page n of m" at the foot and the day it was made at the top of each page.
// Only the groups are known at the start: a page's rows are read when it is shown, a group's total
// when its total line is, and the report's total on its last page.
class Report final : public pages::PageSource {
public:
    Report(ReportDefinition definition, std::shared_ptr<const ReportRows> rows, QString madeOn);
    Report(ReportDefinition definition, std::shared_ptr<const ReportSource> source, QString madeOn);

    pages::PageSetup setup() const override { return m_setup; }
    int pageCount() const override;
    pages::Page page(int index) const override;

    const ReportDefinition &definition() const { return m_definition; }
    qsizetype rowCount() const { return m_rowCount; }
    // Every row, read at once (for export and report files); throws basic::BasicError when the
    // rows cannot be read.
    std::shared_ptr<const ReportRows> allRows() const;
    QString madeOn() const { return m_madeOn; }
    // Why rows a page asked for could not be read last ("" while every read succeeded), and how
    // many reads failed so far.
    QString readFailure() const { return m_failure; }
    int failedReads() const { return m_failedReads; }

    // Lines of one page's table (the headings excluded).
    int linesOnFirstPage() const { return m_firstLines; }
    int linesPerPage() const { return m_lines; }

private:
    struct Line {
        enum Kind : quint8 { Detail, GroupHeading, GroupTotal, ReportTotal };
        Kind kind;
        qsizetype index; // the row, or the group
    };
    struct Group {
        qsizetype first = 0;
        qsizetype count = 0;
        qsizetype firstLine = 0; // its heading's line (its first row's when ungrouped)
    };

    void layOut();
    // Line `line` of the report's table, counted from 0 over all pages.
    Line lineAt(qsizetype line) const;
    const std::vector<qint64> &groupSums(size_t group) const;
    const std::vector<qint64> &totals() const;
    QStringList totalCells(const std::vector<qint64> &sums, const QString &label) const;

    ReportDefinition m_definition;
    std::shared_ptr<const ReportSource> m_source;
    std::shared_ptr<const ReportRows> m_atHand; // the rows, when they came at hand
    qsizetype m_rowCount = 0;
    QString m_madeOn;
    pages::PageSetup m_setup;
    qsizetype m_lineCount = 0;
    bool m_grouped = false;
    std::vector<Group> m_groups;
    mutable std::vector<std::optional<std::vector<qint64>>> m_groupSums;
    mutable std::optional<std::vector<qint64>> m_totals;
    mutable QString m_failure;
    mutable int m_failedReads = 0;
    int m_firstLines = 0;
    int m_lines = 0;
};

// A summed cell's value: hundredths of an amount, or a whole number; 0 for anything else.
qint64 cellValue(QStringView cell, ColumnKind kind);
// The text of a total: "1,234.50" for amounts (basic::Currency::centsText()), "12" for numbers.
QString totalText(qint64 value, ColumnKind kind);

} // namespace reports
