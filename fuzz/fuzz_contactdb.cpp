// Contact database files as the contacts window meets them: any bytes under a database's name.
// The test for a contact database, then (for a file that passes) the contacts browsed in both
// directions, a find, and the log of a contact read as the window reads them. Every failure must
// come as the layer's error, never as a crash or a hang.

#include "components/basic/BasicError.h"
#include "components/data/Database.h"
#include "components/data/Recordset.h"
#include "shell/documents/ContactTables.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QString databaseFile()
{
    static QTemporaryDir dir;
    return dir.filePath(u"Contacts.mdb"_s);
}

void walk(data::Recordset &rs, int limit)
{
    for (int i = 0; i < limit && !rs.isEOF(); ++i) {
        for (int f = 0; f < rs.fieldNames().size(); ++f) {
            (void)rs.field(f);
        }
        rs.MoveNext();
    }
    rs.MoveLast();
    for (int i = 0; i < limit && !rs.isBOF(); ++i) {
        rs.MovePrevious();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The database driver is a plugin, which needs an application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = databaseFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    for (const char *beside : {"-journal", "-wal", "-shm"}) {
        QFile::remove(path + QLatin1String(beside));
    }
    try {
        if (!contactdb::IsContactDatabase(path)) {
            return 0;
        }
        data::Database db;
        db.open(path);
        data::Recordset contacts(db, {u"Contacts"_s, {}, {}, u"Last"_s});
        walk(contacts, 50);
        contacts.FindFirst({u"\"Last\" = ?"_s, {u"O'Neil"_s}});
        data::Recordset log(
            db, {u"Correspondence"_s, u"\"First\" = ? AND \"Last\" = ?"_s, {u"John"_s, u"Doe"_s}, {}});
        walk(log, 50);
    } catch (const basic::BasicError &) {
        // A file the layer refuses: told to the user as such.
    }
    return 0;
}
