#pragma once

#include <QString>

// The queue of held invoices (ProgramState::HeldForms) and what is done with it: showing the
// oldest in the forms preview, printing them all, saving them as held-invoice files ("In", a
// number and ".vpr" in "Forms") when the program closes, and printing those files at the next
// start. Every invoice also has a record in the contact database that made it; an invoice made
// just before the program was stopped is written from that record as a held-invoice file at the
// next start, so that no invoice is lost.
namespace heldforms {

// The count label of the preview window: 13 blanks, the number with its sign blank, a line break
// and " Forms left to Print!".
QString countLabel(int count);

// This run of the program, as the invoice records name it: a lock held in "Forms" while the program
// runs, so that another run can tell whether the invoices it queued are still waiting there.
QString session();

// "Forms" in the program folder, in whatever letter case it has; made when it is missing.
QString formsFolder();

// Whether the run named `id` (a session() of this or another program) has ended: it no longer
// holds its lock in "Forms".
bool runEnded(const QString &id);

// Lays out the oldest held invoice in the preview window, sets its count label and shows it. The
// queue is unchanged.
void showOldest();

// Prints every held invoice, oldest first, then empties the queue and clears PrintFormsLater.
// When a print fails, the error is shown in a box titled `errorTitle`, every invoice stays queued
// and the ones still queued are no longer marked to print when shown. False only then: an empty
// queue is told ("There are no forms left to print.") and is not a failure.
bool printAll(const QString &errorTitle);

// Takes the oldest invoice out of the queue once it has been printed: lowers HeldFormsCount, notes
// it in its database record, and clears PrintFormsLater when the queue is empty.
void removePrinted();

// The main window's closing step for the queue: asks whether to print the held invoices; Yes
// prints them all, No saves each as a held-invoice file under the next free number. False when
// they could not all be printed or saved: the user has been told why, and every invoice not saved
// stays queued (the program must keep running).
bool closingStep();

// The start-up step: writes the invoices that a stopped run left in the contact database
// `database` as held-invoice files, then, when "Forms" holds held-invoice files, offers to print
// them; Yes prints each and deletes the files that printed.
void startupStep(const QString &database);

} // namespace heldforms
