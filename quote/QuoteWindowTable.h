#pragma once

#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>

#include <vector>

class frmVDoc;

// The quote-window table: the quote windows of the main window, numbered 1 to MaxChildForms, and
// what the program keeps about them for the whole run. Each entry holds the window of its number
// and whether the entry is free; what the window shows (its quote file and changed flag, its
// inventory source) the window keeps itself and the table reads from it. Only the quote windows
// and the main window change the table; the other windows reach it through the QuoteWorkspace port.
class QuoteWindowTable {
public:
    static constexpr int MaxChildForms = 10;

    // The table of the running program (a record of the program state: every test starts with an
    // empty one).
    static QuoteWindowTable &instance();

    // --- The slot manager ---

    // The number of entries (0 before the table is set up). An entry exists from its first use on,
    // the table grows by one entry at a time and never holds more than MaxChildForms.
    int entryCount() const;
    // Whether every entry is in use and the table cannot grow: a new quote window is refused.
    bool tableFull() const;
    // Sets the table up with one entry whose window is not loaded yet.
    void setUpTable();
    // Forgets the entries, the window numbers and the current inventory (the program's end).
    void clearTable();
    // The entry to use for a new quote window: the lowest free entry (now in use again), the first
    // entry while its window was never numbered, or a new entry. 0 when the table is full.
    int FindFreeChild();
    // Whether any entry is in use.
    bool AnyChildOpen() const;
    // Frees entry n as its window unloads; when no window shows an inventory source any more,
    // InventoryOpened is cleared.
    void ReleaseChild(int n);

    // The window of entry n (ChildForms(n)); null when the entry has no loaded window or n names no
    // entry.
    frmVDoc *ChildForms(int n) const;
    // The newly loaded window of entry n takes its place.
    void setChildForm(int n, frmVDoc *window);
    // Whether entry n is free (its window unloaded).
    bool Closed(int n) const;
    // What window n shows: whether its quote changed since it was created, opened or saved; its
    // quote file; its inventory source file. Unchanged and "" for an entry without a window.
    bool Changed(int n) const;
    QString ChildQuoteFile(int n) const;
    QString ChildSourceFile(int n) const;
    // The windows of the entries in use, lowest number first.
    QList<frmVDoc *> openWindows() const;
    // The lowest-numbered window that shows an inventory source; null when none does.
    frmVDoc *firstWindowWithSource() const;

    // The number of the quote window being created: its load step reads it.
    int NewFormNum() const { return m_newFormNum; }
    void setNewFormNum(int n) { m_newFormNum = n; }
    // The quote window whose grids the print commands print.
    int CurrentFormNum() const { return m_currentFormNum; }
    void setCurrentFormNum(int n) { m_currentFormNum = n; }

    // --- The current inventory ---

    // The source remembered in the settings "InventoryDB", and the header texts of its part-number
    // and retail-price columns. File Open >> makes the file it loads the current one.
    QString InventorySourceFile() const { return m_inventorySourceFile; }
    QString InventoryPartNumberField() const { return m_inventoryPartNumberField; }
    QString InventoryRetailPriceField() const { return m_inventoryRetailPriceField; }
    void setCurrentInventory(const QString &sourceFile, const QString &partNumberField,
                             const QString &retailPriceField);
    // Some quote window holds an inventory source it opened itself (set by File Open >>).
    bool InventoryOpened() const { return m_inventoryOpened; }
    void setInventoryOpened() { m_inventoryOpened = true; }
    // Some quote window's master grid holds changes that were not written back to its source file
    // (each window knows its own: frmVDoc::masterChanged).
    bool MasterChanged() const;

private:
    // One entry: the window of its number while that is loaded, and whether the entry is free.
    struct Entry {
        QPointer<QMdiSubWindow> form;
        bool Closed = false;
    };

    const Entry *entry(int n) const;

    std::vector<Entry> m_entries; // entry n at index n; index 0 is never used
    int m_newFormNum = 0;
    int m_currentFormNum = 0;
    QString m_inventorySourceFile;
    QString m_inventoryPartNumberField;
    QString m_inventoryRetailPriceField;
    bool m_inventoryOpened = false;
};
