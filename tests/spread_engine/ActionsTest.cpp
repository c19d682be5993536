#include "components/spread/Sheet.h"
#include "tests/support/InventoryFixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numeric>

using namespace Qt::StringLiterals;
using spread::CellRange;
using spread::CellType;
using spread::Sheet;
using spread::SortKey;

namespace {

QStringList column(const Sheet &s, int col, int row1, int row2)
{
    QStringList out;
    for (int r = row1; r <= row2; ++r) {
        out << s.text(col, r);
    }
    return out;
}

void fillColumn(Sheet &s, int col, const QStringList &texts, int firstRow = 1)
{
    for (int i = 0; i < texts.size(); ++i) {
        s.setText(col, firstRow + i, texts.at(i));
    }
}

TEST(Actions, ClearRemovesContentsAndOptionallyFormats)
{
    Sheet s(4, 4);
    s.setCellType(CellRange{1, 0, 2, 2}, CellType::Float);
    s.setBackColor(CellRange{1, 0, 2, 2}, 0x00FFFF00);
    s.setText(CellRange{1, 0, 2, 2}, u"5"_s);
    s.setFormula(3, 1, u"A1+1"_s);

    s.clear(CellRange{1, 1, 1, 2}, false); // clear text: formats stay
    EXPECT_TRUE(s.isEmpty(1, 1));
    EXPECT_EQ(s.cellType(1, 1), CellType::Float);
    EXPECT_EQ(s.backColor(1, 2), 0x00FFFF00u);
    EXPECT_EQ(s.text(3, 1), u"1"_s); // the formula reads the emptied cell

    s.clear(CellRange{0, 0, 4, 4}, true); // whole sheet, header row included
    for (int c = 0; c <= 4; ++c) {
        for (int r = 0; r <= 4; ++r) {
            EXPECT_TRUE(s.isEmpty(c, r));
            EXPECT_EQ(s.cellType(c, r), CellType::Text);
            EXPECT_EQ(s.backColor(c, r), spread::kWhite);
        }
    }
    EXPECT_EQ(s.formula(3, 1), QString());
}

TEST(Actions, DeletingARecordRowMovesTheRowsBelowUp)
{
    Sheet s;
    testsupport::fillInventory(s, 3, 7);
    const QStringList row3 = column(s, 2, 3, 3);
    const QString price3 = s.text(18, 3);
    s.setBackColor(10, 3, 0x00FFFF00);
    s.deleteRows(2);
    EXPECT_EQ(column(s, 2, 2, 2), row3);
    EXPECT_EQ(s.backColor(10, 2), 0x00FFFF00u); // colours move with their cells
    EXPECT_TRUE(s.isEmpty(2, 3));
    // The moved formula reads its new row: nothing to rewrite.
    EXPECT_EQ(s.formula(18, 2), testsupport::retailPriceFormula(2));
    EXPECT_EQ(s.text(18, 2), price3);
    EXPECT_EQ(s.formula(18, 1), testsupport::retailPriceFormula(1));
    EXPECT_EQ(s.lastDataRow(), 2);
    EXPECT_EQ(s.cellType(8, 53), CellType::Text); // the empty row that fills the end
}

TEST(Actions, InsertingAndDeletingKeepsRelativeOffsetsAndAbsoluteTargets)
{
    Sheet s(10, 10);
    fillColumn(s, 1, {u"1"_s, u"2"_s, u"3"_s});
    ASSERT_TRUE(s.setFormula(2, 3, u"RC[-1]*10"_s));
    ASSERT_TRUE(s.setFormula(3, 3, u"R1C1+R2C1"_s));
    s.insertRows(2, 2);
    EXPECT_EQ(column(s, 1, 1, 5), (QStringList{u"1"_s, QString(), QString(), u"2"_s, u"3"_s}));
    EXPECT_EQ(s.formula(2, 5), u"RC[-1]*10"_s);
    EXPECT_EQ(s.text(2, 5), u"30"_s);
    EXPECT_EQ(s.text(3, 5), u"1"_s); // R2C1 is now empty
    s.deleteRows(2, 2);
    EXPECT_EQ(s.text(3, 3), u"3"_s);

    // Inserting a column before the quantities keeps the amount formula pointing at them.
    s.insertColumns(1);
    EXPECT_EQ(s.formula(3, 3), u"RC[-1]*10"_s);
    EXPECT_EQ(s.text(3, 3), u"30"_s);
    EXPECT_EQ(s.maxCols(), 10);
    s.deleteColumns(1);
    EXPECT_EQ(s.text(2, 3), u"30"_s);
    EXPECT_EQ(s.text(1, 3), u"3"_s);
}

TEST(Actions, InsertingGrowsTheSheetRatherThanLoseData)
{
    Sheet s(3, 3);
    s.setText(3, 3, u"last"_s);
    s.insertRows(1);
    EXPECT_EQ(s.maxRows(), 4);
    EXPECT_EQ(s.text(3, 4), u"last"_s);
    s.insertColumns(2);
    EXPECT_EQ(s.maxCols(), 4);
    EXPECT_EQ(s.text(4, 4), u"last"_s);
    s.setText(4, 4, QString());
    s.insertRows(1);
    EXPECT_EQ(s.maxRows(), 4); // nothing to lose: the size stays
    // Out-of-range requests change nothing.
    s.insertRows(0);
    s.deleteRows(99);
    s.deleteColumns(-1);
    EXPECT_EQ(s.maxRows(), 4);
    EXPECT_EQ(s.maxCols(), 4);
}

// Rows inserted and deleted anywhere, few or many, across the places where the store divides its
// columns: every text and colour ends where the same steps on a plain table put it.
TEST(Actions, RowMovesKeepEveryCellInPlace)
{
    constexpr int cols = 3;
    int rows = 5000;
    Sheet s(cols, rows);
    std::vector<std::vector<QString>> text(cols + 1, std::vector<QString>(size_t(rows) + 1));
    std::vector<std::vector<quint32>> back(cols + 1, std::vector<quint32>(size_t(rows) + 1, spread::kWhite));
    QRandomGenerator rng(777);
    const auto write = [&](int c, int r, const QString &t) {
        s.setText(c, r, t);
        text[size_t(c)][size_t(r)] = t;
    };
    for (int r = 1; r <= rows; ++r) {
        write(1, r, u"a"_s + QString::number(r)); // every row
        if (r % 37 == 0) {
            write(2, r, u"b"_s + QString::number(r)); // a few
        }
    }
    const auto resizeModel = [&] {
        for (int c = 0; c <= cols; ++c) {
            text[size_t(c)].resize(size_t(rows) + 1);
            back[size_t(c)].resize(size_t(rows) + 1, spread::kWhite);
        }
    };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int row = 1 + int(rng.bounded(rows));
        const quint32 op = rng.bounded(100);
        const int sizes[] = {1, 1 + int(rng.bounded(70)), 1 + int(rng.bounded(3000))};
        const int count = sizes[rng.bounded(3)];
        if (op < 30) {
            s.insertRows(row, count);
            bool lost = false;
            for (int c = 1; c <= cols; ++c) {
                for (int r = std::max(1, rows - count + 1); r <= rows; ++r) {
                    lost = lost || !text[size_t(c)][size_t(r)].isEmpty();
                }
            }
            if (lost) {
                rows += count;
                resizeModel();
            }
            for (int c = 0; c <= cols; ++c) {
                text[size_t(c)].insert(text[size_t(c)].begin() + row, size_t(count), QString());
                back[size_t(c)].insert(back[size_t(c)].begin() + row, size_t(count), spread::kWhite);
                text[size_t(c)].resize(size_t(rows) + 1);
                back[size_t(c)].resize(size_t(rows) + 1);
            }
        } else if (op < 60) {
            s.deleteRows(row, count);
            const int n = std::min(count, rows - row + 1);
            for (int c = 0; c <= cols; ++c) {
                text[size_t(c)].erase(text[size_t(c)].begin() + row, text[size_t(c)].begin() + row + n);
                back[size_t(c)].erase(back[size_t(c)].begin() + row, back[size_t(c)].begin() + row + n);
                resizeModel();
            }
        } else if (op < 85) {
            const int c = 1 + int(rng.bounded(cols));
            write(c, row, rng.bounded(4) == 0 ? QString() : u"w"_s + QString::number(step));
        } else {
            const int c = 1 + int(rng.bounded(cols));
            const int last = std::min(rows, row + int(rng.bounded(1500)));
            const quint32 colour = rng.bounded(2) == 0 ? 0x00FF80FFu : spread::kWhite;
            s.setBackColor(CellRange{c, row, c, last}, colour);
            for (int r = row; r <= last; ++r) {
                back[size_t(c)][size_t(r)] = colour;
            }
        }
        ASSERT_EQ(s.maxRows(), rows);
        if (step % 20 == 19) {
            for (int c = 1; c <= cols; ++c) {
                for (int r = 1; r <= rows; ++r) {
                    ASSERT_EQ(s.text(c, r), text[size_t(c)][size_t(r)]) << "cell " << c << "," << r;
                    ASSERT_EQ(s.backColor(c, r), back[size_t(c)][size_t(r)]) << "cell " << c << "," << r;
                }
            }
        }
    }
}

