#include "components/files/FileWriting.h"
#include "tests/support/ChildProcess.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

class FileWritingTest : public testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray content(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void put(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Every entry of the folder, hidden ones included: nothing is left behind by a write.
    QStringList entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static mode_t modeOf(const QString &p)
    {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_mode & 07777;
    }

    QTemporaryDir m_dir;
};

TEST_F(FileWritingTest, ReplacesWholeFilesKeepingPermissionsAndLinks)
{
    const mode_t mask = ::umask(022);
    QString reason;
    ASSERT_TRUE(files::writeFileAtomically(path(u"new.rtf"_s), "{\\rtf1 new}", &reason))
        << reason.toStdString();
    EXPECT_EQ(content(u"new.rtf"_s), "{\\rtf1 new}");
    EXPECT_EQ(modeOf(path(u"new.rtf"_s)), mode_t(0644));
    ::umask(mask);

    put(u"old.VTS"_s, QByteArray(5000, 'x'));
    ASSERT_EQ(::chmod(QFile::encodeName(path(u"old.VTS"_s)).constData(), 0640), 0);
    ASSERT_TRUE(files::writeFileAtomically(path(u"old.VTS"_s), "short"));
    EXPECT_EQ(content(u"old.VTS"_s), "short");
    EXPECT_EQ(modeOf(path(u"old.VTS"_s)), mode_t(0640));

    // A link stays a link; the file it names gets the content.
    ASSERT_TRUE(QFile::link(path(u"old.VTS"_s), path(u"link.VTS"_s)));
    ASSERT_TRUE(files::writeFileAtomically(path(u"link.VTS"_s), "through the link"));
    EXPECT_TRUE(QFileInfo(path(u"link.VTS"_s)).isSymLink());
    EXPECT_EQ(content(u"old.VTS"_s), "through the link");

    ASSERT_TRUE(files::writeFileAtomically(path(u"empty.ini"_s), QByteArrayView()));
    EXPECT_EQ(content(u"empty.ini"_s), QByteArray());
    EXPECT_EQ(entries(), (QStringList{u"empty.ini"_s, u"link.VTS"_s, u"new.rtf"_s, u"old.VTS"_s}));
}

// The files in `folder` that this process holds open and that were removed from it. Files of
// other folders the process holds (the test runner's, the sanitizers') are not counted.
QStringList openRemovedFiles(const QString &folder)
{
    QStringList removed;
    const QDir fds(u"/proc/self/fd"_s);
    const QString inside = QDir(folder).canonicalPath() + u'/';
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(inside) && target.endsWith(u" (deleted)"_s)) {
            removed.append(target);
        }
    }
    return removed;
}

TEST_F(FileWritingTest, ALargeFileReplacedIsLetGoOf)
{
    // Another folder's removed file, held open elsewhere in the process, is not the save's.
    QTemporaryDir elsewhere;
    QFile other(elsewhere.filePath(u"other.VSF"_s));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::remove(other.fileName()));

    // The old copy of a large file is closed after the rename, off the saving thread: it must not
    // stay open (and its blocks taken) after the save. A loaded machine may take its time to
    // close it; only a copy never closed fails.
    const QByteArray big(40 << 20, 'b');
    put(u"list.VSF"_s, big);
    const QByteArray bigger = big + "more";
    for (int round = 0; round < 2; ++round) {
        QString reason;
        ASSERT_TRUE(files::writeFileAtomically(
            path(u"list.VSF"_s), round == 0 ? QByteArrayView(bigger) : QByteArrayView("small"), &reason))
            << reason.toStdString();
    }
    EXPECT_EQ(content(u"list.VSF"_s), "small");
    EXPECT_EQ(entries(), QStringList{u"list.VSF"_s});
    QStringList held = openRemovedFiles(m_dir.path());
    const QDeadlineTimer deadline(30000);
    while (!held.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(10);
        held = openRemovedFiles(m_dir.path());
    }
    EXPECT_TRUE(held.isEmpty()) << held.join(u", "_s).toStdString();
}

TEST_F(FileWritingTest, RefusesWhatItMayNotReplace)
{
    put(u"plain"_s, "a file, not a folder");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"folder.VTS"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"pipe.rtf"_s)).constData(), 0600), 0);
    put(u"locked.VTS"_s, "keep me");
    ASSERT_EQ(::chmod(QFile::encodeName(path(u"locked.VTS"_s)).constData(), 0444), 0);
    const struct {
        const char16_t *name;
        const char *reason;
    } cases[] = {
        {u"folder.VTS", "Is a directory"},        {u"pipe.rtf", "Is a named pipe, not a file"},
        {u"plain/inside.VTS", "Not a directory"}, {u"missing/inside.VTS", "No such file or directory"},
        {u"locked.VTS", "Permission denied"},
    };
    const QStringList before = entries();
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        if (name == u"locked.VTS"_s && testsupport::writesIgnorePermissions()) {
            continue; // permissions do not stop a writer with every right
        }
        SCOPED_TRACE(name.toStdString());
        QString reason;
        EXPECT_FALSE(files::writeFileAtomically(path(name), "new"_ba, &reason));
        EXPECT_EQ(reason, QString::fromUtf8(c.reason));
    }
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(content(u"locked.VTS"_s), "keep me");
}

