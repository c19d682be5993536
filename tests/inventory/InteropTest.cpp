// Price lists between the two programs: what Pelkin saves loads into a quote window's master grid,
// and a list whose stock was lowered by the quote side opens in Pelkin with its marks.

#include "tests/inventory/PelkinFixture.h"

using namespace pelkintest;

namespace {

class InteropTest : public PelkinTest {
protected:
    void SetUp() override
    {
        PelkinTest::SetUp();
        storeSelected({u"Bath"_s, u"Lumber"_s});
    }
};

TEST_F(InteropTest, APriceListMadeInPelkinLoadsIntoAMasterGrid)
{
    c->mnuFileNew_Click();
    c->cmdAddRecord_Click();
    QStringList fields = fieldsOf({u"Lumber"_s, u"L-100"_s, u"1,200.00"_s, u"12"_s, u"4"_s, u"25"_s});
    fields[inventory::VendorID1 - 1] = u"V-777"_s;
    frmInvDetail::instance().setFields(fields);
    frmInvDetail::instance().cmdSave_Click();
    const QString path = programPath(u"Made.VSF"_s);
    dialogs.expectSaveFile(path);
    ASSERT_TRUE(c->mnufileSave_Click());

    // The quote window's master grid reads columns 8, 10, 14 and 17 by number, the rest by header.
    vaSpread master;
    ASSERT_TRUE(master.LoadSheetFile(path)) << master.fileError().toStdString();
    spread::Sheet &s = *master.sheet();
    EXPECT_EQ(s.text(inventory::PartNumber, 0), u"PartNumber"_s);
    EXPECT_EQ(s.text(inventory::RetailPrice, 0), u"RetailPrice"_s);
    EXPECT_DOUBLE_EQ(s.number(inventory::Cost, 1), 1200.0);
    EXPECT_DOUBLE_EQ(s.number(inventory::InStock, 1), 12.0);
    EXPECT_EQ(s.text(inventory::VendorID1, 1), u"V-777"_s);
    EXPECT_DOUBLE_EQ(s.number(inventory::MarginPercent, 1), 25.0);
    EXPECT_EQ(s.text(inventory::RetailPrice, 1), u"1,600.00"_s);
}

TEST_F(InteropTest, StockLoweredOnTheQuoteSideOpensWithItsMarks)
{
    const QString path = demoCopy();
    {
        // The quote side's write-back: InStock lowered, marked when it reaches 0, saved.
        spread::Sheet master;
        ASSERT_TRUE(master.loadFromFile(path));
        ASSERT_EQ(master.text(inventory::PartNumber, 1), u"APL-1001"_s);
        master.setText(inventory::InStock, 1, u"0"_s);
        master.setBackColor(inventory::InStock, 1, inventory::kZeroStockColor);
        ASSERT_TRUE(master.saveToFile(path));
    }
    open(path);
    EXPECT_EQ(cell(inventory::InStock, 1), u"0"_s);
    EXPECT_EQ(color(inventory::InStock, 1), inventory::kZeroStockColor);
    c->mnuSelectItemsToOrderAllProductLines_Click();
    EXPECT_EQ(color(inventory::PartNumber, 1), inventory::kHighlightColor);
    EXPECT_EQ(color(inventory::InStock, 1), inventory::kZeroStockColor);
    c->mnuSelectNone_Click();
    EXPECT_EQ(color(inventory::InStock, 1), inventory::kZeroStockColor);
}

} // namespace
