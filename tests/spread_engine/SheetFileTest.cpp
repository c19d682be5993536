#include "components/spread/SheetFile.h"
#include "components/spread/Sheet.h"
#include "components/spread/SheetData.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/InventoryFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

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
    testsupport::fillInventory(s, 6, 11);
    s.setMaxCols(21);
    s.setText(19, 0, u"Qty"_s);
    s.setText(20, 0, u"SubTotal"_s);
    s.setText(21, 0, u"Hidden"_s);
    s.setText(21, 1, u"/home/sales/Data/VDemo.VSF"_s);
    s.setColumnHidden(21, true);
    s.setColumnWidth(3, 31.25);
    s.setColumnWidth(0, 0);
    spread::FloatSettings amount;
    amount.decimals = 2;
    amount.minimum = 0;
    amount.maximum = 9999999.99;
    amount.showCurrency = true;
    amount.currencyChar = u'$';
    for (int r = 1; r <= 6; ++r) {
        s.setText(19, r, QString::number(r));
        ASSERT_TRUE(s.setFormula(20, r, u"(RC[-1]*RC[-2])"_s));
    }
    s.setCellType(CellRange{20, 1, 20, 9}, CellType::Float);
    s.setFloatSettings(CellRange{20, 7, 20, 9}, amount);
    s.setHAlign(CellRange{20, 1, 20, 9}, spread::HAlign::Center);
    s.setText(1, 7, u"TOTAL"_s);
    ASSERT_TRUE(s.setFormula(20, 7, u"sum(R1C20:R6C20)"_s));
    ASSERT_TRUE(s.setFormula(20, 8, u"sum(r1c20:R0C20) + $T$7*0.07"_s));
    ASSERT_TRUE(s.setFormula(20, 9, u"1/0"_s));
    spread::TextSettings edit;
    edit.maxLength = 60;
    edit.multiLine = true;
    s.setTextSettings(CellRange{1, 1, 7, 9}, edit);
    s.setText(0, 4, u"row header"_s);
    s.setText(3, 9, QString(3000, u'x') + QChar(0x263A));
}

class SheetFileTest : public testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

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
    qToLittleEndian<quint32>(2, newer.data() + 8);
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
        QFile out(path(u"bad.VSF"_s));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        out.close();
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
    QFile out(path(u"bad.VSF"_s));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(newer);
    out.close();
    EXPECT_FALSE(s.loadFromFile(path(u"bad.VSF"_s), &error));
    EXPECT_TRUE(error.contains(u"version 2"_s)) << error.toStdString();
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
