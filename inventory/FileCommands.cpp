// The File and Help menus of the inventory program, and the main window's closing steps.

#include "inventory/PelkinController.h"

#include "components/basic/BasicError.h"
#include "components/help/Help.h"
#include "components/spread/Sheet.h"
#include "components/spread/SheetFileStamp.h"
#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "components/ui/StatusProgress.h"
#include "inventory/PelkinHelp.h"
#include "inventory/PelkinPrinting.h"
#include "inventory/ReorderRules.h"
#include "shell/common/AppContext.h"
#include "shell/documents/PriceList.h"
#include "shell/rules/PriceListJoin.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>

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

} // namespace

bool PelkinController::loadGrid(const QString &path, QString *error)
{
    ui::StatusProgress progress(&m_grid, u"Opening "_s + QFileInfo(path).fileName());
    return sheet().loadFromFile(path, error, progress.callback());
}

std::shared_ptr<const spread::Sheet> PelkinController::listToWrite()
{
    // The copy shares the sheet's cells: it costs next to nothing, and the window can repaint
    // from the sheet while the copy is written.
    std::unique_ptr<spread::Sheet> plain = sheet().clone();
    // The reorder highlighting shows a selection in the grid; it is no part of the price list. The
    // file gets the list without it (the zero-stock marks stay), so quote windows built from the
    // list never show it, and the grid goes on showing it.
    bool highlighted = ReorderHighlighted;
    for (int row = 1, last = plain->lastDataRow(); row <= last && !highlighted; ++row) {
        highlighted = pelkin::isHighlighted(*plain, row);
    }
    if (highlighted) {
        pelkin::SelectNone(*plain);
    }
    return std::shared_ptr<const spread::Sheet>(std::move(plain));
}

PriceList::SaveReport PelkinController::writeList(PriceList &document,
                                                  std::shared_ptr<const spread::Sheet> list,
                                                  std::shared_ptr<const PriceListContent> read,
                                                  const PriceList::SaveOptions &options)
{
    ui::StatusProgress progress(&m_grid, u"Saving "_s + QFileInfo(document.path()).fileName());
    PriceList::SaveReport report;
    document.startSave(std::move(list), std::move(read), options,
                       [&report](const PriceList::SaveReport &r) { report = r; });
    document.finishSave(&progress);
    return report;
}

bool PelkinController::savingInBackground() const
{
    return m_savingInBackground;
}

