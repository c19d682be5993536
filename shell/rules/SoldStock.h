#pragma once

#include "shell/rules/InventoryLayout.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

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

} // namespace soldstock
