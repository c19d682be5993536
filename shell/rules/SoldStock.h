#pragma once

#include "shell/rules/InventoryLayout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class PartNumberIndex;

namespace spread {
class Sheet;
} // namespace spread

// The stock a sale takes off its price list, as the invoice that records the sale keeps it: the
// price list's path, the column its part numbers were found in, and, for each part sold, how many were sold,
// the stock the file held just before the sale was written and the stock it holds once it is. The invoice's
// record in the contact database is the sale's one commit point; the price list is written after it, and a
// run stopped in between lowers the stock at its next start from this record. Comparing the file with
// `before` and `after` tells whether the stock was lowered already, so it is never taken off twice.
struct SoldStock {
    struct Item {
        QString part;
        qint64 sold = 0;
        qint64 before = 0;
        qint64 after = 0;

        friend bool operator==(const Item &, const Item &) = default;
    };
    QString priceList;
    std::vector<Item> items;
    // A record made before the column was kept names none: the price list's own column.
    int partColumn = inventory::PartNumber;

    friend bool operator==(const SoldStock &, const SoldStock &) = default;
};

namespace soldstock {

// JSON with a format name and a version, as the invoice's record stores it.
QByteArray toText(const SoldStock &stock);
// The sold stock a text holds; none for a text that is not one (another format or version, a
// damaged text, more items or longer texts than a sale can hold).
std::optional<SoldStock> fromText(const QByteArray &text);

// What a price list's stock `current` of an item says about the sale: lowered already (it reads
// `after`), still to lower (it reads `before`), or changed by another program since, when nobody
// can tell (Unsure: the stock is left as it is and the user is told).
enum class Found { Lowered, NotLowered, Unsure };
Found found(const SoldStock::Item &item, std::optional<qint64> current);

// A cell that must hold a whole number (a quantity, a stock): its value, none when it does not.
std::optional<qint64> wholeNumber(const QString &text);

// One InStock cell of a price list: its row, its text and colour before and after.
struct StockChange {
    int row = 0;
    QString oldText;
    QString newText;
    quint32 oldColor = 0;
    quint32 newColor = 0;
};

// Whether the stock a sale recorded may have been taken off the list already.
enum class Taken {
    NotYet,  // the sale's own window, before it wrote anything: each item is taken off what it holds
    Unknown, // a stopped run: an item is taken off only while it still holds its stock before the sale
};
// What taking a sale's stock off a list came to.
struct TakenOff {
    std::vector<StockChange> changes; // the cells changed, each once
    QStringList unsure;               // parts left alone: their stock tells nothing sure
};
// Takes the stock the sale `sold` recorded off `list`, which holds the part numbers in the column
// the record names (found through `index`, when given, else row by row): the one rule by which a
// sale's stock is lowered, whether its own window writes it or a later start. A stock of 0 or
// less turns its cell pink.
TakenOff takeOff(const SoldStock &sold, spread::Sheet &list, const PartNumberIndex *index, Taken taken);

} // namespace soldstock
