// Joining a window's changes to a price list that another program saved in the meantime.

#include "shell/rules/PriceListJoin.h"
#include "components/spread/Sheet.h"
#include "shell/rules/InventoryLayout.h"
#include "tests/support/InventoryFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using spread::Sheet;

namespace {

constexpr int kPart = inventory::PartNumber;
constexpr int kStock = inventory::InStock;
constexpr int kCost = inventory::Cost;

// Six records P-1 .. P-6 with a stock of 50 each.
std::unique_ptr<Sheet> baseList()
{
    auto s = std::make_unique<Sheet>(18, 0);
    testsupport::fillInventory(*s, 6);
    for (int r = 1; r <= 6; ++r) {
        s->setText(kPart, r, u"P-"_s + QString::number(r));
        s->setText(kStock, r, u"50"_s);
        s->setBackColor(kStock, r, inventory::kNormalColor);
    }
    return s;
}

int rowOf(const Sheet &s, const QString &part)
{
    for (int r = 1; r <= s.lastDataRow(); ++r) {
        if (s.text(kPart, r) == part) {
            return r;
        }
    }
    return 0;
}

TEST(PriceListJoinTest, StockJoinsAsTheDifferenceAndOtherCellsWhereOnlyThisWindowChangedThem)
{
    const auto base = baseList();
    auto mine = base->clone();
    mine->setText(kStock, 2, u"47"_s); // a sale of 3
    mine->setText(kStock, 4, u"0"_s);  // sold out
    mine->setText(kCost, 5, u"99.00"_s);
    mine->setText(kCost, 6, u"12.00"_s);

    // The other program restocked P-2, changed P-3's and P-6's cost, sorted the list backwards and
    // added a record.
    auto theirs = base->clone();
    theirs->setText(kStock, 2, u"60"_s);
    theirs->setText(kCost, 3, u"7.00"_s);
    theirs->setText(kCost, 6, u"12.00"_s);
    theirs->insertRows(1);
    theirs->setText(kPart, 1, u"P-NEW"_s);
    theirs->sortRows({1, 1, 18, theirs->lastDataRow()}, {{kPart, false}});

    const std::set<int> rows{2, 4, 5, 6};
    for (const std::set<int> *looked : {&rows, static_cast<const std::set<int> *>(nullptr)}) {
        const pricelistjoin::Joined joined = pricelistjoin::join(*base, *mine, *theirs, looked);
        ASSERT_TRUE(joined.refusal.isEmpty()) << joined.refusal.toStdString();
        ASSERT_TRUE(joined.sheet);
        const Sheet &j = *joined.sheet;
        EXPECT_EQ(j.text(kStock, rowOf(j, u"P-2"_s)), u"57"_s);
        EXPECT_EQ(j.text(kStock, rowOf(j, u"P-4"_s)), u"0"_s);
        EXPECT_EQ(j.backColor(kStock, rowOf(j, u"P-4"_s)), inventory::kZeroStockColor);
        EXPECT_EQ(j.text(kCost, rowOf(j, u"P-5"_s)), u"99.00"_s);
        EXPECT_EQ(j.text(kCost, rowOf(j, u"P-3"_s)), u"7.00"_s);
        EXPECT_EQ(j.text(kCost, rowOf(j, u"P-6"_s)), u"12.00"_s);
        EXPECT_EQ(j.text(kStock, rowOf(j, u"P-1"_s)), u"50"_s);
        EXPECT_NE(rowOf(j, u"P-NEW"_s), 0);
        EXPECT_EQ(j.lastDataRow(), 7);
        // The retail price follows the joined cost.
        const int p5 = rowOf(j, u"P-5"_s);
        EXPECT_DOUBLE_EQ(j.number(inventory::RetailPrice, p5),
                         99.0 / (1.0 - j.number(inventory::MarginPercent, p5) * 0.01));
    }
}

TEST(PriceListJoinTest, ChangesThatCannotJoinAreRefused)
{
    struct Case {
        const char *what;
        std::function<void(Sheet &)> mine;
        std::function<void(Sheet &)> theirs;
        QString refusal;
    };
    const QList<Case> cases{
        {"both changed the same cost", [](Sheet &s) { s.setText(kCost, 3, u"1.00"_s); },
         [](Sheet &s) { s.setText(kCost, 3, u"2.00"_s); },
         u"Cost of P-3 was changed here and by the other program"_s},
        {"the record is gone", [](Sheet &s) { s.setText(kStock, 3, u"49"_s); },
         [](Sheet &s) { s.deleteRows(3); }, u"the part number P-3 is no longer in the price list"_s},
        {"the part number now stands twice", [](Sheet &s) { s.setText(kStock, 3, u"49"_s); },
         [](Sheet &s) { s.setText(kPart, 5, u"P-3"_s); },
         u"the part number P-3 now stands in more than one row of the price list"_s},
        {"the part number was changed here", [](Sheet &s) { s.setText(kPart, 3, u"P-33"_s); }, [](Sheet &) {},
         u"the part number P-3 was changed in the Master Grid"_s},
        {"a record without a part number", [](Sheet &s) { s.setText(kCost, 8, u"5.00"_s); }, [](Sheet &) {},
         u"row 8 of the Master Grid, which has no part number, was changed"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto base = baseList();
        auto mine = base->clone();
        c.mine(*mine);
        auto theirs = base->clone();
        theirs->setText(kCost, 1, u"3.00"_s); // the other program changed something
        c.theirs(*theirs);
        const pricelistjoin::Joined joined = pricelistjoin::join(*base, *mine, *theirs, nullptr);
        EXPECT_EQ(joined.refusal, c.refusal);
        EXPECT_FALSE(joined.sheet);
    }
}

TEST(PriceListJoinTest, NothingChangedOrTheSameChangeJoinsQuietly)
{
    const auto base = baseList();
    auto theirs = base->clone();
    theirs->setText(kCost, 2, u"8.00"_s);
    const pricelistjoin::Joined none = pricelistjoin::join(*base, *base->clone(), *theirs, nullptr);
    EXPECT_FALSE(none.changes);
    EXPECT_TRUE(none.refusal.isEmpty());

    auto mine = base->clone();
    mine->setText(kCost, 2, u"8.00"_s);
    const pricelistjoin::Joined same = pricelistjoin::join(*base, *mine, *theirs, nullptr);
    ASSERT_TRUE(same.sheet);
    EXPECT_EQ(same.sheet->text(kCost, 2), u"8.00"_s);
}

} // namespace
