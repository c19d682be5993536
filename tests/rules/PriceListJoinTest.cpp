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
    // The fixture lays six inventory records into an 18-column sheet. The loop gives each a
    // distinct part number, which the join and rowOf match records by. It also sets a stock of 50
    // to count changes from and the normal colour, so a stock the join sets to 0 visibly changes
    // colour.
    auto s = std::make_unique<Sheet>(18, 0);
    testsupport::fillInventory(*s, 6);
    for (int r = 1; r <= 6; ++r) {
        s->setText(kPart, r, u"P-"_s + QString::number(r));
        s->setText(kStock, r, u"50"_s);
        s->setBackColor(kStock, r, inventory::kNormalColor);
    }
    return s;
}

// The list as read, the window's copy with the changes `mine` in it, and the other program's copy
// with the changes `theirs`.
struct Lists {
    // Members are initialised in declaration order, so base exists before mine and theirs are
    // cloned from it. The constructor then changes each clone on its own, leaving base as the list
    // both copies are compared with.
    std::unique_ptr<Sheet> base = baseList();
    std::unique_ptr<Sheet> mine = base->clone();
    std::unique_ptr<Sheet> theirs = base->clone();
    Lists(const std::function<void(Sheet &)> &changeMine, const std::function<void(Sheet &)> &changeTheirs)
    {
        changeMine(*mine);
        changeTheirs(*theirs);
    }
};

// Returns the first data row, counting from 1, whose part number is part, or 0 when none is; tests
// read 0 as the record being gone.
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
    // The inserted row pushes the records down and the sort below reverses them, so most records
    // stand in other rows than in base. The checks pass only if the join pairs records by part
    // number.
    theirs->insertRows(1);
    theirs->setText(kPart, 1, u"P-NEW"_s);
    theirs->sortRows({1, 1, 18, theirs->lastDataRow()}, {{kPart, false}});

    // Rows 2, 4, 5 and 6 are the ones mine edits. The join runs once told only these changed and
    // once with no row set, and both runs must give the same list.
    const std::set<int> rows{2, 4, 5, 6};
    for (const std::set<int> *looked : {&rows, static_cast<const std::set<int> *>(nullptr)}) {
        const pricelistjoin::Joined joined = pricelistjoin::join(*base, *mine, *theirs, {.rows = looked});
        ASSERT_TRUE(joined.refusal.isEmpty()) << joined.refusal.toStdString();
        ASSERT_TRUE(joined.sheet);
        const Sheet &j = *joined.sheet;
        // Both sides changed P-2's stock, which joins as base plus both differences: 50, less 3
        // from the window's 47, plus 10 from the other program's 60, gives 57 with no conflict.
        EXPECT_EQ(j.text(kStock, rowOf(j, u"P-2"_s)), u"57"_s);
        EXPECT_EQ(j.text(kStock, rowOf(j, u"P-4"_s)), u"0"_s);
        // Base holds the normal colour; the joined stock of 0 must bring the zero-stock colour.
        EXPECT_EQ(j.backColor(kStock, rowOf(j, u"P-4"_s)), inventory::kZeroStockColor);
        EXPECT_EQ(j.text(kCost, rowOf(j, u"P-5"_s)), u"99.00"_s);
        EXPECT_EQ(j.text(kCost, rowOf(j, u"P-3"_s)), u"7.00"_s);
        // Both copies typed the same 12.00 for P-6, so that change joins without a refusal.
        EXPECT_EQ(j.text(kCost, rowOf(j, u"P-6"_s)), u"12.00"_s);
        EXPECT_EQ(j.text(kStock, rowOf(j, u"P-1"_s)), u"50"_s);
        EXPECT_NE(rowOf(j, u"P-NEW"_s), 0);
        EXPECT_EQ(j.lastDataRow(), 7);
        // The retail price follows the joined cost.
        const int p5 = rowOf(j, u"P-5"_s);
        // The retail price is recomputed from the joined cost as cost / (1 − margin × 0.01); with
        // a margin of 40, say, 99 / 0.6 = 165.
        EXPECT_DOUBLE_EQ(j.number(inventory::RetailPrice, p5),
                         99.0 / (1.0 - j.number(inventory::MarginPercent, p5) * 0.01));
    }
}