void PelkinController::finishSaving()
{
    if (m_savingInBackground) {
        // The window waits for the write now: the wait shows in the status bar instead of the
        // write in the background, never beside it.
        m_savingShown.reset();
        ui::StatusProgress progress(&m_grid, u"Saving"_s);
        m_list->finishSave(&progress);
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
    if (!m_content || !m_list || m_list->path() != path) {
        mnufileSave_Click(); // no reading of the file here to tell the grid's changes from
        return;
    }
    const quint64 changes = m_sheetChanges;
    m_savingShown = std::make_unique<ui::StatusProgress>(&m_grid, u"Saving "_s + QFileInfo(path).fileName(),
                                                         ui::StatusProgress::Work::Background);
    m_savingInBackground = true;
    const std::shared_ptr<const spread::Sheet> list = listToWrite();
    // Over the file shown while it still holds what was read here; else the changes made here
    // are joined to what another program saved, as with File Save, and the user is asked only
    // when they cannot be.
    m_list->startSave(
        list, m_content, {.byPartNumber = true, .anyName = true},
        [this, alive = std::weak_ptr<bool>(m_alive), path, changes,
         list](const PriceList::SaveReport &result) {
            if (alive.expired()) {
                return; // the window has gone: the file is written, the other windows are told
            }
            m_savingInBackground = false;
            m_savingShown.reset();
            switch (result.outcome) {
            case FileResult::Outcome::Done:
                m_content = m_list->latest();
                if (path == CurrentFileName && changes == m_sheetChanges) {
                    GridChanged = false;
                }
                return;
            case FileResult::Outcome::Joined:
                // The file holds the list another program saved with the copy's changes joined to
                // it. Changes made here since are told from the copy, so that the next save joins
                // them in turn; the grid shows the joined list unless it holds such changes.
                m_content = std::make_shared<const PriceListContent>(list, spread::SheetFileStamp{});
                if (path == CurrentFileName && changes == m_sheetChanges) {
                    GridChanged = false;
                    QMetaObject::invokeMethod(
                        this,
                        [this, path, changes] {
                            if (path == CurrentFileName && changes == m_sheetChanges && !GridChanged) {
                                loadFile(path, u"frmPelkin.mnuFileSave"_s);
                            }
                        },
                        Qt::QueuedConnection);
                }
                return;
            case FileResult::Outcome::Refused:
                // Another program saved the list meanwhile, and the changes made here cannot all be
                // joined to it: the user chooses, as with File Save.
                QMetaObject::invokeMethod(
                    this, [this] { mnufileSave_Click(); }, Qt::QueuedConnection);
                return;
            case FileResult::Outcome::Failed:
                // The list stays changed: the next Save, or the closing question, writes it again.
                fileError(result.number, result.reason, u"frmPelkin.mnuFileSave"_s);
                return;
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
    if (!loadFile(*chosen, u"frmPelkin.mnuFileOpen"_s)) {
        if (cleared) {
            setGridMenus(false);
        }
        return;
    }
    setGridMenus(true);
}

bool PelkinController::loadFile(const QString &path, const QString &title)
{
    // A pipe or a device is never read: it could block or never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        fileError(basic::ErrPathFileAccess, QDir::toNativeSeparators(path) + u" is not a price list file."_s,
                  title);
        return false;
    }
    QString error;
    const spread::SheetFileStamp stamp = spread::SheetFileStamp::of(path);
    if (!loadGrid(path, &error)) {
        fileError(loadErrorNumber(path), error, title);
        return false;
    }
    keep(path, sheet().clone(), stamp);
    CurrentFileName = path;
    GridChanged = false;
    setText2(path.toUpper());
    ReorderHighlighted = false;
    return true;
}

bool PelkinController::writeFile(const QString &path, const QString &title)
{
    finishSaving();
    // Over the file shown, only while it is still what was read here; another file the user chose
    // to replace in the dialog, whatever it holds.
    const bool overShown = path == CurrentFileName && m_content && m_list && m_list->path() == path;
    // The reading the grid's changes are told from.
    const std::shared_ptr<const PriceListContent> read = overShown ? m_content : nullptr;
    const std::shared_ptr<PriceList> document = overShown ? m_list : PriceList::of(path);
    const std::shared_ptr<const spread::Sheet> list = listToWrite();
    // When another program saved the list since it was read here, the changes made here are joined
    // to its list as a quote window's write-back joins them (a stock as the difference made here,
    // any other cell that only one side changed; records by part number, those added here added,
    // those deleted here deleted), and the grid shows the joined list.
    PriceList::SaveOptions options{.byPartNumber = true, .overwrite = !read, .anyName = true};
    for (;;) {
        const PriceList::SaveReport saved = writeList(*document, list, read, options);
        switch (saved.outcome) {
        case FileResult::Outcome::Done:
            m_list = document;
            m_content = document->latest();
            return true;
        case FileResult::Outcome::Joined: return loadFile(path, title);
        case FileResult::Outcome::Failed: fileError(saved.number, saved.reason, title); return false;
        case FileResult::Outcome::Refused: break;
        }
        const QString changed = u"The price list\r\n"_s + QDir::toNativeSeparators(path) +
                                u"\r\nwas changed by another program after it was opened here"_s;
        const QString reload =
            u"Reload: the list as the other program saved it is shown, and the changes made "
            u"here are dropped.\r\nCancel: nothing is saved now."_s;
        if (!saved.conflicts.empty()) {
            // Cells both changed: the user chooses whose values they keep. Every other change of
            // either side is joined whatever the answer.
            const QString question =
                changed + u". Both changed "_s + pricelistjoin::conflictNames(saved.conflicts) +
                u".\r\n\r\nSave Over It: these keep the values shown here; every other change of the other "
                u"program is kept.\r\n"_s +
                reload;
            switch (ui::msgBox(question, ui::Buttons::YesNoCancel,
                               {u"Save Over It"_s, u"Reload"_s, u"Cancel"_s}, ui::Icon::Exclamation, {}, 3)) {
            case ui::Answer::Yes:
                for (const pricelistjoin::Conflict &conflict : saved.conflicts) {
                    options.mineWins.insert(conflict.cell);
                }
                continue;
            case ui::Answer::No: return loadFile(path, title);
            default: return false;
            }
        }
        // The records cannot be matched: the list shown here can only replace the other program's,
        // and the user is told so.
        const QString question =
            changed + u", and the changes made here cannot be joined to its list: "_s + saved.reason +
            u".\r\n\r\nSave Over It: the list as shown here replaces the file, and every change the other "
            u"program made is lost.\r\n"_s +
            reload;
        switch (ui::msgBox(question, ui::Buttons::YesNoCancel, {u"Save Over It"_s, u"Reload"_s, u"Cancel"_s},
                           ui::Icon::Exclamation, {}, 3)) {
        case ui::Answer::Yes: options.overwrite = true; continue;
        case ui::Answer::No: return loadFile(path, title);
        default: return false;
        }
    }
}

void PelkinController::keep(const QString &path, std::shared_ptr<const spread::Sheet> list,
                            const spread::SheetFileStamp &stamp)
{
    if (!m_list || m_list->path() != path) {
        m_list = PriceList::of(path);
    }
    m_content = m_list->share(std::move(list), stamp);
}

void PelkinController::offerChangedFile()
{
    // A write in progress changes the file: its end tells what the file holds.
    if (CurrentFileName.isEmpty() || !m_content || m_list->path() != CurrentFileName || m_list->saving() ||
        !m_list->changedOnDisk(*m_content)) {
        return;
    }
    // One question per change on disk, however often the window is activated, and however many
    // windows of the program show the list.
    if (!m_list->offerOnce()) {
        return;
    }
    QString question =
        u"The price list\r\n"_s + QDir::toNativeSeparators(CurrentFileName) +
        u"\r\nwas changed by another program after it was opened here. Do you want to reload it?"_s;
    if (GridChanged) {
        question += u"\r\nThe changes made here that were not saved are then lost."_s;
    }
    if (ui::msgBox(question, ui::Buttons::YesNo, ui::Icon::Question) == ui::Answer::Yes) {
        loadFile(CurrentFileName, u"frmPelkin.Reload"_s);
    }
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
        if (!writeFile(CurrentFileName, u"frmPelkin.mnuFileSave"_s)) {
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
    if (!writeFile(path, u"frmPelkin.mnuFileSaveAs"_s)) {
        return false;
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
