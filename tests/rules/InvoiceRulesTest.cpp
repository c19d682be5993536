// Invoice numbering and the text form of an invoice record.

#include "components/basic/BasicError.h"
#include "shell/rules/Invoice.h"
#include "shell/rules/InvoiceNumbering.h"
#include "shell/rules/SoldStock.h"

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// after() takes the last invoice number's text and gives the next one. Empty starts at 1000, and
// 9999 wraps back to 1000. Numbers outside that range just count up (12000 gives 12001, 1 gives
// 2), and surrounding spaces are ignored. "09999" gives "10000", not the wrap that "9999" gets.
TEST(InvoiceNumberingTest, NumbersCountUpAndWrapAfter9999)
{
    const struct {
        QString last;
        QString next;
    } cases[] = {{u""_s, u"1000"_s},     {u"9999"_s, u"1000"_s},   {u"1000"_s, u"1001"_s},
                 {u"9998"_s, u"9999"_s}, {u"12000"_s, u"12001"_s}, {u" 1005 "_s, u"1006"_s},
                 {u"1"_s, u"2"_s},       {u"09999"_s, u"10000"_s}};
    for (const auto &c : cases) {
        EXPECT_EQ(invoicenumbers::after(c.last), c.next) << c.last.toStdString();
    }
    // Texts that are not whole numbers throw. So does the largest 64-bit value, whose successor
    // would not fit.
    for (const QString &bad : {u"abc"_s, u"12a"_s, u"9223372036854775807"_s}) {
        EXPECT_THROW(invoicenumbers::after(bad), basic::BasicError) << bad.toStdString();
    }
}

// The settings and the database may disagree; the next number follows the higher, and a number
// the database holds is never given again.
TEST(InvoiceNumberingTest, NextNumberIsAboveBothRecordsAndNeverUsedTwice)
{
    // These sets stand for the numbers the database already holds; each case points at one.
    const std::set<QString> none;
    const std::set<QString> recorded{u"1000"_s, u"1001"_s, u"1002"_s, u"1003"_s};
    const struct {
        const char *name;
        QString settings;
        QString database;
        const std::set<QString> *used;
        QString next;
    } cases[] = {
        {"first ever", {}, {}, &none, u"1000"_s},
        {"settings ahead of the database", u"1003"_s, u"1001"_s, &recorded, u"1004"_s},
        {"database ahead: settings written before a crash", u"1001"_s, u"1003"_s, &recorded, u"1004"_s},
        {"settings lost", {}, u"1003"_s, &recorded, u"1004"_s},
        {"wrap to a round already recorded", u"9999"_s, u"9999"_s, &recorded, u"1004"_s},
        {"settings restored from an old copy", u"1000"_s, {}, &recorded, u"1004"_s},
    };
    // Each case's set is turned into the predicate next() takes, saying whether a number is taken.
    // In the wrap case, 9999 wraps to 1000, and 1000 to 1003 are taken, so 1004 comes out. An old
    // settings value of 1000 climbs the same way to 1004.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto used = [&](const QString &n) { return c.used->count(n) != 0; };
        EXPECT_EQ(invoicenumbers::next(c.settings, c.database, used), c.next);
    }
    // A damaged settings text is passed over for the database's number, and trusted by nobody
    // when the database has none.
    for (const QString &damaged :
         {u"1O01"_s, u"abc"_s, u"0x10"_s, u"-5"_s, u"0"_s, u"12345678901234567890"_s}) {
        // "1O01" has a letter O, "0" and "-5" are below any invoice number, and the last is longer
        // than any; none of them counts as a number.
        SCOPED_TRACE(damaged.toStdString());
        EXPECT_FALSE(invoicenumbers::isNumber(damaged));
        // With a database number of 1000 the damaged text is passed over and 1001 follows. With
        // neither source readable there is nothing to count from, so next() throws.
        EXPECT_EQ(invoicenumbers::next(damaged, u"1000"_s, {}), u"1001"_s);
        EXPECT_THROW(invoicenumbers::next(damaged, {}, {}), basic::BasicError);
    }
    // Spaces around a number still make it a number. A damaged database text is passed over in
    // turn, so the settings' 1005 gives 1006.
    EXPECT_TRUE(invoicenumbers::isNumber(u" 1005 "_s));
    EXPECT_EQ(invoicenumbers::next(u"1005"_s, u"garbage"_s, {}), u"1006"_s);
    // A round with every number taken has no number left.
    const auto all = [](const QString &n) { return n.toInt() >= 1000 && n.toInt() <= 9999; };
    // Every number from 1000 to 9999 is marked taken. After 9999 the count wraps to 1000 and finds
    // no free number, so next() throws.
    EXPECT_THROW(invoicenumbers::next(u"9999"_s, {}, all), basic::BasicError);
}

