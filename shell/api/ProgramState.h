#pragma once

#include "shell/rules/BackOrders.h"

#include <QString>

#include <array>
#include <memory>
#include <tuple>
#include <typeindex>
#include <unordered_map>

class Correspondence;
class FormFields;
class GridPrinting;
class LetterWindow;
class QuoteFigures;
class QuoteWorkspace;
class TaxesAndLabour;
class Tutorial;
class UserRecord;

// What the quoting program keeps for the whole run, outside any one window: the back orders, the
// records each part of the system keeps for the whole run (the quote subsystem's quote-window
// table, or the invoice subsystem's queue of held invoices, which only that subsystem and the main
// window use), and the windows that offer their services to the others (the ports).
// AppContext hands it out; tests reset it and may put a fake in place of any one port.
class ProgramState {
public:
    // Quote windows are numbered 1 to this.
    static constexpr int MaxChildForms = 10;

    // The items sales could not deliver in full, until an invoice lists them.
    ::BackOrderTable BackOrderTable;

    // --- The sales reports ---

    // The next load of the sales report window builds the one-day report, or the date-range
    // report; set when a date window opens, cleared by the load that has shown the report.
    bool ReportByDateRequested = false;
    bool ReportByRangeRequested = false;

    // --- The quote windows' figures ---

    // The quote window numbered n as the figures it offers; null while no window has that number.
    QuoteFigures *figures(int n) const;
    // The quote window numbered n offers its figures (it does once it is numbered).
    void offerFigures(int n, QuoteFigures *window);
    // Takes them back when `window` still offers them under n (the window unloads).
    void withdrawFigures(int n, const QuoteFigures *window);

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

    // --- Records of the parts of the system ---

    // The program-wide record of type R that one part of the system keeps (made empty on first
    // use). Only the part that defines R can name it.
    template <typename R> R &record()
    {
        std::shared_ptr<void> &slot = m_records[std::type_index(typeid(R))];
        if (!slot) {
            slot = std::make_shared<R>();
        }
        return *static_cast<R *>(slot.get());
    }

    // Forgets everything above: a fresh program in the same process.
    void reset();

private:
    std::tuple<QuoteWorkspace *, Correspondence *, FormFields *, GridPrinting *, LetterWindow *,
               TaxesAndLabour *, UserRecord *, Tutorial *>
        m_ports{};
    std::array<QuoteFigures *, MaxChildForms + 1> m_figures{};
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_records;
};
