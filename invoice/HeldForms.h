#pragma once

#include <QString>

#include <memory>

class ContactDocument;

// What is done with the queue of held invoices (HeldQueue): showing the oldest in the forms
// preview, printing them all, saving them as held-invoice files ("In", a number and ".vpr" in
// "Forms") when the program closes, and printing those files at the next start. Every invoice also
// has a record in the contact database that made it, whose state follows the invoice (queued,
// printed, held); an invoice made just before the program was stopped is written from that record
// as a held-invoice file at the next start, so that no invoice is lost.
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

// Tells that no invoice is queued, `text` first ("There are no forms left to print."), and when
// held-invoice files wait in "Forms", that they do and when they are offered.
void tellNoneQueued(const QString &text);

// Prints every held invoice, oldest first, then empties the queue, which ends the print-later
// choice. Without a printer, where the PDF files went is told once, for all of them. When a print
// fails, the error is shown in a box titled `errorTitle`, every invoice stays queued and the ones
// still queued are no longer marked to print when shown. False only then: an empty queue is told
// (tellNoneQueued) and is not a failure.
bool printAll(const QString &errorTitle);

// Takes the oldest invoice out of the queue once it has been printed, and notes it in its
// database record.
void removePrinted();

// The main window's closing step for the queue: asks whether to print the held invoices; Yes
// prints them all, No saves each as a held-invoice file under the next free number. False when
// they could not all be printed or saved: the user has been told why, and every invoice not saved
// stays queued (the program must keep running).
bool closingStep();

// The start-up step: writes the invoices that a stopped run left queued in the open contact
// database `contacts` as held-invoice files, then, when "Forms" holds held-invoice files, offers to
// print them; Yes prints each, deletes the files that printed and notes their invoices as printed
// in `contacts`. One run at a time does either (a lock in "Forms"): two programs started at once
// write a queued invoice once, and print a held file once. No leaves the files for the next start.
// Without an open database (null) the held files are still offered; nothing is written or noted.
void startupStep(const std::shared_ptr<ContactDocument> &contacts);

} // namespace heldforms
