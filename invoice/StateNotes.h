#pragma once

#include "shell/documents/SalesStore.h"

#include <QString>

#include <set>
#include <vector>

// Where invoices stand (printed, held), noted in the records their contact databases keep of them.
// A database that cannot take a note now (another program holds it for longer than a write waits)
// does not lose it: the note is kept in a file of its own in "Forms" and written with the next notes
// for that database, or by the next start, which meanwhile leaves alone the invoices it names. So
// an invoice printed is never offered again because its note could not be written at once.
namespace statenotes {

// One invoice's note.
struct Note {
    // The contact database's file and the invoice's record there.
    QString database;
    qint64 record = 0;
    // The invoice's number, for what the user is told.
    QString number;
};

// Notes each of `notes` as `state` in its database, one transaction per database, together with
// the notes kept for that database, which are then let go of. A note that its database cannot take
// now is kept in "Forms"; when it cannot be kept there either, the user is told which printed
// invoices may be offered again.
void write(const std::vector<Note> &notes, salesstore::State state);

// Writes the notes kept in `folder` (by any run) that their databases take now.
void writeKept(const QString &folder);

// The records of the database file `database` that notes kept in `folder` name.
std::set<qint64> keptFor(const QString &folder, const QString &database);

} // namespace statenotes
