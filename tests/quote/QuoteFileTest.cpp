// A quote's file: what a load or a save that fails leaves alone, and what the windows hear.

#include "quote/QuoteFile.h"
#include "components/spread/Sheet.h"
#include "tests/support/ChildProcess.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(QuoteFileTest, OnlyAWriteOrALoadThatHappenedChangesTheQuote)
{
    QTemporaryDir dir;
    auto sheet = std::make_shared<spread::Sheet>(26, 100);
    QuoteFile quote(sheet);
    QSignalSpy changed(&quote, &QuoteFile::changedChanged);
    QSignalSpy saved(&quote, &QuoteFile::saved);
    sheet->setText(1, 1, u"Widget"_s);
    quote.setChanged(true);
    quote.setChanged(true);
    EXPECT_EQ(changed.count(), 1);

    // Untitled: a plain save has nowhere to write.
    EXPECT_EQ(quote.save().number, 64);
    EXPECT_TRUE(quote.isChanged());

    // A write the system refuses keeps the quote untitled and changed, and is not announced.
    const QString path = dir.filePath(u"Smith.VTS"_s);
    testsupport::runWithFileSizeLimit(64, [&] {
        const FileResult failed = quote.saveAs(path);
        EXPECT_EQ(failed.outcome, FileResult::Outcome::Failed);
        EXPECT_EQ(failed.number, 75);
        EXPECT_TRUE(failed.reason.contains(u"File too large"_s)) << failed.reason.toStdString();
        EXPECT_TRUE(quote.isUntitled());
        EXPECT_TRUE(quote.isChanged());
        EXPECT_EQ(saved.count(), 0);
    });

    ASSERT_TRUE(quote.saveAs(path).ok());
    EXPECT_EQ(quote.path(), path);
    EXPECT_FALSE(quote.isChanged());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), path);
    EXPECT_EQ(changed.count(), 2);

    // A file that does not load leaves the sheet and the file as they were.
    QuoteFile other(std::make_shared<spread::Sheet>(26, 100));
    other.sheet()->setText(1, 1, u"Mine"_s);
    const FileResult missing = other.load(dir.filePath(u"Gone.VTS"_s));
    EXPECT_EQ(missing.outcome, FileResult::Outcome::Failed);
    EXPECT_EQ(missing.number, 53);
    EXPECT_EQ(other.sheet()->text(1, 1), u"Mine"_s);
    EXPECT_TRUE(other.isUntitled());
    ASSERT_TRUE(other.load(path).ok());
    EXPECT_EQ(other.sheet()->text(1, 1), u"Widget"_s);
    EXPECT_EQ(other.path(), path);
}

} // namespace
