#include "components/spread/SheetFile.h"
#include "components/basic/Checkpoints.h"
#include "components/spread/ChunkMemory.h"
#include "components/spread/Sheet.h"
#include "components/spread/SheetData.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/InventoryFixture.h"
#include "tests/support/SheetSamples.h"
#include "tests/support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <bit>
#include <cstring>
#include <functional>
#include <new>
#include <thread>

#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using spread::CellRange;
using spread::CellType;
using spread::Sheet;

namespace {

void expectSameSheet(const Sheet &a, const Sheet &b)
{
    ASSERT_EQ(a.maxCols(), b.maxCols());
    ASSERT_EQ(a.maxRows(), b.maxRows());
    for (int c = 0; c <= a.maxCols(); ++c) {
        EXPECT_EQ(a.columnWidth(c), b.columnWidth(c)) << c;
        EXPECT_EQ(a.columnHidden(c), b.columnHidden(c)) << c;
        for (int r = 0; r <= a.maxRows(); ++r) {
            SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
            EXPECT_EQ(a.text(c, r), b.text(c, r));
            EXPECT_EQ(a.formula(c, r), b.formula(c, r));
            EXPECT_EQ(a.cellType(c, r), b.cellType(c, r));
            EXPECT_EQ(a.textSettings(c, r), b.textSettings(c, r));
            EXPECT_EQ(a.floatSettings(c, r), b.floatSettings(c, r));
            EXPECT_EQ(a.integerSettings(c, r), b.integerSettings(c, r));
            EXPECT_EQ(a.hAlign(c, r), b.hAlign(c, r));
            EXPECT_EQ(a.backColor(c, r), b.backColor(c, r));
        }
    }
}

// A quote-like sheet with a bit of everything a sheet file must keep.
void fillQuote(Sheet &s)
{
    testsupport::fillQuote(s);
    s.setColumnWidth(3, 31.25);
    s.setText(3, 9, QString(3000, u'x') + QChar(0x263A));
}

// A sheet file written byte by byte, as docs/sheet-file-format.md lays it out: every cell in the
// default format, cells added column by column, rows ascending.
class CraftedSheet {
public:
    CraftedSheet(quint32 maxCols, quint32 maxRows) : m_maxCols(maxCols), m_maxRows(maxRows) {}

    void addFormula(quint32 col, quint32 row, const QString &text)
    {
        m_formulaCount++;
        varint(m_formulas, col);
        varint(m_formulas, row);
        varint(m_formulas, quint32(text.size()));
        for (QChar c : text) {
            fixed(m_formulas, quint16(c.unicode()));
        }
    }
    void addNumber(int col, int row, double value)
    {
        cell(col, row, 1);
        fixed(m_cells.back().bytes, std::bit_cast<quint64>(value));
    }
    void addFormulaCell(int col, int row, quint32 formula)
    {
        cell(col, row, 3);
        varint(m_cells.back().bytes, formula);
    }

    QByteArray bytes() const
    {
        QByteArray body;
        fixed(body, m_maxCols);
        fixed(body, m_maxRows);
        varint(body, 1); // column widths: the row headers' only
        varint(body, 0);
        fixed(body, std::bit_cast<quint64>(4.5));
        body.append('\0');
        varint(body, 1); // one format, the default
        body.append(defaultFormat());
        varint(body, m_formulaCount);
        body.append(m_formulas);
        varint(body, quint32(m_cells.size()));
        for (const Column &c : m_cells) {
            varint(body, quint32(c.col));
            varint(body, c.count);
            body.append(c.bytes);
        }
        QByteArray file("VNSHEET\x1A", 8);
        fixed(file, spread::detail::kSheetFileVersion);
        fixed(file, quint32(0));
        fixed(file, quint64(body.size()));
        file.append(body);
        fixed(file, spread::detail::sheetFileChecksum(body.constData(), body.size()));
        return file;
    }

private:
    struct Column {
        int col;
        quint32 count = 0;
        int lastRow = -1;
        QByteArray bytes;
    };

    template <typename T> static void fixed(QByteArray &out, T v)
    {
        const T le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char *>(&le), sizeof le);
    }
    static void varint(QByteArray &out, quint32 v)
    {
        do {
            out.append(char((v & 0x7F) | (v > 0x7F ? 0x80 : 0)));
            v >>= 7;
        } while (v);
    }
    static QByteArray defaultFormat()
    {
        QByteArray f;
        f.append('\1').append('\0');
        fixed(f, quint32(spread::kWhite));
        fixed(f, qint32(0));
        fixed(f, qint32(1));
        f.append('\0').append('\0');
        fixed(f, qint32(0));
        fixed(f, qint32(2));
        fixed(f, std::bit_cast<quint64>(-99999999999.0));
        fixed(f, std::bit_cast<quint64>(99999999999.0));
        f.append('\0');
        fixed(f, quint16(u'$'));
        fixed(f, quint16(u'.'));
        fixed(f, quint16(u','));
        f.append('\0');
        fixed(f, qint64(-99999999));
        fixed(f, qint64(99999999));
        return f;
    }
    void cell(int col, int row, quint8 kind)
    {
        if (m_cells.empty() || m_cells.back().col != col) {
            m_cells.push_back(Column{col, 0, -1, {}});
        }
        Column &c = m_cells.back();
        varint(c.bytes, quint32(row - c.lastRow - 1));
        c.bytes.append(char(kind)).append('\0');
        c.lastRow = row;
        ++c.count;
    }

