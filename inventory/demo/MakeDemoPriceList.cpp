// Writes the demo price list "VDemo.VSF": four product lines of a small electronics and appliance
// store, in the inventory column layout, sorted by product line, with the retail-price formula in
// every record and the zero-stock marks. The build runs it so the program folder always has the
// list; the same program always writes the same bytes.
//
//   make_demo_price_list OUTPUT.VSF

#include "inventory/RecordRules.h"
#include "shell/rules/InventoryLayout.h"

#include <QCoreApplication>
#include <QTextStream>

#include <array>

using namespace Qt::StringLiterals;

// The tool owns nothing that outlives main(): leak checks of a sanitizer build need not run.
extern "C" const char *__asan_default_options()
{
    // The sanitizer runtime reads this string at start-up when it is linked in.
    return "detect_leaks=0";
}

namespace {

// One record as 17 UTF-16 texts, in the column order given above kItems. As static literals they
// keep kItems a constant table with nothing built at start-up; main converts them in array order
// into one QStringList for writeRecord.
struct Item {
    // Every entry of kItems fills all 17 slots; a record without a second vendor gives an empty
    // text for WhereOrdered2 and 2VendorID.
    const char16_t *fields[17];
};

// ProductLine, PartNumber, Description, Warrenty, Capacity, Location, HowInventoried, Cost, MSRP,
// InStock, ReOrderLevel, ReOrderQuantity, WhereOrdered1, 1VendorID, WhereOrdered2, 2VendorID,
// Margin%.
const Item kItems[] = {
    {{u"Appliances", u"APL-1001", u"Kestrel 24in Stainless Dishwasher", u"1 Year", u"12 place settings",
      u"Warehouse A", u"Each", u"389.00", u"649.99", u"6", u"4", u"6", u"Midstate Supply", u"MS-20114",
      u"Coastal Wholesale", u"CW-8812", u"35"}},
    {{u"Appliances", u"APL-1004", u"Kestrel 30in Electric Range", u"1 Year", u"5.3 cu ft", u"Warehouse A",
      u"Each", u"512.00", u"849.00", u"3", u"3", u"4", u"Midstate Supply", u"MS-20131", u"", u"", u"33"}},
    {{u"Appliances", u"APL-1010", u"Norvane French-Door Refrigerator", u"2 Years", u"25 cu ft",
      u"Warehouse A", u"Each", u"1,189.00", u"1,899.00", u"2", u"2", u"2", u"Coastal Wholesale", u"CW-9140",
      u"Midstate Supply", u"MS-20410", u"32"}},
    {{u"Appliances", u"APL-1022", u"Norvane Front-Load Washer", u"1 Year", u"4.5 cu ft", u"Warehouse B",
      u"Each", u"545.50", u"899.00", u"0", u"3", u"5", u"Coastal Wholesale", u"CW-9215", u"", u"", u"34"}},
    {{u"Appliances", u"APL-1023", u"Norvane Electric Dryer", u"1 Year", u"7.4 cu ft", u"Warehouse B", u"Each",
      u"468.00", u"799.00", u"5", u"3", u"4", u"Coastal Wholesale", u"CW-9216", u"", u"", u"36"}},
    {{u"Appliances", u"APL-1105", u"Brightwell Countertop Microwave", u"1 Year", u"1.2 cu ft", u"Aisle 3",
      u"Each", u"74.25", u"129.99", u"18", u"10", u"24", u"Allied Distributors", u"AD-5521",
      u"Midstate Supply", u"MS-31007", u"38"}},
    {{u"Appliances", u"APL-1140", u"Brightwell 12-Cup Coffee Maker", u"90 Days", u"12 cups", u"Aisle 3",
      u"Case", u"21.40", u"39.99", u"9", u"12", u"24", u"Allied Distributors", u"AD-5540", u"", u"", u"40"}},
    {{u"Appliances", u"APL-1162", u"Brightwell 6-Slice Toaster Oven", u"90 Days", u"6 slices", u"Aisle 3",
      u"Each", u"38.90", u"69.99", u"14", u"8", u"12", u"Allied Distributors", u"AD-5562", u"", u"", u"40"}},

    {{u"Audio/Video", u"AV-2001", u"Altamar 55in 4K LED Television", u"1 Year", u"55 in", u"Warehouse A",
      u"Each", u"348.00", u"549.99", u"7", u"4", u"6", u"Northgate Electronics", u"NE-70155",
      u"Coastal Wholesale", u"CW-4455", u"30"}},
    {{u"Audio/Video", u"AV-2002", u"Altamar 65in 4K LED Television", u"1 Year", u"65 in", u"Warehouse A",
      u"Each", u"529.00", u"799.99", u"1", u"3", u"4", u"Northgate Electronics", u"NE-70165",
      u"Coastal Wholesale", u"CW-4465", u"30"}},
    {{u"Audio/Video", u"AV-2110", u"Corvex 5.1 Home Theater Receiver", u"2 Years", u"100 W x 5", u"Aisle 5",
      u"Each", u"219.00", u"379.00", u"4", u"3", u"4", u"Northgate Electronics", u"NE-71510", u"", u"",
      u"35"}},
    {{u"Audio/Video", u"AV-2130", u"Corvex Bookshelf Speaker Pair", u"2 Years", u"2 speakers", u"Aisle 5",
      u"Pair", u"88.50", u"159.99", u"12", u"6", u"10", u"Northgate Electronics", u"NE-71530", u"", u"",
      u"40"}},
    {{u"Audio/Video", u"AV-2150", u"Corvex Powered Subwoofer 10in", u"2 Years", u"150 W", u"Aisle 5", u"Each",
      u"142.00", u"249.99", u"0", u"2", u"3", u"Northgate Electronics", u"NE-71550", u"", u"", u"38"}},
    {{u"Audio/Video", u"AV-2210", u"Altamar Blu-ray Disc Player", u"1 Year", u"", u"Aisle 6", u"Each",
      u"64.75", u"109.99", u"15", u"6", u"12", u"Northgate Electronics", u"NE-70210", u"Allied Distributors",
      u"AD-6210", u"38"}},
    {{u"Audio/Video", u"AV-2240", u"Lumora Soundbar with Wireless Sub", u"1 Year", u"300 W", u"Aisle 6",
      u"Each", u"176.00", u"299.99", u"-2", u"4", u"6", u"Allied Distributors", u"AD-6240", u"", u"", u"36"}},
    {{u"Audio/Video", u"AV-2305", u"Lumora HDMI Cable 6 ft", u"Lifetime", u"6 ft", u"Bin 14", u"Box", u"3.10",
      u"12.99", u"140", u"60", u"120", u"Allied Distributors", u"AD-6305", u"Summit Parts", u"SP-1106",
      u"70"}},

    {{u"Computer Hardware", u"HW-3001", u"Tessaro 15.6in Laptop i5 16GB", u"1 Year", u"512 GB SSD", u"Cage 1",
      u"Each", u"612.00", u"899.00", u"5", u"4", u"6", u"Pacific Data Supply", u"PD-10301", u"Summit Parts",
      u"SP-4301", u"28"}},
    {{u"Computer Hardware", u"HW-3010", u"Tessaro Desktop Tower i7 32GB", u"3 Years", u"1 TB SSD", u"Cage 1",
      u"Each", u"845.00", u"1,249.00", u"3", u"2", u"3", u"Pacific Data Supply", u"PD-10310", u"", u"",
      u"28"}},
    {{u"Computer Hardware", u"HW-3102", u"Quillon 27in IPS Monitor", u"3 Years", u"27 in", u"Aisle 8",
      u"Each", u"189.00", u"299.99", u"11", u"6", u"8", u"Pacific Data Supply", u"PD-11102", u"Summit Parts",
      u"SP-4102", u"32"}},
    {{u"Computer Hardware", u"HW-3205", u"Quillon Wireless Keyboard and Mouse", u"1 Year", u"", u"Aisle 8",
      u"Case", u"24.60", u"49.99", u"22", u"15", u"30", u"Summit Parts", u"SP-4205", u"", u"", u"42"}},
    {{u"Computer Hardware", u"HW-3301", u"Tessaro External Hard Drive 2TB", u"2 Years", u"2 TB", u"Bin 22",
      u"Each", u"58.00", u"94.99", u"9", u"10", u"20", u"Pacific Data Supply", u"PD-12301", u"Summit Parts",
      u"SP-4301B", u"35"}},
    {{u"Computer Hardware", u"HW-3320", u"Tessaro Solid State Drive 1TB", u"5 Years", u"1 TB", u"Bin 22",
      u"Each", u"61.40", u"109.99", u"0", u"8", u"16", u"Pacific Data Supply", u"PD-12320", u"", u"", u"36"}},
    {{u"Computer Hardware", u"HW-3405", u"Quillon Laser Printer Mono", u"1 Year", u"35 ppm", u"Aisle 9",
      u"Each", u"139.00", u"229.99", u"6", u"4", u"6", u"Summit Parts", u"SP-4405", u"", u"", u"35"}},
    {{u"Computer Hardware", u"HW-3510", u"Corvex Wireless Router AX3000", u"2 Years", u"", u"Aisle 9",
      u"Each", u"82.00", u"139.99", u"13", u"8", u"10", u"Northgate Electronics", u"NE-73510", u"", u"",
      u"38"}},

    {{u"Computer Software", u"SW-4001", u"Pallas Office Suite Home", u"90 Days Media", u"1 license",
      u"Shelf 2", u"Box", u"69.00", u"119.99", u"25", u"10", u"20", u"Pacific Data Supply", u"PD-20401", u"",
      u"", u"40"}},
    {{u"Computer Software", u"SW-4002", u"Pallas Office Suite Business", u"90 Days Media", u"1 license",
      u"Shelf 2", u"Box", u"159.00", u"249.99", u"8", u"6", u"12", u"Pacific Data Supply", u"PD-20402", u"",
      u"", u"36"}},
    {{u"Computer Software", u"SW-4105", u"Sentrix Antivirus 3 Devices 1 Year", u"90 Days Media", u"3 devices",
      u"Shelf 3", u"Box", u"21.00", u"49.99", u"30", u"20", u"40", u"Summit Parts", u"SP-8105", u"", u"",
      u"55"}},
    {{u"Computer Software", u"SW-4120", u"Sentrix Internet Security 5 Devices", u"90 Days Media",
      u"5 devices", u"Shelf 3", u"Box", u"32.50", u"69.99", u"12", u"12", u"24", u"Summit Parts", u"SP-8120",
      u"", u"", u"52"}},
    {{u"Computer Software", u"SW-4210", u"Lumora Photo Editor Pro", u"90 Days Media", u"1 license",
      u"Shelf 4", u"Box", u"48.00", u"89.99", u"4", u"5", u"10", u"Allied Distributors", u"AD-9210", u"", u"",
      u"45"}},
    {{u"Computer Software", u"SW-4305", u"Pallas Accounting Small Business", u"90 Days Media", u"1 license",
      u"Shelf 4", u"Box", u"112.00", u"199.99", u"0", u"3", u"6", u"Pacific Data Supply", u"PD-20305", u"",
      u"", u"42"}},
    {{u"Computer Software", u"SW-4410", u"Tessaro Backup and Restore", u"90 Days Media", u"1 license",
      u"Shelf 5", u"Box", u"18.75", u"39.99", u"16", u"8", u"16", u"Summit Parts", u"SP-8410", u"", u"",
      u"50"}},
    {{u"Computer Software", u"SW-4501", u"Quillon Operating System Upgrade", u"90 Days Media", u"1 license",
      u"Shelf 5", u"Box", u"94.00", u"139.99", u"10", u"5", u"10", u"Pacific Data Supply", u"PD-20501", u"",
      u"", u"32"}},
};

// Column widths, in characters, that fit the texts above.
constexpr std::array<double, 19> kWidths{4.5, 17, 10, 34, 13, 16, 11, 14, 10, 10,
                                         8,   12, 15, 20, 10, 20, 10, 8,  11};

} // namespace

