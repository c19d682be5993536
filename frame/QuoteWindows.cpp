#include "frame/QuoteWindows.h"

#include "components/basic/BasicError.h"
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"
#include "frame/VarnolStart.h"
#include "frame/frmMain.h"
#include "quote/QuoteFile.h"
#include "quote/QuoteWindowTable.h"
#include "quote/frmVDoc.h"
#include "shell/common/AppContext.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace Module2 {

namespace {

// The window of entry n, loaded on this first touch when the entry has none: its load step runs
// (reading NewFormNum) and it shows inside the main window as the active quote window.
frmVDoc &touchChild(int n)
{
    QuoteWindowTable &table = QuoteWindowTable::instance();
    frmVDoc *window = table.ChildForms(n);
    if (window == nullptr) {
        window = new frmVDoc();
        table.setChildForm(n, window);
        Module1::MainForm()->addQuoteWindow(window);
    }
    return *window;
}

// A new, unchanged quote window in a free entry, numbered and captioned; null when the table is
// full.
frmVDoc *createChild(const QString &caption)
{
    QuoteWindowTable &table = QuoteWindowTable::instance();
    const int n = table.FindFreeChild();
    if (n == 0) {
        return nullptr;
    }
    table.setNewFormNum(n);
    frmVDoc &window = touchChild(n);
    window.setTag(QString::number(n));
    window.setWindowTitle(caption.isEmpty() ? u"VDoc"_s + QString::number(n) : caption);
    window.quote().setChanged(false);
    return &window;
}

} // namespace

frmVDoc *ChildForm(int n)
{
    return QuoteWindowTable::instance().ChildForms(n);
}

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
    const FileResult loaded = window.quote().load(path);
    if (!loaded.ok()) {
        // The window was made only to show this file: it goes again, and the path is recorded
        // nowhere, so nothing can later be saved over a file that did not load.
        const basic::BasicError error(loaded.number, loaded.reason, ui::programTitle());
        window.unloadAsked();
        wait.reset(); // the report is read with the normal pointer
        ui::msgBox(basic::errorSourceText(error), ui::Buttons::OK, ui::Icon::Critical);
        return 0;
    }
    return window.number();
}

} // namespace Module2