    quint32 m_maxCols;
    quint32 m_maxRows;
    quint32 m_formulaCount = 0;
    QByteArray m_formulas;
    std::vector<Column> m_cells;
};

// Bytes the process holds on its heap.
qint64 heapInUse()
{
    const auto chunks = qint64(spread::detail::chunkmemory::stats().inUse);
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes()) + chunks;
#else
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks) + qint64(m.hblkhd) + qint64(spread::detail::TextPool::pagesInUse()) + chunks;
#endif
}

// Runs `work` in a child process that may use `cpuSeconds` of processor time; true when it
// finished and returned true. A hang ends at the limit instead of holding up the test run.
bool finishesWithin(int cpuSeconds, const std::function<bool()> &work)
{
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{rlim_t(cpuSeconds), rlim_t(cpuSeconds)};
        setrlimit(RLIMIT_CPU, &limit);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SheetFileTest : public testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes `bytes` as the file `name` of the test's folder; its path.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile out(path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size());
        return path(name);
    }
    QTemporaryDir m_dir;
};

// A sheet made with the same calls is written with the same bytes as always, and a file loaded and
// saved again, nothing changed, comes back byte for byte.
TEST_F(SheetFileTest, FilesKeepTheirBytes)
{
    const auto bytesOf = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const testsupport::SheetSample &sample : testsupport::sheetSamples()) {
        SCOPED_TRACE(sample.fileName.toStdString());
        const QString fixture = testsupport::sourceFolder() + u"/tests/fixtures/sheet/"_s + sample.fileName;
        const QByteArray expected = bytesOf(fixture);
        ASSERT_FALSE(expected.isEmpty());
        Sheet built(4, 4);
        sample.build(built);
        ASSERT_TRUE(built.saveToFile(path(u"built"_s)));
        EXPECT_TRUE(bytesOf(path(u"built"_s)) == expected);
        Sheet loaded;
        QString error;
        ASSERT_TRUE(loaded.loadFromFile(fixture, &error)) << error.toStdString();
        ASSERT_TRUE(loaded.saveToFile(path(u"again"_s)));
        EXPECT_TRUE(bytesOf(path(u"again"_s)) == expected);
    }
}

TEST_F(SheetFileTest, RoundTripKeepsTheWholeSheet)
{
    Sheet saved;
    fillQuote(saved);
    QString error;
    ASSERT_TRUE(saved.saveToFile(path(u"quote.VTS"_s), &error)) << error.toStdString();

    Sheet loaded(3, 3);
    loaded.setText(1, 1, u"old"_s);
    ASSERT_TRUE(loaded.loadFromFile(path(u"quote.VTS"_s), &error)) << error.toStdString();
    expectSameSheet(saved, loaded);
    EXPECT_TRUE(loaded.text(20, 7).startsWith(u'$'));
    EXPECT_EQ(loaded.text(20, 9), spread::kFormulaError);

    // Saving the loaded sheet gives the same bytes again.
    ASSERT_TRUE(loaded.saveToFile(path(u"again.VTS"_s)));
    QFile a(path(u"quote.VTS"_s));
    QFile b(path(u"again.VTS"_s));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    // The formulas still compute after the load.
    const QString total = loaded.text(20, 7);
    loaded.setText(19, 1, u"100"_s);
    EXPECT_NE(loaded.text(20, 1), saved.text(20, 1));
    EXPECT_NE(loaded.text(20, 7), total);
}

TEST_F(SheetFileTest, InventoryFileComesBackWhole)
{
    QString error;
    ASSERT_TRUE(testsupport::writeInventoryFile(path(u"Stock.VSF"_s), 120, 5, &error)) << error.toStdString();
    Sheet expected;
    testsupport::fillInventory(expected, 120, 5);
    Sheet loaded;
    ASSERT_TRUE(loaded.loadFromFile(path(u"Stock.VSF"_s), &error)) << error.toStdString();
    expectSameSheet(expected, loaded);
    EXPECT_EQ(loaded.lastDataRow(), 120);
    EXPECT_EQ(loaded.text(18, 0), u"RetailPrice"_s);
    for (int r = 1; r <= 120; ++r) {
        const bool zero = loaded.number(10, r) <= 0;
        EXPECT_EQ(loaded.backColor(10, r), zero ? testsupport::kZeroStockPink : spread::kWhite);
    }
}

// The row-header column has a default of its own: every width it can have comes back, the other
// columns' default included.
TEST_F(SheetFileTest, RowHeaderWidthComesBackWhateverItIs)
{
    for (const double width : {4.5, 8.0, 12.0}) {
        Sheet s(4, 4);
        s.setColumnWidth(0, width);
        ASSERT_TRUE(s.saveToFile(path(u"widths.VSF"_s)));
        Sheet loaded(2, 2);
        ASSERT_TRUE(loaded.loadFromFile(path(u"widths.VSF"_s)));
        EXPECT_EQ(loaded.columnWidth(0), width);
        EXPECT_EQ(loaded.columnWidth(1), 8.0);
    }
}