TEST(Actions, SortIsStableWithEmptyCellsLast)
{
    struct Case {
        bool ascending;
        QStringList keys;
        QStringList sortedKeys;
        QStringList sortedTags;
    };
    const QStringList tags{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s};
    const Case cases[] = {
        {true,
         {u"Electrical"_s, QString(), u"Bath"_s, u"Audio/Video"_s, u"Bath"_s, u"bath"_s, u"Bath"_s},
         {u"Audio/Video"_s, u"Bath"_s, u"Bath"_s, u"Bath"_s, u"Electrical"_s, u"bath"_s, QString()},
         {u"d"_s, u"c"_s, u"e"_s, u"g"_s, u"a"_s, u"f"_s, u"b"_s}},
        {false,
         {u"Electrical"_s, QString(), u"Bath"_s, u"Audio/Video"_s, u"Bath"_s, u"bath"_s, u"Bath"_s},
         {u"bath"_s, u"Electrical"_s, u"Bath"_s, u"Bath"_s, u"Bath"_s, u"Audio/Video"_s, QString()},
         {u"f"_s, u"a"_s, u"c"_s, u"e"_s, u"g"_s, u"d"_s, u"b"_s}},
        {true, // numbers by value, before texts
         {u"10"_s, u"9"_s, u"x"_s, QString(), u"-1"_s, u"9"_s, u"1e1"_s},
         {u"-1"_s, u"9"_s, u"9"_s, u"10"_s, u"1e1"_s, u"x"_s, QString()},
         {u"e"_s, u"b"_s, u"f"_s, u"a"_s, u"g"_s, u"c"_s, u"d"_s}},
    };
    for (const Case &c : cases) {
        Sheet s(3, 20);
        fillColumn(s, 1, c.keys);
        fillColumn(s, 2, tags);
        s.setText(3, 1, u"outside"_s);
        s.sortRows(CellRange{1, 1, 2, 20}, {SortKey{1, c.ascending}});
        EXPECT_EQ(column(s, 1, 1, 7), c.sortedKeys);
        EXPECT_EQ(column(s, 2, 1, 7), c.sortedTags);
        EXPECT_EQ(s.text(3, 1), u"outside"_s); // columns outside the block stay
    }
}

