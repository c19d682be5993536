#pragma once

#include <QDateTime>
#include <QString>

class vaSpread;

namespace pelkin {

// The system's general date and time: "12/14/2026 9:30:00 AM", the same in every locale.
QString generalDate(const QDateTime &when);

// The print settings of the program's printouts: `header` on every page, "Page #" and the number
// at the right of the footer, grid lines, column headers and a border, 0.75 inch margins at top
// and bottom and 0.5 inch at the sides, only the used area, colours when `color`.
void setPrintSettings(vaSpread &grid, const QString &header, bool color);

// Shows the print dialog and prints the grid, fitted to the page, on the printer the dialog showed
// and set up (a PDF file goes to the path it shows). A cancelled dialog prints nothing; a print
// error is reported with `errorTitle`.
void printGrid(vaSpread &grid, const QString &errorTitle);

} // namespace pelkin
