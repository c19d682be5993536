/*
 * Builds deterministic contact databases for the benchmarks. person() derives each contact from
 * its index and the seed alone, so callers can recompute any stored contact without reading the
 * file. generate() inserts those contacts, then correspondence rows drawn from a second generator
 * seeded only by the seed. All inserts run in one transaction, with the indexes dropped beforehand
 * and rebuilt afterwards. cached() keeps one file per size and seed.
 */
#include "bench/ContactsGenerator.h"

#include "components/basic/Dates.h"
#include "components/data/Database.h"
#include "shell/documents/ContactTables.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <array>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace contactsgen {

namespace {

// Fixed pools that names, companies and cities are drawn from; each array's size is the bound
// passed to below().
const std::array<const char *, 40> kFirst{
    "Ann", "Bob",  "Carla", "Dev",  "Emma", "Farid", "Grace", "Hugo", "Ines",  "Jon",
    "Kai", "Lena", "Mia",   "Noah", "Omar", "Pat",   "Quinn", "Rosa", "Sam",   "Tara",
    "Uma", "Vic",  "Wes",   "Xena", "Yves", "Zoe",   "Aldo",  "Bea",  "Cyril", "Dora",
    "Eli", "Flor", "Gus",   "Hana", "Ivo",  "Jade",  "Kurt",  "Lola", "Max",   "Nell"};
// Last names are made of three parts, so that a database of a hundred thousand contacts has few
// namesakes (and so a contact's log holds about as many rows as a real client's).
const std::array<const char *, 16> kLastStart{"Ab",   "Bel", "Cor",  "Dun", "El",  "Fer", "Gal", "Har",
                                              "Ives", "Kal", "Lind", "Mar", "Nor", "O'",  "Pen", "Rad"};
const std::array<const char *, 16> kLastMiddle{"a",  "ber", "co", "den", "ev",  "fo", "gar", "hol",
                                               "in", "kin", "lo", "mon", "ner", "o",  "per", "ri"};
const std::array<const char *, 16> kLastEnd{"son", "ton", "ley", "man", "ford", "wick", "stein", "berg",
                                            "ez",  "ini", "ov",  "ard", "ing",  "er",   "ell",   "ay"};
const std::array<const char *, 16> kCompanyWord{"Acme",  "Summit", "Harbor", "Pioneer", "Cedar", "Northwind",
                                                "Atlas", "Beacon", "Vertex", "Maple",   "Orion", "Granite",
                                                "Lumen", "Delta",  "Willow", "Crescent"};
const std::array<const char *, 6> kCompanySuffix{"Ltd.", "Inc.", "Supply", "Systems", "Group", "Trading"};
const std::array<const char *, 8> kCity{"Toronto", "Ottawa", "Halifax", "Calgary",
                                        "Boston",  "Denver", "Austin",  "Seattle"};

// A small, fast generator with a fixed sequence for a seed.
struct Random {
    // The seed is scaled and offset by one so that seed 0 does not start the state at 0, which the
    // shifts and xors would keep at 0 forever.
    explicit Random(quint64 seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    quint64 next()
    {
        // Three shift-and-xor steps per call; the same state always gives the same next value.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // The remainder of next() by n falls in 0..n-1; n must be positive.
    int below(int n) { return static_cast<int>(next() % static_cast<quint64>(n)); }
    quint64 state;
};

// Turns a failed statement into std::runtime_error carrying the driver's error text, which ends
// generate().
void exec(QSqlQuery &q)
{
    if (!q.exec()) {
        throw std::runtime_error(q.lastError().text().toStdString());
    }
}

} // namespace

Person person(qint64 i, quint32 seed)
{
    // Each index gets a generator of its own, so the contact does not depend on any other draws;
    // person(i, seed) here and in the benchmarks yields the same stored contact i.
    Random r(static_cast<quint64>(i) * 7919 + seed);
    Person p;
    p.first = QString::fromLatin1(kFirst[static_cast<size_t>(r.below(kFirst.size()))]);
    p.last = QString::fromLatin1(kLastStart[static_cast<size_t>(r.below(kLastStart.size()))]) +
             QString::fromLatin1(kLastMiddle[static_cast<size_t>(r.below(kLastMiddle.size()))]) +
             QString::fromLatin1(kLastEnd[static_cast<size_t>(r.below(kLastEnd.size()))]);
    // The trailing number is i % 997; for example, i = 1000 gives company number 3.
    p.company = QString::fromLatin1(kCompanyWord[static_cast<size_t>(r.below(kCompanyWord.size()))]) + u' ' +
                QString::fromLatin1(kCompanySuffix[static_cast<size_t>(r.below(kCompanySuffix.size()))]) +
                u' ' + QString::number(i % 997);
    // Area and exchange codes fall in 200..899 and 200..999; the last four digits are i mod 10000,
    // zero-padded, so i = 42 ends in -0042.
    p.phone =
        u"%1 %2-%3"_s.arg(200 + r.below(700)).arg(200 + r.below(800)).arg(i % 10000, 4, 10, QChar(u'0'));
    return p;
}

void generate(const QString &path, const Size &size)
{
    // Building the indexes of ten million rows is one long step, longer than a user's on a busy
    // machine: it gets the time of maintenance.
    const auto ordinaryLimit = data::Sqlite::setStatementLimit(data::Sqlite::kMaintenanceLimit);
    // A fixed creation date keeps the file the same for the same size and seed.
    contactdb::CreateNewDatabase(path, QDate(2026, 12, 14));
    data::Database db;
    db.open(path);
    QSqlDatabase &c = db.connection();
    // Rows go in fastest without the indexes, which are built once at the end.
    for (const data::IndexDef &index : contactdb::ContactIndexes()) {
        db.run(u"DROP INDEX "_s + db.quoted(index.name));
    }
    // Durability is given up while filling; journal_mode is set back to DELETE at the end.
    db.run(u"PRAGMA synchronous = OFF"_s);
    db.run(u"PRAGMA journal_mode = OFF"_s);
    db.transaction();
    QSqlQuery contact(c);
    contact.prepare(
        u"INSERT INTO Contacts (Company, First, Last, Title, Phone, Address1, City, \"Province/State\", "
        "\"Postal Code/Zip\", Country, \"E-Mail Address\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // Addresses, cities and every correspondence field come from this one stream, so the order of
    // the r calls below fixes the file's contents; reordering them changes every row after.
    Random r(size.seed);
    for (qint64 i = 0; i < size.contacts; ++i) {
        const Person p = person(i, size.seed);
        contact.bindValue(0, p.company);
        contact.bindValue(1, p.first);
        contact.bindValue(2, p.last);
        contact.bindValue(3, (i % 3 == 0) ? u"Purchasing"_s : u"Operations"_s);
        contact.bindValue(4, p.phone);
        contact.bindValue(5, u"%1 King Street"_s.arg(1 + r.below(999)));
        contact.bindValue(6, QString::fromLatin1(kCity[static_cast<size_t>(r.below(kCity.size()))]));
        contact.bindValue(7, u"ON"_s);
        contact.bindValue(8, u"K1A 0B1"_s);
        contact.bindValue(9, u"Canada"_s);
        // The e-mail is first.last, lowercased, with apostrophes removed; for example, Ann O'ason
        // gives ann.oason before the fixed domain.
        contact.bindValue(
            10, QString(QString(p.first + u'.' + p.last).toLower().remove(u'\'') + u"@example.com"_s));
        exec(contact);
    }
    QSqlQuery row(c);
    row.prepare(u"INSERT INTO Correspondence (First, Last, \"Quote/Letter\", Via, Date, Regarding, "
                "\"Path/FileName\", SaleIndicator) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s);
    const QDate first(2020, 1, 1);
    for (qint64 i = 0; i < size.rows; ++i) {
        // Picks the contact by index through person(); below() takes an int, so the index is drawn
        // below min(contacts, 2^30).
        const Person p = person(r.below(static_cast<int>(qMin<qint64>(size.contacts, 1 << 30))), size.seed);
        // About 60% of rows are quotes (0); the rest split evenly between letters (1) and e-mails
        // (2), about 20% each. The second draw happens only for non-quotes.
        const int kind = r.below(10) < 6 ? 0 : (r.below(2) == 0 ? 1 : 2);
        // Quotes name a .VTS file and letters and e-mails an .rtf file, each numbered by its row.
        const QString file =
            kind == 0 ? u"/home/sales/Data/Q%1.VTS"_s.arg(i) : u"/home/sales/Data/L%1.rtf"_s.arg(i);
        row.bindValue(0, p.first);
        row.bindValue(1, p.last);
        row.bindValue(2, kind);
        // E-mails go by E-Mail; quotes and letters draw Snail Mail or Fax evenly.
        row.bindValue(3, kind == 2 ? u"E-Mail"_s : (r.below(2) == 0 ? u"Snail Mail"_s : u"Fax"_s));
        // Dates fall within 2,500 days from the day in `first`; a draw of 0 gives that day itself.
        row.bindValue(4, basic::formatMmmDdYyyy(first.addDays(r.below(2500))));
        row.bindValue(5, kind == 0 ? u"Quote for %1"_s.arg(p.company) : u"Follow-up"_s);
        row.bindValue(6, file);
        // Only quotes carry NOSALE; the others store SQL NULL through an empty QVariant.
        row.bindValue(7, kind == 0 ? QVariant(u"NOSALE"_s) : QVariant());
        exec(row);
    }
    db.commit();
    // Indexes are built once each after the commit, instead of being updated on every insert.
    for (const data::IndexDef &index : contactdb::ContactIndexes()) {
        db.createIndex(index);
    }
    db.run(u"PRAGMA journal_mode = DELETE"_s);
    data::Sqlite::setStatementLimit(ordinaryLimit);
}

QString cached(const QString &folder, const Size &size)
{
    QDir().mkpath(folder);
    // The name encodes contacts, rows and seed; the default Size gives
    // contacts-100000-1000000-1.mdb.
    const QString path =
        folder + u"/contacts-%1-%2-%3.mdb"_s.arg(size.contacts).arg(size.rows).arg(size.seed);
    if (!QFileInfo::exists(path)) {
        // The file is generated under a .part name and renamed only when complete, so an
        // interrupted run leaves no file that passes the exists check; a stale .part from such a
        // run is removed first.
        const QString part = path + u".part"_s;
        QFile::remove(part);
        generate(part, size);
        QFile::rename(part, path);
    }
    // An existing file is reused without checking its contents.
    return path;
}

} // namespace contactsgen
