#pragma once

#include "components/basic/BasicError.h"
#include "components/spread/SheetFileStamp.h"
#include "shell/documents/Document.h"
#include "shell/rules/PartNumberIndex.h"
#include "shell/rules/PriceListJoin.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace spread {
class Sheet;
} // namespace spread

namespace ui {
class BackgroundTask;
class StatusProgress;
} // namespace ui

// One reading of a price-list file: the sheet read (never changed afterwards: the windows that show
// it share its cells), what the file looked like when it was read, and the part-number index of
// that very sheet, made when first asked for.
class PriceListContent {
public:
    // `sameParts` (optional) holds the same part numbers in the same rows as `sheet`: its index,
    // when it was made, serves this sheet too.
    PriceListContent(std::shared_ptr<const spread::Sheet> sheet, const spread::SheetFileStamp &stamp,
                     const PriceListContent *sameParts = nullptr);
    ~PriceListContent();

    const spread::Sheet &sheet() const { return *m_sheet; }
    const spread::SheetFileStamp &stamp() const { return m_stamp; }

    // A window's own copy of the sheet: it shares every cell it does not change.
    std::shared_ptr<spread::Sheet> copy() const;

    // The part-number index of the sheet's column `partColumn`; null when the list holds fewer than
    // PartNumberIndex::kMinRecords records.
    const PartNumberIndex *index(int partColumn) const;

private:
    std::shared_ptr<const spread::Sheet> m_sheet;
    spread::SheetFileStamp m_stamp;
    mutable std::shared_ptr<const PartNumberIndex> m_index;
    mutable int m_indexColumn = 0;
};

// A price-list file as the quote windows and Pelkin show it: one document per file, shared by
// every window of the program that shows the file. It reads the file (again once it changed on
// disk), writes a window's edited list back without ever writing over what another program saved
// in between, and tells the windows that show the file when they must show it again (saved,
// reloaded). Its path is the file's for good.
class PriceList : public Document {
    Q_OBJECT
public:
    // The document of the file at `path`: the one the windows already share (the same file by any
    // of its names), or a new one.
    static std::shared_ptr<PriceList> of(const QString &path);
    ~PriceList() override;

    // The error number of a write-back refused because the path names no inventory source file.
    static constexpr int kNotInventoryFile = basic::ErrBadFileName;

    // How far a long reading is (bytes done of the total); called on the reading thread.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // The file's content for one more window: the content read or saved last while the file still
    // holds it, else the file read anew. Null, with the reason in `error`, when it cannot be read.
    std::shared_ptr<const PriceListContent> content(QString *error, const Progress &progress = {});
    // The content read or saved last; null before the first reading.
    std::shared_ptr<const PriceListContent> latest() const { return m_latest; }

    // A reading made by a window that reads or writes the file into a grid of its own (Pelkin):
    // `sheet` as the file held it by `stamp`, kept as the latest, so that the other windows of the
    // program share it instead of reading the file again while it still holds it.
    std::shared_ptr<const PriceListContent> share(std::shared_ptr<const spread::Sheet> sheet,
                                                  const spread::SheetFileStamp &stamp);

    // Whether the file no longer holds `content`: one stat while nobody wrote it.
    bool changedOnDisk(const PriceListContent &content) const;
    // Reads the file anew and has every window that shows it show what it holds now (reloaded).
    // False, with the reason, when it cannot be read: nothing changes then.
    bool reload(QString *error);

    // How a window's list is written back (save, startSave).
    struct SaveOptions {
        // The window's record rows that changed; none: any.
        std::optional<std::set<int>> rows{};
        // The list written holds the part numbers of the base in the same rows (a sale changes
        // only stock): the index made of the base serves what was written.
        bool partsAsRead = false;
        // The window's records are matched to the base's by part number: it may have sorted them,
        // added records and deleted some (Pelkin's grid).
        bool byPartNumber = false;
        // The cells both changed where the window's value is written: the user chose so.
        pricelistjoin::Cells mineWins{};
        // The list replaces whatever the file holds, with no base: the user chose to lose every
        // change another program made, or to replace another file.
        bool overwrite = false;
        // The user named the file (Pelkin opened it or chose it to save as): any name is written.
        bool anyName = false;
    };
    // What a write-back came to, and for one refused the cells both changed that the window's
    // value does not win in (none: the records cannot be matched; `reason` says why).
    struct SaveReport : FileResult {
        std::vector<pricelistjoin::Conflict> conflicts;
    };

    // Writes a window's list `edited`, read as `base`, back to the file, and then has every window
    // that shows the file show what was written (saved). When the file changed on disk since
    // `base` was read (another program or another window saved it), the file is read again and
    // the window's changes are joined to it (pricelistjoin::joinIntoFile): stock as a difference,
    // every other cell where only this window changed it or its value wins. Changes that cannot be
    // joined that way refuse the write. What it came to: Done (the window's list is the file now),
    // Joined, Refused (number kNotInventoryFile: the path does not name an inventory source file
    // and the user did not name it; else 0: the changes cannot be joined), or Failed (the system
    // refused the write, number ErrPathFileAccess). Nothing is written unless done or joined. The
    // caller reports what went wrong. `base` may be null only with `overwrite`.
    SaveReport save(std::shared_ptr<const spread::Sheet> edited, std::shared_ptr<const PriceListContent> base,
                    const SaveOptions &options);

    // The same write on a thread of its own: the window answers meanwhile. `edited` is a copy that
    // nobody changes while it is written (Sheet::clone() costs next to nothing). Once the write
    // has ended, on this object's thread, the windows that show the file are told (saved) and then
    // `done` runs with what it came to. One write at a time: a write started while another runs
    // waits for that one first.
    void startSave(std::shared_ptr<const spread::Sheet> edited, std::shared_ptr<const PriceListContent> base,
                   SaveOptions options, std::function<void(const SaveReport &)> done);
    bool saving() const;
    // Returns once the write in progress, if any, has ended and its `done` has run. The windows
    // repaint meanwhile (through `progress` when given).
    void finishSave(ui::StatusProgress *progress = nullptr);
    // The same for the writes of every price list: quitting waits for them, so none is cut off and
    // a failure is still told.
    static void finishAllSaves();

    // Whether the user was already offered the file as it is on disk now (so that ten windows on
    // one list ask once per change); marks it offered.
    bool offerOnce();

    // saved(path): the file was written; the windows that show it show latest() again.

signals:
    // The file was read anew on request (reload): the windows that show it show latest() again.
    void reloaded(const QString &path);

private:
    explicit PriceList(const QString &path);
    std::shared_ptr<const PriceListContent> read(QString *error, const Progress &progress);
    std::shared_ptr<const PriceListContent> adopt(std::shared_ptr<const spread::Sheet> sheet,
                                                  const spread::SheetFileStamp &stamp,
                                                  const PriceListContent *sameParts = nullptr);

    std::shared_ptr<const PriceListContent> m_latest;
    spread::SheetFileStamp m_offered;
    ui::BackgroundTask *m_writer;
};
