/*
 * Records the PRINTED or HELD state of invoices in their contact databases, falling back to note
 * files in the Forms folder when a database cannot be written. write() groups notes by database
 * file key and adds any notes kept earlier for that database, then applies them all in one
 * transaction. On success the earlier files are removed; on failure the new notes go into a file
 * of their own. writeKept() later retries every kept file, and keptFor() lists the records kept
 * for one database. readKept() is the only reader of these files.
 */
#include "invoice/StateNotes.h"

#include "components/basic/BasicError.h"
#include "components/data/Database.h"
#include "components/files/BinaryRecord.h"
#include "components/files/FileWriting.h"
#include "components/ui/Dialogs.h"
#include "invoice/HeldForms.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <map>

using namespace Qt::StringLiterals;

namespace statenotes {

namespace {

// A kept note is a file "Forms/.state-note-<run>-<count>.json": JSON, format "Varnol invoice state
// note", version 1, naming one database, one state and the invoices noted (record and number). It
// is written once, whole, and removed once its database took it; writing it again is harmless.
const QString kPrefix = u".state-note-"_s;
const QString kSuffix = u".json"_s;
const QString kFormat = u"Varnol invoice state note"_s;
constexpr int kVersion = 1;
// A note file larger than 1 MiB is not read.
constexpr qint64 kMostBytes = qint64(1) << 20;

QString stateName(salesstore::State state)
{
    // Every state other than Printed, Queued included, is written as HELD.
    return state == salesstore::State::Printed ? u"PRINTED"_s : u"HELD"_s;
}

struct Kept {
    QString path;
    QString database;
    std::vector<salesstore::StateNote> notes;
};

// The notes kept in `folder`; a file that is not one we wrote whole is left alone.
std::vector<Kept> readKept(const QString &folder)
{
    std::vector<Kept> kept;
    const QStringList names =
        QDir(folder).entryList({kPrefix + u'*' + kSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder + u'/' + name;
        // A file that cannot be read as a whole record within the size limit is skipped and left
        // in place.
        const auto bytes = files::readRecordFile(path, kMostBytes, u"note"_s, nullptr);
        if (!bytes) {
            continue;
        }
        const QJsonObject o = QJsonDocument::fromJson(*bytes).object();
        const QString state = o.value(u"state"_s).toString();
        if (o.value(u"format"_s).toString() != kFormat || o.value(u"version"_s).toInt() != kVersion ||
            (state != stateName(salesstore::State::Printed) && state != stateName(salesstore::State::Held))) {
            continue;
        }
        Kept k{path, o.value(u"database"_s).toString(), {}};
        const QJsonArray invoices = o.value(u"invoices"_s).toArray();
        for (const auto &invoice : invoices) {
            const qint64 record = invoice.toObject().value(u"record"_s).toInteger();
            // Records of 0 or less are dropped. A file left with no database or no records is
            // never returned, so it is neither applied nor removed.
            if (record > 0) {
                k.notes.push_back({record, state == stateName(salesstore::State::Printed)
                                               ? salesstore::State::Printed
                                               : salesstore::State::Held});
            }
        }
        if (!k.database.isEmpty() && !k.notes.empty()) {
            kept.push_back(std::move(k));
        }
    }
    return kept;
}

// Writes `notes` into `database` in one transaction; false with the reason when it cannot now.
bool apply(const QString &database, const std::vector<salesstore::StateNote> &notes, QString *reason)
{
    // A store is opened for each call. Only BasicError is turned into false with a reason; any
    // other exception passes to the caller.
    try {
        salesstore::SalesStore(database).setStates(notes);
        return true;
    } catch (const basic::BasicError &e) {
        *reason = e.description();
        return false;
    }
}

// Keeps `notes` of `database` in a file of their own in `folder`; false with the reason when it
// cannot be written.
bool keep(const QString &folder, const QString &database, const std::vector<const Note *> &notes,
          salesstore::State state, QString *reason)
{
    QJsonArray invoices;
    for (const Note *note : notes) {
        invoices.append(QJsonObject{{u"record"_s, note->record}, {u"number"_s, note->number}});
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{u"format"_s, kFormat},
                                                       {u"version"_s, kVersion},
                                                       {u"database"_s, database},
                                                       {u"state"_s, stateName(state)},
                                                       {u"invoices"_s, invoices}})
                                 .toJson();
    // The name joins the process id, the time in milliseconds and a counter shared by every call
    // in the process. A taken name is retried with the next count up to 100 times, while any other
    // write failure ends at once.
    static std::atomic<int> count{0};
    const QString run = QString::number(QCoreApplication::applicationPid()) + u'-' +
                        QString::number(QDateTime::currentMSecsSinceEpoch());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = folder + u'/' + kPrefix + run + u'-' + QString::number(++count) + kSuffix;
        bool taken = false;
        if (files::writeNewFileAtomically(path, bytes, reason, &taken)) {
            return true;
        }
        if (!taken) {
            return false;
        }
    }
    return false;
}

} // namespace