TEST_F(SheetFileTest, RefusedFilesLeaveTheSheetAsItWas)
{
    Sheet good;
    testsupport::fillInventory(good, 4, 2);
    ASSERT_TRUE(good.saveToFile(path(u"good.VSF"_s)));
    QFile f(path(u"good.VSF"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();

    QByteArray newer = bytes;
    qToLittleEndian<quint32>(3, newer.data() + 8);
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"foreign", QByteArray("{\\rtf1\\ansi Dear customer,\\par}")},
        {"truncated", bytes.left(bytes.size() / 2)},
        {"header only", bytes.left(24)},
        {"damaged", QByteArray(bytes).replace(100, 1, "\x7f")},
        {"newer version", newer},
        {"extra bytes", bytes + "x"},
    };
    for (const auto &[name, content] : cases) {
        SCOPED_TRACE(name);
        write(u"bad.VSF"_s, content);
        Sheet s;
        fillQuote(s);
        Sheet before;
        fillQuote(before);
        QString error;
        EXPECT_FALSE(s.loadFromFile(path(u"bad.VSF"_s), &error));
        EXPECT_FALSE(error.isEmpty());
        expectSameSheet(before, s);
    }
    QString error;
    Sheet s(2, 2);
    EXPECT_FALSE(s.loadFromFile(path(u"missing.VSF"_s), &error));
    EXPECT_TRUE(error.contains(u"missing.VSF"_s));
    write(u"bad.VSF"_s, newer);
    EXPECT_FALSE(s.loadFromFile(path(u"bad.VSF"_s), &error));
    EXPECT_TRUE(error.contains(u"version 3"_s)) << error.toStdString();
}

TEST_F(SheetFileTest, SaveFailsCleanlyAndReplacesFilesWhole)
{
    QFile plain(path(u"plain"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    Sheet s;
    testsupport::fillInventory(s, 3, 1);
    QString error;
    EXPECT_FALSE(s.saveToFile(path(u"plain/inside.VSF"_s), &error));
    EXPECT_FALSE(error.isEmpty());

    // Over an existing, longer file: the new sheet replaces it whole.
    Sheet big;
    testsupport::fillInventory(big, 50, 1);
    ASSERT_TRUE(big.saveToFile(path(u"stock.VSF"_s)));
    ASSERT_TRUE(s.saveToFile(path(u"stock.VSF"_s)));
    Sheet loaded;
    ASSERT_TRUE(loaded.loadFromFile(path(u"stock.VSF"_s), &error)) << error.toStdString();
    expectSameSheet(s, loaded);
}

// A save onto a full disk fails with the system's reason and leaves the old file as it was, for
// a small file (written in one go) as for a large one.
TEST_F(SheetFileTest, SaveOntoAFullDiskKeepsTheOldFileAndSaysWhy)
{
    Sheet old;
    testsupport::fillInventory(old, 40, 2);
    ASSERT_TRUE(old.saveToFile(path(u"stock.VSF"_s)));
    const QByteArray oldBytes = [&] {
        QFile f(path(u"stock.VSF"_s));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    constexpr qint64 limit = 512;
    for (const int rows : {2, 400}) {
        SCOPED_TRACE(rows);
        Sheet s;
        testsupport::fillInventory(s, rows, 3);
        ASSERT_TRUE(s.saveToFile(path(u"probe.VSF"_s)));
        ASSERT_GT(QFileInfo(path(u"probe.VSF"_s)).size(), limit);
        ASSERT_TRUE(QFile::remove(path(u"probe.VSF"_s)));
        testsupport::runWithFileSizeLimit(limit, [&] {
            QString error;
            EXPECT_FALSE(s.saveToFile(path(u"stock.VSF"_s), &error));
            EXPECT_TRUE(error.contains(u"File too large"_s)) << error.toStdString();
        });
        QFile f(path(u"stock.VSF"_s));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), oldBytes);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"stock.VSF"_s});
    }
}

