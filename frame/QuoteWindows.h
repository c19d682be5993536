#pragma once

#include <QString>

class frmVDoc;

// The main window's side of the quote-window table (QuoteWindowTable): making quote windows in free
// entries and opening quote files into them.
namespace Module2 {

// The quote window of entry n; null when the entry has no loaded window or n names no entry.
frmVDoc *ChildForm(int n);

// Creates an untitled quote window ("VDoc" and its number) in a free entry; it becomes the active
// one. Returns its number, 0 when the table is full (callers check tableFull() first).
int NewChildForm();
// Creates a quote window in a free entry and loads the quote file `path` into its quote grid.
// A file that cannot be loaded is reported and leaves no window behind. Returns the window's
// number, 0 when nothing was opened.
int OpenQuoteFile(const QString &path);

} // namespace Module2
