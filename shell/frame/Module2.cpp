#include "shell/frame/Module2.h"

#include "components/basic/BasicError.h"
#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"
#include "quote/frmVDoc.h"
#include "shell/frame/Module1.h"
#include "shell/frame/frmMain.h"

#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace Module2 {

std::vector<QPointer<frmVDoc>> ChildForms;
std::vector<ChildState> ChildStates;
std::array<QString, MaxChildForms + 1> ChildQuoteFile;
std::array<QString, MaxChildForms + 1> ChildSourceFile;
std::array<QString, MaxChildForms + 1> ChildPartNumberField;
std::array<QString, MaxChildForms + 1> ChildRetailPriceField;
int NewFormNum = 0;
int CurrentFormNum = 0;
QString InventorySourceFile;
QString InventoryPartNumberField;
QString InventoryRetailPriceField;
bool InventoryOpened = false;
bool MasterChanged = false;

namespace {

void clearStrings()
{
    for (auto *table : {&ChildQuoteFile, &ChildSourceFile, &ChildPartNumberField, &ChildRetailPriceField}) {
        table->fill(QString());
    }
}

// The window of entry n, loaded on this first touch when the entry has none: its load step runs
// (reading NewFormNum) and it shows inside the main window as the active quote window.
frmVDoc &touchChild(int n)
{
    QPointer<frmVDoc> &slot = ChildForms[static_cast<size_t>(n)];
    if (slot.isNull()) {
        auto *window = new frmVDoc();
        slot = window;
        Module1::MainForm()->addQuoteWindow(window);
    }
    return *slot;
}

} // namespace

int entryCount()
{
    return ChildForms.empty() ? 0 : static_cast<int>(ChildForms.size()) - 1;
}

bool tableFull()
{
    if (entryCount() < MaxChildForms) {
        return false;
    }
    for (int n = 1; n <= entryCount(); ++n) {
        if (ChildStates[static_cast<size_t>(n)].Closed) {
            return false;
        }
    }
    return true;
}

void setUpTable()
{
    ChildForms.assign(2, nullptr);
    ChildStates.assign(2, ChildState{});
    clearStrings();
    NewFormNum = 0;
    CurrentFormNum = 0;
}

void clearTable()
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
}

int FindFreeChild()
{
    if (entryCount() == 0) {
        setUpTable();
    }
    for (int n = 1; n <= entryCount(); ++n) {
        if (ChildStates[static_cast<size_t>(n)].Closed) {
            ChildStates[static_cast<size_t>(n)].Closed = false;
            return n;
        }
    }
    // The first quote window takes entry 1, which the table was set up with.
    if (entryCount() == 1) {
        const frmVDoc *first = ChildForms[1];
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

namespace {

// A new, unchanged quote window in a free entry, numbered and captioned; null when the table is
// full.
frmVDoc *createChild(const QString &caption)
{
    const int n = FindFreeChild();
    if (n == 0) {
        return nullptr;
    }
    NewFormNum = n;
    frmVDoc &window = touchChild(n);
    window.setTag(QString::number(n));
    window.setWindowTitle(caption.isEmpty() ? u"VDoc"_s + QString::number(n) : caption);
    ChildStates[static_cast<size_t>(n)].Changed = false;
    return &window;
}

} // namespace

int NewChildForm()
{
    const frmVDoc *window = createChild(QString());
    return window != nullptr ? window->number() : 0;
}

int OpenQuoteFile(const QString &path)
{
    std::optional<ui::WaitCursor> wait(std::in_place);
    frmVDoc *created = createChild(path.toUpper());
    if (created == nullptr) {
        return 0;
    }
    frmVDoc &window = *created;
    const int n = window.number();
    if (!window.vaSpread2()->LoadSheetFile(path)) {
        // The window was made only to show this file: it goes again, and the path is recorded
        // nowhere, so nothing can later be saved over a file that did not load.
        const int number = QFileInfo::exists(path) ? basic::ErrPathFileAccess : basic::ErrFileNotFound;
        const basic::BasicError error(number, window.vaSpread2()->fileError(), ui::programTitle());
        window.unloadAsked();
        wait.reset(); // the report is read with the normal pointer
        ui::msgBox(basic::errorSourceText(error), ui::Buttons::OK, ui::Icon::Critical);
        return 0;
    }
    ChildQuoteFile[static_cast<size_t>(n)] = path;
    return n;
}

bool AnyChildOpen()
{
    for (int n = 1; n <= entryCount(); ++n) {
        if (!ChildStates[static_cast<size_t>(n)].Closed) {
            return true;
        }
    }
    return false;
}

void ReleaseChild(int n)
{
    if (n < 1 || n > entryCount()) {
        return;
    }
    ChildStates[static_cast<size_t>(n)].Closed = true;
    ChildPartNumberField[static_cast<size_t>(n)].clear();
    ChildRetailPriceField[static_cast<size_t>(n)].clear();
    ChildQuoteFile[static_cast<size_t>(n)].clear();
    ChildSourceFile[static_cast<size_t>(n)].clear();
    bool anySource = false;
    for (int j = 1; j <= MaxChildForms; ++j) {
        anySource = anySource || !ChildSourceFile[static_cast<size_t>(j)].isEmpty();
    }
    if (!anySource && InventoryOpened) {
        InventoryOpened = false;
    }
}

} // namespace Module2