// Changes that cannot be joined: a cell both changed (asked about in Pelkin), or records that
// cannot be matched (a conflict on no cell: nothing to ask about).
TEST(PriceListJoinTest, ChangesThatCannotJoinAreRefused)
{
    // Each case gives both copies' changes and the refusal expected word for word. asked says
    // whether conflicts come with the refusal, and byPartNumber selects the join's mode of that
    // name.
    struct Case {
        const char *what;
        std::function<void(Sheet &)> mine;
        std::function<void(Sheet &)> theirs;
        QString refusal;
        bool asked; // a conflict the user may let the window's value win in
        bool byPartNumber = false;
    };
    // Base has six records, so row 8 has no part number. Only the first two cases list conflicts:
    // a cost both sides changed, and a record the window changed that the other copy deleted. The
    // rest refuse with none, because a changed record cannot be paired: its part number stands
    // twice, was renamed here, or is missing.
    const QList<Case> cases{
        {"both changed the same cost", [](Sheet &s) { s.setText(kCost, 3, u"1.00"_s); },
         [](Sheet &s) { s.setText(kCost, 3, u"2.00"_s); },
         u"Cost of P-3 was changed here and by the other program"_s, true},
        {"the record is gone", [](Sheet &s) { s.setText(kStock, 3, u"49"_s); },
         [](Sheet &s) { s.deleteRows(3); }, u"the part number P-3 is no longer in the price list"_s, true},
        {"the part number now stands twice", [](Sheet &s) { s.setText(kStock, 3, u"49"_s); },
         [](Sheet &s) { s.setText(kPart, 5, u"P-3"_s); },
         u"the part number P-3 now stands in more than one row of the price list"_s, false},
        {"the part number was changed here", [](Sheet &s) { s.setText(kPart, 3, u"P-33"_s); }, [](Sheet &) {},
         u"the part number P-3 was changed in the Master Grid"_s, false},
        {"a record without a part number", [](Sheet &s) { s.setText(kCost, 8, u"5.00"_s); }, [](Sheet &) {},
         u"row 8 of the Master Grid, which has no part number, was changed"_s, false},
        {"by part number: a part number typed twice here", [](Sheet &s) { s.setText(kPart, 5, u"P-3"_s); },
         [](Sheet &) {}, u"the part number P-3 stands in more than one row"_s, false, true},
        {"by part number: a record without a part number changed here",
         [](Sheet &s) { s.setText(kCost, 8, u"5.00"_s); }, [](Sheet &) {},
         u"a record without a part number was changed here"_s, false, true},
        {"by part number: the other has a changed record's part number twice",
         [](Sheet &s) { s.setText(kCost, 3, u"1.00"_s); }, [](Sheet &s) { s.setText(kPart, 5, u"P-3"_s); },
         u"the part number P-3 now stands in more than one row of the price list"_s, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The other copy also changes P-1's cost, a cell no case's window touches, so in every
        // case both copies differ from base.
        const Lists l(c.mine, [&c](Sheet &s) {
            s.setText(kCost, 1, u"3.00"_s); // the other program changed something
            c.theirs(s);
        });
        const pricelistjoin::Joined joined =
            pricelistjoin::join(*l.base, *l.mine, *l.theirs, {.byPartNumber = c.byPartNumber});
        EXPECT_EQ(joined.refusal, c.refusal);
        EXPECT_FALSE(joined.sheet);
        EXPECT_EQ(joined.conflicts.empty(), !c.asked);
    }
}

TEST(PriceListJoinTest, NothingChangedOrTheSameChangeJoinsQuietly)
{
    const auto base = baseList();
    auto theirs = base->clone();
    theirs->setText(kCost, 2, u"8.00"_s);
    // The window's copy is an untouched clone of base, so the join reports no changes and no
    // refusal, though the other program changed P-2's cost.
    const pricelistjoin::Joined none = pricelistjoin::join(*base, *base->clone(), *theirs, {});
    EXPECT_FALSE(none.changes);
    EXPECT_TRUE(none.refusal.isEmpty());

    auto mine = base->clone();
    mine->setText(kCost, 2, u"8.00"_s);
    // Both copies set P-2's cost to the same 8.00, so a sheet results holding that value.
    const pricelistjoin::Joined same = pricelistjoin::join(*base, *mine, *theirs, {});
    ASSERT_TRUE(same.sheet);
    EXPECT_EQ(same.sheet->text(kCost, 2), u"8.00"_s);
}

// Pelkin's grid: its records are matched by part number (it sorts them, adds and deletes some),
// only the cells both changed are asked about, and where the user lets Pelkin's value win in them
// every other change of the other program stays.
TEST(PriceListJoinTest, RecordsMatchedByPartNumberAndTheCellsBothChanged)
{
    using pricelistjoin::Cell;
    using Check = std::function<void(const Sheet &)>;
    // These helpers read a record's cell by part number, because the joined sheet may hold records
    // in other rows than either copy.
    const auto cost = [](const Sheet &s, const QString &part) { return s.text(kCost, rowOf(s, part)); };
    const auto stock = [](const Sheet &s, const QString &part) { return s.text(kStock, rowOf(s, part)); };
    const auto addRecord = [](Sheet &s, const QString &part, const QString &cost) {
        const int r = s.lastDataRow() + 1;
        s.setText(inventory::ProductLine, r, u"Disks"_s);
        s.setText(kPart, r, part);
        s.setText(kCost, r, cost);
        s.setText(kStock, r, u"5"_s);
        s.setFormula(inventory::RetailPrice, r, inventory::retailPriceFormula(r));
    };
    struct Case {
        const char *what;
        std::function<void(Sheet &)> mine;
        std::function<void(Sheet &)> theirs;
        std::vector<Cell> conflicts; // asked about; the user then lets the window's value win there
        Check joined;                // what the join holds, the window's value winning there
    };
    const QList<Case> cases{
        {"a cost both changed, other cells of either",
         [](Sheet &s) {
             s.setText(kCost, 3, u"3.30"_s);
             s.setText(kCost, 5, u"5.50"_s);
         },
         [](Sheet &s) {
             // The other copy changes P-3's cost as the window did, which is the one conflict. Its
             // P-4 cost and both stocks are cells only it touched, so they stay in the join.
             s.setText(kCost, 3, u"33.00"_s);
             s.setText(kCost, 4, u"44.00"_s);
             s.setText(kStock, 3, u"49"_s);
             s.setText(kStock, 6, u"40"_s);
         },
         {{u"P-3"_s, kCost}},
         [&](const Sheet &j) {
             EXPECT_EQ(cost(j, u"P-3"_s), u"3.30"_s);
             EXPECT_EQ(cost(j, u"P-4"_s), u"44.00"_s);
             EXPECT_EQ(cost(j, u"P-5"_s), u"5.50"_s);
             // P-3's cost went the window's way, yet the other program's change to P-3's stock
             // stays, since only the cost cell was asked about.
             EXPECT_EQ(stock(j, u"P-3"_s), u"49"_s);
             EXPECT_EQ(stock(j, u"P-6"_s), u"40"_s);
         }},
        {"a stock both changed joins as the difference: nothing asked",
         [](Sheet &s) { s.setText(kStock, 2, u"60"_s); },
         [](Sheet &s) { s.setText(kStock, 2, u"47"_s); },
         {},
         [&](const Sheet &j) { EXPECT_EQ(stock(j, u"P-2"_s), u"57"_s); }},
        {"the window sorted its records backwards and changed a cost the other changed too",
         [](Sheet &s) {
             // Sorts columns 1 to the one before the retail price, over rows 1 to 6, by part
             // number descending, so the formula column stays where it is. P-5's cost is then
             // found by part number, since the sort moved it.
             s.sortRows({1, 1, inventory::RetailPrice - 1, 6}, {{kPart, false}});
             s.setText(kCost, rowOf(s, u"P-5"_s), u"5.50"_s);
         },
         [](Sheet &s) {
             s.setText(kCost, 5, u"55.00"_s);
             s.setText(kStock, 1, u"48"_s);
         },
         {{u"P-5"_s, kCost}},
         [&](const Sheet &j) {
             EXPECT_EQ(j.text(kPart, 1), u"P-1"_s); // the other program's order stays
             EXPECT_EQ(cost(j, u"P-5"_s), u"5.50"_s);
             EXPECT_EQ(stock(j, u"P-1"_s), u"48"_s);
             // The price formula in row 5 is still the one for row 5, as in the other copy's
             // order.
             EXPECT_EQ(j.formula(inventory::RetailPrice, 5), inventory::retailPriceFormula(5));
         }},
        {"a record added here, another deleted here",
         [&](Sheet &s) {
             // P-NEW goes into row 7, and deleting row 4 (P-4) moves it up to row 6. The join then
             // holds the six base records, less P-4, plus P-NEW.
             addRecord(s, u"P-NEW"_s, u"9.00"_s);
             s.deleteRows(4);
         },
         [](Sheet &s) { s.setText(kStock, 1, u"49"_s); },
         {},
         [&](const Sheet &j) {
             EXPECT_EQ(cost(j, u"P-NEW"_s), u"9.00"_s);
             EXPECT_EQ(stock(j, u"P-NEW"_s), u"5"_s);
             EXPECT_EQ(rowOf(j, u"P-4"_s), 0);
             EXPECT_EQ(j.lastDataRow(), 6);
             EXPECT_EQ(stock(j, u"P-1"_s), u"49"_s);
             const int added = rowOf(j, u"P-NEW"_s);
             EXPECT_EQ(j.formula(inventory::RetailPrice, added), inventory::retailPriceFormula(added));
         }},
        {"a record deleted here that the other changed",
         [](Sheet &s) { s.deleteRows(4); },
         [](Sheet &s) { s.setText(kStock, 4, u"49"_s); },
         {{u"P-4"_s, 0}},
         [&](const Sheet &j) { EXPECT_EQ(rowOf(j, u"P-4"_s), 0); }},
        {"a record changed here that the other deleted",
         [](Sheet &s) { s.setText(kCost, 4, u"4.40"_s); },
         [](Sheet &s) { s.deleteRows(4); },
         {{u"P-4"_s, 0}},
         [&](const Sheet &j) { EXPECT_EQ(cost(j, u"P-4"_s), u"4.40"_s); }},
        {"the same part number added on both sides",
         [&](Sheet &s) { addRecord(s, u"P-NEW"_s, u"9.00"_s); },
         [&](Sheet &s) { addRecord(s, u"P-NEW"_s, u"8.00"_s); },
         {{u"P-NEW"_s, kCost}},
         [&](const Sheet &j) {
             // Both sides added P-NEW with different costs, and the join treats them as one
             // record. It asks about the cost, and with the window winning keeps 9.00 in a single
             // added row, seven rows in all.
             EXPECT_EQ(cost(j, u"P-NEW"_s), u"9.00"_s);
             EXPECT_EQ(j.lastDataRow(), 7);
         }},
    };
    // Each case joins twice: first with no answers, to collect the conflicts, then with every
    // asked cell in mineWins, as if the user let the window's value win in each. A deleted record
    // against a changed one is named with column 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Lists l(c.mine, c.theirs);
        const pricelistjoin::Joined asked =
            pricelistjoin::join(*l.base, *l.mine, *l.theirs, {.byPartNumber = true});
        std::vector<Cell> cells;
        cells.reserve(asked.conflicts.size());
        for (const pricelistjoin::Conflict &conflict : asked.conflicts) {
            cells.push_back(conflict.cell);
        }
        EXPECT_EQ(cells, c.conflicts);
        // Conflicts stop the first join: it gives no sheet and a refusal. Without them it gives a
        // sheet and an empty refusal.
        EXPECT_EQ(asked.sheet == nullptr, !c.conflicts.empty());
        EXPECT_EQ(asked.refusal.isEmpty(), c.conflicts.empty());
        const pricelistjoin::Cells wins(c.conflicts.begin(), c.conflicts.end());
        const pricelistjoin::Joined joined =
            pricelistjoin::join(*l.base, *l.mine, *l.theirs, {.byPartNumber = true, .mineWins = &wins});
        ASSERT_TRUE(joined.refusal.isEmpty()) << joined.refusal.toStdString();
        ASSERT_TRUE(joined.sheet);
        c.joined(*joined.sheet);
    }
}

