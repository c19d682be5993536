/*
 * Records the stock a sale takes off, as versioned JSON, reads it back under strict limits, and
 * takes it off a price list grid. toText and fromText carry a SoldStock through the invoice's
 * record. takeOff reads each part's InStock cell through wholeNumber and, for a stopped run, asks
 * found() whether the stock was lowered already. It then writes the new text and colour, and it
 * lists each change and each doubtful part.
 */
#include "shell/rules/SoldStock.h"

#include "components/basic/BasicError.h"
#include "components/basic/Numbers.h"
#include "components/spread/Sheet.h"
#include "shell/rules/PartNumberIndex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace soldstock {

namespace {

inline const QString kFormat = u"Varnol sold stock"_s;
constexpr int kVersion = 1;
// These are the limits fromText checks: the raw text's size before parsing, the item count, and
// the length of the price-list path and of each part number.
constexpr qsizetype kMaxBytes = qsizetype(16) * 1024 * 1024;
constexpr qsizetype kMaxItems = 100000;
constexpr qsizetype kMaxText = 4096;
// More columns than any grid of a price list holds.
constexpr int kMaxColumn = 1024;

// A whole number stored as a JSON number: exact up to 2^53, which every stock count is.
std::optional<qint64> wholeOf(const QJsonValue &value)
{
    // A string such as "3", a boolean or a missing value is refused, not converted.
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double d = value.toDouble();
    constexpr double kLimit = 9007199254740992.0; // 2^53
    // The negated range test also refuses NaN, since every comparison with NaN is false. 3.0 gives
    // 3; 2.5 and 1e20 give none.
    if (!(d >= -kLimit && d <= kLimit) || d != double(qint64(d))) {
        return std::nullopt;
    }
    return qint64(d);
}

} // namespace

QByteArray toText(const SoldStock &stock)
{
    QJsonObject o;
    o[u"format"_s] = kFormat;
    o[u"version"_s] = kVersion;
    o[u"priceList"_s] = stock.priceList;
    o[u"partColumn"_s] = stock.partColumn;
    QJsonArray items;
    for (const SoldStock::Item &item : stock.items) {
        items.append(QJsonObject{{u"part"_s, item.part},
                                 {u"sold"_s, double(item.sold)},
                                 {u"before"_s, double(item.before)},
                                 {u"after"_s, double(item.after)}});
    }
    o[u"items"_s] = items;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<SoldStock> fromText(const QByteArray &text)
{
    if (text.size() > kMaxBytes) {
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject()) {
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    // toInt(-1) makes a missing or non-numeric version differ from kVersion, so such a text is
    // refused.
    if (o.value(u"format"_s).toString() != kFormat || o.value(u"version"_s).toInt(-1) != kVersion ||
        !o.value(u"priceList"_s).isString() || !o.value(u"items"_s).isArray()) {
        return std::nullopt;
    }
    SoldStock stock;
    stock.priceList = o.value(u"priceList"_s).toString();
    const QJsonArray items = o.value(u"items"_s).toArray();
    if (stock.priceList.size() > kMaxText || items.size() > kMaxItems) {
        return std::nullopt;
    }
    // Without the key, the default part column stays, so older records still load. A key that is
    // present must be a whole number from 1 to kMaxColumn.
    if (o.contains(u"partColumn"_s)) {
        const auto column = wholeOf(o.value(u"partColumn"_s));
        if (!column || *column < 1 || *column > kMaxColumn) {
            return std::nullopt;
        }
        stock.partColumn = int(*column);
    }
    for (const auto &v : items) {
        const QJsonObject i = v.toObject();
        const QJsonValue part = i.value(u"part"_s);
        const auto sold = wholeOf(i.value(u"sold"_s));
        const auto before = wholeOf(i.value(u"before"_s));
        const auto after = wholeOf(i.value(u"after"_s));
        // An element that is not an object reads as an empty one and fails here. One bad item
        // refuses the whole record.
        if (!part.isString() || part.toString().size() > kMaxText || !sold || !before || !after) {
            return std::nullopt;
        }
        stock.items.push_back({part.toString(), *sold, *before, *after});
    }
    return stock;
}

Found found(const SoldStock::Item &item, std::optional<qint64> current)
{
    // With item.sold 0, before equals after, so the stock cannot prove a lowering, and the next
    // test reports NotLowered. Example: before 10, sold 3, after 7. A current 7 is Lowered, 10 is
    // NotLowered, and 5 or no value is Unsure.
    if (current && *current == item.after && item.sold != 0) {
        return Found::Lowered;
    }
    if (current && *current == item.before) {
        return Found::NotLowered;
    }
    return Found::Unsure;
}

std::optional<qint64> wholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (!basic::isNumeric(t)) {
        return std::nullopt;
    }
    try {
        const double value = basic::toNumber(t);
        // Only whole values pass: "4" and "4.0" give 4, "4.5" gives none. A BasicError from the
        // conversion also gives none.
        if (value != basic::roundHalfEven(value)) {
            return std::nullopt;
        }
        return basic::toWhole(value);
    } catch (const basic::BasicError &) {
        return std::nullopt;
    }
}

TakenOff takeOff(const SoldStock &sold, spread::Sheet &list, const PartNumberIndex *index, Taken taken)
{
    TakenOff result;
    for (const SoldStock::Item &item : sold.items) {
        // A part that is not found gives row 0, an empty text and no stock, so it ends in unsure.
        const int row = int(PartNumberIndex::findRow(list, sold.partColumn, item.part, index));
        const QString text = row > 0 ? list.text(inventory::InStock, row) : QString();
        const std::optional<qint64> now = row > 0 ? wholeNumber(text) : std::nullopt;
        std::optional<qint64> after;
        if (taken == Taken::NotYet) {
            if (now) {
                // The sale's own window subtracts from what the cell holds now, whatever before
                // recorded. "10" with 3 sold writes "7"; with 12 sold it writes "-2".
                after = *now - item.sold;
            }
        } else {
            switch (soldstock::found(item, now)) {
            // When the stock is already lowered, nothing is written or reported.
            case soldstock::Found::Lowered: continue;
            case soldstock::Found::Unsure: break;
            case soldstock::Found::NotLowered: after = item.after; break;
            }
        }
        if (!after) {
            result.unsure.append(item.part);
            continue;
        }
        const quint32 color = list.backColor(inventory::InStock, row);
        StockChange change{row, text, QString::number(*after), color, color};
        // The old colour is kept unless the new stock is 0 or below.
        if (*after <= 0) {
            change.newColor = inventory::kZeroStockColor;
        }
        list.setText(inventory::InStock, row, change.newText);
        list.setBackColor(inventory::InStock, row, change.newColor);
        result.changes.push_back(change);
    }
    return result;
}

} // namespace soldstock