// Large files are written and read on several threads, the reading in windows: every cell comes
// back, long texts run across the windows, and damage anywhere, a cut-off file and a full disk are
// caught as in a small file.
TEST_F(SheetFileTest, LargeFilesComeBackWholeAndDamageIsCaught)
{
    const auto bytesOf = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    Sheet big;
    testsupport::fillInventory(big, 7000, 4);
    big.setMaxCols(19);
    for (int i = 1; i <= 4; ++i) {
        big.setText(19, i * 1500, QString(900000 + i, QChar(u'a' + i)));
    }
    big.setText(19, 6999, QString(300, QChar(0x263A)));
    QString error;
    Sheet::FileDigest saved;
    ASSERT_TRUE(big.saveToFile(path(u"big.VSF"_s), &error, {}, &saved)) << error.toStdString();
    const QByteArray bytes = bytesOf(path(u"big.VSF"_s));
    ASSERT_GT(bytes.size(), 8 << 20);
    EXPECT_EQ(saved.size, bytes.size());

    Sheet loaded;
    Sheet::FileDigest read;
    qint64 reached = 0;
    ASSERT_TRUE(loaded.loadFromFile(
        path(u"big.VSF"_s), &error,
        [&](qint64 done, qint64 total) {
            EXPECT_GE(done, reached);
            EXPECT_LE(done, total);
            reached = done;
        },
        &read))
        << error.toStdString();
    EXPECT_EQ(read, saved);
    EXPECT_GT(reached, 0);
    for (const int row : {1500, 3000, 4500, 6000, 6999}) {
        EXPECT_EQ(loaded.text(19, row), big.text(19, row));
    }
    EXPECT_EQ(loaded.text(18, 3500), big.text(18, 3500));
    ASSERT_TRUE(loaded.saveToFile(path(u"again.VSF"_s)));
    EXPECT_TRUE(bytesOf(path(u"again.VSF"_s)) == bytes);

    QByteArray damaged = bytes;
    damaged[bytes.size() / 3] = char(damaged[bytes.size() / 3] ^ 0x10);
    const std::pair<const char *, QByteArray> cases[] = {
        {"a byte changed", damaged},
        {"cut off", bytes.left(bytes.size() / 2)},
    };
    for (const auto &[name, content] : cases) {
        SCOPED_TRACE(name);
        write(u"bad.VSF"_s, content);
        Sheet s(3, 3);
        s.setText(1, 1, u"kept"_s);
        EXPECT_FALSE(s.loadFromFile(path(u"bad.VSF"_s), &error));
        EXPECT_TRUE(error.contains(u"damaged"_s)) << error.toStdString();
        EXPECT_EQ(s.text(1, 1), u"kept"_s);
        EXPECT_EQ(s.maxRows(), 3);
    }

    testsupport::runWithFileSizeLimit(1 << 20, [&] {
        QString reason;
        EXPECT_FALSE(big.saveToFile(path(u"big.VSF"_s), &reason));
        EXPECT_TRUE(reason.contains(u"File too large"_s)) << reason.toStdString();
    });
    EXPECT_TRUE(bytesOf(path(u"big.VSF"_s)) == bytes);
}

// Read in small windows, on one thread or on the reading threads, a file gives the same sheet:
// cells and runs of chunk bytes that cross windows, and texts longer than several windows, come
// back whole. Threaded reads in windows far smaller than a chunk once stalled: the walk held every
// window of the pool in chunks not yet handed to the decoders while it waited for the next.
TEST_F(SheetFileTest, AnyReadWindowGivesTheSameSheet)
{
    Sheet sheet;
    testsupport::fillInventory(sheet, 3000, 4);
    sheet.setMaxCols(19);
    sheet.setText(19, 10, QString(200000, QChar(u'x')));
    sheet.setText(19, 11, QString(5000, QChar(0x263A)));
    for (int row = 1100; row <= 1400; ++row) {
        sheet.setText(19, row, QString(200 + row % 50, QChar(u'a' + row % 26)));
    }
    ASSERT_TRUE(sheet.saveToFile(path(u"list.VSF"_s)));
    QFile file(path(u"list.VSF"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    const spread::detail::ReadSizes usual = spread::detail::readSizes();
    const spread::detail::ReadSizes sizes[] = {
        {usual.windowBytes, 0},  {64 << 10, 0},        {4096, 0}, {100, 0}, {37, 0},
        {4096, qint64(1) << 40}, {37, qint64(1) << 40}};
    for (const spread::detail::ReadSizes &size : sizes) {
        SCOPED_TRACE(size.windowBytes);
        spread::detail::setReadSizes(size);
        Sheet loaded;
        QString error;
        const bool read = loaded.loadFromFile(path(u"list.VSF"_s), &error);
        spread::detail::setReadSizes(usual);
        ASSERT_TRUE(read) << error.toStdString();
        ASSERT_TRUE(loaded.saveToFile(path(u"again.VSF"_s)));
        QFile again(path(u"again.VSF"_s));
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_TRUE(again.readAll() == bytes);
    }
}

namespace {

// A sheet large enough to cross many read windows, saved as `file`; the file's bytes.
QByteArray savedInventory(const QString &file)
{
    Sheet sheet;
    testsupport::fillInventory(sheet, 3000, 4);
    EXPECT_TRUE(sheet.saveToFile(file));
    QFile saved(file);
    return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
}

// Reads `file` as a large file is read, on threads; the bytes of the sheet read, saved again.
QByteArray readOnThreads(const QString &file, const QString &again)
{
    const spread::detail::ReadSizes usual = spread::detail::readSizes();
    spread::detail::setReadSizes({4096, 0});
    const auto restore = qScopeGuard([&] { spread::detail::setReadSizes(usual); });
    Sheet loaded;
    QString error;
    if (!loaded.loadFromFile(file, &error)) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    EXPECT_TRUE(loaded.saveToFile(again));
    QFile saved(again);
    return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
}

std::thread::id g_readingThread;
const char *g_failingStep = "";

// Memory runs out at the step `g_failingStep` on any thread of a read but the one that asked.
void outOfMemoryOnHelpers(const char *name)
{
    if (std::strcmp(name, g_failingStep) == 0 && std::this_thread::get_id() != g_readingThread) {
        throw std::bad_alloc();
    }
}

} // namespace

// A read whose threads the system cannot start (no memory for their stacks) reads on the thread
// that asked: the same sheet, never an ended program.
TEST_F(SheetFileTest, AReadWhoseThreadsCannotStartReadsOnTheCallingThread)
{
    const QByteArray bytes = savedInventory(path(u"list.VSF"_s));
    pthread_attr_t usual;
    ASSERT_EQ(pthread_getattr_default_np(&usual), 0);
    // Every new thread asks for a stack larger than the address space.
    pthread_attr_t huge;
    ASSERT_EQ(pthread_attr_init(&huge), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t(1) << 48), 0);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    const auto restore = qScopeGuard([&] {
        pthread_setattr_default_np(&usual);
        pthread_attr_destroy(&huge);
        pthread_attr_destroy(&usual);
    });
    EXPECT_TRUE(readOnThreads(path(u"list.VSF"_s), path(u"again.VSF"_s)) == bytes);
}

// Memory that runs out on a thread of a read (the one reading ahead, or one decoding) fails the
// read in the thread that asked, as it fails a read on that thread alone; the next read is whole.
TEST_F(SheetFileTest, AReadThatRunsOutOfMemoryOnItsThreadsFailsInTheCaller)
{
    const QByteArray bytes = savedInventory(path(u"list.VSF"_s));
    g_readingThread = std::this_thread::get_id();
    // A block read ahead, a chunk decoded.
    for (const char *step : {"sheet.block", "sheet.chunk"}) {
        SCOPED_TRACE(step);
        g_failingStep = step;
        basic::setCheckpointHook(outOfMemoryOnHelpers);
        const auto unhook = qScopeGuard([] { basic::setCheckpointHook(nullptr); });
        EXPECT_THROW(readOnThreads(path(u"list.VSF"_s), path(u"again.VSF"_s)), std::bad_alloc);
        basic::setCheckpointHook(nullptr);
        EXPECT_TRUE(readOnThreads(path(u"list.VSF"_s), path(u"again.VSF"_s)) == bytes);
    }
}

// Anything but a regular file under a sheet file's name is refused at once: no wait on a pipe,
// no read from a device.
TEST_F(SheetFileTest, OnlyRegularFilesAreRead)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"pipe.VTS"_s)).constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"folder.VTS"_s));
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, path(u"zero.VSF"_s)));
    const struct {
        const char16_t *name;
        QString reason;
    } cases[] = {
        {u"pipe.VTS", u"Is a named pipe, not a file"_s},
        {u"folder.VTS", u"Is a directory"_s},
        {u"zero.VSF", u"Is a device, not a file"_s},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        Sheet s;
        QString error;
        EXPECT_FALSE(s.loadFromFile(path(name), &error));
        EXPECT_TRUE(error.contains(name) && error.contains(c.reason)) << error.toStdString();
    }
}