// The user lets the window's value win only in the cells named: a cell the other program changed
// after the question is asked about again.
TEST(PriceListJoinTest, OnlyTheCellsNamedLetTheWindowsValueWin)
{
    const auto base = baseList();
    auto mine = base->clone();
    for (int r = 1; r <= 6; ++r) {
        mine->setText(kCost, r, QString::number(r) + u".11"_s);
    }
    auto theirs = base->clone();
    for (int r = 1; r <= 6; ++r) {
        theirs->setText(kCost, r, QString::number(r) + u".99"_s);
    }
    const pricelistjoin::Joined asked = pricelistjoin::join(*base, *mine, *theirs, {.byPartNumber = true});
    ASSERT_EQ(asked.conflicts.size(), 6U);
    // conflictNames lists at most the given number of names, then counts the rest: with a limit of
    // 4, six conflicts give four names and "2 more". Two names are joined by "and".
    EXPECT_EQ(pricelistjoin::conflictNames(asked.conflicts, 4),
              u"Cost of P-1, Cost of P-2, Cost of P-3, Cost of P-4 and 2 more"_s);
    EXPECT_EQ(pricelistjoin::conflictNames({asked.conflicts[0], asked.conflicts[1]}),
              u"Cost of P-1 and Cost of P-2"_s);
    EXPECT_EQ(pricelistjoin::conflictNames({asked.conflicts[0]}), u"Cost of P-1"_s);

    // Only P-1's and P-2's costs go the window's way, so the other four are still conflicts: no
    // sheet, and the refusal names P-3, the first one left.
    const pricelistjoin::Cells some{{u"P-1"_s, kCost}, {u"P-2"_s, kCost}};
    const pricelistjoin::Joined again =
        pricelistjoin::join(*base, *mine, *theirs, {.byPartNumber = true, .mineWins = &some});
    EXPECT_FALSE(again.sheet);
    ASSERT_EQ(again.conflicts.size(), 4U);
    EXPECT_EQ(again.conflicts.front().cell, (pricelistjoin::Cell{u"P-3"_s, kCost}));
    EXPECT_EQ(again.refusal, u"Cost of P-3 was changed here and by the other program"_s);
}

