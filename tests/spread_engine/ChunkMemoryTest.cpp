#include "components/spread/ChunkMemory.h"
#include "components/spread/Sheet.h"
#include "components/spread/SheetData.h"
#include "components/spread/SheetFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace spread::detail;

namespace {

struct Array {
    void *p;
    size_t bytes;
    unsigned char fill;
};

// Arrays of `bytes` bytes to make `total` bytes, each filled with a byte of its own, made on
// `threads` threads in group `index` of `groups`.
std::vector<Array> makeArrays(const MemoryGroups &groups, int index, size_t bytes, size_t total, int threads)
{
    const size_t count = total / bytes;
    std::vector<Array> made(count);
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const MemoryGroups::Use use(groups, index);
            for (size_t i = size_t(t); i < count; i += size_t(threads)) {
                const auto fill = static_cast<unsigned char>(i * 31 + bytes);
                void *p = chunkmemory::allocate(bytes);
                std::memset(p, fill, bytes);
                made[i] = Array{p, bytes, fill};
            }
        });
    }
    for (std::thread &w : workers) {
        w.join();
    }
    return made;
}

// Whether every array still holds its own byte throughout, then frees them.
bool keptAndFreed(std::vector<Array> &arrays)
{
    bool kept = true;
    for (const Array &a : arrays) {
        const auto *bytes = static_cast<const unsigned char *>(a.p);
        for (size_t i = 0; i < a.bytes; ++i) {
            kept = kept && bytes[i] == a.fill;
        }
        chunkmemory::deallocate(a.p, a.bytes);
    }
    arrays.clear();
    return kept;
}

} // namespace

// Arrays of every size, made on threads into groups and outside any, keep their bytes apart; sizes
// the heap does not serve go to the system allocator; freeing them all leaves nothing in use.
TEST(ChunkMemoryTest, ArraysOfEverySizeKeepTheirBytesApart)
{
    const size_t inUse = chunkmemory::stats().inUse;
    const MemoryGroups groups(2);
    std::vector<std::vector<Array>> all;
    for (const size_t bytes :
         {size_t(8), size_t(256), size_t(257), size_t(288), size_t(300), size_t(600), size_t(1024),
          size_t(1500), size_t(4096), size_t(8192), size_t(8193), size_t(40000)}) {
        for (const int index : {-1, 0, 1}) {
            all.push_back(makeArrays(groups, index, bytes, size_t(256) << 10, 3));
        }
    }
    EXPECT_GT(chunkmemory::stats().inUse, inUse);
    for (std::vector<Array> &arrays : all) {
        EXPECT_TRUE(keptAndFreed(arrays)) << "arrays of " << arrays.size();
    }
    EXPECT_EQ(chunkmemory::stats().inUse, inUse);

    // Thousands of columns of a cell or two (a sheet of many columns) take no slab each.
    const size_t held = chunkmemory::stats().held;
    const MemoryGroups many(5000);
    std::vector<Array> few;
    for (int i = 0; i < 5000; ++i) {
        const MemoryGroups::Use use(many, i);
        few.push_back(Array{chunkmemory::allocate(288), 288, 0});
        std::memset(few.back().p, 0, 288);
    }
    EXPECT_LE(chunkmemory::stats().held, held + (size_t(2) << 20));
    EXPECT_TRUE(keptAndFreed(few));
}

