#include "shell/api/ProgramState.h"

#include "shell/api/QuoteFigures.h"

using namespace Qt::StringLiterals;

namespace {

size_t at(int n)
{
    return static_cast<size_t>(n);
}

} // namespace

int ProgramState::entryCount() const
{
    return ChildForms.empty() ? 0 : static_cast<int>(ChildForms.size()) - 1;
}

bool ProgramState::tableFull() const
{
    if (entryCount() < MaxChildForms) {
        return false;
    }
    for (int n = 1; n <= entryCount(); ++n) {
        if (ChildStates[at(n)].Closed) {
            return false;
        }
    }
    return true;
}

void ProgramState::clearStrings()
{
    for (auto *table : {&ChildQuoteFile, &ChildSourceFile, &ChildPartNumberField, &ChildRetailPriceField}) {
        table->fill(QString());
    }
}

void ProgramState::setUpTable()
{
    ChildForms.assign(2, nullptr);
    ChildStates.assign(2, ChildState{});
    clearStrings();
    NewFormNum = 0;
    CurrentFormNum = 0;
}

void ProgramState::clearTable()
{
    ChildForms.clear();
    ChildStates.clear();
    clearStrings();
    NewFormNum = 0;
    CurrentFormNum = 0;
    InventorySourceFile.clear();
    InventoryPartNumberField.clear();
    InventoryRetailPriceField.clear();
    InventoryOpened = false;
    MasterChanged = false;
    PartNumberIndex.clear();
}

int ProgramState::FindFreeChild()
{
    if (entryCount() == 0) {
        setUpTable();
    }
    for (int n = 1; n <= entryCount(); ++n) {
        if (ChildStates[at(n)].Closed) {
            ChildStates[at(n)].Closed = false;
            return n;
        }
    }
    // The first quote window takes entry 1, which the table was set up with.
    if (entryCount() == 1) {
        const QMdiSubWindow *first = ChildForms[1];
        const bool numbered = first != nullptr && first->windowTitle() != u"VDoc"_s;
        if (!numbered && !ChildStates[1].Changed) {
            return 1;
        }
    }
    if (entryCount() >= MaxChildForms) {
        return 0;
    }
    ChildForms.emplace_back(nullptr);
    ChildStates.emplace_back();
    return entryCount();
}

bool ProgramState::AnyChildOpen() const
{
    for (int n = 1; n <= entryCount(); ++n) {
        if (!ChildStates[at(n)].Closed) {
            return true;
        }
    }
    return false;
}

void ProgramState::ReleaseChild(int n)
{
    if (n < 1 || n > entryCount()) {
        return;
    }
    ChildStates[at(n)].Closed = true;
    ChildPartNumberField[at(n)].clear();
    ChildRetailPriceField[at(n)].clear();
    ChildQuoteFile[at(n)].clear();
    ChildSourceFile[at(n)].clear();
    bool anySource = false;
    for (int j = 1; j <= MaxChildForms; ++j) {
        anySource = anySource || !ChildSourceFile[at(j)].isEmpty();
    }
    if (!anySource && InventoryOpened) {
        InventoryOpened = false;
    }
}

QuoteFigures *ProgramState::figures(int n) const
{
    if (n < 1 || n > entryCount()) {
        return nullptr;
    }
    return dynamic_cast<QuoteFigures *>(ChildForms[at(n)].data());
}

void ProgramState::reset()
{
    clearTable();
    LastInvoiceNumber.clear();
    BackOrderTable.clear();
    HeldForms.clear();
    HeldFormsCount = 0;
    PrintFormsLater = false;
    ReportByDateRequested = false;
    ReportByRangeRequested = false;
    m_ports = {};
}