// Records without a part number, or with one that stands twice, that nobody changed are no hindrance
// to matching Pelkin's records by part number.
TEST(PriceListJoinTest, UnchangedRecordsThatCannotBeMatchedDoNotHinder)
{
    // Base gains a row 7 with a cost and price formula but no part number, and P-6 is renamed P-5
    // so that number stands twice. Neither side changes these records. The window changes P-2's
    // cost and sorts rows 1 to 7 by cost, and the other copy changes P-1's stock.
    auto base = baseList();
    base->setText(kCost, 7, u"7.00"_s);
    base->setFormula(inventory::RetailPrice, 7, inventory::retailPriceFormula(7));
    base->setText(kPart, 6, u"P-5"_s);
    auto mine = base->clone();
    mine->setText(kCost, 2, u"2.20"_s);
    mine->sortRows({1, 1, inventory::RetailPrice - 1, 7}, {{kCost, true}});
    auto theirs = base->clone();
    theirs->setText(kStock, 1, u"1"_s);
    const pricelistjoin::Joined joined = pricelistjoin::join(*base, *mine, *theirs, {.byPartNumber = true});
    ASSERT_TRUE(joined.sheet) << joined.refusal.toStdString();
    // Read by row: the join keeps the other copy's order, so P-2 is in row 2, P-1 in row 1 and the
    // unnamed record in row 7.
    EXPECT_EQ(joined.sheet->text(kCost, 2), u"2.20"_s);
    EXPECT_EQ(joined.sheet->text(kStock, 1), u"1"_s);
    EXPECT_EQ(joined.sheet->text(kCost, 7), u"7.00"_s);
}

} // namespace