// The record's texts carry "|", ";" and CR LF. Its first line has sold data holding the largest
// raw currency value, while the second line has empty amount fields and no sold data, so the round
// trip covers all of these.
Invoice sampleInvoice()
{
    Invoice invoice;
    invoice.FormName = u"Form 2"_s;
    invoice.YourCompanyName = u"Baker | Sons; Ltd."_s;
    invoice.ClientStreet = u"12 Main St.;\r\nSuite 4"_s;
    invoice.InvoiceNumber = u"1004"_s;
    invoice.Terms = u"30 Days"_s;
    invoice.LaborCosts = -1;
    invoice.JustPrint = true;
    invoice.HoldA = {{u"2"_s, u"Coffee | Maker"_s, u"19.99"_s, u"39.98"_s, u"APL-1"_s, u"12.00"_s,
                      SoldLine{2, basic::Currency::fromRaw(120000), basic::Currency::fromRaw(199900),
                               basic::Currency::fromRaw(INT64_MAX)}},
                     {u"1"_s, u"PartNumber: X;1 is on BackOrder."_s, u"5.00"_s, {}, {}, {}}};
    invoice.HoldB = {u"39.98"_s, u"2.80"_s, u"0.00"_s, u"100.00"_s, u"$142.78"_s};
    return invoice;
}

TEST(InvoiceRecordTest, AnInvoiceComesBackFromItsTextWhole)
{
    const Invoice invoice = sampleInvoice();
    const auto back = invoicerecord::fromText(invoicerecord::toText(invoice));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, invoice);
    // The sample has two HoldA lines, and RowNumber() reports 2 for them.
    EXPECT_EQ(back->RowNumber(), 2);

    // A record written before lines carried their numbers reads with none.
    const QByteArray before =
        R"({"format":"Varnol invoice","version":1,"FormName":"Form 1","YourCompanyName":"","SalesPerson":"",)"
        R"("YourStreetAddress":"","YourCity":"","YourProvState":"","YourPCZip":"","PhoneNum":"","FaxNum":"",)"
        R"("ClientCompanyName":"","ClientStreet":"","ClientCity":"","ClientProvState":"","ClientCountry":"",)"
        R"("ClientPCZip":"","InvoiceNumber":"1001","PurchaseOrderNum":"","DateShipped":"","ShipVia":"",)"
        R"("FOBPoint":"","Terms":"","JustPrint":false,"LaborCosts":0,"HoldA":[{"Quantity":"2",)"
        R"("Description":"Pump","UnitPrice":"10.00","Amount":"20.00","PartNumber":"P-1","UnitCost":"6.00"}],)"
        R"("HoldB":["20.00"]})";
    // This text has no sold data on its line. It must still read, with Sold left empty, rather
    // than be refused.
    const auto old = invoicerecord::fromText(before);
    ASSERT_TRUE(old.has_value());
    ASSERT_EQ(old->HoldA.size(), 1U);
    EXPECT_EQ(old->HoldA[0].Amount, u"20.00"_s);
    EXPECT_FALSE(old->HoldA[0].Sold.has_value());
}

