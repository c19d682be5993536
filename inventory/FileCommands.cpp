// The File and Help menus of the inventory program, and the main window's closing steps.

#include "inventory/PelkinController.h"

#include "components/basic/BasicError.h"
#include "components/help/Help.h"
#include "components/spread/Sheet.h"
#include "components/spread/widget/vaSpread.h"
#include "components/ui/BackgroundTask.h"
#include "components/ui/Dialogs.h"
#include "components/ui/StatusProgress.h"
#include "inventory/PelkinHelp.h"
#include "inventory/PelkinPrinting.h"
#include "shell/common/AppContext.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kUnsavedQuestion = u"The data has changed in the grid.  Do you wish to save the changes?"_s;
const QString kClosingQuestion = u"Do you wish to save the changes?"_s;

ui::Answer askUnsaved()
{
    return ui::msgBox(kUnsavedQuestion, ui::Buttons::YesNo, ui::Icon::Information);
}

ui::Answer askClosing()
{
    return ui::msgBox(kClosingQuestion, ui::Buttons::YesNo, ui::Icon::Question);
}

// The error box of a file command: "Error: 53 Description: ...".
void fileError(int number, const QString &description, const QString &title)
{
    ui::msgBox(u"Error: "_s + QString::number(number) + u" Description: "_s + description, ui::Buttons::OK,
               ui::Icon::Critical, title);
}

// The error number that goes with a price list that did not load.
int loadErrorNumber(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return basic::ErrFileNotFound;
    }
    if (!info.isReadable()) {
        return basic::ErrPathFileAccess;
    }
    return 321; // the file is not a price list: invalid file format
}

// The file dialogs' filter and folder.
ui::FileDialogRequest fileRequest(const QString &title, const QString &filter, const QString &fileName)
{
    ui::FileDialogRequest r;
    r.title = title;
    r.folder = AppContext::instance().programFolder();
    r.fileName = fileName;
    r.filter = filter;
    return r;
}

// How a write on the worker thread ended.
struct WriteResult {
    bool ok = false;
    QString error;
};

} // namespace

bool PelkinController::loadGrid(const QString &path, QString *error)
{
    ui::StatusProgress progress(&m_grid, u"Opening "_s + QFileInfo(path).fileName());
    return sheet().loadFromFile(path, error, progress.callback());
}

bool PelkinController::writeGrid(const QString &path, QString *error)
{
    finishSaving();
    ui::StatusProgress progress(&m_grid, u"Saving "_s + QFileInfo(path).fileName());
    // The copy shares the sheet's cells: it costs next to nothing, and the window can repaint
    // from the sheet while the copy is written.
    std::shared_ptr<const spread::Sheet> copy = sheet().clone();
    auto result = std::make_shared<WriteResult>();
    m_saving->start([copy, path, result] { result->ok = copy->saveToFile(path, &result->error); }, {});
    m_saving->wait(&progress);
    if (!result->ok && error) {
        *error = result->error;
    }
    return result->ok;
}

bool PelkinController::savingInBackground() const
{
    return m_saving->running();
}

void PelkinController::finishSaving()
{
    if (m_saving->running()) {
        ui::StatusProgress progress(&m_grid, u"Saving"_s);
        m_saving->wait(&progress);
    }
}

void PelkinController::saveInBackground()
{
    if (!GridChanged || CurrentFileName.isEmpty()) {
        mnufileSave_Click();
        return;
    }
    finishSaving();
    if (!GridChanged) {
        return; // the write that just ended saved every change
    }
    const QString path = CurrentFileName;
    const quint64 changes = m_sheetChanges;
    std::shared_ptr<const spread::Sheet> copy = sheet().clone();
    auto result = std::make_shared<WriteResult>();
    m_saving->start([copy, path, result] { result->ok = copy->saveToFile(path, &result->error); },
                    [this, path, changes, result] {
                        if (!result->ok) {
                            // The list stays changed: the next Save, or the closing question,
                            // writes it again.
                            fileError(basic::ErrPathFileAccess, result->error, u"frmPelkin.mnuFileSave"_s);
                            return;
                        }
                        if (path == CurrentFileName && changes == m_sheetChanges) {
                            GridChanged = false;
                        }
                    });
}

void PelkinController::mnuFileNew_Click()
{
    finishSaving();
    if (!m_text2.isEmpty() || GridChanged) {
        if (!mnuFileClose_Click()) {
            return;
        }
    }
    if (selectedCatagories().isEmpty()) {
        firstLaunchMessage();
        return;
    }
    TemplateHeaders();
    setGridMenus(true);
    NewGrid = true;
    GridChanged = true;
}

