/*
 * Keeps one note file per run in the forms folder, marking a sale that waits for its invoice.
 * begin writes the note as compact JSON naming the session, the quote and the client, replacing
 * any earlier one; end removes this run's note. takeStopped collects the notes of other runs that
 * have ended, so begin belongs when a sale starts waiting and end when it stops.
 */
#include "invoice/SaleNote.h"

#include "components/files/FileReading.h"
#include "components/files/FileWriting.h"
#include "invoice/HeldForms.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

using namespace Qt::StringLiterals;

namespace salenote {

namespace {

inline const QString kPrefix = u".sale"_s;
constexpr qint64 kMaxNote = qint64(64) * 1024;

QString notePath(const QString &session)
{
    return heldforms::formsFolder() + u'/' + kPrefix + session;
}

} // namespace

void begin(const QString &quoteFile, const QString &client)
{
    const QString session = heldforms::session();
    const QJsonObject o{{u"session"_s, session}, {u"quote"_s, quoteFile}, {u"client"_s, client}};
    // A note that cannot be written only costs the message at the next start.
    files::writeFileAtomically(notePath(session), QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void end()
{
    QFile::remove(notePath(heldforms::session()));
}

std::vector<Stopped> takeStopped()
{
    std::vector<Stopped> stopped;
    const QString folder = heldforms::formsFolder();
    for (const QString &name :
         QDir(folder).entryList({kPrefix + u".session-*.lock"_s}, QDir::Files | QDir::Hidden)) {
        // The glob fixes the name as kPrefix plus the session, so stripping kPrefix leaves a
        // session of the form ".session-*.lock".
        const QString session = name.mid(kPrefix.size());
        // Notes of this run and of runs still going are left in place.
        if (session == heldforms::session() || !heldforms::runEnded(session)) {
            continue;
        }
        const QString path = folder + u'/' + name;
        const files::ReadResult read = files::readRegularFile(path, kMaxNote);
        const QJsonObject o = QJsonDocument::fromJson(read.bytes).object();
        // A note that cannot be read or parsed, or that names another session, is dropped without
        // being reported.
        if (read.ok() && o.value(u"session"_s).toString() == session) {
            stopped.push_back({session, o.value(u"quote"_s).toString(), o.value(u"client"_s).toString()});
        }
        // Every note examined is removed, reported or not, so each stopped sale is told at most
        // once.
        QFile::remove(path);
    }
    return stopped;
}

} // namespace salenote
