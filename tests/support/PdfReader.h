#pragma once

#include <QRectF>
#include <QString>

namespace testsupport {

// Pages and text of a PDF a test printed, read with the poppler tools.
int pdfPageCount(const QString &path);
// The text of one page (1-based), or of all pages with page 0, laid out as on the page.
QString pdfText(const QString &path, int page = 0);
// Where a word first shows on a page (1-based), in points from the paper's top-left corner: the
// box pdftotext gives it; an empty rectangle when the page does not show it.
QRectF pdfWordBox(const QString &path, int page, const QString &word);
// Renders a page to PNG (for looking at output by hand); returns the PNG path.
QString pdfPageImage(const QString &path, int page, const QString &outBase);

} // namespace testsupport