void write(const std::vector<Note> &notes, salesstore::State state)
{
    std::map<QString, std::vector<const Note *>> byDatabase;
    for (const Note &note : notes) {
        // Notes with no database or with record 0 are ignored. Grouping by file key lets different
        // spellings of one database share a group and match the key stored in kept files.
        if (!note.database.isEmpty() && note.record != 0) {
            byDatabase[data::Database::fileKey(note.database)].push_back(&note);
        }
    }
    if (byDatabase.empty()) {
        return;
    }
    const QString folder = heldforms::formsFolder();
    const std::vector<Kept> kept = readKept(folder);
    QStringList untold;
    for (const auto &[database, mine] : byDatabase) {
        std::vector<salesstore::StateNote> all;
        std::vector<const Kept *> earlier;
        for (const Kept &k : kept) {
            if (k.database == database) {
                earlier.push_back(&k);
                all.insert(all.end(), k.notes.begin(), k.notes.end());
            }
        }
        for (const Note *note : mine) {
            all.push_back({note->record, state});
        }
        QString why;
        // Earlier files are removed only after the combined write of old and new notes succeeds;
        // on failure they stay for a later try.
        if (apply(database, all, &why)) {
            for (const Kept *k : earlier) {
                QFile::remove(k->path);
            }
            continue;
        }
        QString fileWhy;
        // The new file holds only this call's notes, and earlier files stay as they are. A HELD
        // note that can be neither written nor kept is dropped without a message.
        if (!keep(folder, database, mine, state, &fileWhy) && state == salesstore::State::Printed) {
            for (const Note *note : mine) {
                untold.append(u"Invoice "_s + note->number + u": the contact database "_s + database +
                              u" cannot note it now ("_s + why + u"), nor can the Forms folder ("_s +
                              fileWhy + u")."_s);
            }
        }
    }
    if (!untold.isEmpty()) {
        ui::msgBox(u"These Invoices were printed, but could not be noted as printed:\r\n"_s +
                       untold.join(u"\r\n"_s) +
                       u"\r\nThe next start of Varnol may offer to print them again."_s,
                   ui::Buttons::OK, ui::Icon::Exclamation);
    }
}

void writeKept(const QString &folder)
{
    std::map<QString, std::vector<const Kept *>> byDatabase;
    const std::vector<Kept> kept = readKept(folder);
    for (const Kept &k : kept) {
        byDatabase[k.database].push_back(&k);
    }
    // Kept files store the file key already, so they are grouped by it directly; a failed apply
    // leaves every file of that database for the next try.
    for (const auto &[database, files] : byDatabase) {
        std::vector<salesstore::StateNote> all;
        for (const Kept *k : files) {
            all.insert(all.end(), k->notes.begin(), k->notes.end());
        }
        QString why;
        if (apply(database, all, &why)) {
            for (const Kept *k : files) {
                QFile::remove(k->path);
            }
        }
    }
}

std::set<qint64> keptFor(const QString &folder, const QString &database)
{
    // The database is turned into its file key, the form in which kept files name it.
    const QString key = data::Database::fileKey(database);
    std::set<qint64> records;
    for (const Kept &k : readKept(folder)) {
        if (k.database == key) {
            for (const salesstore::StateNote &note : k.notes) {
                records.insert(note.record);
            }
        }
    }
    return records;
}

} // namespace statenotes