void PelkinController::mnuFileOpen_Click()
{
    finishSaving();
    bool cleared = false;
    if (GridChanged && askUnsaved() == ui::Answer::Yes) {
        if (!mnufileSave_Click()) {
            return; // the grid and its data stay
        }
        mnuCellCommandsClearGrid_Click();
        // The saved file is no longer in the grid: a later Save must not write the empty grid over it.
        CurrentFileName.clear();
        cleared = true;
    }
    ReorderHighlighted = false;

    const std::optional<QString> chosen =
        ui::dialogs().openFile(fileRequest(u"Open"_s, u"Varnol Source file (*.VSF)|*.VSF"_s, m_lastFileName));
    if (!chosen || chosen->isEmpty()) {
        if (cleared) {
            setGridMenus(false);
        }
        return;
    }
    m_lastFileName = *chosen;
    {
        // A pipe or a device is never read: it could block or never end.
        const QFileInfo info(*chosen);
        if (info.exists() && !info.isFile()) {
            fileError(basic::ErrPathFileAccess,
                      QDir::toNativeSeparators(*chosen) + u" is not a price list file."_s,
                      u"frmPelkin.mnuFileOpen"_s);
            if (cleared) {
                setGridMenus(false);
            }
            return;
        }
        QString error;
        if (!loadGrid(*chosen, &error)) {
            fileError(loadErrorNumber(*chosen), error, u"frmPelkin.mnuFileOpen"_s);
            if (cleared) {
                setGridMenus(false);
            }
            return;
        }
    }
    CurrentFileName = *chosen;
    GridChanged = false;
    setText2(chosen->toUpper());
    setGridMenus(true);
    ReorderHighlighted = false;
}

bool PelkinController::mnuFileClose_Click()
{
    finishSaving();
    if (GridChanged) {
        if (askUnsaved() == ui::Answer::Yes && !mnufileSave_Click()) {
            return false;
        }
        mnuCellCommandsClearGrid_Click();
        GridChanged = false;
    } else {
        mnuCellCommandsClearGrid_Click();
    }
    CurrentFileName.clear();
    setText1(QString());
    setText2(QString());
    NewGrid = false;
    setGridMenus(false);
    ReorderHighlighted = false;
    mnuSelectNone_Click();
    return true;
}

bool PelkinController::mnufileSave_Click()
{
    finishSaving();
    if (GridChanged && !CurrentFileName.isEmpty()) {
        QString error;
        if (!writeGrid(CurrentFileName, &error)) {
            fileError(basic::ErrPathFileAccess, error, u"frmPelkin.mnuFileSave"_s);
            return false;
        }
        GridChanged = false;
        return true;
    }
    if (CurrentFileName.isEmpty() && GridChanged) {
        return mnuFileSaveAs_Click();
    }
    return true;
}

bool PelkinController::mnuFileSaveAs_Click()
{
    ui::FileDialogRequest request =
        fileRequest(u"SaveAs..."_s, u"Varnol Source Files (*.VSF)|*.VSF"_s, m_lastFileName);
    request.defaultExtension = u"VSF"_s;
    const std::optional<QString> chosen = ui::dialogs().saveFile(request);
    if (!chosen || chosen->isEmpty()) {
        return false;
    }
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty()) {
        path += u".VSF"_s;
    }
    m_lastFileName = path;
    {
        QString error;
        if (!writeGrid(path, &error)) {
            fileError(basic::ErrPathFileAccess, error, u"frmPelkin.mnuFileSaveAs"_s);
            return false;
        }
    }
    CurrentFileName = path;
    NewGrid = false;
    setText2(path);
    return true;
}

void PelkinController::mnuFilePrint_Click()
{
    if (m_grid.LastDataRow() == 0) {
        ui::msgBox(u"There are no records in the grid"_s, ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    pelkin::setPrintSettings(m_grid,
                             u"/c "_s + CurrentFileName + u" /r "_s +
                                 pelkin::generalDate(AppContext::instance().now()) + u" /n "_s,
                             true);
    pelkin::printGrid(m_grid, u"frmPelkin.mnuFilePrint"_s);
}

bool PelkinController::mnuFileExit_Click()
{
    finishSaving();
    if (GridChanged && askUnsaved() == ui::Answer::Yes && !mnufileSave_Click()) {
        return false;
    }
    emit closeRequested();
    return true;
}

void PelkinController::mnuHelpSearch_Click()
{
    const QString folder = pelkin::helpFolder();
    if (!help::hasHelp(folder)) {
        ui::msgBox(u"Unable to display Help Contents. There is no Help associated with this project."_s,
                   ui::Buttons::OK, ui::Icon::Information, caption());
        return;
    }
    help::showKeywordSearch(folder, QString());
}

bool PelkinController::QueryUnload()
{
    // Quitting waits for a write in progress, and hears how it ended before the questions.
    finishSaving();
    // A No to either question means the user does not want the grid written: the highlighting
    // step below then removes the colours without saving.
    bool declined = false;
    if (GridChanged && NewGrid) {
        if (askClosing() == ui::Answer::Yes) {
            if (!mnufileSave_Click()) {
                return false;
            }
        } else {
            declined = true;
        }
    }
    if (!CurrentFileName.isEmpty() && GridChanged) {
        if (askClosing() == ui::Answer::Yes) {
            if (!mnufileSave_Click()) {
                return false;
            }
        } else {
            declined = true;
        }
    }
    if (ReorderHighlighted) {
        mnuSelectNone_Click();
        if (!declined && !mnufileSave_Click()) {
            return false;
        }
    }
    return true;
}