// The columns of a list read on threads are made side by side; a sort then builds each anew beside
// its old arrays and frees those. Whatever the size of the next column's arrays and whichever
// threads make them, it takes the memory the one before freed: the heap holds the list and one
// column more, not a column more for every size of array. Free memory goes back when asked.
TEST(ChunkMemoryTest, WhatAColumnFreesTheNextTakesWhateverItsSizeAndThreads)
{
    chunkmemory::trim();
    const size_t heldBefore = chunkmemory::stats().held;
    chunkmemory::resetPeak();
    constexpr size_t kColumn = size_t(4) << 20; // made by each of 4 threads
    const size_t sizes[] = {8192, 8192, 8192, 1024, 4096, 288};
    constexpr int kColumns = int(std::size(sizes));
    // Read: every thread makes arrays of every column in turn.
    std::vector<std::vector<Array>> columns(kColumns);
    {
        const MemoryGroups read(kColumns);
        std::vector<std::thread> workers;
        workers.reserve(4);
        std::mutex adding;
        for (int t = 0; t < 4; ++t) {
            workers.emplace_back([&] {
                for (size_t made = 0; made < kColumn; made += 8192) {
                    for (int c = 0; c < kColumns; ++c) {
                        const MemoryGroups::Use use(read, c);
                        const size_t bytes = sizes[size_t(c)];
                        for (size_t k = 0; k < 8192 / bytes; ++k) {
                            void *p = chunkmemory::allocate(bytes);
                            std::memset(p, c, bytes);
                            const std::lock_guard lock(adding);
                            columns[size_t(c)].push_back(Array{p, bytes, static_cast<unsigned char>(c)});
                        }
                    }
                }
            });
        }
        for (std::thread &w : workers) {
            w.join();
        }
    }
    // The slabs' own records and the room at their ends take a few hundredths.
    const size_t list = chunkmemory::stats().held - heldBefore;
    EXPECT_LE(list, size_t(kColumns) * 4 * kColumn * 17 / 16 + (size_t(4) << 20));
    // Sorted: each column anew on other threads, its old arrays freed on this one.
    for (int c = 0; c < kColumns; ++c) {
        const MemoryGroups sort(1);
        std::vector<Array> made = makeArrays(sort, 0, sizes[size_t(c)], 4 * kColumn, 3);
        ASSERT_TRUE(keptAndFreed(columns[size_t(c)]));
        columns[size_t(c)] = std::move(made);
    }
    EXPECT_LE(chunkmemory::stats().peakHeld - heldBefore, list + 4 * kColumn * 17 / 16 + (size_t(4) << 20));
    for (std::vector<Array> &arrays : columns) {
        ASSERT_TRUE(keptAndFreed(arrays));
    }
    chunkmemory::trim();
    EXPECT_LE(chunkmemory::stats().held, heldBefore + (size_t(2) << 20));
}

// A list read on threads keeps each column's arrays in slabs of its own, and so does each column a
// sort builds anew: the memory a column frees is whole slabs, for any other column to take.
TEST(ChunkMemoryTest, ColumnsReadOnThreadsAndSortedKeepSlabsOfTheirOwn)
{
    constexpr int kRows = 40000;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"list.VSF"_s);
    {
        spread::Sheet source(4, kRows);
        source.setCellType(spread::CellRange{1, 1, 2, kRows}, spread::CellType::Float);
        for (int row = 1; row <= kRows; ++row) {
            const int n = (row * 7919) % kRows;
            source.setText(1, row, QString::number(n * 0.25));
            source.setText(2, row, QString::number(n % 1000));
            source.setText(3, row, u"P-"_s + QString::number(n));
            source.setText(4, row, QString::number(n % 7));
        }
        ASSERT_TRUE(source.saveToFile(path));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const ReadSizes usual = readSizes();
    setReadSizes(ReadSizes{4096, 0}); // read on threads, as a large file is
    SheetData d;
    QString error;
    const bool read = readSheetFileBytes(bytes, u"list.VSF"_s, &d, &error);
    setReadSizes(usual);
    ASSERT_TRUE(read) << error.toStdString();
    // Most records and number arrays of each column of numbers lie in slabs of that column: all
    // but those a column makes first, while it is small (64 KB, about five chunks).
    const auto columnsApart = [&](const char *when) {
        std::vector<std::pair<const void *, int>> blocks;
        std::map<const void *, std::map<int, int>> inSlab;
        for (int col = 1; col <= 4; ++col) {
            for (const Column::Entry &e : d.columns[size_t(col)].chunks) {
                if (e.end() <= 1 || e.span < 1024) {
                    continue; // the row of titles, and the list's last rows
                }
                for (const void *block : {static_cast<const void *>(e.chunk.get()),
                                          static_cast<const void *>(e.chunk->nums.data())}) {
                    if (block) {
                        blocks.emplace_back(chunkmemory::slabOf(block), col);
                        ++inSlab[blocks.back().first][col];
                    }
                }
            }
        }
        std::map<int, int> all;
        std::map<int, int> apart;
        for (const auto &[slab, col] : blocks) {
            int total = 0;
            for (const auto &[other, count] : inSlab[slab]) {
                total += count;
            }
            ++all[col];
            apart[col] += inSlab[slab][col] * 4 >= total * 3 ? 1 : 0;
        }
        for (const int col : {1, 2, 4}) {
            EXPECT_GE(apart[col] * 4, all[col] * 3) << when << ", column " << col << " of " << all[col];
        }
    };
    columnsApart("read");
    RowList reversed(kRows);
    for (int i = 0; i < kRows; ++i) {
        reversed.set(size_t(i), quint32(kRows - 1 - i));
    }
    for (int col = 1; col <= 4; ++col) {
        d.permuteRows(col, 1, kRows, reversed);
    }
    columnsApart("sorted");
    EXPECT_EQ(d.textOf(3, kRows).toString(), u"P-7919"_s);
}
