#pragma once

// Sheets built the same way every time, each with the bytes of the sheet file it saves into kept
// in tests/fixtures/sheet/: the sheet file format must not change for sheets made with the same
// calls, and a file that is loaded and saved again must come back byte for byte.

#include "components/spread/Sheet.h"

#include <QString>

#include <functional>
#include <vector>

namespace testsupport {

struct SheetSample {
    QString fileName; // in tests/fixtures/sheet/
    std::function<void(spread::Sheet &)> build;
};

// An inventory, a longer one (past the first thousand rows) sorted, trimmed and extended by a
// user's commands, a quote, texts of every kind of character, a vast sparse sheet
// and formulas that grew once their cells moved.
const std::vector<SheetSample> &sheetSamples();

// Two of them: a quote with its amounts, totals and an error, and a sheet whose long formula's
// references grew once its cell moved (a file of version 2).
void fillQuote(spread::Sheet &s);
void fillMovedFormulas(spread::Sheet &s);

} // namespace testsupport