// Whatever the rows hold, a sort gives the order a plain stable sort by the rules gives: a list out
// of order, and a sorted list with a few rows added at its end (only those rows move).
// `rows` in the order a plain stable sort by `keys` gives them, from the values as they stand.
std::vector<int> plainStableOrder(const Sheet &s, const std::vector<SortKey> &keys, std::vector<int> rows)
{
    struct Key {
        int cls; // 0 number, 1 text, 2 empty
        double num;
        QString text;
    };
    const auto keyOf = [&](int col, int row) {
        if (s.isEmpty(col, row)) {
            return Key{2, 0, {}};
        }
        bool ok = false;
        const double v = s.number(col, row, &ok);
        return ok ? Key{0, v, {}} : Key{1, 0, s.text(col, row)};
    };
    // Each row's keys read once: rows are compared by where they stand in `rows`.
    std::vector<std::vector<Key>> keyed(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        for (const SortKey &k : keys) {
            keyed[i].push_back(keyOf(k.column, rows[i]));
        }
    }
    std::vector<size_t> at(rows.size());
    std::iota(at.begin(), at.end(), size_t(0));
    std::stable_sort(at.begin(), at.end(), [&](size_t x, size_t y) {
        for (size_t n = 0; n < keys.size(); ++n) {
            const SortKey &k = keys[n];
            const Key &a = keyed[x][n];
            const Key &b = keyed[y][n];
            if (a.cls == 2 || b.cls == 2) {
                if (a.cls != b.cls) {
                    return b.cls == 2;
                }
                continue;
            }
            int c = a.cls != b.cls ? (a.cls < b.cls ? -1 : 1)
                    : a.cls == 0   ? (a.num < b.num   ? -1
                                      : b.num < a.num ? 1
                                                      : 0)
                                   : a.text.compare(b.text);
            if (c != 0) {
                return k.ascending ? c < 0 : c > 0;
            }
        }
        return false;
    });
    std::vector<int> sorted(rows.size());
    for (size_t i = 0; i < at.size(); ++i) {
        sorted[i] = rows[at[i]];
    }
    return sorted;
}

