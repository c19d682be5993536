#pragma once

#include "components/reports/Report.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace reports {

// A report file (".rpt"): the definition, the day the report was made and every row it shows, so
// that an opened file shows, prints and exports the same report. docs/reports.md gives the layout.

constexpr qint64 MaxReportFileSize = 512LL * 1024 * 1024;

struct ReportContent {
    ReportDefinition definition;
    std::shared_ptr<const ReportRows> rows;
    QString madeOn;
};

QByteArray encodeReport(const Report &report);
std::optional<ReportContent> decodeReport(QByteArrayView bytes, QString *reason = nullptr);

// Written whole or not at all.
bool saveReportFile(const Report &report, const QString &path, QString *reason = nullptr);
// Nothing, with the reason, for a missing, foreign, damaged or too large file.
std::optional<ReportContent> loadReportFile(const QString &path, QString *reason = nullptr);

} // namespace reports