// On a full disk every way a write can fail leaves the old file whole and gives the system's
// reason: a file written in one small write, a large one, and a finished file put in place.
TEST_F(FileWritingTest, FailedWritesKeepTheOldFileAndSayWhy)
{
    put(u"quote.VTS"_s, "the old quote");
    const QStringList before = entries();
    testsupport::runWithFileSizeLimit(100, [&] {
        for (const qsizetype size : {qsizetype(101), qsizetype(1) << 20}) {
            QString reason;
            EXPECT_FALSE(files::writeFileAtomically(path(u"quote.VTS"_s), QByteArray(size, 'n'), &reason));
            EXPECT_EQ(reason, u"File too large"_s);
        }
        // A library's own writer stopped at the limit: why, and the target stays.
        QString reason;
        const QString partial = files::newFileBeside(path(u"quote.VTS"_s), &reason);
        ASSERT_FALSE(partial.isEmpty()) << reason.toStdString();
        QFile f(partial);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300, 'p'));
        f.close();
        EXPECT_EQ(QFileInfo(partial).size(), 100);
        EXPECT_EQ(files::whyWritesFail(partial), u"File too large"_s);
        EXPECT_EQ(QFileInfo(partial).size(), 100);
        ASSERT_TRUE(QFile::remove(partial));
    });
    EXPECT_EQ(content(u"quote.VTS"_s), "the old quote");
    EXPECT_EQ(entries(), before);

    // Without a limit the same steps succeed.
    const QString finished = files::newFileBeside(path(u"quote.VTS"_s));
    ASSERT_FALSE(finished.isEmpty());
    QFile f(finished);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the new quote");
    f.close();
    EXPECT_EQ(files::whyWritesFail(finished), QString());
    QString reason;
    ASSERT_TRUE(files::commitFinishedFile(finished, path(u"quote.VTS"_s), &reason)) << reason.toStdString();
    EXPECT_EQ(content(u"quote.VTS"_s), "the new quote");
    EXPECT_EQ(entries(), before);
}

TEST_F(FileWritingTest, TemporaryFilesOfStoppedWritesGoWhenTheFolderIsNextWritten)
{
    const QDateTime twoHoursAgo = QDateTime::currentDateTime().addSecs(-7200);
    const auto old = [&](const QString &name) {
        put(name, QByteArray(4096, 'x'));
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(twoHoursAgo, QFileDevice::FileModificationTime));
    };
    // Left by writes that were killed: a list's and new databases' with their journal or log.
    old(u".VDemo.VSF.k3j9x2ab.tmp"_s);
    old(u".Contacts.mdb.x7q.tmp"_s);
    old(u".Contacts.mdb.x7q.tmp-journal"_s);
    old(u".Sales.mdb.y8r.tmp"_s);
    old(u".Sales.mdb.y8r.tmp-wal"_s);
    old(u".Sales.mdb.y8r.tmp-shm"_s);
    // A write going on now, one another program holds open, and files that are not ours.
    put(u".Price.VSF.a1b2.tmp"_s, "being written");
    old(u".Held.VSF.c3d4.tmp"_s);
    QFile held(path(u".Held.VSF.c3d4.tmp"_s));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    old(u"notes.tmp"_s);
    old(u".profile.tmp"_s);

    ASSERT_TRUE(files::writeFileAtomically(path(u"quote.VTS"_s), "quote"));
    EXPECT_EQ(entries(), (QStringList{u".Held.VSF.c3d4.tmp"_s, u".Price.VSF.a1b2.tmp"_s, u".profile.tmp"_s,
                                      u"notes.tmp"_s, u"quote.VTS"_s}));
}

