// Whether a sheet file still holds what was read from it, and the save that never writes over
// what another writer saved in between: across two real processes too.

#include "components/spread/SheetFileStamp.h"
#include "components/spread/Sheet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/InventoryFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;
using spread::GuardedSave;
using spread::Sheet;
using spread::SheetFileStamp;

namespace {

class SheetFileStampTest : public testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // An inventory of `records` rows whose first part number is `first`.
    static std::unique_ptr<Sheet> list(const QString &first, int records = 5)
    {
        auto s = std::make_unique<Sheet>(18, 0);
        testsupport::fillInventory(*s, records);
        s->setText(2, 1, first);
        return s;
    }
    static QString firstPart(const QString &file)
    {
        Sheet s;
        return s.loadFromFile(file) ? s.text(2, 1) : u"<unreadable>"_s;
    }
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Sets the file's modification time back by a day, as a copy that keeps times does.
    static void ageFile(const QString &file)
    {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 86400, st.st_mtim.tv_nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    }

    QTemporaryDir m_dir;
};

TEST_F(SheetFileStampTest, TellsAChangedContentFromATouchOrACopyBack)
{
    const QString file = path(u"Stock.VSF"_s);
    ASSERT_TRUE(list(u"A-1"_s)->saveToFile(file));
    Sheet read;
    SheetFileStamp stamp;
    ASSERT_TRUE(spread::loadSheetWithStamp(read, file, &stamp));
    EXPECT_TRUE(stamp.stillDescribes(file));

    // Written again with the same content (a new file under the name, another time): the same.
    ASSERT_TRUE(list(u"A-1"_s)->saveToFile(file));
    ageFile(file);
    EXPECT_NE(SheetFileStamp::of(file).file, stamp.file);
    EXPECT_TRUE(stamp.stillDescribes(file));

    // Another content: changed. Also one of the same size written in place by a tool that then
    // puts the old time back.
    ASSERT_TRUE(list(u"A-2"_s)->saveToFile(file));
    EXPECT_FALSE(stamp.stillDescribes(file));
    ASSERT_TRUE(list(u"A-1"_s)->saveToFile(file));
    const SheetFileStamp again = SheetFileStamp::of(file);
    ASSERT_TRUE(list(u"A-3"_s)->saveToFile(path(u"other.VSF"_s)));
    QFile other(path(u"other.VSF"_s));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    const QByteArray bytes = other.readAll();
    other.close();
    ASSERT_EQ(bytes.size(), again.file.size);
    QFile inPlace(file);
    ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite));
    ASSERT_EQ(inPlace.write(bytes), bytes.size());
    inPlace.close();
    const timespec times[2] = {
        {0, UTIME_OMIT},
        {time_t(again.file.modifiedNs / 1000000000), long(again.file.modifiedNs % 1000000000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    EXPECT_EQ(SheetFileStamp::of(file).file.modifiedNs, again.file.modifiedNs);
    EXPECT_FALSE(again.stillDescribes(file));

    // Gone: changed. Not there when looked at, and there now: changed.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(stamp.stillDescribes(file));
    const SheetFileStamp none = SheetFileStamp::of(file);
    EXPECT_TRUE(none.stillDescribes(file));
    ASSERT_TRUE(list(u"A-1"_s)->saveToFile(file));
    EXPECT_FALSE(none.stillDescribes(file));
}

TEST_F(SheetFileStampTest, SavesOnlyOverWhatWasRead)
{
    const QString file = path(u"Stock.VSF"_s);
    ASSERT_TRUE(list(u"A-1"_s)->saveToFile(file));
    const SheetFileStamp read = SheetFileStamp::of(file);

    // Another writer saves first: this save writes nothing and says so.
    ASSERT_TRUE(list(u"THEIRS"_s)->saveToFile(file));
    SheetFileStamp written;
    QString error;
    EXPECT_EQ(spread::saveSheetUnlessChanged(*list(u"MINE"_s), file, &read, &written, &error),
              GuardedSave::ChangedOnDisk);
    EXPECT_EQ(firstPart(file), u"THEIRS"_s);
    EXPECT_EQ(entries(), QStringList{u"Stock.VSF"_s});

    // Saved over what is there now, and then again over what it wrote.
    const SheetFileStamp theirs = SheetFileStamp::of(file);
    ASSERT_EQ(spread::saveSheetUnlessChanged(*list(u"MINE"_s), file, &theirs, &written, &error),
              GuardedSave::Saved)
        << error.toStdString();
    EXPECT_EQ(firstPart(file), u"MINE"_s);
    EXPECT_EQ(written, SheetFileStamp::of(file));
    const SheetFileStamp mine = written;
    ASSERT_EQ(spread::saveSheetUnlessChanged(*list(u"MINE 2"_s), file, &mine, &written, &error),
              GuardedSave::Saved);
    // Without a reading: over whatever the file holds.
    ASSERT_EQ(spread::saveSheetUnlessChanged(*list(u"OVER"_s), file, nullptr, &written, &error),
              GuardedSave::Saved);
    EXPECT_EQ(firstPart(file), u"OVER"_s);
    EXPECT_EQ(entries(), QStringList{u"Stock.VSF"_s});
}

TEST_F(SheetFileStampTest, AFullDiskLeavesTheFileAndNoLeftovers)
{
    const QString file = path(u"Stock.VSF"_s);
    ASSERT_TRUE(list(u"A-1"_s, 5)->saveToFile(file));
    const SheetFileStamp read = SheetFileStamp::of(file);
    const auto big = list(u"BIG"_s, 3000);
    testsupport::runWithFileSizeLimit(4096, [&] {
        SheetFileStamp written;
        QString error;
        EXPECT_EQ(spread::saveSheetUnlessChanged(*big, file, &read, &written, &error), GuardedSave::Failed);
        EXPECT_TRUE(error.contains(u"File too large"_s)) << error.toStdString();
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
    });
    EXPECT_EQ(firstPart(file), u"A-1"_s);
    EXPECT_TRUE(read.stillDescribes(file));
    EXPECT_EQ(entries(), QStringList{u"Stock.VSF"_s});
}

// Two programs that read the same version save at the same moment: one saves, the other is told,
// every time. Nothing is lost and nothing half-written is left.
TEST_F(SheetFileStampTest, OfTwoProcessesSavingOverOneReadingOneWins)
{
    const QString file = path(u"Stock.VSF"_s);
    const auto parentSheet = list(u"PARENT"_s, 400);
    const auto childSheet = list(u"CHILD"_s, 400);
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(list(u"START"_s)->saveToFile(file));
        const SheetFileStamp read = SheetFileStamp::of(file);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char go = 0;
            ::close(pipeFds[1]);
            const bool started = ::read(pipeFds[0], &go, 1) == 1;
            SheetFileStamp written;
            const GuardedSave saved = spread::saveSheetUnlessChanged(*childSheet, file, &read, &written);
            ::_exit(!started                              ? 3
                    : saved == GuardedSave::Saved         ? 0
                    : saved == GuardedSave::ChangedOnDisk ? 1
                                                          : 2);
        }
        ::close(pipeFds[0]);
        ASSERT_EQ(::write(pipeFds[1], "g", 1), 1);
        ::close(pipeFds[1]);
        SheetFileStamp written;
        const GuardedSave mine = spread::saveSheetUnlessChanged(*parentSheet, file, &read, &written);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        const int theirs = WEXITSTATUS(status);
        ASSERT_TRUE(theirs == 0 || theirs == 1) << "the other process's save failed: " << theirs;
        ASSERT_NE(mine, GuardedSave::Failed);
        // Exactly one of the two saved, and the file is the winner's.
        EXPECT_NE(mine == GuardedSave::Saved, theirs == 0) << "round " << round;
        EXPECT_EQ(firstPart(file), mine == GuardedSave::Saved ? u"PARENT"_s : u"CHILD"_s)
            << "round " << round;
        EXPECT_EQ(entries(), QStringList{u"Stock.VSF"_s});
    }
}

} // namespace
