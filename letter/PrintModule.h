#pragma once

#include "components/richtext/PagePrinting.h"

class QPainter;
class QWidget;

namespace richtext {
class RichTextControl;
}

namespace letter {

// The letter's print block for the whole run: the page range and the text area the print dialog
// fills in (twips). It starts at zero and is never reset, so the dialog offers the last margins
// again the next time it opens.
richtext::PrintBlock &printBlock();
// The control whose letter the open print dialog prints; nullptr while no dialog is open.
richtext::RichTextControl *PrintedControl();

// Opens the print dialog modally for `control`'s letter.
void ShowPrintDialog(richtext::RichTextControl &control, QWidget *owner);

// One pass over the page range of the print block onto `painter` (a printer whose job is open,
// or the preview's page): the pages the printer gets are the pages the preview shows. Afterwards
// DocLastPage holds the letter's last page; a failed pass beeps.
void PrintLetterPages(QWidget *window, QPainter *painter);

} // namespace letter