// A valid file holding a few cells far apart takes memory for those cells, not for the rows and
// columns between them.
TEST_F(SheetFileTest, LoadingTakesMemoryInProportionToTheFile)
{
    struct Case {
        const char *name;
        quint32 maxCols;
        std::vector<std::pair<int, int>> cells;
    };
    Case cases[] = {{"a cell in every 1024th row", 4, {}}, {"a cell at the foot of every column", 1024, {}}};
    for (int c = 1; c <= 4; ++c) {
        for (int r = 0; r < 2000; ++r) {
            cases[0].cells.emplace_back(c, r * 1024);
        }
    }
    for (int c = 1; c <= 1024; ++c) {
        cases[1].cells.emplace_back(c, spread::detail::kMaxSheetRows);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CraftedSheet crafted(c.maxCols, spread::detail::kMaxSheetRows);
        for (const auto &[col, row] : c.cells) {
            crafted.addNumber(col, row, row + col);
        }
        const QByteArray bytes = crafted.bytes();
        write(u"sparse.VSF"_s, bytes);

        Sheet s(1, 1);
        const qint64 before = heapInUse();
        QString error;
        ASSERT_TRUE(s.loadFromFile(path(u"sparse.VSF"_s), &error)) << error.toStdString();
        EXPECT_LT(heapInUse() - before, 32 * bytes.size() + (1 << 20))
            << "file of " << bytes.size() << " bytes";
        const auto [col, row] = c.cells.back();
        EXPECT_EQ(s.number(col, row), row + col);
        EXPECT_EQ(s.lastDataRow(), c.cells.back().second);
    }
}

