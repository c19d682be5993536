#pragma once

#include "components/pages/PageDocument.h"

#include <QString>

#include <functional>

class QPrinter;

namespace pages {

// Told after each page of a job with the pages done and the pages to do; false stops the job.
using PrintProgress = std::function<bool(int done, int total)>;

struct PrintResult {
    enum class Status { Printed, Cancelled, Failed };
    Status status = Status::Failed;
    // Why it failed, in a user's words; empty when the printing service has told the user itself.
    QString reason;
    bool printed() const { return status == Status::Printed; }
};

// Prints pages `first` to `last` (from 1; `last` -1 for the end) as one job named `jobName` on the
// system's printer, or into a PDF file in the "Printed" folder when there is none (the printing
// service says where). A stopped job leaves no file behind.
PrintResult printPages(const PageSource &source, const QString &jobName, int first = 1, int last = -1,
                       const PrintProgress &progress = {});

// Prints pages `first` to `last` as one job on `printer`, one a print dialog has shown
// (PrintService::printerForDialog): where the user sent it, a PDF file the user named included.
// The printer's job is ended either way.
PrintResult printPagesOn(QPrinter &printer, const PageSource &source, int first = 1, int last = -1,
                         const PrintProgress &progress = {});

// Writes pages `first` to `last` into the PDF file `path`: whole, or not at all.
PrintResult writePdf(const PageSource &source, const QString &path, const QString &title, int first = 1,
                     int last = -1, const PrintProgress &progress = {});

// Sets `printer` to the paper of `setup`, drawn from the paper's corner.
void preparePrinter(QPrinter &printer, const PageSetup &setup);

// Paints pages `first` to `last` on a printer whose job the caller has started with the printing
// service and ends itself (jobFinished, or discardJob unless Printed).
PrintResult paintPages(QPrinter &printer, const PageSource &source, int first = 1, int last = -1,
                       const PrintProgress &progress = {});

} // namespace pages