TEST(Actions, SortMatchesAPlainStableSort)
{
    const QString words[] = {u"Bath"_s, u"bath"_s, u"Audio/Video"_s, u"10"_s, u"9"_s, u"-1.5"_s, u"1e1"_s,
                             u"x"_s, u"\u00C9lectrique"_s, u"\u65E5\u672C"_s,
                             QString::fromUtf16(u"\U0001F6BF"), QString(QChar(0xFFFF)), u"Bath Tub"_s, u"0"_s,
                             // Alike in their first eight or twelve bytes.
                             u"ABC-12345678"_s, u"ABC-12345679"_s, u"ABC-1234567890"_s, u"ABC-1234567889"_s,
                             // Alike but for their length, zeros included.
                             u"ABC-123456"_s, u"ABC-1234567"_s, u"ABC-123456"_s + QChar(0),
                             u"ABC-123456"_s + QChar(0) + QChar(0) + u"7"_s,
                             // Alike in their first fifty bytes.
                             u"Riverside Trading, bathroom fittings catalogue, entry 7"_s,
                             u"Riverside Trading, bathroom fittings catalogue, entry 10"_s,
                             u"Riverside Trading, bathroom fittings catalogue, entry "_s + QChar(0)};
    constexpr quint32 kWords = std::size(words);
    QRandomGenerator rng(4242);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        Sheet s(4, 600);
        const auto fill = [&](int from, int to) {
            for (int r = from; r <= to; ++r) {
                const quint32 pick = rng.bounded(kWords + 6);
                if (pick < kWords) {
                    s.setText(1, r, words[pick]);
                } else if (pick == kWords) {
                    s.setFormula(1, r, u"1/0"_s);
                } else if (pick == kWords + 1) {
                    s.setFormula(1, r, u"RC[1]*2"_s);
                } // else empty
                s.setText(2, r, QString::number(rng.bounded(4)));
                s.setText(3, r, u"t"_s + QString::number(r));
            }
        };
        const int rows = 40 + int(rng.bounded(400));
        fill(1, rows);
        // Rows under the list formatted for more records (a grid's empty rows) stay under it.
        s.setBackColor(CellRange{1, rows + 10, 3, rows + 60}, 0x00FFFF00);
        std::vector<SortKey> keys{SortKey{1, rng.bounded(2) == 0}};
        if (rng.bounded(3) == 0) {
            keys.push_back(SortKey{2, rng.bounded(2) == 0});
        }
        const CellRange block{1, 1, 3, s.maxRows()};
        int last = rows;
        if (round % 2 == 1) {
            s.sortRows(block, keys); // sorted, then a few records added at the end
            const int added = 1 + int(rng.bounded(6));
            fill(rows + 1, rows + added);
            last = rows + added;
        }
        std::vector<int> order(static_cast<size_t>(last));
        for (int i = 0; i < last; ++i) {
            order[size_t(i)] = i + 1;
        }
        std::vector<QStringList> before(size_t(last) + 1);
        for (int r = 1; r <= last; ++r) {
            before[size_t(r)] = {s.text(1, r), s.text(2, r), s.text(3, r)};
        }
        order = plainStableOrder(s, keys, order);
        s.sortRows(block, keys);
        EXPECT_EQ(s.backColor(3, rows + 30), 0x00FFFF00u);
        for (int i = 0; i < last; ++i) {
            ASSERT_EQ(s.text(3, i + 1), before[size_t(order[size_t(i)])].at(2)) << "row " << i + 1;
            ASSERT_EQ(s.text(2, i + 1), before[size_t(order[size_t(i)])].at(1)) << "row " << i + 1;
        }
    }
}

// Rows put in a sort's order before they are copied elsewhere: the order the sort gives, also for
// rows picked in any order, with few key values (counted into groups) or many (sorted), numbers,
// texts, errors and empty cells among them.
TEST(Actions, RowsInSortOrderAreTheOrderTheSortGives)
{
    const QString words[] = {u"Bath"_s, u"bath"_s,    u"10"_s,           u"9"_s,
                             u"-1.5"_s, u"Kitchen"_s, u"\u00C9t\u00E9"_s};
    QRandomGenerator rng(77);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        const bool many = round % 3 == 2; // more key values than are counted into groups
        Sheet s(2, 400);
        s.setCellType(CellRange{1, 1, 1, 400}, round % 4 == 1 ? CellType::Float : CellType::Text);
        for (int r = 1; r <= 400; ++r) {
            const quint32 pick = rng.bounded(quint32(std::size(words)) + 3);
            if (many) {
                s.setText(1, r, u"k"_s + QString::number(rng.bounded(300)));
            } else if (pick < std::size(words)) {
                s.setText(1, r, words[pick]);
            } else if (pick == std::size(words)) {
                s.setFormula(1, r, u"1/0"_s);
            } // else empty
        }
        std::vector<int> rows;
        for (int r = 1; r <= 400; ++r) {
            if (rng.bounded(3) != 0) {
                rows.push_back(r);
            }
        }
        if (round % 2 == 1) {
            std::shuffle(rows.begin(), rows.end(), rng);
        }
        const SortKey key{1, round % 5 != 3};
        EXPECT_EQ(s.rowsInSortOrder(rows, key), plainStableOrder(s, {key}, rows));
    }
    Sheet s(2, 5);
    EXPECT_EQ(s.rowsInSortOrder({3, -1, 9, 2}, SortKey{1, true}), (std::vector<int>{3, -1, 9, 2}));
    EXPECT_EQ(s.rowsInSortOrder({3, 1}, SortKey{7, true}), (std::vector<int>{3, 1}));
}

