#include "components/pages/PageFile.h"
#include "components/pages/PageBuilder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A two-page form with every kind of block, unusual characters included.
pages::PageDocument sampleDocument()
{
    pages::PageBuilder b;
    b.NewDocument();
    b.setFontSize(18);
    b.setFontBold(true);
    b.TextAt(2160, 0, u"Ünïcode & Sons | Ltd; \u20ac"_s);
    b.setFontSize(10);
    b.setFontBold(false);
    b.setCurrentX(250);
    b.setCurrentY(3000);
    b.setColumnWidths(u"1700|5130|1700|1700|"_s);
    b.setTableStyle({0, false, true, 1, {pages::Align::Left, pages::Align::Right}, {1}});
    b.setTableRows({{u"QTY"_s, u"DESCRIPTION"_s}, {u"2"_s, u"a|b;c"_s, u""_s}});
    b.setPageFooter(u"||Page 1 of 2"_s);
    b.NewPage();
    b.setPageHeader(u"left|centre|right"_s);
    b.setCurrentX(6480);
    b.setParagraphText(u"one\r\ntwo\r\n"_s);
    b.EndDocument();
    pages::PageDocument doc = *b.document();
    pages::PageSetup landscape;
    std::swap(landscape.paperWidth, landscape.paperHeight);
    doc.setSetup(landscape);
    return doc;
}

TEST(PageFile, ADocumentComesBackAsItWasSaved)
{
    QTemporaryDir dir;
    const pages::PageDocument doc = sampleDocument();
    const QString path = dir.filePath(u"In1.vpr"_s);
    QString reason;
    ASSERT_TRUE(pages::savePageFile(doc, path, &reason)) << reason.toStdString();
    const auto loaded = pages::loadPageFile(path, &reason);
    ASSERT_TRUE(loaded) << reason.toStdString();
    EXPECT_TRUE(*loaded == doc);

    // Read page by page, as held invoices print: the same paper and pages.
    const auto source = pages::PageFileSource::open(path, &reason);
    ASSERT_TRUE(source) << reason.toStdString();
    EXPECT_EQ(source->setup(), doc.setup());
    ASSERT_EQ(source->pageCount(), doc.pageCount());
    for (int p = 0; p < doc.pageCount(); ++p) {
        EXPECT_TRUE(source->page(p) == doc.page(p)) << p;
    }
    EXPECT_TRUE(source->page(doc.pageCount()) == pages::Page{});
    EXPECT_TRUE(source->page(-1) == pages::Page{});
}

// A page read from its file holds only what stands on its paper, drawn as the whole page is: a
// table running far past the page's foot (as a damaged or made-up file may hold) costs what the
// paper shows, and lines of text off the paper are left out.
TEST(PageFile, APageReadFromItsFileHoldsWhatItsPaperShows)
{
    pages::PageDocument doc;
    pages::Page &page = doc.addPage();
    pages::TableItem table;
    table.x = 250;
    table.y = 2000;
    table.widths = {1700, 5130};
    table.rowHeight = 40;
    table.headerRows = 1;
    table.boldRows = {3, 90000};
    table.fills = {{2, 1, qRgb(255, 255, 0)}, {90000, 1, qRgb(255, 255, 0)}};
    for (int r = 0; r < 100000; ++r) {
        table.rows.push_back({QString::number(r), u"Part %1"_s.arg(r)});
    }
    page.tables.push_back(std::move(table));
    page.texts = {{250, 300, u"INVOICE NO: 1042"_s, {}}, {250, 2'000'000, u"Far below"_s, {}}};
    page.footer = {{}, {}, u"Page 1 of 1"_s, {}};
    QTemporaryDir dir;
    const QString path = dir.filePath(u"In1.vpr"_s);
    ASSERT_TRUE(pages::savePageFile(doc, path));

    const auto source = pages::PageFileSource::open(path);
    ASSERT_TRUE(source);
    const pages::Page read = source->page(0);
    ASSERT_EQ(read.tables.size(), 1U);
    const auto &rows = read.tables[0].rows;
    EXPECT_EQ(rows.size(), 100000U);
    const auto held =
        std::count_if(rows.begin(), rows.end(), [](const QStringList &row) { return !row.isEmpty(); });
    const pages::PageSetup setup = doc.setup();
    EXPECT_LE(held, (setup.paperHeight - setup.marginTop - 2000) / 40 + 2);
    EXPECT_EQ(rows[100].join(u'|'), u"100|Part 100"_s);
    EXPECT_TRUE(pages::pageText(read).contains(u"INVOICE NO: 1042"_s));
    EXPECT_FALSE(pages::pageText(read).contains(u"Far below"_s));

    const auto drawn = [&setup](const pages::Page &p) {
        QImage image(612, 792, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(0.05, 0.05);
        pages::drawPage(painter, setup, p);
        return image;
    };
    EXPECT_TRUE(drawn(read) == drawn(doc.page(0)));
}

// The tags a file says of its document come back with it, and alone without its pages; a file
// written before page files had tags reads with none, and a name given twice is refused.
TEST(PageFile, TagsComeBackAndFilesWithoutThemStillRead)
{
    const pages::PageFileTags tags{{u"Invoice"_s, u"1042"_s},
                                   {u"Database"_s, u"/home/ann/Contacts \u00e9.mdb"_s}};
    const QByteArray bytes = pages::encodePages(sampleDocument(), tags);
    pages::PageFileTags read;
    const auto decoded = pages::decodePages(bytes, nullptr, &read);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == sampleDocument());
    EXPECT_EQ(read, tags);
    EXPECT_EQ(pages::decodePageTags(bytes), tags);

    QString reason;
    const QString old = testsupport::sourceFolder() + u"/tests/fixtures/pages/held-v1.vpr"_s;
    const auto document = pages::loadPageFile(old, &reason);
    ASSERT_TRUE(document) << reason.toStdString();
    EXPECT_TRUE(pages::pageText(document->page(0)).contains(u"INVOICE NO: 1042"_s));
    EXPECT_EQ(pages::loadPageFileTags(old), pages::PageFileTags{});

    // Read page by page, a file gives the same tags and pages.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"In1.vpr"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    for (const auto &[name, expected] : {std::pair{path, tags}, std::pair{old, pages::PageFileTags{}}}) {
        const auto source = pages::PageFileSource::open(name, &reason);
        ASSERT_TRUE(source) << reason.toStdString();
        EXPECT_EQ(source->tags(), expected);
        const auto whole = pages::loadPageFile(name);
        ASSERT_EQ(source->pageCount(), whole->pageCount());
        EXPECT_TRUE(source->page(0) == whole->page(0));
    }

    QByteArray twice = pages::encodePages(sampleDocument(), {{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}});
    twice[30] = 'a';
    EXPECT_FALSE(pages::decodePageTags(twice, &reason));
    EXPECT_EQ(reason, u"It is damaged: a tag in it is there twice"_s);
}

