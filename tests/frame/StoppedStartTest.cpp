// A first start stopped (SIGTERM) at each of its writes to the contact database: the next start
// opens the database as the stop left it, without a box, the journal rolled back, and the database
// whole.

#include "tests/frame/FrameFixture.h"

#include "components/data/Database.h"
#include "components/data/widget/DataControl.h"
#include "contacts/frmDocument.h"
#include "tests/support/ChildProcess.h"

#include <QLineEdit>
#include <QSqlQuery>

#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The engine's files reached through a layer that counts every write, truncation and removal of
// the files whose names begin with a given path, and stops the process with SIGTERM at a chosen
// one (-1: never). Set up in a forked copy only.
struct WriteStops {
    sqlite3_vfs vfs{};
    sqlite3_vfs *real = nullptr;
    const sqlite3_io_methods *realMethods = nullptr;
    sqlite3_io_methods methods{};
    std::set<const sqlite3_file *> watched;
    QByteArray prefix;
    int stopAt = -1;
    int reached = 0;

    void step()
    {
        if (reached++ == stopAt) {
            ::raise(SIGTERM);
        }
    }
};

WriteStops g_stops;

int stopWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    if (g_stops.watched.count(file) > 0) {
        g_stops.step();
    }
    return g_stops.realMethods->xWrite(file, data, amount, offset);
}

int stopTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    if (g_stops.watched.count(file) > 0) {
        g_stops.step();
    }
    return g_stops.realMethods->xTruncate(file, size);
}

int stopClose(sqlite3_file *file)
{
    g_stops.watched.erase(file);
    return g_stops.realMethods->xClose(file);
}

int stopOpen(sqlite3_vfs * /*vfs*/, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = g_stops.real->xOpen(g_stops.real, name, file, flags, outFlags);
    if (rc != SQLITE_OK || file->pMethods == nullptr) {
        return rc;
    }
    // Every file of the engine here has the methods of the system's layer; ours wrap them.
    if (g_stops.realMethods == nullptr) {
        g_stops.realMethods = file->pMethods;
        g_stops.methods = *file->pMethods;
        g_stops.methods.xWrite = stopWrite;
        g_stops.methods.xTruncate = stopTruncate;
        g_stops.methods.xClose = stopClose;
    }
    if (file->pMethods != g_stops.realMethods) {
        return rc;
    }
    file->pMethods = &g_stops.methods;
    if (name != nullptr && QByteArray(name).startsWith(g_stops.prefix)) {
        g_stops.watched.insert(file);
    }
    return rc;
}

int stopDelete(sqlite3_vfs * /*vfs*/, const char *name, int syncDir)
{
    if (name != nullptr && QByteArray(name).startsWith(g_stops.prefix)) {
        g_stops.step();
    }
    return g_stops.real->xDelete(g_stops.real, name, syncDir);
}

// Makes every file the engine opens from now on go through the counting layer.
void watchWrites(const QString &path, int stopAt)
{
    g_stops.real = sqlite3_vfs_find(nullptr);
    g_stops.vfs = *g_stops.real;
    g_stops.vfs.zName = "write-stops";
    g_stops.vfs.xOpen = stopOpen;
    g_stops.vfs.xDelete = stopDelete;
    g_stops.prefix = QFile::encodeName(path);
    g_stops.stopAt = stopAt;
    g_stops.reached = 0;
    sqlite3_vfs_register(&g_stops.vfs, 1);
}

class StoppedStartTest : public testsupport::FrameTest {};

TEST_F(StoppedStartTest, AFirstStartStoppedAtAnyWriteLeavesTheContactDatabaseToOpen)
{
    const QString database = programPath(u"Contacts.mdb"_s);
    contactdb::CreateNewDatabase(database, fixedNow().date());
    const QString fresh = tempDir.filePath(u"fresh.mdb"_s);
    ASSERT_TRUE(QFile::copy(database, fresh));

    int stops = 0;
    for (int at = 0;; ++at) {
        SCOPED_TRACE(u"stopped at write %1"_s.arg(at).toStdString());
        for (const char *beside : {"", "-journal", "-wal", "-shm"}) {
            QFile::remove(database + QLatin1String(beside));
        }
        ASSERT_TRUE(QFile::copy(fresh, database));
        const int first = testsupport::runInChild([&] {
            watchWrites(database, at);
            start();
            Module1::Shutdown();
            flush();
        });
        if (first == 0) {
            break;
        }
        ASSERT_EQ(first, -SIGTERM);
        ++stops;

        // The next start: the contacts window shows the database, and nothing is said.
        const int next = testsupport::runInChild([&] {
            start();
            EXPECT_EQ(frmDocument::instance().Data1Caption(), database);
            frmDocument::instance().Data1()->MoveFirst();
            EXPECT_EQ(frmDocument::instance().txtLast()->text(), u"Doe"_s);
            Module1::Shutdown();
            flush();
            dialogs.verify();
        });
        EXPECT_EQ(next, 0);
        EXPECT_FALSE(QFileInfo::exists(database + u"-journal"_s));
        data::Database db;
        db.open(database);
        QSqlQuery check = db.run(u"PRAGMA integrity_check"_s);
        ASSERT_TRUE(check.next());
        EXPECT_EQ(check.value(0).toString(), u"ok"_s);
    }
    // The start writes to the database (its log is switched on and off).
    EXPECT_GT(stops, 0);
}

} // namespace
