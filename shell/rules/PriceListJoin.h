#pragma once

#include "components/spread/SheetFileStamp.h"

#include <QString>

#include <memory>
#include <set>

namespace spread {
class Sheet;
} // namespace spread

// Joining a window's changes to a price list that another program saved in the meantime: a quote
// window's write-back and Pelkin's Save join the same way.
namespace pricelistjoin {

struct Joined {
    // `theirs` with the window's changes in it; null when there was nothing to join or the
    // changes were refused.
    std::unique_ptr<spread::Sheet> sheet;
    // Whether `mine` changed anything in the record rows looked at.
    bool changes = false;
    // Why the changes cannot be joined, in words for the user; "" when they can.
    QString refusal;
};

// Joins what `mine` (a window's copy of `base`) changed in its record rows to `theirs`, the same
// list as another writer left it. Records are matched by their part number, so records that were
// added, removed or sorted in `theirs` do not matter. A changed InStock cell joins as the
// difference the window made (a sale of 3 lowers what `theirs` holds by 3, with the pink mark of
// a stock of 0 or less); every other changed cell joins where `theirs` still holds what `base` held
// there. Anything else refuses the join: a record without a part number, one whose part number
// stands in more than one row or is no longer in `theirs`, a changed part number, a cell both
// writers changed. `rows` names the record rows the window changed (null: look at all of them).
Joined join(const spread::Sheet &base, const spread::Sheet &mine, const spread::Sheet &theirs,
            const std::set<int> *rows);

// What joining a window's changes into the file came to.
struct JoinedWrite {
    enum class Result {
        Joined,  // the file holds its other writer's list with the window's changes in it
        Refused, // the changes cannot be joined (`reason` says why): nothing was written
        Failed,  // the file could not be read or written (`reason` is the system's): it is as it was
    };
    Result result = Result::Failed;
    QString reason;
    // Joined: what the file holds now (as the other writer left it when there was nothing to
    // join), and its stamp.
    std::shared_ptr<spread::Sheet> sheet;
    spread::SheetFileStamp stamp;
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
    int m_fd = -1;
};

// For a file that another writer saved after the window read `base` from it: reads the file,
// joins what `mine` changed of `base` (join()) and writes the join, unless the file changed again
// meanwhile; then it is read and joined again (a few times at most).
JoinedWrite joinIntoFile(const QString &path, const spread::Sheet &base, const spread::Sheet &mine,
                         const std::set<int> *rows);

} // namespace pricelistjoin
