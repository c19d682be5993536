#pragma once

#include "shell/rules/BackOrders.h"
#include "shell/rules/Invoice.h"
#include "shell/rules/PartNumberIndex.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <deque>
#include <tuple>
#include <vector>

class Correspondence;
class FormFields;
class GridPrinting;
class LetterWindow;
class QuoteFigures;
class QuoteWorkspace;
class TaxesAndLabour;
class Tutorial;
class UserRecord;

// The two flags the program keeps about each entry of the quote-window table.
struct ChildState {
    bool Closed = false;  // the entry is free: its window has unloaded
    bool Changed = false; // the quote grid was edited since it was created, opened or saved
};

// An invoice waiting in the queue of held invoices, with the contact database that recorded it and
// its record there (noted as printed or held when it leaves the queue).
struct HeldForm {
    Invoice invoice;
    QString database;
    qint64 record = 0;
};

// What the quoting program keeps for the whole run, outside any one window: the quote-window
// table, the current inventory source, the back orders, the held invoices, the last invoice
// number, and the windows that offer their
// services to the others (the ports). AppContext hands it out; tests reset it and may put a fake
// in place of any one port.
//
// The quote-window table's entries and string tables are numbered from 1 (index 0 is never used),
// like the windows themselves.
class ProgramState {
public:
    static constexpr int MaxChildForms = 10;

    // --- The quote-window table ---

    // The quote windows. An entry exists from its first use on; its window is loaded while the
    // entry is in use and gone (null) once the window has unloaded. Grows by one entry at a time,
    // never shrinks, never holds more than MaxChildForms entries.
    std::vector<QPointer<QMdiSubWindow>> ChildForms;
    // One state per entry of ChildForms, same numbering.
    std::vector<ChildState> ChildStates;

    // Per window number: the quote file shown, the inventory source file in the master grid, and
    // the header texts of that source's part-number and retail-price columns ("" for none).
    std::array<QString, MaxChildForms + 1> ChildQuoteFile;
    std::array<QString, MaxChildForms + 1> ChildSourceFile;
    std::array<QString, MaxChildForms + 1> ChildPartNumberField;
    std::array<QString, MaxChildForms + 1> ChildRetailPriceField;

    // The number of the quote window being created; its load step reads it.
    int NewFormNum = 0;
    // The quote window whose grids the print commands print.
    int CurrentFormNum = 0;

    // --- The current inventory and the invoices ---

    // The source remembered in the settings "InventoryDB" and the header texts of its part-number
    // and retail-price columns.
    QString InventorySourceFile;
    QString InventoryPartNumberField;
    QString InventoryRetailPriceField;
    // Some quote window holds an inventory source it opened itself.
    bool InventoryOpened = false;
    // A master grid holds changes that were not written back to its source file.
    bool MasterChanged = false;
    // The number of the last invoice issued (settings "InvoiceNumber").
    QString LastInvoiceNumber;
    // The sorted part numbers of the inventory source loaded last with File Open >>, when it had
    // enough records to be indexed; it names the source it describes and serves no other.
    ::PartNumberIndex PartNumberIndex;
    // The items sales could not deliver in full, until an invoice lists them.
    ::BackOrderTable BackOrderTable;
    // The invoices made and not yet printed or saved, oldest first.
    std::deque<HeldForm> HeldForms;
    // Raised for every invoice made, lowered for every invoice that leaves the queue; names the
    // next invoice ("Form 3").
    int HeldFormsCount = 0;
    // The user chose to hold invoices: the invoice dialog holds further ones without asking.
    bool PrintFormsLater = false;

    // --- The sales reports ---

    // The next load of the sales report window builds the one-day report, or the date-range
    // report; set when a date window opens, cleared by the load that has shown the report.
    bool ReportByDateRequested = false;
    bool ReportByRangeRequested = false;

    // --- The slot manager ---

    // The number of entries of the table (0 before it is set up).
    int entryCount() const;
    // Whether every entry is in use and the table cannot grow: a new quote window is refused.
    bool tableFull() const;
    // Sets the table up with one entry whose window is not loaded yet, and clears the strings.
    void setUpTable();
    // Forgets the table, the current inventory and the strings (the program's end).
    void clearTable();
    // Empties the four string tables (the main window's unload).
    void clearStrings();
    // The entry to use for a new quote window: the lowest free entry (now in use again), the first
    // entry while its window was never numbered, or a new entry. 0 when the table is full.
    int FindFreeChild();
    // Whether any entry is in use.
    bool AnyChildOpen() const;
    // Frees entry n when its window unloads: marks it closed, clears its strings and, when no window
    // holds a source any more, clears InventoryOpened.
    void ReleaseChild(int n);
    // The window of entry n as the figures it offers; null when n names no loaded window.
    QuoteFigures *figures(int n) const;

    // --- The ports ---

    // The window that offers port P (QuoteWorkspace, Correspondence, ...); null while none does.
    template <typename P> P *port() const { return std::get<P *>(m_ports); }
    // Registers the provider of port P; null withdraws it.
    template <typename P> void setPort(P *provider) { std::get<P *>(m_ports) = provider; }
    // Withdraws the provider of port P only when it is `provider` (a window going away).
    template <typename P> void withdrawPort(const P *provider)
    {
        if (std::get<P *>(m_ports) == provider) {
            std::get<P *>(m_ports) = nullptr;
        }
    }

    // Forgets everything above: a fresh program in the same process.
    void reset();

private:
    std::tuple<QuoteWorkspace *, Correspondence *, FormFields *, GridPrinting *, LetterWindow *,
               TaxesAndLabour *, UserRecord *, Tutorial *>
        m_ports{};
};
