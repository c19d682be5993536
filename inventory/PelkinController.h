#pragma once

// The inventory program's spine: the program-wide values every window shares, the grid's record
// rules, its file, grid and selection commands, and the main window's closing steps. It drives the
// grid control it is given and asks through the dialog seam, so tests run it without a window.

#include "components/spread/SheetFileStamp.h"
#include "inventory/RecordGrid.h"
#include "shell/documents/PriceList.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class vaSpread;

namespace spread {
class Sheet;
}

namespace ui {
class StatusProgress;
} // namespace ui

class PelkinController : public QObject, public RecordGrid {
    Q_OBJECT
public:
    // The main window's caption, also the title of its Help box.
    static QString caption();

    explicit PelkinController(vaSpread &grid, QObject *parent = nullptr);
    ~PelkinController() override;

    // The controller of the running program (the one made last that still exists), or null once
    // the main window has closed.
    static PelkinController *current();

    vaSpread &SS1() const { return m_grid; }
    spread::Sheet &sheet() const;

    // --- Program-wide values (all false, empty or 0 at start) ---
    // The grid's data changed since it was last loaded, made or saved.
    bool GridChanged = false;
    // Full path of the price list in the grid; empty when none.
    QString CurrentFileName;
    // The grid was made by File New and has no name yet.
    bool NewGrid = false;
    // Highlighting made by a Select command is shown.
    bool ReorderHighlighted = false;
    // Row of the cell last clicked or double-clicked; 0 for none or the header row.
    int CurrentRow = 0;
    // The detail window's next Save Changes appends a record.
    bool AddingRecord = false;
    // The product-line chooser was opened for reorder or for plain highlighting.
    bool ReorderLineRequested = false;
    bool HighlightLineRequested = false;
    // The last selection was made through the chooser: the next list is left unsorted once.
    bool SkipListSort = false;
    // Cost and Margin% of the last such cell double-clicked with a value.
    double PrevCost = 0;
    double PrevMargin = 0;

    // The locked boxes of the main window: the cell contents (Text1) and the open file (Text2).
    QString Text1() const { return m_text1; }
    QString Text2() const { return m_text2; }
    // Whether the ten grid menu items (Save, Save As, Print, Close, the Select items, the column
    // and row commands) are enabled.
    bool gridMenuItemsEnabled() const { return m_gridMenus; }

    // --- Record rules on the grid, with repainting off while they run ---
    void TemplateHeaders();
    void TemplateCellTypes();
    void CheckFormulas();
    void SS1Sort();
    void CheckZeroValues();

    // --- File and Help menus ---
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    // False when the command stopped (Yes to saving, then the save did not happen).
    bool mnuFileClose_Click();
    // True when the grid is safe on disk afterwards: written, or nothing to write. False when a
    // Save As was cancelled or a write failed (the failure was reported).
    bool mnufileSave_Click();
    // True when the grid was written under the chosen name.
    bool mnuFileSaveAs_Click();
    // When the price list shown was changed on disk by another program (or another Pelkin window)
    // since it was opened or saved here, asks once per change whether to reload it (the window is
    // being activated). A grid with unsaved changes says they are then lost.
    void offerChangedFile();
    // File Save from the menu: a list with a name is written from a copy of the grid on a thread of
    // its own while the window answers; how the write ended is told when it has (a failed write
    // says why, and the list stays changed). Without a name, as mnufileSave_Click.
    void saveInBackground();
    // Whether a background save is writing now.
    bool savingInBackground() const;
    // Waits for a background save still writing (the window repaints meanwhile) and tells how it
    // ended; every command that reads the file or asks about unsaved changes waits first.
    void finishSaving();
    void mnuFilePrint_Click();
    // Asks about unsaved changes, then asks the main window to close (closeRequested). False when
    // the command stopped.
    bool mnuFileExit_Click();
    void mnuHelpSearch_Click();
    // The main window's closing steps; false when the window must stay open (Yes to saving, then
    // the save did not happen).
    bool QueryUnload();

    // --- Column and Row commands, and the grid reset ---
    void mnuColumnCommandsHideColumn_Click();
    void mnuColumnCommandsUnhideColumns_Click();
    // Increase MaxRows > n.
    void IncreaseMaxRows(int rows);
    void mnuCellCommandsClearGrid_Click();

