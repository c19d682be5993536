#include "shell/rules/PartNumberIndex.h"
#include "components/spread/Sheet.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// A master grid whose part numbers (column 2) are `parts`, one per row from row 1.
std::unique_ptr<spread::Sheet> masterOf(const QStringList &parts)
{
    auto sheet = std::make_unique<spread::Sheet>(18, int(parts.size()) + 5);
    sheet->setText(2, 0, u"PartNumber"_s);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        sheet->setText(2, int(i) + 1, parts[i]);
        sheet->setText(3, int(i) + 1, u"item"_s); // every row holds data, also those without a part number
    }
    return sheet;
}

PartNumberIndex indexOf(const QStringList &parts)
{
    PartNumberIndex index;
    index.build(*masterOf(parts), 2);
    return index;
}

// The exchanges around the middle entry, on the texts themselves: the order the index has always
// given part numbers, equal ones included.
std::vector<qint64> exchangeOrder(const QStringList &parts)
{
    std::vector<qint64> rows(size_t(parts.size()));
    std::iota(rows.begin(), rows.end(), 1);
    const auto text = [&parts](qint64 row) { return QStringView(parts[row - 1]); };
    std::vector<std::pair<qint64, qint64>> pending{{1, qint64(rows.size())}};
    while (!pending.empty()) {
        const auto [l, r] = pending.back();
        pending.pop_back();
        const qint64 pivot = rows[size_t(PartNumberIndex::midpoint(l, r) - 1)];
        qint64 i = l;
        qint64 j = r;
        while (i <= j) {
            while (text(rows[size_t(i - 1)]).compare(text(pivot)) < 0 && i < r) {
                ++i;
            }
            while (text(pivot).compare(text(rows[size_t(j - 1)])) < 0 && j > l) {
                --j;
            }
            if (i <= j) {
                std::swap(rows[size_t(i - 1)], rows[size_t(j - 1)]);
                ++i;
                --j;
            }
        }
        if (i < r) {
            pending.emplace_back(i, r);
        }
        if (l < j) {
            pending.emplace_back(l, j);
        }
    }
    return rows;
}

QStringList sortedParts(const PartNumberIndex &index)
{
    QStringList parts;
    for (qint64 i = 1; i <= index.size(); ++i) {
        parts.append(index.partNumber(i).toString());
    }
    return parts;
}

TEST(PartNumberIndexTest, SortsByCharacterCodeAndKeepsEachRowWithItsPartNumber)
{
    const QStringList parts{u"b"_s,    u"A"_s,       u"a"_s,          u"B"_s,          u"9"_s,     u"10"_s,
                            u"ABC"_s,  u"AB"_s,      QString(),       u"B"_s,          u"ABCDE"_s, u"ABCDA"_s,
                            u"ABCD"_s, u"\u00C41"_s, u"ABCD\u00C4"_s, u"\U0001F600"_s, u"ABCD"_s,  QString()};
    const PartNumberIndex index = indexOf(parts);
    ASSERT_TRUE(index.isBuilt());
    // Capitals before small letters, "10" before "9", a text before the longer ones it begins, the
    // empty part numbers first (the last row's too), repeated part numbers side by side; beyond the
    // first four characters too, and past ASCII by UTF-16 code unit.
    EXPECT_EQ(sortedParts(index),
              (QStringList{QString(), QString(), u"10"_s, u"9"_s, u"A"_s, u"AB"_s, u"ABC"_s, u"ABCD"_s,
                           u"ABCD"_s, u"ABCDA"_s, u"ABCDE"_s, u"ABCD\u00C4"_s, u"B"_s, u"B"_s, u"a"_s, u"b"_s,
                           u"\u00C41"_s, u"\U0001F600"_s}));
    for (qint64 i = 1; i <= index.size(); ++i) {
        EXPECT_EQ(parts[index.row(i) - 1], index.partNumber(i).toString()) << i;
    }
}

