#pragma once

#include "shell/documents/PriceList.h"

#include <QMetaObject>

#include <array>
#include <functional>
#include <memory>
#include <set>

namespace spread {
class Sheet;
struct CellRange;
} // namespace spread

// What one window shows of a price list: the document, the reading the window's sheet was copied
// from, and the window's own copy (its edits stay its own until they are written back). It follows
// the document: when another window writes the file back, or the file is read anew, it shows the
// file as it is then, with the window's own changes joined to it as a write-back joins them to what
// another program saved (pricelistjoin::join); changes that cannot be joined so are kept as they
// are, with the reading they were made on, for the window's own write-back to join or refuse. It
// keeps which record rows the window changed, for the write-back, and a part-number index that
// always describes the sheet the window shows: the reading's own while the window's part numbers
// are as read, else one made from the window's sheet.
class ShownPriceList {
public:
    // `shown` runs whenever sheet() is another sheet: the window's grid shows it.
    explicit ShownPriceList(std::function<void()> shown);
    ~ShownPriceList();
    ShownPriceList(const ShownPriceList &) = delete;
    ShownPriceList &operator=(const ShownPriceList &) = delete;

    bool isShown() const { return m_list != nullptr; }
    // The file shown; "" while none is.
    QString path() const;
    PriceList *document() const { return m_list.get(); }
    // The window's sheet: a copy of `base()` with the window's edits.
    const std::shared_ptr<spread::Sheet> &sheet() const { return m_sheet; }
    const PriceListContent &base() const { return *m_base; }

    // Shows `content` of `list` in a fresh copy (the window's earlier edits are gone).
    void show(std::shared_ptr<PriceList> list, std::shared_ptr<const PriceListContent> content);
    // Shows what the document read or saved last in a fresh copy: the window's changes are dropped
    // (the user chose to see the list as it is on disk).
    void showLatest();

    // The part-number index of the window's sheet in `partColumn`; null when the list holds fewer
    // than PartNumberIndex::kMinRecords records.
    const PartNumberIndex *index(int partColumn);

    // Writes the window's sheet back (PriceList::save) and returns when it is written. The other
    // windows on the file show what was written; this one keeps its sheet, which is what was
    // written, unless changes another program saved meanwhile were joined to it.
    FileResult save();
    // The same write from a copy of the window's sheet, on a thread of its own: the window goes on
    // meanwhile, and its changes made since the copy stay its own (changed) once the write has
    // ended. When nothing was written, the window keeps every change. Then `report` runs, and
    // `then` unless the window was gone by then (a window that goes waits for its write first).
    void startSave(std::function<void(const FileResult &)> report,
                   std::function<void(const FileResult &)> then);
    bool saving() const { return m_saving; }
    // Whether the window's sheet holds changes that were not written back (or are being written).
    bool hasChanges() const { return m_rowsMoved || !m_changedRows.empty() || m_saving; }
    // The record rows the window changed, and the same put back: cells set and then put back as
    // they were (a sale whose write-back failed) leave the window's changes as they stood before.
    const std::set<int> &changedRows() const { return m_changedRows; }
    void restoreChangedRows(std::set<int> rows) { m_changedRows = std::move(rows); }

private:
    // Shows `sheet`, a copy of `content` holding the window's changes in `rows`.
    void showSheet(std::shared_ptr<const PriceListContent> content, std::shared_ptr<spread::Sheet> sheet,
                   std::set<int> rows);
    // Follows what another window wrote or read (saved, reloaded).
    void follow();
    void cellsChanged(const spread::CellRange &range);
    void saveEnded(const FileResult &result);

    std::function<void()> m_shown;
    std::shared_ptr<PriceList> m_list;
    std::shared_ptr<const PriceListContent> m_base;
    std::shared_ptr<spread::Sheet> m_sheet;
    // The record rows the window changed; all of them once rows moved.
    std::set<int> m_changedRows;
    bool m_rowsMoved = false;
    // The index of the window's own part numbers, once they differ from what was read.
    bool m_ownPartNumbers = false;
    std::unique_ptr<PartNumberIndex> m_ownIndex;
    int m_partColumn = 0;
    bool m_saving = false;
    // While a write runs: the copy being written and the changes it holds.
    struct Writing {
        std::shared_ptr<const spread::Sheet> sheet;
        std::set<int> rows;
        bool rowsMoved = false;
        std::function<void(const FileResult &)> then;
    } m_writing;
    std::array<QMetaObject::Connection, 2> m_document;
    std::array<QMetaObject::Connection, 2> m_cells;
};
