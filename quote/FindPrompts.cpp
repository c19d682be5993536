/*
 * Asks the Find questions through input boxes and runs the search against a PartNumberIndex,
 * moving the active cell of a vaSpread to the master row found. find drives the rest: askMethod
 * picks the branch, askPartNumber or askPattern gets the text, then a specific search goes through
 * BinarySearch while a pattern search walks an index range in offerMatches. The show lambda built
 * in find is the one step both branches share. A closing message appears only when a search found
 * nothing or did not stop at a match.
 */
#include "quote/FindPrompts.h"

#include "components/basic/BasicError.h"
#include "components/basic/Numbers.h"
#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "shell/rules/PartNumberIndex.h"

using namespace Qt::StringLiterals;

namespace findprompts {

namespace {

// Longest answer askPattern accepts; a five-character answer gives no pattern and no message.
constexpr qsizetype kLongestPattern = 4;

} // namespace

Method askMethod()
{
    const QString answer =
        ui::inputBox(u"You have two potential options to run your search for Part Numbers.\r"
                     u"Choose one of the options by entering its numeric value.\r\r"
                     u"1) Specific\r"
                     u"2) Pattern"_s,
                     u"Choose Search Method"_s);
    // An empty or cancelled box is not numeric, so it ends here without a message.
    if (!basic::isNumeric(answer)) {
        return Method::None;
    }
    const double choice = basic::toNumber(answer);
    // The comparison is exact, with no rounding: 1.5 or 3 falls through to None.
    if (choice == 1) {
        return Method::Specific;
    }
    if (choice == 2) {
        return Method::Pattern;
    }
    return Method::None;
}

std::optional<QString> askPartNumber()
{
    QString answer =
        ui::inputBox(u"Enter Record Name. Be aware of Case sensitivity."_s, u"Specific Search For Record"_s);
    if (answer.isEmpty()) {
        return std::nullopt;
    }
    return answer;
}

std::optional<QString> askPattern()
{
    QString answer = ui::inputBox(u"Enter Record Name. In your search for a Part Number,\r"
                                  u"you may enter up to the first four characters you know exist "
                                  u"in the Part Number you seek.\r"
                                  u"See Help for more information on Pattern Searches."_s,
                                  u"Pattern Search For Record"_s);
    if (answer.isEmpty() || answer.size() > kLongestPattern) {
        return std::nullopt;
    }
    return answer;
}

bool offerMatches(const PartNumberIndex &index, const QString &pattern,
                  const std::function<void(qint64)> &show)
{
    const auto [first, last] = index.PatternSearch(pattern);
    // The range is inclusive; when first exceeds last the loop never runs and the result is false,
    // the same as for a pattern with no match.
    for (qint64 x = first; x <= last; ++x) {
        show(index.row(x));
        const QString answer =
            ui::inputBox(u"Match Found!\rPart Number: "_s + index.partNumber(x).toString() +
                             u"\rDo you wish to look at another matching Part Number?\r"
                             u"Enter Numeric Values 1 For 'Yes' or 2 For 'No'"_s,
                         u"Pattern Matches"_s);
        if (!basic::isNumeric(answer)) {
            return false; // cancelled, or not an answer: the search ends without stopping here
        }
        // The answer is rounded half to even before the test: 1.4 goes on, while 1.5 rounds to 2
        // and 0.5 to 0, and both of those stop at the current match.
        const double value = basic::roundHalfEven(basic::toNumber(answer));
        if (value != 1) {
            return true;
        }
    }
    return false;
}

void find(const PartNumberIndex &index, vaSpread &grid, int partColumn, bool focusFirst)
{
    // The lambda captures grid by reference, so it is only used within this call; the row is
    // narrowed from qint64 to int for setRow.
    const auto show = [&grid, partColumn](qint64 row) {
        grid.setRow(int(row));
        grid.setCol(partColumn);
        grid.setAction(vaSpread::ActionActivateCell);
    };
    switch (askMethod()) {
    case Method::Specific: {
        const std::optional<QString> part = askPartNumber();
        if (!part) {
            return;
        }
        const qint64 row = index.BinarySearch(*part);
        // A row of 0 is taken as no record found.
        if (row != 0) {
            show(row);
        } else {
            reportNoRecord();
        }
        return;
    }
    case Method::Pattern: {
        const std::optional<QString> pattern = askPattern();
        if (!pattern) {
            return;
        }
        const bool stopped = offerMatches(index, *pattern, show);
        if (focusFirst) {
            grid.setFocus();
        }
        if (!stopped) {
            reportNoMoreMatches();
        }
        if (!focusFirst) {
            grid.setFocus();
        }
        return;
    }
    case Method::None: return;
    }
}

void reportNoRecord()
{
    ui::msgBox(u"Sorry, that Record Doesn't Exist. Check for Case sensitivity."_s);
}

void reportNoMoreMatches()
{
    ui::msgBox(u"Either you have canceled the search, or \r"
               u"there are no more Part Numbers \r"
               u"matching the Pattern you provided.\r"
               u"Be sure to check for Case Sensitivity."_s,
               ui::Buttons::OK, ui::Icon::Information);
}

void reportNoIndex()
{
    ui::msgBox(u"The part numbers of the inventory source shown here are not indexed, so they cannot be "
               u"searched.\r\n"
               u"A source is indexed when it holds at least three records."_s,
               ui::Buttons::OK, ui::Icon::Information);
}

} // namespace findprompts