// Damaged or foreign bytes are refused with a reason, never read past their end: every shorter
// prefix of a good file, and files changed in the places a crafted file would change.
TEST(PageFile, DamagedAndForeignFilesAreRefused)
{
    const QByteArray good = pages::encodePages(sampleDocument());
    QString reason;
    for (qsizetype n = 0; n < good.size(); ++n) {
        ASSERT_FALSE(pages::decodePages(good.first(n), &reason)) << n;
        EXPECT_FALSE(reason.isEmpty());
    }
    const auto patched = [&good](qsizetype at, const QByteArray &bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const struct {
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {QByteArray("{\\rtf1 hello}"), u"It is not a Varnol page file"_s},
        {patched(8, QByteArray("\x03\x00", 2)), u"It was written by a newer version of Varnol"_s},
        {patched(8, QByteArray("\x00\x00", 2)), u"It is damaged: its version is not known"_s},
        {patched(12, QByteArray("\x41\x00\x00\x00", 4)), u"It is damaged: it holds too many tags"_s},
        {patched(16, QByteArray("\x00\x00\x00\x00", 4)), u"It is damaged: its paper width is out of range"_s},
        {patched(40, QByteArray("\xff\xff\xff\x7f", 4)), u"It is damaged: it holds too many pages"_s},
        {good + "x", u"It is damaged: something follows its end"_s},
        // Its last page cut short: the pages before it are sound.
        {good.first(good.size() - 6), u"It is damaged: the file ends too early"_s},
    };
    // Read page by page, a file is refused whole before any page is given out, for the same reason.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"In1.vpr"_s);
    for (const auto &c : cases) {
        EXPECT_FALSE(pages::decodePages(c.bytes, &reason));
        EXPECT_EQ(reason, c.reason);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        QString opened;
        EXPECT_FALSE(pages::PageFileSource::open(path, &opened));
        EXPECT_EQ(opened, c.reason);
    }
}

// A table reaching past the coordinates a page holds, by its rows or by its columns, is refused;
// the largest that fits is read.
TEST(PageFile, TablesLargerThanAnyPageAreRefused)
{
    const auto withTable = [](int rows, int rowHeight, std::vector<int> widths) {
        pages::TableItem table;
        table.rows.assign(size_t(rows), QStringList{u"1"_s});
        table.rowHeight = rowHeight;
        table.widths = std::move(widths);
        pages::PageDocument doc;
        doc.addPage().tables.push_back(std::move(table));
        return doc;
    };
    const struct {
        const char *name;
        pages::PageDocument doc;
        bool read;
    } cases[] = {
        {"tall", withTable(300, 10'000'000, {1000}), false},
        {"just too tall", withTable(2, 5'000'001, {1000}), false},
        {"wide", withTable(2, 400, std::vector<int>(300, 10'000'000)), false},
        {"as tall as it may be", withTable(2, 5'000'000, {1000}), true},
        {"as wide as it may be", withTable(2, 400, {5'000'000, 5'000'000}), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        const auto read = pages::decodePages(pages::encodePages(c.doc), &reason);
        EXPECT_EQ(read.has_value(), c.read);
        if (!c.read) {
            EXPECT_EQ(reason, u"It is damaged: a table in it is larger than any page"_s);
        }
    }
}

// A full disk leaves the file that was there as it was; a pipe under the name is refused unread.
TEST(PageFile, AFailedSaveKeepsTheOldFileAndAPipeIsNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"In1.vpr"_s);
    pages::PageDocument small;
    small.addPage().texts.push_back({0, 0, u"old"_s, {}});
    ASSERT_TRUE(pages::savePageFile(small, path));
    const QByteArray before = pages::encodePages(small);

    testsupport::runWithFileSizeLimit(before.size() + 16, [&] {
        QString reason;
        EXPECT_FALSE(pages::savePageFile(sampleDocument(), path, &reason));
        EXPECT_EQ(reason, u"File too large"_s);
    });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const QString pipe = dir.filePath(u"In2.vpr"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString reason;
    EXPECT_FALSE(pages::loadPageFile(pipe, &reason));
    EXPECT_FALSE(reason.isEmpty());
}

} // namespace
