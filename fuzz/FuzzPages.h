#pragma once

// What the fuzz targets of laid-out pages share: a breach of what must hold stops the run like a
// crash, and pages are drawn as the preview draws them.

#include "components/pages/PageDocument.h"

namespace fuzzpages {

// Stops the run like a crash, saying what did not hold.
[[noreturn]] void breach(const char *what);

// Draws the first pages and the last of `source` on a small image, and reads their text as a
// search of the pages does. A long document is not drawn whole: every page is drawn the same way.
void drawPages(const pages::PageSource &source);

// A document written as a page file reads back as the same document.
void checkPageFile(const pages::PageDocument &document);

} // namespace fuzzpages