// A list long enough to be sorted in parts on several threads and merged: every row once, in
// order, rows of equal keys as they stood, whatever the order the rows stood in.
TEST(Actions, LongListsSortStablyAcrossTheParts)
{
    constexpr int kRows = 70000;
    const QString lines[] = {u"Bath"_s, u"Plumbing"_s, u"Appliances"_s, u"7"_s, u"Audio/Video"_s};
    struct Case {
        const char *name;
        bool ascending;
        bool presorted; // the list stands sorted by the key already, in blocks of rows
    };
    for (const Case c : {Case{"shuffled, ascending", true, false}, Case{"shuffled, descending", false, false},
                         Case{"blocks, ascending", true, true}}) {
        SCOPED_TRACE(c.name);
        Sheet s(2, kRows);
        QRandomGenerator rng(77);
        std::vector<int> line(kRows + 1);
        for (int r = 1; r <= kRows; ++r) {
            line[size_t(r)] = c.presorted ? (r - 1) * 5 / kRows : int(rng.bounded(5));
            s.setText(1, r, lines[line[size_t(r)]]);
            s.setText(2, r, QString::number(r));
        }
        std::vector<int> order(kRows);
        for (int i = 0; i < kRows; ++i) {
            order[size_t(i)] = i + 1;
        }
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            const QString &a = lines[line[size_t(x)]];
            const QString &b = lines[line[size_t(y)]];
            const bool an = a == u"7"_s;
            const bool bn = b == u"7"_s;
            const int cmp = an != bn ? (an ? -1 : 1) : a.compare(b); // numbers before texts
            return c.ascending ? cmp < 0 : cmp > 0;
        });
        s.sortRows(CellRange{1, 1, 2, kRows}, {SortKey{1, c.ascending}});
        for (int i = 0; i < kRows; ++i) {
            ASSERT_EQ(s.text(2, i + 1), QString::number(order[size_t(i)])) << "row " << i + 1;
        }
    }
}

// A long list of keys of every sort, most of them alike in their first bytes, in the order a
// plain stable sort gives: numbers of either sign and texts whose packed first bytes tie (long
// texts read further or compared whole, then the second key), many rows of equal keys kept as they stood,
// errors and empty cells; split among the threads by the keys' bytes and put in order part by part.
TEST(Actions, LongListsOfAlikeKeysSortAsAPlainStableSort)
{
    constexpr int kRows = 70000;
    const auto keyText = [](quint32 pick) -> QString {
        switch (pick % 9) {
        case 0: return u"ABC-1010"_s + QString::number(10 + pick % 90); // alike in 8 bytes
        case 1: return u"ABC-1234567-"_s + QString::number(pick % 50);  // alike past 11 bytes
        case 8: // alike in their first sixty bytes, and then alike but for their length
            return u"Riverside Trading, bathroom fittings catalogue, entry number "_s +
                   QString(int(pick % 3), QChar(0)) + QString::number(pick % 40);
        case 2: return QString::number(double(int(pick % 2001) - 1000) / 8); // -125 .. 125
        case 3: return u"\u00C9t\u00E9 "_s + QString::number(pick % 7);
        case 4: return u"-0"_s;
        case 5: return u"ABC"_s;
        case 6: return QString();
        default: return u"Bath"_s;
        }
    };
    QRandomGenerator rng(9001);
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending);
        Sheet s(3, kRows);
        for (int r = 1; r <= kRows; ++r) {
            const quint32 pick = rng.generate();
            if (pick % 97 == 0) {
                s.setFormula(1, r, u"1/0"_s);
            } else {
                s.setText(1, r, keyText(pick));
            }
            s.setText(2, r, QString::number(rng.bounded(3)));
            s.setText(3, r, QString::number(r));
        }
        const std::vector<SortKey> keys{SortKey{1, ascending}, SortKey{2, !ascending}};
        std::vector<int> rows(kRows);
        std::iota(rows.begin(), rows.end(), 1);
        const std::vector<int> order = plainStableOrder(s, keys, rows);
        s.sortRows(CellRange{1, 1, 3, kRows}, keys);
        for (int i = 0; i < kRows; ++i) {
            ASSERT_EQ(s.text(3, i + 1), QString::number(order[size_t(i)])) << "row " << i + 1;
        }
    }
}