// A loaded column of texts takes about the bytes of its texts: whether the chunk keeps the buffer
// its texts were decoded into or a copy of them, the buffer is not much larger than the texts,
// however far the file's bytes misjudge them (texts of three bytes a character, numbers among
// the texts, a few texts repeated).
TEST_F(SheetFileTest, LoadedTextsTakeTheMemoryOfTheirBytes)
{
    struct Case {
        const char *name;
        std::function<QString(int row)> text;
        qint64 textBytes; // the texts' bytes in the sheet, about
    };
    constexpr qint64 kRows = 4096;
    const auto ascii = [](int row) -> QString {
        return QString(180, QChar(u'a' + row % 26)) + QString::number(row);
    };
    const auto wide = [](int row) -> QString {
        return QString(60, QChar(0x90E8 + row % 7)) + QString::number(row);
    };
    const Case cases[] = {
        {"long ASCII texts", ascii, kRows * 186},
        {"texts of three bytes a character", wide, kRows * (180 + 6)},
        {"texts among numbers",
         [&](int row) -> QString { return row % 2 ? ascii(row) : QString::number(row); },
         kRows / 2 * (186 + 6)},
        {"a few texts repeated", [](int row) { return QString(180, QChar(u'a' + row % 4)); },
         qint64(4) * 4 * 182},
    };
    const spread::detail::ReadSizes usual = spread::detail::readSizes();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet(1, int(kRows));
        for (int row = 1; row <= kRows; ++row) {
            sheet.setText(1, row, c.text(row));
        }
        ASSERT_TRUE(sheet.saveToFile(path(u"texts.VSF"_s)));
        // Read on one thread, and on several as a large file is.
        for (const spread::detail::ReadSizes &sizes : {usual, spread::detail::ReadSizes{4096, 0}}) {
            spread::detail::setReadSizes(sizes);
            auto loaded = std::make_unique<Sheet>(1, 1);
            QString error;
            const bool read = loaded->loadFromFile(path(u"texts.VSF"_s), &error);
            spread::detail::setReadSizes(usual);
            ASSERT_TRUE(read) << error.toStdString();
            EXPECT_EQ(loaded->text(1, int(kRows) - 1), c.text(int(kRows) - 1));
            // What the sheet holds, without the buffers the read keeps for the next.
            const qint64 with = heapInUse();
            loaded.reset();
            const qint64 used = with - heapInUse();
            // Besides the texts: a number and a text's place for each row, and the chunks.
            EXPECT_LT(used, c.textBytes * 9 / 8 + kRows * 16 + (64 << 10))
                << "threaded: " << (sizes.threadedBytes == 0);
        }
    }
}

