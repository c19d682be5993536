#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A note in "Forms" that a sale waits for its invoice, so that a run stopped before the invoice was
// recorded is told at the next start that nothing was sold. The note names the run (its session),
// the quote and the client; the invoice's record, which names the same run and quote, tells a sale
// recorded just before the stop from one that was not.
namespace salenote {

// This run has a sale of `quoteFile` to `client` waiting for its invoice (replaces an earlier note).
void begin(const QString &quoteFile, const QString &client);
// The sale waiting ended: its invoice was recorded, or it was refused or left.
void end();

// A sale of a stopped run, as its note names it.
struct Stopped {
    QString session;
    QString quoteFile;
    QString client;
};
// The notes of runs that have ended, each removed once read.
std::vector<Stopped> takeStopped();

} // namespace salenote