    // --- The grid's events and the record buttons ---
    void SS1_CellChanged(int col, int row);
    void SS1_CellClicked(int col, int row);
    void SS1_CellDoubleClicked(int col, int row);
    void SS1_CellLeaving(int col, int row, int newCol, int newRow, bool *cancel);
    void cmdAddRecord_Click();
    void cmdDeleteRecord_Click();

    // --- What the record detail window asks of the grid ---
    bool showsDemoList() const override;
    void setAddingRecord(bool adding) override { AddingRecord = adding; }
    Saved saveRecord(const QStringList &fields, const QString &appendedPartNumber) override;

    // --- Select menu ---
    void mnuSelectNone_Click();
    void mnuSelectItemsToOrderAllProductLines_Click();
    void mnuSelectItemsToOrderBySpecificProductLine_Click();
    void mnuSelectProductLines_Click();
    void mnuSelectItemsToOrderDHI_Click();
    // The chooser's two OK routines; `chosenLine` is empty when the chooser's text names no entry.
    void ReorderProductLine(const QString &chosenLine);
    void HighlightProductLine(const QString &chosenLine);

    // The product lines the program offers: the Selected list of the categories window (loading
    // it hidden when needed).
    static QStringList selectedCatagories();
    // The message shown while there are no product lines.
    static void firstLaunchMessage();
    // Makes (col, row) the grid's active cell, scrolled into view.
    void activate(int col, int row);
    // Runs a pass over the grid's sheet with repainting off; the grid repaints once at its end.
    void withRedrawOff(const std::function<void(spread::Sheet &)> &rule);

signals:
    void boxesChanged();
    void gridMenusChanged(bool enabled);
    // File Exit asks the main window to close (its closing steps then run).
    void closeRequested();

private:
    void setText1(const QString &text);
    void setText2(const QString &text);
    void setGridMenus(bool enabled);
    void openChooser(bool reorder);
    // Loads the price list `path` into the grid as the file shown; false after reporting why not
    // in an error box titled `title`.
    bool loadFile(const QString &path, const QString &title);
    // Writes the grid to `path`. Writing over the file shown, it first checks that nobody changed
    // the file since it was read here; if somebody did, the changes made here are joined to the
    // file and the grid shows the joined list. Where both changed a cell, the user chooses: the
    // values shown here in those cells (every other change of the other program stays), reload, or
    // cancel. Where the records cannot be matched, saving over the file is offered as losing the
    // other program's changes. True when the grid is on disk as shown (written, joined, or
    // reloaded from the file).
    bool writeFile(const QString &path, const QString &title);
    // The list as it is written: a copy of the grid's sheet without the reorder highlighting.
    std::shared_ptr<const spread::Sheet> listToWrite();
    // Writes `list`, the grid as it was read as `read`, through the document of its file (the
    // windows that show the file are told) on a worker thread, the window repainting and showing
    // the progress meanwhile; what the write came to.
    PriceList::SaveReport writeList(PriceList &document, std::shared_ptr<const spread::Sheet> list,
                                    std::shared_ptr<const PriceListContent> read,
                                    const PriceList::SaveOptions &options);
    bool loadGrid(const QString &path, QString *error);

    vaSpread &m_grid;
    QString m_text1;
    QString m_text2;
    bool m_gridMenus = false;
    QString m_lastFileName; // the file dialogs' name, kept from one command to the next
    // The document of the file read or written here last, shared with every window of the
    // program on that file, and the list the file held then with what the file looked like (what
    // the grid's changes are told from when another program saved the file meanwhile).
    std::shared_ptr<PriceList> m_list;
    std::shared_ptr<const PriceListContent> m_content;
    // Keeps `list`, just read or written, as what the file `path` holds by `stamp`.
    void keep(const QString &path, std::shared_ptr<const spread::Sheet> list,
              const spread::SheetFileStamp &stamp);
    // A background save is writing through m_list; it is shown in the pointer and the status bar
    // meanwhile.
    bool m_savingInBackground = false;
    std::unique_ptr<ui::StatusProgress> m_savingShown;
    // Gone with the window: a save that ends later tells nobody here.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    quint64 m_sheetChanges = 0; // changes made to the grid's sheet so far
};
