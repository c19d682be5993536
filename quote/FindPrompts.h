#pragma once

#include <QString>

#include <functional>
#include <optional>

class PartNumberIndex;
class vaSpread;

// The questions and answers of Find, shared by the quote window and the zoomed master grid: the
// choice of search, the part number or pattern asked for, and the walk through the matches of a
// pattern. Letter case counts everywhere, as the questions tell the user.
namespace findprompts {

enum class Method { None, Specific, Pattern };

// "Choose Search Method": 1 a specific part number, 2 a pattern. Any other answer (empty, not a
// number, outside 1 and 2, 1.5) chooses nothing and is not reported.
Method askMethod();

// The part number of a specific search; none for an empty or cancelled answer.
std::optional<QString> askPartNumber();

// The pattern of a pattern search: one to four characters; none for an empty, cancelled or longer
// answer.
std::optional<QString> askPattern();

// Offers every part number of `index` that begins with `pattern`, in ascending order: `show` makes
// the match's master row the active cell, then the user is asked whether to look at another (1
// goes on). True when the user stopped at a match; false when there was none, no further one, or
// the question was cancelled or answered with something that is not a number.
bool offerMatches(const PartNumberIndex &index, const QString &pattern,
                  const std::function<void(qint64)> &show);

// Find in `grid`, which shows the source that `index` describes: asks the search, then makes the
// master row found the active cell, in `partColumn`. After a pattern search the grid gets the
// focus, before the closing message with `focusFirst`, else after it.
void find(const PartNumberIndex &index, vaSpread &grid, int partColumn, bool focusFirst);

// "Sorry, that Record Doesn't Exist. ..." after a specific search that found nothing.
void reportNoRecord();
// "Either you have canceled the search, or ..." after a pattern search that did not stop at a match.
void reportNoMoreMatches();
// The inventory source shown has no index: it holds fewer than three records.
void reportNoIndex();

} // namespace findprompts
