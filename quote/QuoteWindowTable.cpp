/*
 * Keeps the quote-window table's entries in a vector indexed by window number, with index 0
 * unused, so entryCount is the size less one. FindFreeChild reuses a freed entry first, then the
 * untouched first entry, and otherwise grows the table by one up to MaxChildForms. ReleaseChild
 * marks an entry free and drops its window. The changed flag and the quote and source files of a
 * window are read from the live frmVDoc through ChildForms. The QPointer goes null once that
 * window is destroyed.
 */
#include "quote/QuoteWindowTable.h"

#include "quote/QuoteFile.h"
#include "quote/frmVDoc.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QuoteWindowTable &QuoteWindowTable::instance()
{
    return programState().record<QuoteWindowTable>();
}

const QuoteWindowTable::Entry *QuoteWindowTable::entry(int n) const
{
    // Any n outside 1..entryCount, including 0 or a stale number, yields null, so callers get the
    // answers for "no entry".
    return n >= 1 && n <= entryCount() ? &m_entries[size_t(n)] : nullptr;
}

int QuoteWindowTable::entryCount() const
{
    // An empty vector means the table is not set up; after setUpTable the size is 2, so the count
    // is 1.
    return m_entries.empty() ? 0 : int(m_entries.size()) - 1;
}

bool QuoteWindowTable::tableFull() const
{
    // For example, with 10 entries of which entry 4 is Closed, the table is not full, because
    // FindFreeChild would reuse entry 4.
    if (entryCount() < MaxChildForms) {
        return false;
    }
    for (int n = 1; n <= entryCount(); ++n) {
        if (m_entries[size_t(n)].Closed) {
            return false;
        }
    }
    return true;
}

void QuoteWindowTable::setUpTable()
{
    // Two elements: the unused index 0 and entry 1.
    m_entries.assign(2, Entry{});
    m_newFormNum = 0;
    m_currentFormNum = 0;
}

void QuoteWindowTable::clearTable()
{
    *this = QuoteWindowTable();
}

int QuoteWindowTable::FindFreeChild()
{
    if (entryCount() == 0) {
        setUpTable();
    }
    for (int n = 1; n <= entryCount(); ++n) {
        if (m_entries[size_t(n)].Closed) {
            // Marking the entry in use at once keeps a second call, made before the window loads,
            // from handing it out again.
            m_entries[size_t(n)].Closed = false;
            return n;
        }
    }
    // The first quote window takes entry 1, which the table was set up with.
    if (entryCount() == 1) {
        const QMdiSubWindow *first = m_entries[1].form;
        const bool numbered = first != nullptr && first->windowTitle() != u"VDoc"_s;
        // Entry 1 is handed out again while it has no window, or its window is still titled plain
        // "VDoc" and its quote is unchanged.
        if (!numbered && !Changed(1)) {
            return 1;
        }
    }
    if (entryCount() >= MaxChildForms) {
        return 0;
    }
    m_entries.emplace_back();
    return entryCount();
}

bool QuoteWindowTable::AnyChildOpen() const
{
    for (int n = 1; n <= entryCount(); ++n) {
        if (!m_entries[size_t(n)].Closed) {
            return true;
        }
    }
    return false;
}

void QuoteWindowTable::ReleaseChild(int n)
{
    if (entry(n) == nullptr) {
        return;
    }
    // Because openWindows skips Closed entries, the window just released no longer counts as
    // showing a source.
    m_entries[size_t(n)] = Entry{nullptr, true};
    if (m_inventoryOpened && firstWindowWithSource() == nullptr) {
        m_inventoryOpened = false;
    }
}

frmVDoc *QuoteWindowTable::ChildForms(int n) const
{
    const Entry *e = entry(n);
    return e != nullptr ? qobject_cast<frmVDoc *>(e->form.data()) : nullptr;
}

void QuoteWindowTable::setChildForm(int n, frmVDoc *window)
{
    if (entry(n) != nullptr) {
        m_entries[size_t(n)].form = window;
    }
}

bool QuoteWindowTable::Closed(int n) const
{
    const Entry *e = entry(n);
    return e == nullptr || e->Closed;
}

bool QuoteWindowTable::Changed(int n) const
{
    const frmVDoc *w = ChildForms(n);
    return w != nullptr && w->quote().isChanged();
}

QString QuoteWindowTable::ChildQuoteFile(int n) const
{
    const frmVDoc *w = ChildForms(n);
    return w != nullptr ? w->quote().path() : QString();
}

QString QuoteWindowTable::ChildSourceFile(int n) const
{
    const frmVDoc *w = ChildForms(n);
    return w != nullptr ? w->sourceFile() : QString();
}

QList<frmVDoc *> QuoteWindowTable::openWindows() const
{
    QList<frmVDoc *> windows;
    for (int n = 1; n <= entryCount(); ++n) {
        // An entry in use whose window was not yet set through setChildForm is skipped.
        if (frmVDoc *w = ChildForms(n); w != nullptr && !m_entries[size_t(n)].Closed) {
            windows.append(w);
        }
    }
    return windows;
}

frmVDoc *QuoteWindowTable::firstWindowWithSource() const
{
    for (frmVDoc *w : openWindows()) {
        if (!w->sourceFile().isEmpty()) {
            return w;
        }
    }
    return nullptr;
}

bool QuoteWindowTable::MasterChanged() const
{
    const QList<frmVDoc *> windows = openWindows();
    return std::any_of(windows.begin(), windows.end(), [](const frmVDoc *w) { return w->masterChanged(); });
}

void QuoteWindowTable::setCurrentInventory(const QString &sourceFile, const QString &partNumberField,
                                           const QString &retailPriceField)
{
    m_inventorySourceFile = sourceFile;
    m_inventoryPartNumberField = partNumberField;
    m_inventoryRetailPriceField = retailPriceField;
}