TEST(InvoiceRecordTest, TextsThatAreNoInvoiceAreRefused)
{
    // Each variant below changes one thing in a good record. It might carry another version, a
    // number where text belongs, a line that is no object, a fractional quantity or a price finer
    // than cents.
    QByteArray good = invoicerecord::toText(sampleInvoice());
    QByteArray otherVersion = good;
    otherVersion.replace("\"version\":1", "\"version\":2");
    QByteArray numberForText = good;
    numberForText.replace("\"Terms\":\"30 Days\"", "\"Terms\":30");
    QByteArray lineNotObject = good;
    lineNotObject.replace("\"HoldA\":[{", "\"HoldA\":[7,{");
    QByteArray wholeQty = good;
    wholeQty.replace("\"Qty\":2", "\"Qty\":2.5");
    QByteArray exactAmount = good;
    exactAmount.replace("\"UnitPrice\":\"19.99\"", "\"UnitPrice\":\"19.99001\"");
    const QByteArray cases[] = {"",
                                "not json",
                                "[]",
                                "{\"format\":\"Varnol invoice\"}",
                                good.left(good.size() / 2),
                                otherVersion,
                                numberForText,
                                lineNotObject,
                                wholeQty,
                                exactAmount,
                                QByteArray(qsizetype(17) * 1024 * 1024, ' ')};
    // Each of these, including a half-cut record and 17 MiB of spaces, must give no invoice at
    // all.
    for (const QByteArray &text : cases) {
        EXPECT_FALSE(invoicerecord::fromText(text).has_value()) << text.left(80).toStdString();
    }
}

// The sold stock an invoice keeps reads back as written, the column of its part numbers too (a
// record written before it was kept names the price list's own); a damaged or foreign text reads
// as none; and the stock a file holds tells whether the sale was taken off it.
TEST(SoldStockTest, RecordReadsBackAndTellsWhetherTheStockWasLowered)
{
    // The stock's part-number column is 5. The text is read back, then read again with that field
    // removed, which must fall back to inventory::PartNumber.
    const SoldStock stock{u"/data/Stock.VSF"_s, {{u"A-1"_s, 1, 10, 9}, {u"B-2"_s, 6, 4, -2}}, 5};
    EXPECT_EQ(soldstock::fromText(soldstock::toText(stock)), stock);
    const QByteArray text = soldstock::toText(stock);
    const auto old = soldstock::fromText(QByteArray(text).replace(",\"partColumn\":5", ""));
    ASSERT_TRUE(old.has_value()) << text.toStdString();
    EXPECT_EQ(old->partColumn, inventory::PartNumber);
    EXPECT_EQ(old->items, stock.items);
    // A cut text, an empty object, an array, a fractional sold count, a column of 0 or given as
    // text, and a foreign format name are each refused.
    for (const QByteArray &bad : {text.left(text.size() / 2), QByteArray("{}"), QByteArray("[1]"),
                                  QByteArray(text).replace("\"sold\":1", "\"sold\":1.5"),
                                  QByteArray(text).replace("\"partColumn\":5", "\"partColumn\":0"),
                                  QByteArray(text).replace("\"partColumn\":5", "\"partColumn\":\"B\""),
                                  QByteArray(text).replace("sold stock", "invoice")}) {
        EXPECT_FALSE(soldstock::fromText(bad).has_value()) << bad.toStdString();
    }
    // A1's record holds 10 and 9. A file count of 9 means the sale was taken off, 10 means it was
    // not, and any other count or none leaves it unsure.
    const SoldStock::Item &a1 = stock.items[0];
    EXPECT_EQ(soldstock::found(a1, 9), soldstock::Found::Lowered);
    EXPECT_EQ(soldstock::found(a1, 10), soldstock::Found::NotLowered);
    EXPECT_EQ(soldstock::found(a1, 7), soldstock::Found::Unsure);
    EXPECT_EQ(soldstock::found(a1, std::nullopt), soldstock::Found::Unsure);
}

} // namespace
