#include "frame/QuoteWindows.h"

#include "components/basic/BasicError.h"
#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"
#include "frame/VarnolStart.h"
#include "frame/frmMain.h"
#include "quote/frmVDoc.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace Module2 {

namespace {

// The window of entry n, loaded on this first touch when the entry has none: its load step runs
// (reading NewFormNum) and it shows inside the main window as the active quote window.
frmVDoc &touchChild(int n)
{
    QPointer<QMdiSubWindow> &slot = programState().ChildForms[static_cast<size_t>(n)];
    if (slot.isNull()) {
        auto *window = new frmVDoc();
        slot = window;
        Module1::MainForm()->addQuoteWindow(window);
    }
    return *qobject_cast<frmVDoc *>(slot.data());
}

// A new, unchanged quote window in a free entry, numbered and captioned; null when the table is
// full.
frmVDoc *createChild(const QString &caption)
{
    ProgramState &state = programState();
    const int n = state.FindFreeChild();
    if (n == 0) {
        return nullptr;
    }
    state.NewFormNum = n;
    frmVDoc &window = touchChild(n);
    window.setTag(QString::number(n));
    window.setWindowTitle(caption.isEmpty() ? u"VDoc"_s + QString::number(n) : caption);
    state.ChildStates[static_cast<size_t>(n)].Changed = false;
    return &window;
}

} // namespace

frmVDoc *ChildForm(int n)
{
    const ProgramState &state = programState();
    if (n < 1 || n > state.entryCount()) {
        return nullptr;
    }
    return qobject_cast<frmVDoc *>(state.ChildForms[static_cast<size_t>(n)].data());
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
    const int n = window.number();
    if (!window.vaSpread2()->LoadSheetFile(path)) {
        // The window was made only to show this file: it goes again, and the path is recorded
        // nowhere, so nothing can later be saved over a file that did not load.
        const basic::BasicError error(basic::fileErrorNumber(path), window.vaSpread2()->fileError(),
                                      ui::programTitle());
        window.unloadAsked();
        wait.reset(); // the report is read with the normal pointer
        ui::msgBox(basic::errorSourceText(error), ui::Buttons::OK, ui::Icon::Critical);
        return 0;
    }
    programState().ChildQuoteFile[static_cast<size_t>(n)] = path;
    return n;
}

} // namespace Module2
