#pragma once

#include "components/spread/SheetFileStamp.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

namespace files {
class CrossProcessLock;
} // namespace files

namespace spread {
class Sheet;
} // namespace spread

// Joining a window's changes to a price list that another program saved in the meantime: a quote
// window's write-back and Pelkin's Save join the same way.
namespace pricelistjoin {

// A cell that a window and another writer both changed: the record's part number and the column
// (0: the whole record, which one of them deleted and the other changed).
struct Cell {
    QString part;
    int column = 0;
    friend bool operator==(const Cell &, const Cell &) = default;
    friend bool operator<(const Cell &a, const Cell &b)
    {
        return a.part != b.part ? a.part < b.part : a.column < b.column;
    }
};
using Cells = std::set<Cell>;

// A cell both changed, with its names for the user.
struct Conflict {
    Cell cell;
    QString name;     // "Cost of P-3", "the record P-3"
    QString sentence; // "Cost of P-3 was changed here and by the other program"
};

// How a window's records are matched to what they were, and what is done with a cell both changed.
struct Rules {
    // The record rows the window changed (null: any). Without `byPartNumber` the window holds the
    // records it read in the rows it read them.
    const std::set<int> *rows = nullptr;
    // The window's records are matched to the records it read by their part numbers: it may have
    // sorted them, added records and deleted some (Pelkin's grid). A record added here is added to
    // the other writer's list; a record deleted here is deleted from it, unless the other writer
    // changed it meanwhile (a conflict on the whole record).
    bool byPartNumber = false;
    // The cells both changed where the window's value is taken (the user chose so): every other
    // change of the other writer stays.
    const Cells *mineWins = nullptr;
};

struct Joined {
    // `theirs` with the window's changes in it; null when there was nothing to join or the
    // changes were refused.
    std::unique_ptr<spread::Sheet> sheet;
    // Whether `mine` changed anything in the record rows looked at.
    bool changes = false;
    // The rows of `sheet` that records the window changed stand in (without `rules.byPartNumber`).
    std::set<int> rows;
    // The cells both changed that `mineWins` does not name, in the window's order: the join is
    // refused while there are any (`refusal` tells the first).
    std::vector<Conflict> conflicts;
    // Why the changes cannot be joined, in words for the user; "" when they can. With no conflicts,
    // the records cannot be matched at all (a record without a part number, a part number in more
    // than one row, ...): only writing over the other writer's list would save the window's.
    QString refusal;
};

// Joins what `mine` (a window's copy of `base`) changed in its records to `theirs`, the same list
// as another writer left it. Records are matched by their part number, so records that were
// added, removed or sorted in `theirs` do not matter. A changed InStock cell joins as the
// difference the window made (a sale of 3 lowers what `theirs` holds by 3, with the pink mark of
// a stock of 0 or less); every other changed cell joins where `theirs` still holds what `base` held
// there, else it is a conflict (the window's value wins where `rules.mineWins` names the cell). A
// retail-price formula of its own row joins wherever the record stands. Records that cannot be
// matched refuse the join: a changed record without a part number, one whose part number stands in
// more than one row, a changed part number (unless matched by part number: then the record with the
// old one was deleted and one with the new one added).
Joined join(const spread::Sheet &base, const spread::Sheet &mine, const spread::Sheet &theirs,
            const Rules &rules);

// The cells of `conflicts` for the user: the first `most` named, then "and N more".
QString conflictNames(const std::vector<Conflict> &conflicts, int most = 5);

// What joining a window's changes into the file came to.
struct JoinedWrite {
    enum class Result {
        Joined,  // the file holds its other writer's list with the window's changes in it
        Refused, // the changes cannot be joined (`reason` says why, `conflicts` names the cells
                 // both changed): nothing was written
        Failed,  // the file could not be read or written (`reason` is the system's): it is as it was
    };
    Result result = Result::Failed;
    QString reason;
    // Joined: what the file holds now (as the other writer left it when there was nothing to
    // join), and its stamp.
    std::shared_ptr<spread::Sheet> sheet;
    spread::SheetFileStamp stamp;
    // Refused: the cells both changed that the rules did not let the window's value win in.
    std::vector<Conflict> conflicts;
};

// The programs that write one price list take turns: a writer holds this lock on a hidden file
// beside the list (".Stock.VSF.turn") from its reading of the list to its write, so that writers
// on one list never keep undoing each other's readings however busy the machine is. It is an
// flock, so closing another descriptor of the file does not let go of it. A lock that cannot be
// had within ten seconds (a folder that cannot be written, a program holding it too long) leaves
// the write to the check of the file's stamp alone. Hold it around a guarded save and the join
// that follows one, never around a question to the user.
class TurnLock {
public:
    explicit TurnLock(const QString &path);
    ~TurnLock();
    TurnLock(const TurnLock &) = delete;
    TurnLock &operator=(const TurnLock &) = delete;

private:
    std::unique_ptr<files::CrossProcessLock> m_lock;
};

// For a file that another writer saved after the window read `base` from it: reads the file,
// joins what `mine` changed of `base` (join()) and writes the join, unless the file changed again
// meanwhile; then it is read and joined again (a few times at most).
JoinedWrite joinIntoFile(const QString &path, const spread::Sheet &base, const spread::Sheet &mine,
                         const Rules &rules);

} // namespace pricelistjoin