TEST(PartNumberIndexTest, IndexesThePartNumbersAsTheGridShowsThem)
{
    // A decimal cell shows its number formatted; a formula its result.
    const auto sheet = masterOf({u"C-1"_s, QString(), u"A-1"_s, QString()});
    sheet->setCellType(2, 2, spread::CellType::Float);
    sheet->setText(2, 2, u"7.5"_s);
    ASSERT_TRUE(sheet->setFormula(2, 4, u"R2C2*2"_s));
    PartNumberIndex index;
    ASSERT_TRUE(index.build(*sheet, 2));
    EXPECT_EQ(sheet->text(2, 2), u"7.50"_s);
    QStringList shown;
    for (int row = 1; row <= 4; ++row) {
        shown.append(sheet->text(2, row));
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(sortedParts(index), shown);
    EXPECT_EQ(index.BinarySearch(u"7.50"_s), 2);
    EXPECT_EQ(index.BinarySearch(sheet->text(2, 4)), 4);
}

TEST(PartNumberIndexTest, IndexesOnlySourcesOfThreeRecords)
{
    PartNumberIndex index;
    EXPECT_FALSE(index.build(*masterOf({u"A1"_s, u"A2"_s}), 2));
    EXPECT_FALSE(index.isBuilt());

    ASSERT_TRUE(index.build(*masterOf({u"A1"_s, u"A2"_s, u"A3"_s}), 2));
    EXPECT_EQ(index.BinarySearch(u"A3"_s), 3);

    // A later source too small to index takes the earlier index away: it described another sheet.
    EXPECT_FALSE(index.build(*masterOf({u"B1"_s}), 2));
    EXPECT_FALSE(index.isBuilt());
    EXPECT_EQ(index.BinarySearch(u"A3"_s), 0);
}

TEST(PartNumberIndexTest, MidpointsRoundHalvesToTheEvenNeighbour)
{
    const QList<std::tuple<qint64, qint64, qint64>> cases{
        {1, 2, 2}, {2, 3, 2}, {3, 4, 4}, {1, 3, 2}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {70000, 70001, 70000}};
    for (const auto &[low, high, mid] : cases) {
        EXPECT_EQ(PartNumberIndex::midpoint(low, high), mid) << low << ".." << high;
    }
}

TEST(PartNumberIndexTest, SpecificSearchIsExactAndMeetsDuplicatesAsTheHalvingDoes)
{
    const PartNumberIndex index =
        indexOf({u"HW-3001"_s, u"APL-1001"_s, u"AV-2001"_s, u"apl-1001"_s, u"AV-2002"_s});
    EXPECT_EQ(index.BinarySearch(u"AV-2001"_s), 3);
    EXPECT_EQ(index.BinarySearch(u"apl-1001"_s), 4);
    EXPECT_EQ(index.BinarySearch(u"Apl-1001"_s), 0);
    EXPECT_EQ(index.BinarySearch(u"AV-200"_s), 0);
    EXPECT_EQ(index.BinarySearch(u"AV-2001 "_s), 0);

    // Rows 2 and 6 share a part number. The exchanges of the sort put row 6 at position 4 and row 2
    // at position 5; the first midpoint of 1..7 is 4, so the search finds row 6.
    const PartNumberIndex twice = indexOf({u"A"_s, u"M"_s, u"B"_s, u"C"_s, u"X"_s, u"M"_s, u"Y"_s});
    ASSERT_EQ(twice.row(4), 6);
    ASSERT_EQ(twice.row(5), 2);
    EXPECT_EQ(twice.BinarySearch(u"M"_s), 6);
}

TEST(PartNumberIndexTest, EqualPartNumbersStandInTheOrderTheExchangesGiveThem)
{
    // Many repeats, so the order of equal part numbers shows: short and long ones sharing their
    // first sixteen characters, Latin-1 alone and with wider characters, and the character 0
    // (which a text shorter by it must still sort before); a list long enough to be sorted on
    // several threads.
    std::mt19937 engine(11);
    const QString zero(1, QChar(0));
    const std::pair<QStringList, int> alphabets[] = {
        {{u"A"_s, u"B"_s, u"-"_s, u"\u00E9"_s}, 3000},
        {{u"A"_s, u"B"_s, u"\u00E9"_s, u"\u0141"_s}, 3000},
        {{u"A"_s, zero, u"B"_s}, 3000},
        {{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s, u"H"_s}, 300000},
    };
    for (const auto &[alphabet, count] : alphabets) {
        QStringList parts;
        for (int i = 0; i < count; ++i) {
            QString part = i % 3 == 0 ? u"LONG-PREFIX-0123"_s : QString();
            const auto length = engine() % 6;
            for (unsigned k = 0; k < length; ++k) {
                part += alphabet[qsizetype(engine() % unsigned(alphabet.size()))];
            }
            parts.append(part);
        }
        const PartNumberIndex index = indexOf(parts);
        const std::vector<qint64> expected = exchangeOrder(parts);
        ASSERT_EQ(index.size(), qint64(expected.size()));
        for (qint64 i = 1; i <= index.size(); ++i) {
            ASSERT_EQ(index.row(i), expected[size_t(i - 1)])
                << "position " << i << " of " << alphabet.join(u' ').toStdString();
        }
    }
}

TEST(PartNumberIndexTest, PatternSearchOffersEveryPartNumberBeginningWithThePattern)
{
    const PartNumberIndex index = indexOf({u"B7"_s, u"ABC"_s, u"AB2"_s, u"AB1"_s, u"ab3"_s, u"A"_s});
    const auto offered = [&index](const QString &pattern) {
        QStringList parts;
        const auto [first, last] = index.PatternSearch(pattern);
        for (qint64 i = first; i <= last; ++i) {
            parts.append(index.partNumber(i).toString());
        }
        return parts;
    };
    EXPECT_EQ(offered(u"AB"_s), (QStringList{u"AB1"_s, u"AB2"_s, u"ABC"_s}));
    EXPECT_EQ(offered(u"ab"_s), QStringList{u"ab3"_s});
    EXPECT_EQ(offered(u"AB1X"_s), QStringList{}); // longer than the part number it begins with
    EXPECT_EQ(offered(u"C"_s), QStringList{});
    EXPECT_EQ(offered(u"A"_s), (QStringList{u"A"_s, u"AB1"_s, u"AB2"_s, u"ABC"_s}));
}

TEST(PartNumberIndexTest, LargeListsSortAndSearchLikeAPlainSortedList)
{
    // Random part numbers with many repeats and a run of equal ones, which make the middle entry
    // a poor divider.
    std::mt19937 engine(7);
    QStringList parts;
    for (int i = 0; i < 20000; ++i) {
        parts.append(i % 5 == 0 ? u"SAME"_s : u"P"_s + QString::number(engine() % 3000));
    }
    const PartNumberIndex index = indexOf(parts);
    QStringList expected = parts;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(sortedParts(index), expected);
    for (const QString &pattern : {u"P1"_s, u"P29"_s, u"SA"_s, u"Q"_s}) {
        const auto [first, last] = index.PatternSearch(pattern);
        const auto count = std::count_if(parts.begin(), parts.end(),
                                         [&](const QString &p) { return p.startsWith(pattern); });
        EXPECT_EQ(last - first + 1, count) << pattern.toStdString();
    }
    for (int i = 0; i < 200; ++i) {
        const QString &part = parts[int(engine() % 20000)];
        const qint64 row = index.BinarySearch(part);
        ASSERT_GT(row, 0);
        EXPECT_EQ(parts[row - 1], part);
    }
}

} // namespace
