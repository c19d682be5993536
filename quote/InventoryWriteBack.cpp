/*
 * Saves a master grid's sheet to an inventory source file, then refreshes every view that shows
 * that file. The path is checked before anything is written, and the save comes before any reload.
 * So a rejected path or a failed save leaves every window showing what it had. After the save, the
 * file returned by sourcesheets::saved goes to each matching quote window and, on request, to the
 * zoom window.
 */
#include "quote/InventoryWriteBack.h"

#include "components/basic/BasicError.h"
#include "components/spread/Sheet.h"
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"
#include "quote/SourceSheets.h"
#include "quote/frmMasterZoom.h"
#include "quote/frmVDoc.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"
#include "shell/rules/QuoteLayout.h"

#include <QLineEdit>

#include <optional>

using namespace Qt::StringLiterals;

namespace writeback {

bool writeBack(const spread::Sheet &sheet, const QString &path, const QString &errorTitle, bool reloadZoom)
{
    if (!quotelayout::isInventoryFile(path)) {
        ui::msgBox(u"The changes in the Master Grid have not been written to\r\n"_s + path +
                       u"\r\nbecause it is not an inventory source file (its name does not end in .VSF)."_s,
                   ui::Buttons::OK, ui::Icon::Exclamation);
        return false;
    }
    // The cursor is held in an optional so it can be dropped before the error box opens, instead
    // of spinning while the user reads it.
    std::optional<ui::WaitCursor> wait(std::in_place);
    QString error;
    if (!sheet.saveToFile(path, &error)) {
        wait.reset();
        ui::msgBox(basic::errorBoxText(basic::ErrPathFileAccess, error), ui::Buttons::OK, ui::Icon::Critical,
                   errorTitle);
        return false;
    }
    const sourcesheets::SourceSheet saved = sourcesheets::saved(path, sheet);
    const ProgramState &state = programState();
    for (int j = 1; j <= state.entryCount(); ++j) {
        // Child slots run from 1 through entryCount. A slot whose form is not an frmVDoc casts to
        // null and is skipped. Closed windows, windows with an empty Text9 box and windows showing
        // another path are skipped too.
        auto *window = qobject_cast<frmVDoc *>(state.ChildForms[size_t(j)].data());
        if (window != nullptr && !state.ChildStates[size_t(j)].Closed && !window->Text9()->text().isEmpty() &&
            state.ChildSourceFile[size_t(j)] == path) {
            window->showSource({saved.file, saved.file->clone()});
        }
    }
    if (reloadZoom && frmMasterZoom::isLoaded()) {
        frmMasterZoom &zoom = frmMasterZoom::instance();
        if (zoom.sourcePath() == path) {
            zoom.showSource({saved.file, saved.file->clone()});
        }
    }
    return true;
}

} // namespace writeback