// Everything is built in memory and only the final save touches the output path. Exit codes: 2 for
// a wrong argument count, 1 when saving fails, 0 on success.
int main(int argc, char **argv)
{
    // QCoreApplication is created first because arguments() reads the command line through it.
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    // arguments() includes the program name, so one output path gives a size of 2; no path or
    // several paths print the usage line.
    if (args.size() != 2) {
        // The usage line goes to stderr through err, not to stdout.
        err << "usage: make_demo_price_list OUTPUT.VSF\n";
        return 2;
    }

    // The grid starts at the size of a new inventory grid; TemplateHeaders fills the header row
    // before any record is written.
    spread::Sheet sheet(pelkin::kNewGridCols, pelkin::kNewGridRows);
    pelkin::TemplateHeaders(sheet);
    // row starts at 0 and is incremented before each write, so the 32 records land in rows 1 to 32
    // in kItems order, below the header row 0.
    int row = 0;
    // Among these records APL-1140 holds an InStock of 9 under a ReOrderLevel of 12, so the
    // program's reorder selection would pick it, while SW-4120, at 12 and 12, is not below its
    // level and would not be picked.
    for (const Item &item : kItems) {
        QStringList fields;
        // QString::fromUtf16 with no size reads each literal up to its terminating null and copies
        // it into the list.
        for (const char16_t *f : item.fields) {
            fields.append(QString::fromUtf16(f));
        }
        pelkin::writeRecord(sheet, ++row, fields);
    }
    // The formula and zero-value passes run after the sort, so they work on the rows in their
    // final places. kItems already lists the four product lines in ascending order, Appliances,
    // Audio/Video, Computer Hardware, Computer Software.
    pelkin::SS1Sort(sheet);
    pelkin::CheckFormulas(sheet);
    // In kItems five records hold an InStock of 0 or less, the ones this pass marks: APL-1022,
    // AV-2150, HW-3320 and SW-4305 at 0, and AV-2240 at -2.
    pelkin::CheckZeroValues(sheet);
    // Column c gets kWidths[c] for c from 0 to 18; columns after 18 are not touched here.
    for (int c = 0; c < int(kWidths.size()); ++c) {
        sheet.setColumnWidth(c, kWidths[size_t(c)]);
    }

    QString error;
    // On failure saveToFile fills error, which is printed after the tool's name before main
    // returns 1.
    if (!sheet.saveToFile(args.at(1), &error)) {
        err << "make_demo_price_list: " << error << '\n';
        return 1;
    }
    return 0;
}
