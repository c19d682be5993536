#include "components/spread/Packed.h"

#include <gtest/gtest.h>

#include <vector>

using spread::detail::PackedArray;

// An array built from values keeps them whatever memory it is offered for them, and keeps that
// memory only where it is the size the values take or little more: a chunk made in memory taken
// ahead is no larger than one made without.
TEST(PackedArray, AssignKeepsItsValuesAndOnlyARoomOfTheirSize)
{
    struct Case {
        const char *name;
        quint32 largest; // the values run up to it: one, two or four bytes each
        size_t room;     // bytes offered
        bool kept;
    };
    constexpr quint32 kCount = 1000;
    constexpr size_t kBytes = kCount; // at one byte each
    for (const Case c :
         {Case{"none", 0xFFFF, 0, false}, Case{"exact", 0xFFFF, 2 * kBytes, true},
          Case{"a little more", 0xFF, kBytes + kBytes / 8, true}, Case{"twice", 0x10000, 8 * kBytes, false},
          Case{"too little", 0x10000, 3 * kBytes, false},
          Case{"for wider values", 0xFF, 4 * kBytes, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<quint32> values(kCount);
        for (quint32 i = 0; i < kCount; ++i) {
            values[i] = i * 7919 % (c.largest + 1);
        }
        values.back() = c.largest;
        std::vector<quint8> room;
        room.reserve(c.room);
        PackedArray a;
        a.assign(values.data(), kCount, std::move(room));
        const size_t width = c.largest <= 0xFF ? 1 : c.largest <= 0xFFFF ? 2 : 4;
        ASSERT_EQ(size_t(a.width()), width);
        for (quint32 i = 0; i < kCount; ++i) {
            ASSERT_EQ(a.at(i), values[i]) << "element " << i;
        }
        EXPECT_EQ(a.memory(), c.kept ? c.room : width * kCount);
    }
}