// Part numbers sorted by, then typed over in a few rows with characters no part number held
// (smaller, larger, longer), and sorted by again either way: the rows that keep their texts in
// the buffer the first sort made and the typed ones in order together. A few rows of the long
// list sorted on their own too (the buffer far larger than their texts).
TEST(Actions, TextKeysPartlyInASortedBufferSortAsAPlainStableSort)
{
    constexpr int kRows = 20000;
    Sheet s(2, kRows);
    QRandomGenerator rng(515);
    const QString makers[] = {u"ABC"_s, u"KLM"_s, u"XYZ"_s};
    for (int r = 1; r <= kRows; ++r) {
        s.setText(1, r, makers[rng.bounded(3)] + u'-' + QString::number(100000 + rng.bounded(900000)));
        s.setText(2, r, QString::number(r));
    }
    // The tags of rows from..to in the order a plain stable sort by `key` gives.
    const auto expected = [&](const SortKey &key, int from, int to) {
        std::vector<int> rows(size_t(to - from + 1));
        std::iota(rows.begin(), rows.end(), from);
        QStringList tags;
        for (const int r : plainStableOrder(s, {key}, rows)) {
            tags << s.text(2, r);
        }
        return tags;
    };
    const auto tags = [&](int from, int to) {
        QStringList t;
        for (int r = from; r <= to; ++r) {
            t << s.text(2, r);
        }
        return t;
    };
    const SortKey up{1, true};
    const SortKey down{1, false};
    QStringList want = expected(up, 1, kRows);
    s.sortRows(CellRange{1, 1, 2, kRows}, {up});
    ASSERT_EQ(tags(1, kRows), want);
    const QString typed[] = {u"ABC-1"_s,        u"ABC-1000000"_s, u"abc-5"_s, u"ABC-12345é"_s,
                             u"KLM-500000 B"_s, u" KLM"_s,        u"~"_s,     u"KLM-500000"_s + QChar(0)};
    for (int i = 0; i < 40; ++i) { // in the first rows: the rows below keep the buffer
        s.setText(1, 1 + int(rng.bounded(1500)), typed[i % int(std::size(typed))]);
    }
    for (const SortKey &key : {down, up, down}) {
        want = expected(key, 1, kRows);
        s.sortRows(CellRange{1, 1, 2, kRows}, {key});
        ASSERT_EQ(tags(1, kRows), want);
    }
    want = expected(up, 501, 600);
    s.sortRows(CellRange{1, 501, 2, 600}, {up});
    EXPECT_EQ(tags(501, 600), want);
}

QByteArray savedBytes(const Sheet &s)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"saved"_s);
    QFile file(path);
    return s.saveToFile(path) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A sort over several chunks of rows moves every cell whole: its kind, text, number, formula and
// format, in a column of every kind of cell, of texts repeated and texts all different, and of a
// few cells among empty rows. The sorted sheet holds, down to its saved bytes, what writing the
// rows in the sorted order gives.
TEST(Actions, SortMovesEveryCellWhole)
{
    constexpr int kRows = 3000; // chunks of rows, the last one part full
    const QString words[] = {
        u"Bath"_s, u"\u00C9lectrique"_s, QString::fromUtf16(u"\U0001F6BF"), u"12.5"_s, u"0"_s, QString()};
    QRandomGenerator rng(515);
    std::vector<quint32> pick(size_t(kRows) + 1);
    for (quint32 &p : pick) {
        p = rng.generate();
    }
    // Row `row` of a sheet takes the cells of record `rec`.
    const auto put = [&](Sheet &s, int row, int rec) {
        const quint32 p = pick[size_t(rec)];
        s.setText(1, row, QString::number(p % 40)); // the key: many ties
        switch (p / 40 % 7) {
        case 0: s.setText(2, row, words[p / 280 % std::size(words)]); break;
        case 1: s.setText(2, row, u"Description of item %1, \u00E0 part"_s.arg(rec)); break;
        case 2: s.setFormula(2, row, u"RC[-1]*2"_s); break;
        case 3: s.setFormula(2, row, u"1/0"_s); break;
        case 4: s.setBackColor(2, row, 0x0000FF00); break; // empty, with a format of its own
        case 5:
            s.setCellType(2, row, CellType::Float);
            s.setText(2, row, QString::number(rec) + u".25"_s);
            break;
        default: break; // empty
        }
        if (rec % 97 == 0) {
            s.setText(3, row, u"note "_s + QString::number(rec));
        }
    };
    // The file lists the formats in the order they were first used: the header row uses them
    // first in both sheets.
    const auto header = [](Sheet &s) {
        s.setBackColor(2, 0, 0x0000FF00);
        s.setCellType(3, 0, CellType::Float);
    };
    Sheet sorted(3, kRows);
    header(sorted);
    for (int r = 1; r <= kRows; ++r) {
        put(sorted, r, r);
    }
    std::vector<int> order(kRows);
    for (int i = 0; i < kRows; ++i) {
        order[size_t(i)] = i + 1;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return pick[size_t(x)] % 40 > pick[size_t(y)] % 40; });
    Sheet written(3, kRows);
    header(written);
    for (int i = 0; i < kRows; ++i) {
        put(written, i + 1, order[size_t(i)]);
    }
    // The same rows arranged column by column in the order the sort gives them.
    Sheet arranged(3, kRows);
    header(arranged);
    for (int r = 1; r <= kRows; ++r) {
        put(arranged, r, r);
    }
    std::vector<int> rows(kRows);
    std::iota(rows.begin(), rows.end(), 1);
    const std::vector<int> sortOrder = arranged.rowsInSortOrder(rows, SortKey{1, false});
    EXPECT_EQ(sortOrder, order);
    arranged.arrangeRows(1, 1, {1, 1, 3}); // not each row once: nothing moves
    arranged.arrangeRows(1, kRows - 1, {kRows - 1, kRows + 1});
    for (int c = 1; c <= 3; ++c) {
        arranged.arrangeRows(c, 1, sortOrder);
    }
    EXPECT_EQ(savedBytes(arranged), savedBytes(written));

    sorted.sortRows(CellRange{1, 1, 3, kRows}, {SortKey{1, false}});
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= 3; ++c) {
            ASSERT_EQ(sorted.text(c, r), written.text(c, r)) << "column " << c << ", row " << r;
            ASSERT_EQ(sorted.formula(c, r), written.formula(c, r)) << "column " << c << ", row " << r;
            ASSERT_EQ(sorted.backColor(c, r), written.backColor(c, r)) << "column " << c << ", row " << r;
        }
    }
    EXPECT_EQ(savedBytes(sorted), savedBytes(written));
}