// A write killed half way leaves its new file, which goes at the next look however young it is; a
// write still going on in another program keeps its own and puts it in place afterwards.
TEST_F(FileWritingTest, TheNewFileOfAKilledWriteGoesAtTheNextLook)
{
    put(u"Stock.VSF"_s, "old");
    EXPECT_EQ(testsupport::runInChild([&] {
                  files::AtomicFileWriter file;
                  ASSERT_TRUE(file.open(path(u"Stock.VSF"_s)));
                  ASSERT_TRUE(file.write("new, not yet", 12));
                  ::raise(SIGKILL);
              }),
              -SIGKILL);
    const QStringList killed = entries();
    ASSERT_EQ(killed.size(), 2) << killed.join(u' ').toStdString();
    files::removeStoppedWrites(m_dir.path());
    EXPECT_EQ(entries(), QStringList{u"Stock.VSF"_s});

    put(u".Stock.VSF.w-left.tmp"_s, "left by a kill");
    testsupport::ChildRun writing([&](testsupport::ChildRun &run) {
        files::AtomicFileWriter file;
        ASSERT_TRUE(file.open(path(u"Stock.VSF"_s)));
        ASSERT_TRUE(file.write("newest", 6));
        run.pause();
        EXPECT_TRUE(file.commit());
    });
    ASSERT_TRUE(writing.waitUntilPaused());
    ASSERT_EQ(entries().size(), 3) << entries().join(u' ').toStdString();
    files::removeStoppedWrites(m_dir.path());
    const QStringList left = entries();
    EXPECT_EQ(left.size(), 2) << left.join(u' ').toStdString();
    EXPECT_FALSE(left.contains(u".Stock.VSF.w-left.tmp"_s));
    writing.resume();
    EXPECT_EQ(writing.finish(), 0);
    EXPECT_EQ(entries(), QStringList{u"Stock.VSF"_s});
    EXPECT_EQ(content(u"Stock.VSF"_s), "newest");
}

} // namespace

namespace {

TEST_F(FileWritingTest, NewFilesNeverTakeTheNameOfAnother)
{
    QString reason;
    bool taken = true;
    ASSERT_TRUE(files::writeNewFileAtomically(path(u"In1.vpr"_s), "first", &reason, &taken))
        << reason.toStdString();
    EXPECT_FALSE(taken);
    EXPECT_EQ(content(u"In1.vpr"_s), "first");

    EXPECT_FALSE(files::writeNewFileAtomically(path(u"In1.vpr"_s), "second", &reason, &taken));
    EXPECT_TRUE(taken);
    EXPECT_EQ(content(u"In1.vpr"_s), "first");

    // A full disk leaves no file and no half-written one.
    testsupport::runWithFileSizeLimit(10, [&] {
        bool full = true;
        EXPECT_FALSE(files::writeNewFileAtomically(path(u"In2.vpr"_s), QByteArray(100, 'x'), &reason, &full));
        EXPECT_FALSE(full);
        EXPECT_EQ(reason, u"File too large"_s);
    });
    EXPECT_EQ(entries(), QStringList{u"In1.vpr"_s});
}

// Many new files written at once: each is whole, a name already taken keeps its file and says so,
// and on a full disk the files that fail leave nothing behind while the others stand.
TEST_F(FileWritingTest, ManyNewFilesAreWrittenAtOnceEachWholeOrNotAtAll)
{
    put(u"In3.vpr"_s, "older");
    std::vector<files::NewFile> batch;
    for (int i = 1; i <= 40; ++i) {
        batch.push_back({path(u"In%1.vpr"_s.arg(i)), QByteArray(qsizetype(i) * 10, char('a' + i % 26))});
    }
    EXPECT_FALSE(files::writeNewFilesAtomically(batch));
    QStringList expected;
    for (int i = 1; i <= 40; ++i) {
        const files::NewFile &file = batch[size_t(i - 1)];
        expected.append(u"In%1.vpr"_s.arg(i));
        EXPECT_EQ(file.written, i != 3) << i;
        EXPECT_EQ(file.taken, i == 3) << i;
        EXPECT_EQ(content(u"In%1.vpr"_s.arg(i)), i == 3 ? QByteArray("older") : file.bytes) << i;
    }
    expected.sort();
    EXPECT_EQ(entries(), expected);

    testsupport::runWithFileSizeLimit(100, [&] {
        std::vector<files::NewFile> more{{path(u"Small.vpr"_s), QByteArray(50, 's')},
                                         {path(u"Large.vpr"_s), QByteArray(500, 'l')}};
        EXPECT_FALSE(files::writeNewFilesAtomically(more));
        EXPECT_TRUE(more[0].written);
        EXPECT_FALSE(more[1].written);
        EXPECT_FALSE(more[1].taken);
        EXPECT_EQ(more[1].reason, u"File too large"_s);
    });
    EXPECT_EQ(content(u"Small.vpr"_s), QByteArray(50, 's'));
    expected.append(u"Small.vpr"_s);
    expected.sort();
    EXPECT_EQ(entries(), expected);
}

} // namespace
