/*
 * Keeps the print state shared with the letter's print dialog: one static PrintBlock for the whole
 * run and a guarded pointer to the control being printed. ShowPrintDialog sets that pointer only
 * around the modal run of newPrint. PrintLetterPages, called while that dialog is open, prints
 * from it and does nothing when it is unset.
 */
#include "letter/PrintModule.h"

#include "components/richtext/RichTextControl.h"
#include "components/ui/Dialogs.h"
#include "letter/newPrint.h"

#include <QPointer>

namespace letter {

namespace {

QPointer<richtext::RichTextControl> &printed()
{
    // A QPointer turns null by itself if the control is destroyed while it is set.
    static QPointer<richtext::RichTextControl> control;
    return control;
}

} // namespace

richtext::PrintBlock &printBlock()
{
    // Zero-initialised once; the dialog's entries then persist between openings.
    static richtext::PrintBlock block{0, 0, 0, 0, 0, 0, 0, 0, 0};
    return block;
}

richtext::RichTextControl *PrintedControl()
{
    return printed().data();
}

void ShowPrintDialog(richtext::RichTextControl &control, QWidget *owner)
{
    printed() = &control;
    {
        // The inner scope destroys the dialog before the pointer is cleared, so nothing the dialog
        // does on teardown sees a null control.
        newPrint dialog(owner);
        dialog.exec();
    }
    printed() = nullptr;
}

void PrintLetterPages(QWidget *window, QPainter *painter)
{
    richtext::RichTextControl *control = PrintedControl();
    // A nonzero start result ends the pass at once, without ATX_PRINT_FINISH.
    if (control == nullptr || richtext::ATX_PRINT_START(window, painter, 1, 1) != 0) {
        return;
    }
    richtext::PrintBlock &block = printBlock();
    // Position is saved and restored so the pass starts at the text top without leaving the block
    // changed for the dialog.
    const qint32 kept = block.Position;
    block.Position = block.TextTop;
    if (richtext::ATX_PRINT(*control, block, block.TextTop, block.TextHeight, block.TextLeft, block.TextWidth,
                            0, -1, 0) != 0) {
        ui::beep();
    }
    block.Position = kept;
    richtext::ATX_PRINT_FINISH();
}

} // namespace letter