// A sort moves each cell's format with it where the column's blocks of rows hold many formats
// each (a colour per supplier, say) as well as where they hold one or two: texts, numbers and empty
// cells alike.
TEST(Actions, SortMovesFormatsOfColumnsOfManyFormats)
{
    constexpr int kRows = 5000; // several chunks of rows
    constexpr quint32 kColours = 12;
    QRandomGenerator rng(4242);
    Sheet s(3, kRows);
    std::vector<int> key(size_t(kRows) + 1);
    for (int r = 1; r <= kRows; ++r) {
        key[size_t(r)] = int(rng.bounded(1000));
        s.setText(1, r, QString::number(key[size_t(r)]));
        s.setText(2, r, QString::number(r));
        // Column 2 takes a colour of many in its first rows, of two further down.
        const quint32 colours = r <= kRows / 2 ? kColours : 2;
        s.setBackColor(2, r, 0x00100000 + quint32(r) % colours);
        if (r % 3 == 0) {
            s.setText(3, r, u"r"_s + QString::number(r));
        }
        s.setBackColor(3, r, 0x00200000 + quint32(r) % colours);
    }
    std::vector<int> order(kRows);
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return key[size_t(x)] < key[size_t(y)]; });
    s.sortRows(CellRange{1, 1, 3, kRows}, {SortKey{1, true}});
    for (int i = 0; i < kRows; ++i) {
        const int row = i + 1;
        const int rec = order[size_t(i)];
        const quint32 colours = rec <= kRows / 2 ? kColours : 2;
        ASSERT_EQ(s.text(2, row), QString::number(rec)) << "row " << row;
        ASSERT_EQ(s.backColor(2, row), 0x00100000 + quint32(rec) % colours) << "row " << row;
        ASSERT_EQ(s.text(3, row), rec % 3 == 0 ? u"r"_s + QString::number(rec) : QString()) << "row " << row;
        ASSERT_EQ(s.backColor(3, row), 0x00200000 + quint32(rec) % colours) << "row " << row;
    }
}

// The texts of sorted rows through what may follow the sort: sorting again, the whole list or rows
// that start and end inside blocks of rows; typing over some of them, then sorting once more; a
// copy made in between keeping its own order; saving. A loaded list, in columns of a few texts, of
// thousands of short texts each repeated nearby, and of texts all different.
TEST(Actions, SortedTextsStayRightThroughFurtherSortsEditsAndCopies)
{
    constexpr int kRows = 20000;
    constexpr int kCols = 4;
    const QString vendors[] = {u"Midstate Supply"_s, u"Coastal"_s, u"\u00C9lectrique"_s,
                               QString::fromUtf16(u"\U0001F6BF"), u"12.5"_s};
    QRandomGenerator rng(38);
    // model[r][c - 1]: what row r of column c should hold.
    std::vector<QStringList> model(size_t(kRows) + 1);
    Sheet written(kCols, kRows);
    for (int r = 1; r <= kRows; ++r) {
        QStringList &row = model[size_t(r)];
        row << QString::number(rng.bounded(500)) << vendors[rng.bounded(5)] << QString::number(r / 4)
            << (r % 7 == 0 ? QString() : u"Description of item %1, \u00E0 part"_s.arg(r));
        for (int c = 1; c <= kCols; ++c) {
            written.setText(c, r, row.at(c - 1));
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list"_s);
    ASSERT_TRUE(written.saveToFile(path));
    Sheet s;
    ASSERT_TRUE(s.loadFromFile(path)); // chunks as a load makes them
    // The first row where `sheet` differs from `m`, else 0.
    const auto firstWrong = [](const Sheet &sheet, const std::vector<QStringList> &m) {
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= kCols; ++c) {
                if (sheet.text(c, r) != m[size_t(r)].at(c - 1)) {
                    return r;
                }
            }
        }
        return 0;
    };
    // Sorts rows from..to by column 1 in the sheet and in the model.
    const auto sort = [&](int from, int to, bool ascending) {
        std::stable_sort(
            model.begin() + from, model.begin() + to + 1, [&](const QStringList &a, const QStringList &b) {
                return ascending ? a.at(0).toInt() < b.at(0).toInt() : a.at(0).toInt() > b.at(0).toInt();
            });
        s.sortRows(CellRange{1, from, kCols, to}, {SortKey{1, ascending}});
    };
    sort(1, kRows, true);
    EXPECT_EQ(firstWrong(s, model), 0);
    const auto copy = s.clone();
    const std::vector<QStringList> copyModel = model;
    sort(100, kRows - 50, false);
    EXPECT_EQ(firstWrong(s, model), 0);
    sort(1, kRows, true);
    EXPECT_EQ(firstWrong(s, model), 0);
    // Typed over: the rows around keep their texts, in the next sort too.
    for (const int r : {5, 1500, 1501, 12000, kRows}) {
        for (int c = 2; c <= kCols; ++c) {
            model[size_t(r)][c - 1] = u"typed %1"_s.arg(r * 10 + c);
            s.setText(c, r, model[size_t(r)].at(c - 1));
        }
    }
    EXPECT_EQ(firstWrong(s, model), 0);
    sort(1, kRows, false);
    EXPECT_EQ(firstWrong(s, model), 0);
    EXPECT_EQ(firstWrong(*copy, copyModel), 0);
    ASSERT_TRUE(s.saveToFile(path));
    Sheet reloaded;
    ASSERT_TRUE(reloaded.loadFromFile(path));
    EXPECT_EQ(firstWrong(reloaded, model), 0);
}

