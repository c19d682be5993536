/*
 * Tests readRegularFile and openRegularFile, which accept only a regular file, reached directly or
 * through a link, and report why anything else was refused. The temporary folder holds a 13-byte
 * file, a named pipe, a folder, a link to /dev/zero and a link to the file. Each case checks the
 * status, the reason text and the bytes read. It then checks that openRegularFile, which takes no
 * size limit, gives the same status, except Ok where the read was too large, and leaves the file
 * open only on Ok.
 */
#include "components/files/FileReading.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using files::ReadStatus;

namespace {

TEST(FileReadingTest, OnlyRegularFilesWithinTheLimitAreRead)
{
    QTemporaryDir dir;
    const auto path = [&](const QString &name) { return dir.filePath(name); };
    {
        QFile f(path(u"letter.rtf"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 hello}");
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"pipe.rtf"_s)).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.rtf"_s));
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, path(u"zero.rtf"_s)));
    ASSERT_TRUE(QFile::link(path(u"letter.rtf"_s), path(u"link.rtf"_s)));
    const struct {
        const char16_t *name;
        qint64 limit;
        ReadStatus status;
        const char *reason;
    } cases[] = {
        {u"letter.rtf", 13, ReadStatus::Ok, ""},
        {u"link.rtf", 100, ReadStatus::Ok, ""},
        {u"letter.rtf", 12, ReadStatus::TooLarge, "File too large"},
        {u"missing.rtf", 100, ReadStatus::Missing, "No such file or directory"},
        {u"letter.rtf/inside", 100, ReadStatus::Missing, "Not a directory"},
        {u"pipe.rtf", 100, ReadStatus::NotRegular, "Is a named pipe, not a file"},
        {u"folder.rtf", 100, ReadStatus::NotRegular, "Is a directory"},
        {u"zero.rtf", 100, ReadStatus::NotRegular, "Is a device, not a file"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        const files::ReadResult r = files::readRegularFile(path(name), c.limit);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(r.bytes, c.status == ReadStatus::Ok ? QByteArray("{\\rtf1 hello}") : QByteArray());

        QFile file;
        QString reason;
        const ReadStatus opened = files::openRegularFile(file, path(name), &reason);
        // With no limit to exceed, a case that was TooLarge for reading opens Ok.
        EXPECT_EQ(opened, c.status == ReadStatus::TooLarge ? ReadStatus::Ok : c.status);
        EXPECT_EQ(file.isOpen(), opened == ReadStatus::Ok);
    }
}

} // namespace
