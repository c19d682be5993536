#pragma once

#include <QString>

namespace testsupport {

// Pages and text of a PDF a test printed, read with the poppler tools.
int pdfPageCount(const QString &path);
// The text of one page (1-based), or of all pages with page 0, laid out as on the page.
QString pdfText(const QString &path, int page = 0);
// Renders a page to PNG (for looking at output by hand); returns the PNG path.
QString pdfPageImage(const QString &path, int page, const QString &outBase);

} // namespace testsupport