TEST(Actions, SortUsesFurtherKeysAndFormulaValues)
{
    Sheet s(3, 5);
    fillColumn(s, 1, {u"B"_s, u"A"_s, u"B"_s, u"A"_s});
    fillColumn(s, 2, {u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    for (int r = 1; r <= 4; ++r) {
        ASSERT_TRUE(s.setFormula(3, r, u"RC[-1]*-1"_s));
    }
    s.sortRows(CellRange{1, 1, 3, 4}, {SortKey{1, true}, SortKey{3, true}});
    EXPECT_EQ(column(s, 2, 1, 4), (QStringList{u"4"_s, u"2"_s, u"3"_s, u"1"_s}));
    EXPECT_EQ(column(s, 3, 1, 4), (QStringList{u"-4"_s, u"-2"_s, u"-3"_s, u"-1"_s}));
}

TEST(Actions, InventorySortLeavesThePriceColumnComputingFromItsRow)
{
    Sheet s;
    testsupport::fillInventory(s, 3, 1);
    const QStringList lines{u"Electrical"_s, u"Bath"_s, u"Audio/Video"_s};
    const QStringList costs{u"10"_s, u"20"_s, u"30"_s};
    fillColumn(s, 1, lines);
    fillColumn(s, 8, costs);
    for (int r = 1; r <= 3; ++r) {
        s.setText(17, r, u"50"_s);
    }
    s.sortRows(CellRange{1, 1, 17, s.maxRows()}, {SortKey{1, true}});
    EXPECT_EQ(column(s, 1, 1, 3), (QStringList{u"Audio/Video"_s, u"Bath"_s, u"Electrical"_s}));
    EXPECT_EQ(column(s, 18, 1, 3), (QStringList{u"60.00"_s, u"40.00"_s, u"20.00"_s}));
    EXPECT_EQ(s.formula(18, 1), testsupport::retailPriceFormula(1));
    EXPECT_EQ(s.lastDataRow(), 3);
}

TEST(Actions, CopiesShareUntilChanged)
{
    Sheet original;
    testsupport::fillInventory(original, 40, 3);
    const auto copy = original.clone();
    EXPECT_EQ(copy->maxRows(), original.maxRows());
    EXPECT_EQ(copy->text(18, 5), original.text(18, 5));
    copy->setText(8, 5, u"1"_s);
    copy->setBackColor(1, 1, 0x00FFFF00);
    original.setText(2, 6, u"ZZ-1"_s);
    EXPECT_NE(copy->text(18, 5), original.text(18, 5));
    EXPECT_EQ(original.backColor(1, 1), spread::kWhite);
    EXPECT_NE(copy->text(2, 6), u"ZZ-1"_s);
    copy->sortRows(CellRange{1, 1, 17, 40}, {SortKey{2, false}});
    EXPECT_EQ(original.text(2, 6), u"ZZ-1"_s);
}

// A sheet just loaded computes its formulas as they are read; what one copy computed is its own.
TEST(Actions, CopiesOfALoadedSheetComputeTheirOwnValues)
{
    Sheet original;
    testsupport::fillInventory(original, 40, 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Stock.VSF"_s);
    ASSERT_TRUE(original.saveToFile(path));
    Sheet loaded;
    ASSERT_TRUE(loaded.loadFromFile(path));
    const auto edited = loaded.clone();
    const auto other = loaded.clone();
    edited->setText(8, 5, u"1"_s);
    EXPECT_NE(edited->text(18, 5), original.text(18, 5));
    for (int r = 1; r <= 40; ++r) {
        EXPECT_EQ(edited->text(18, r) == original.text(18, r), r != 5) << r;
        EXPECT_EQ(other->text(18, r), original.text(18, r)) << r;
        EXPECT_EQ(loaded.text(18, r), original.text(18, r)) << r;
    }
}

} // namespace
