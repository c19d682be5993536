/*
 * Builds the made-up inventory sheets that tests and benchmarks use. fillInventory wipes the
 * sheet, writes the 18 headers, sets number types and right alignment on the record columns, then
 * draws each record's values from a Dice seeded with the caller's seed and puts the retail-price
 * formula in column 18. Automatic recalculation is off while it fills and is restored at the end,
 * with one full recalculation if it had been on. writeInventoryFile fills a new sheet the same way
 * and saves it, so a file and an in-memory sheet with the same seed hold the same records.
 */
#include "tests/support/InventoryFixture.h"

#include "shell/rules/InventoryLayout.h"

#include <random>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

// std::mt19937's output is fixed by the standard; the mapping to ranges below is our own, so the
// same seed gives the same sheet with every compiler.
class Dice {
public:
    explicit Dice(quint32 seed) : m_engine(seed) {}
    // The range is inclusive: between(-5, 200) takes the engine's draw modulo 206 and adds -5, so
    // it gives -5 to 200. Each call uses exactly one draw.
    int between(int low, int high) { return low + int(m_engine() % quint32(high - low + 1)); }
    // N is deduced from the array, so each list's own length bounds the draw, and each pick uses
    // one draw of the engine.
    template <size_t N> QString pick(const char16_t *const (&list)[N])
    {
        return QString::fromUtf16(list[m_engine() % N]);
    }

private:
    std::mt19937 m_engine;
};

const char16_t *const kProductLines[] = {u"Appliances",        u"Audio/Video", u"Computer Hardware",
                                         u"Computer Software", u"Electrical",  u"Bath",
                                         u"Plumbing",          u"Lighting"};
const char16_t *const kMakers[] = {u"Norvel", u"Quantex", u"Brightline", u"Halder", u"Omnicor", u"Tessaro"};
const char16_t *const kThings[] = {u"Dishwasher",   u"Receiver", u"Hard Drive 2TB", u"Office Suite",
                                   u"Breaker 20A",  u"Faucet",   u"Pipe Wrench",    u"LED Panel",
                                   u"Speaker Pair", u"Router"};
const char16_t *const kWarranties[] = {u"None", u"90 Days", u"1 Year", u"2 Years", u"5 Years"};
const char16_t *const kCapacities[] = {u"", u"1 unit", u"10 lb", u"2 TB", u"5 gal", u"4 pack"};
const char16_t *const kLocations[] = {u"Aisle 1", u"Aisle 2", u"Aisle 7", u"Back Room", u"Warehouse B"};
const char16_t *const kHow[] = {u"Each", u"Box", u"Case", u"Pair", u"Roll"};
const char16_t *const kVendors[] = {u"Midstate Supply", u"Coastal Wholesale", u"Allied Distributors",
                                    u"Summit Parts", u"Riverside Trading"};

// Splits a whole number of cents into units and two padded digits: 12345 gives "123.45" and 7
// gives "0.07". Callers only pass values of 100 or more.
QString cents(int value)
{
    return QString::number(value / 100) + u'.' + QString::number(value % 100).rightJustified(2, u'0');
}

} // namespace

QStringList inventoryHeaders()
{
    return inventory::headerTexts();
}

QString retailPriceFormula(int row)
{
    return inventory::retailPriceFormula(row);
}

