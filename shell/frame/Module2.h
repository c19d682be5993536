#pragma once

#include <QPointer>
#include <QString>

#include <array>
#include <vector>

class frmVDoc;

// The two flags the program keeps about each entry of the quote-window table.
struct ChildState {
    bool Closed = false;  // the entry is free: its window has unloaded
    bool Changed = false; // the quote grid was edited since it was created, opened or saved
};

// The quote-window table and its slot manager. Entries and the string tables are numbered from 1
// (index 0 is never used), like the windows themselves.
namespace Module2 {

inline constexpr int MaxChildForms = 10;

// The quote windows. An entry exists from its first use on; its window is loaded while the entry
// is in use and gone (null) once the window has unloaded. Grows by one entry at a time, never
// shrinks, never holds more than MaxChildForms entries.
extern std::vector<QPointer<frmVDoc>> ChildForms;
// One state per entry of ChildForms, same numbering.
extern std::vector<ChildState> ChildStates;

// Per window number: the quote file shown, the inventory source file in the master grid, and the
// header texts of that source's part-number and retail-price columns ("" for none).
extern std::array<QString, MaxChildForms + 1> ChildQuoteFile;
extern std::array<QString, MaxChildForms + 1> ChildSourceFile;
extern std::array<QString, MaxChildForms + 1> ChildPartNumberField;
extern std::array<QString, MaxChildForms + 1> ChildRetailPriceField;

// The number of the quote window being created; its load step reads it.
extern int NewFormNum;
// The quote window whose grids the print commands print.
extern int CurrentFormNum;

// The current inventory: the source remembered in the settings "InventoryDB" and the header texts
// of its part-number and retail-price columns.
extern QString InventorySourceFile;
extern QString InventoryPartNumberField;
extern QString InventoryRetailPriceField;
// Some quote window holds an inventory source it opened itself.
extern bool InventoryOpened;
// A master grid holds changes that were not written back to its source file.
extern bool MasterChanged;

// The number of entries of the table (0 before it is set up).
int entryCount();
// Whether every entry is in use and the table cannot grow: a new quote window is refused.
bool tableFull();

// Sets the table up with one entry whose window is not loaded yet, and clears the strings.
void setUpTable();
// Forgets the table and every value above (the program's end).
void clearTable();

// The entry to use for a new quote window: the lowest free entry, the first entry while its
// window was never numbered, or a new entry. 0 when the table is full.
int FindFreeChild();
// Creates an untitled quote window ("VDoc" and its number) in a free entry; it becomes the active
// one. Returns its number, 0 when the table is full (callers check tableFull() first).
int NewChildForm();
// Creates a quote window in a free entry and loads the quote file `path` into its quote grid.
// A file that cannot be loaded is reported and leaves no window behind. Returns the window's
// number, 0 when nothing was opened.
int OpenQuoteFile(const QString &path);
// Whether any entry is in use.
bool AnyChildOpen();
// Frees entry n when its window unloads: marks it closed, clears its strings and, when no window
// holds a source any more, clears InventoryOpened.
void ReleaseChild(int n);

} // namespace Module2