// A column of different texts read on threads, as a large file is, keeps its texts in one buffer,
// and a sort of the list keeps that buffer: it moves the texts' places, not their bytes. A column
// of a few texts repeated keeps them chunk by chunk, a byte or two a place; a column of both
// shares one buffer. Whatever each column keeps, the sheet sorts, takes edits and saves as the
// same sheet read on one thread does.
TEST_F(SheetFileTest, TextColumnsReadOnThreadsShareOneBufferThatSortsKeep)
{
    using namespace spread::detail;
    constexpr int kRows = 5000;
    const char16_t *lines[] = {u"Bath", u"Lighting", u"Plumbing", u"Appliances"};
    Sheet source(5, kRows);
    for (int row = 1; row <= kRows; ++row) {
        const int n = (row * 7919) % kRows;
        source.setText(1, row, u"P-"_s + QString::number(n).rightJustified(6, u'0'));
        source.setText(2, row, QString::fromUtf16(lines[n % 4]));
        // Repeated in the first two chunks, then different texts of three bytes a character.
        source.setText(3, row,
                       row < 2048 ? QString::fromUtf16(lines[n % 2])
                                  : QString(3, QChar(0x90E8 + n % 9)) + QString::number(n));
        if (row % 2) {
            source.setText(4, row, QString::number(n));
        } else {
            source.setText(4, row, u"Note "_s + QString::number(n));
        }
        source.setText(5, row, QString::number(n % 97));
    }
    ASSERT_TRUE(source.saveToFile(path(u"list.VSF"_s)));
    QFile file(path(u"list.VSF"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    const ReadSizes usual = readSizes();
    const ReadSizes threaded{4096, 0};
    setReadSizes(threaded);
    SheetData d;
    QString error;
    const bool read = readSheetFileBytes(bytes, u"list.VSF"_s, &d, &error);
    setReadSizes(usual);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_TRUE(sheetFileBytes(d) == bytes);
    // The buffer every chunk of the list's rows of column `col` keeps its texts in; null when they
    // keep them in different buffers, or any in a buffer of its own.
    const auto sharedPool = [&](int col) -> const TextPool * {
        const TextPool *pool = nullptr;
        for (const Column::Entry &e : d.columns[size_t(col)].chunks) {
            if (e.end() <= 1) {
                continue; // the row of titles
            }
            if (!e.chunk->pool || (pool && e.chunk->pool.get() != pool) || !e.chunk->arena.empty()) {
                return nullptr;
            }
            pool = e.chunk->pool.get();
        }
        return pool;
    };
    EXPECT_TRUE(sharedPool(1)) << "different texts";
    EXPECT_TRUE(sharedPool(3)) << "repeated texts, then different ones";
    EXPECT_TRUE(sharedPool(4)) << "texts among numbers";
    for (const Column::Entry &e : d.columns[2].chunks) {
        EXPECT_FALSE(e.chunk->pool) << "a few texts repeated";
    }
    // A chunk written to takes its texts into a buffer of its own; moving the rows makes the column
    // share one buffer again.
    const QString before = d.textOf(1, 7).toString();
    d.putContent(1, 4000, Kind::Text, 0, 0, u"EDITED-1");
    spread::detail::RowList reversed(kRows);
    for (int i = 0; i < kRows; ++i) {
        reversed.set(size_t(i), quint32(kRows - 1 - i));
    }
    d.permuteRows(1, 1, kRows, reversed);
    EXPECT_TRUE(sharedPool(1)) << "written to, then moved";
    EXPECT_EQ(d.textOf(1, kRows + 1 - 4000).toString(), u"EDITED-1"_s);
    EXPECT_EQ(d.textOf(1, kRows + 1 - 7).toString(), before);

    // Sorted by each text column both ways, edited and saved: the same as read on one thread.
    Sheet one;
    ASSERT_TRUE(one.loadFromFile(path(u"list.VSF"_s)));
    setReadSizes(threaded);
    Sheet many;
    const bool loaded = many.loadFromFile(path(u"list.VSF"_s));
    setReadSizes(usual);
    ASSERT_TRUE(loaded);
    const CellRange block{1, 1, 5, kRows};
    for (const spread::SortKey key :
         {spread::SortKey{1, true}, spread::SortKey{3, false}, spread::SortKey{4, true},
          spread::SortKey{2, false}, spread::SortKey{3, true}}) {
        SCOPED_TRACE(testing::Message() << "by " << key.column << (key.ascending ? " up" : " down"));
        one.sortRows(block, {key});
        many.sortRows(block, {key});
        for (int row = 1; row <= kRows; ++row) {
            for (int col = 1; col <= 5; ++col) {
                ASSERT_EQ(many.text(col, row), one.text(col, row)) << col << "," << row;
            }
        }
    }
    for (Sheet *s : {&one, &many}) {
        s->setText(1, 4000, u"EDITED-1"_s);
        s->setText(3, 10, u"Edited \u00e9"_s);
        ASSERT_TRUE(s->saveToFile(path(s == &one ? u"one.VSF"_s : u"many.VSF"_s)));
    }
    QFile a(path(u"one.VSF"_s));
    QFile b(path(u"many.VSF"_s));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll());
}

// Sums over every cell of the largest sheet, in a small file: loading it, and each later edit,
// visit the cells the sheet holds, not the 164 thousand million it could, and an edit that
// reaches every sum finds them once, not once for every sum it reaches.
TEST_F(SheetFileTest, ASumOverAVastSheetCostsWhatTheSheetHolds)
{
    using spread::detail::kMaxSheetCols;
    using spread::detail::kMaxSheetRows;
    CraftedSheet crafted(kMaxSheetCols, kMaxSheetRows);
    crafted.addFormula(1, 6, u"sum(R1C1:R10000000C16384)"_s);
    crafted.addFormula(1, 0, u"sum(R1C1:R5C16384) + sum(R9C1:R10000000C16384)"_s);
    for (int c = 1; c <= kMaxSheetCols; ++c) {
        if (c <= 48) {
            crafted.addFormulaCell(c, 0, 1); // in the header row, summing all but rows 6 to 8
        }
        if (c == 1) {
            crafted.addNumber(1, 1, 1);
        }
        for (int r = 6; r <= 8; ++r) {
            crafted.addFormulaCell(c, r, 0); // each reads itself
        }
    }
    crafted.addNumber(kMaxSheetCols, kMaxSheetRows, 2);
    write(u"vast.VTS"_s, crafted.bytes());

    const bool finished = finishesWithin(20, [this] {
        Sheet s(1, 1);
        if (!s.loadFromFile(path(u"vast.VTS"_s)) || s.text(48, 0) != u"3"_s ||
            s.text(2, 7) != spread::kFormulaError) {
            return false;
        }
        for (int i = 1; i <= 3; ++i) {
            s.setText(9000, 5000000, QString::number(i * 10));
            if (s.text(1, 0) != QString::number(3 + i * 10) || s.text(3, 8) != spread::kFormulaError) {
                return false;
            }
        }
        return true;
    });
    EXPECT_TRUE(finished);
}

// Running totals down a long column: each costs what it adds to the total above it, at the load
// and after an edit, not all it holds.
TEST_F(SheetFileTest, RunningTotalsCostWhatEachAdds)
{
    const int rows = 100000;
    CraftedSheet crafted(3, rows);
    crafted.addFormula(2, 1, u"sum(R1C1:RC1)"_s);     // 1, 2, 3, ...
    crafted.addFormula(3, 1, u"sum(R1C2:R[-1]C2)"_s); // the totals above: 0, 1, 3, 6, ...
    for (int c = 1; c <= 3; ++c) {
        for (int r = 1; r <= rows; ++r) {
            if (c == 1) {
                crafted.addNumber(c, r, 1);
            } else {
                crafted.addFormulaCell(c, r, quint32(c - 2));
            }
        }
    }
    write(u"totals.VTS"_s, crafted.bytes());

    const bool finished = finishesWithin(20, [this] {
        Sheet s(1, 1);
        const double n = rows;
        if (!s.loadFromFile(path(u"totals.VTS"_s)) || s.number(2, rows) != n ||
            s.number(3, rows) != n * (n - 1) / 2) {
            return false;
        }
        s.setText(1, 1, u"5"_s);
        return s.number(2, rows) == n + 4 && s.number(3, rows) == n * (n - 1) / 2 + 4 * (n - 1);
    });
    EXPECT_TRUE(finished);
}

// A formula means after a load what it meant before the save, however its cell moved.
TEST_F(SheetFileTest, FormulasMeanTheSameAfterALoad)
{
    // "RB3" moved one column right names column RC, whose A1 name "RC3" reads as R1C1.
    Sheet quote(500, 10);
    quote.setText(470, 3, u"42"_s);
    ASSERT_TRUE(quote.setFormula(2, 1, u"RB3*2"_s));
    quote.insertColumns(2);
    EXPECT_EQ(quote.text(3, 1), u"84"_s);

    // A long formula whose references grow once it has moved where A1 cannot name them.
    Sheet chain(4, 4);
    chain.setText(0, 1, u"2"_s);
    QString sum = u"A1"_s;
    while (sum.size() + 3 <= spread::detail::kMaxFormulaLength) {
        sum += u"+A1"_s;
    }
    ASSERT_TRUE(chain.setFormula(3, 1, sum));
    chain.deleteColumns(1); // the formula moves to B1; its references to the row headers
    EXPECT_EQ(chain.number(2, 1), (sum.size() + 1) / 3 * 2);
    EXPECT_GT(chain.formula(2, 1).size(), spread::detail::kMaxFormulaLength);

    for (Sheet *s : {&quote, &chain}) {
        ASSERT_TRUE(s->saveToFile(path(u"moved.VTS"_s)));
        Sheet loaded;
        QString error;
        ASSERT_TRUE(loaded.loadFromFile(path(u"moved.VTS"_s), &error)) << error.toStdString();
        expectSameSheet(*s, loaded);
        // Only a file holding a formula longer than can be typed takes the version that allows it.
        QFile saved(path(u"moved.VTS"_s));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(qFromLittleEndian<quint32>(saved.read(12).constData() + 8), s == &chain ? 2u : 1u);
    }
    // What a moved formula shows reads back as the same formula when typed in again.
    const QString shown = quote.formula(3, 1);
    quote.setText(3, 1, QString());
    ASSERT_TRUE(quote.setFormula(3, 1, shown));
    EXPECT_EQ(quote.text(3, 1), u"84"_s) << shown.toStdString();
}

// Damaged files are refused without a crash: every prefix, single-byte changes, and (with the
// checksum made to match, so that the reader itself is tried) random changes of the body.
TEST(SheetFileFuzz, MutatedFilesAreRefusedOrReadCleanly)
{
    using namespace spread::detail;
    Sheet source;
    fillQuote(source);
    source.setMaxRows(12);
    QTemporaryDir dir;
    ASSERT_TRUE(source.saveToFile(dir.filePath(u"q.VTS"_s)));
    QFile f(dir.filePath(u"q.VTS"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString name = u"q.VTS"_s;

    for (qsizetype n = 0; n < bytes.size(); ++n) {
        SheetData d;
        ASSERT_FALSE(readSheetFileBytes(QByteArrayView(bytes.constData(), n), name, &d, nullptr)) << n;
    }

    QRandomGenerator rng(1214);
    for (int i = 0; i < 2000; ++i) {
        QByteArray m = bytes;
        const auto at = qsizetype(rng.bounded(int(m.size())));
        m[at] = char(m[at] ^ char(1 + rng.bounded(255)));
        SheetData d;
        ASSERT_FALSE(readSheetFileBytes(m, name, &d, nullptr)) << "byte " << at;
    }

    const qsizetype bodyStart = 24;
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray body = bytes.mid(bodyStart, bytes.size() - bodyStart - 8);
        const int edits = 1 + int(rng.bounded(3));
        for (int e = 0; e < edits; ++e) {
            const auto at = qsizetype(rng.bounded(int(body.size())));
            switch (rng.bounded(4)) {
            case 0: body[at] = char(rng.bounded(256)); break;
            case 1: body[at] = char(0xFF); break;
            case 2: body.remove(at, 1 + rng.bounded(8)); break;
            default: body.insert(at, char(rng.bounded(256))); break;
            }
        }
        QByteArray m = bytes.left(bodyStart);
        qToLittleEndian<quint64>(quint64(body.size()), m.data() + 16);
        m += body;
        QByteArray sum(8, '\0');
        qToLittleEndian<quint64>(sheetFileChecksum(body.constData(), body.size()), sum.data());
        m += sum;
        SheetData d;
        QString error;
        if (readSheetFileBytes(m, name, &d, &error)) {
            ++accepted;
            // What was accepted is a working sheet: it computes, shows, and saves again.
            d.recalc();
            for (int c = 0; c <= d.maxCols; ++c) {
                for (int r = 0; r <= std::min(d.maxRows, 40); ++r) {
                    (void)d.displayText(c, r);
                }
            }
            SheetData again;
            EXPECT_TRUE(readSheetFileBytes(sheetFileBytes(d), name, &again, &error)) << error.toStdString();
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
    EXPECT_LT(accepted, 3000);
}

} // namespace