void fillInventory(spread::Sheet &sheet, int records, quint32 seed)
{
    using spread::CellRange;
    // A negative count is treated as zero, which leaves only the headers and 50 empty rows.
    records = std::max(records, 0);
    // Recalculation stays off while thousands of cells are set. The caller's setting is kept so
    // that it can be restored at the end.
    const bool autoCalc = sheet.autoCalc();
    sheet.setAutoCalc(false);
    // The whole grid is cleared at its old size before it is resized, so nothing from an earlier
    // fill survives outside the new bounds.
    sheet.clear(CellRange{0, 0, sheet.maxCols(), sheet.maxRows()}, true);
    sheet.setMaxCols(18);
    sheet.setMaxRows(records + 50);
    const int last = sheet.maxRows();

    const QStringList headers = inventoryHeaders();
    // Header texts 0..17 go to columns 1..18, and column 0 stays empty.
    for (int c = 1; c <= 18; ++c) {
        sheet.setText(c, 0, headers.at(c - 1));
    }
    // The cell types of the record columns, as the inventory program sets them.
    spread::FloatSettings money;
    money.decimals = 2;
    money.minimum = 0;
    money.maximum = 9999999.99;
    money.showThousands = true;
    spread::FloatSettings percent = money;
    percent.decimals = 0;
    percent.maximum = 9999999;
    // Columns 8, 9 and 18 hold money with 2 decimals and thousands separators. Column 17 is a
    // whole-number percent that is copied from the money settings with 0 decimals.
    for (int c : {8, 9, 18, 17}) {
        sheet.setCellType(CellRange{c, 1, c, last}, spread::CellType::Float);
        sheet.setFloatSettings(CellRange{c, 1, c, last}, c == 17 ? percent : money);
    }
    for (int c : {10, 11, 12}) {
        sheet.setCellType(CellRange{c, 1, c, last}, spread::CellType::Integer);
        // Column 10 accepts negative values, because the stock drawn below can be as low as -5.
        // Columns 11 and 12 start at 0.
        sheet.setIntegerSettings(CellRange{c, 1, c, last}, {c == 10 ? -99999999 : 0, 99999999});
    }
    for (int c : {8, 9, 10, 11, 12, 17, 18}) {
        sheet.setHAlign(CellRange{c, 1, c, last}, spread::HAlign::Right);
    }

    Dice dice(seed);
    for (int row = 1; row <= records; ++row) {
        // The cost is in cents, from 1.00 to 2500.00.
        const int cost = dice.between(100, 250000);
        const int inStock = dice.between(-5, 200);
        const QString maker = dice.pick(kMakers);
        // Unique part numbers in a scrambled order: 7919 is prime to 900000.
        const QString part = maker.left(3).toUpper() + u'-' +
                             QString::number(100000 + int((qint64(row) * 7919 + seed) % 900000));
        // The draws run in the initializer's left-to-right order, which braced lists guarantee.
        // Moving, adding or removing an entry therefore changes every later value for the same
        // seed.
        const QString texts[] = {
            dice.pick(kProductLines),
            part,
            maker + u' ' + dice.pick(kThings) + u" Model " + QString::number(dice.between(100, 999)),
            dice.pick(kWarranties),
            dice.pick(kCapacities),
            dice.pick(kLocations),
            dice.pick(kHow),
            cents(cost),
            cents(cost * dice.between(130, 200) / 100),
            QString::number(inStock),
            QString::number(dice.between(0, 50)),
            QString::number(dice.between(0, 100)),
            dice.pick(kVendors),
            u"V"_s + QString::number(dice.between(10000, 99999)),
            dice.between(0, 3) == 0 ? QString() : dice.pick(kVendors),
            u"W"_s + QString::number(dice.between(10000, 99999)),
            QString::number(dice.between(10, 60)),
        };
        // The 17 texts fill columns 1..17 in order, and column 18 takes the formula instead.
        for (int c = 1; c <= 17; ++c) {
            sheet.setText(c, row, texts[c - 1]);
        }
        sheet.setFormula(18, row, retailPriceFormula(row));
        // Column 10 carries the stock value drawn above, so stock of zero or less gets the pink
        // background.
        if (inStock <= 0) {
            sheet.setBackColor(10, row, kZeroStockPink);
        }
    }
    sheet.setAutoCalc(autoCalc);
    if (autoCalc) {
        sheet.recalcAll();
    }
}

bool writeInventoryFile(const QString &path, int records, quint32 seed, QString *error)
{
    // fillInventory sets the columns and rows itself, whatever size the sheet is made with.
    spread::Sheet sheet(18, 0);
    fillInventory(sheet, records, seed);
    return sheet.saveToFile(path, error);
}

} // namespace testsupport
