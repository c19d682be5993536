/*
 * Plans the sale of the quote shown in the quote window without changing anything. plan() first
 * runs its preconditions in a fixed order: an open contact database, a loaded source, a real
 * client, a saved quote and a matching inventory source. It then queues the confirmation question,
 * and a sell-again question for a quote already sold. Next it finds the quote's columns and
 * summary row and checks every item row before any stock is planned. A second pass over the items
 * works out the stock left, the back orders and the warnings. ending() and disarmed() turn any
 * failed check into a plan whose stock and back orders are empty.
 */
#include "invoice/SalePlan.h"

#include "components/basic/BasicError.h"
#include "components/basic/Dates.h"
#include "components/basic/Numbers.h"
#include "components/basic/Text.h"
#include "components/spread/Sheet.h"
#include "shell/rules/InventoryLayout.h"
#include "shell/rules/PartNumberIndex.h"
#include "shell/rules/QuoteLayout.h"

#include <map>
#include <optional>

using namespace Qt::StringLiterals;
using basic::kCr;
using basic::kCrLf;
using soldstock::StockChange;
using soldstock::wholeNumber;

namespace saleplan {

namespace {

// Shown as an Information box and disarms the sale when no inventory or source file is loaded,
// that is, when in.sourceFile is empty.
const QString kNoSourceLoaded =
    u"In order to complete the record of sale you need to load the "_s + kCrLf +
    u"Inventory or Source file into the Master Grid so that the items sold"_s + kCrLf +
    u"can be found in the inventory and the InStock values reduced to reflect"_s + kCrLf +
    u"a reduction in stock items."_s + kCrLf +
    u"Also, to ensure consistancy, the user is encouraged to use only one"_s + kCr +
    u"database of inventory."_s + kCr + u"If you have been accessing more than one inventory database,"_s +
    kCr + u"the program will only remember the most"_s + kCr +
    u"recently used inventory database. More than one adds confusion when attempting"_s + kCr +
    u"to report on quotes which have been created from different sources."_s;

// Used for the Part Numbers and RetailPrice columns, the two whose names come from the user's
// designated fields; Quantity and SubTotal get the shorter two-line text instead.
QString missingFieldText(const QString &what)
{
    return u"The field you designated as your "_s + what + u" column"_s + kCr +
           u"does not exist in the Detail Grid, therefore, you cannot"_s + kCr + u"create a sales record."_s +
           kCr + u"To ensure consistancy the user is encouraged to use only one"_s + kCr +
           u"database of inventory."_s + kCr +
           u"If you have been accessing more than one inventory database,"_s + kCr +
           u"the program will only remember the most"_s + kCr +
           u"recently used inventory database. This adds confusion when attempting"_s + kCr +
           u"to report on quotes which have been created from different sources."_s;
}

// Names both inventories. It is used only when the quote carries the hidden source column and that
// source is neither a demo file nor the current in.inventorySourceFile.
QString otherSourceText(const QString &quoteSource, const QString &current)
{
    return u"The quote you are attempting to create a record of sale for,"_s + kCrLf +
           u"was originally created using a different inventory database."_s + kCrLf +
           u"This quote was created using: "_s + quoteSource + u"."_s + kCrLf +
           u"The current inventory database is: "_s + current + u"."_s + kCrLf +
           u"Since this quote was created from an old Inventory database we"_s + kCrLf +
           u"cannot process the record of sale since we cannot be certain that"_s + kCrLf +
           u"items listed in the quote exist in the new database. We suggest you create a new quote"_s +
           kCrLf + u"for the appropriate client using the new inventory database while"_s + kCrLf +
           u"selecting identical items. Then try the 'Sale' button again."_s;
}

// The first Yes/No question of every plan that passes the preconditions; it names the client by
// first and last name only.
QString confirmText(const ContactShown &client)
{
    return u"Do you wish to save this record of sale"_s + kCr + u"for the currently selected client: "_s +
           client.First + u" "_s + client.Last + kCr +
           u"If Yes then click the Yes button, if not, then click the No button "_s + kCr +
           u"and return to Vadoruzo Raradav and select the client who matches up with this quote."_s;
}

// Shown when masterRow() gives 0 or a row beyond the master sheet's last row; the whole sale
// stops.
QString notInInventoryText(const QString &part)
{
    return u"One of the items quoted PartNumber: "_s + part + kCrLf +
           u"does not exist in the inventory database."_s + kCrLf +
           u"Therefore, a record of sale cannot proceed."_s + kCrLf +
           u"Recommendation: create a new quote for the client with"_s + kCrLf +
           u"items derived from the current inventory database."_s;
}

// Used only when the quote has at most one item row and that item's stock is 0 or less, so nothing
// could be invoiced at all.
QString onlyItemOutText(const QString &part)
{
    return u"One of the items quoted, PartNumber: "_s + part + kCrLf +
           u"is at or below a zero InStock value."_s + kCrLf +
           u"Since there is only the one item quoted and there are none of"_s + kCrLf +
           u"this item InStock, then there will be no Invoice created, nor a"_s + kCrLf +
           u"record of sale."_s;
}

// Closing paragraph shared by both back-order warnings below.
const QString kInventoryClosing = u"The person responsible for maintaining the inventory,"_s + kCrLf +
                                  u"can easily isolate and print off items that are below par Stock"_s +
                                  kCrLf + u"in Varnol INVENTORY."_s;

// For an item whose stock, before this line is counted, is 0 or less: its whole quantity goes on
// back order.
QString outOfStockText(const QString &part)
{
    return u"One of the items quoted, PartNumber: "_s + part + kCrLf +
           u"is at or below a zero InStock value.  It is therefore"_s + kCrLf +
           u"highly recommended that this item be placed on BackOrder"_s + kCrLf +
           u"and the client notified of this shortfall on the Invoice."_s + kCrLf +
           u"This is done automatically for you."_s + kCrLf + kInventoryClosing;
}

// Worked case: 5 quoted with 3 in stock gives onOrder = 5 - 3 = 2, so the text reports 5 quoted, 3
// in stock and 2 placed on back order.
QString shortfallText(const QString &part, qint64 quoted, qint64 inStock, qint64 onOrder)
{
    return u"One of the items quoted, PartNumber: "_s + part + kCrLf +
           u"has rendered a below zero InStock value.  It is therefore"_s + kCrLf +
           u"highly recommended that this item be placed on BackOrder"_s + kCrLf +
           u"and the client notified of this shortfall on the Invoice."_s + kCrLf +
           u"This is done automatically for you."_s + kCrLf + u"You quoted "_s + basic::strWhole(quoted) +
           u" of this particular item."_s + kCrLf + u"There were only "_s + basic::strWhole(inStock) +
           u" of this particular item InStock."_s + kCrLf + u"Your Invoice will reflect "_s + kCrLf +
           u"that "_s + QString::number(onOrder) + u" of Part: "_s + part +
           u" will be placed on BackOrder."_s + kCrLf + kInventoryClosing;
}

// A quote sold already is sold again only when the user says so: a second sale lowers the stock
// again and makes a second invoice.
QString soldAgainText(const FormFields::Sold &sold)
{
    // An empty invoice number means only the correspondence log's SOLD mark is known, so no date
    // or invoice number can be given.
    const QString when = sold.number.isEmpty()
                             ? u"This quote is marked SOLD in the correspondence log"_s
                             : u"This quote was sold on "_s + basic::formatMmmDdYyyy(sold.issued) +
                                   u" with Invoice "_s + sold.number;
    return when + u"."_s + kCrLf + u"Selling it again lowers the stock again and makes a second Invoice."_s +
           kCrLf + u"Do you wish to sell it again?"_s;
}

const QString kNoneAvailable =
    u"Since none of the items in the quote are available,"_s + kCrLf + u"no Invoice will be generated."_s;

// Headers are looked for among the first 25 columns.
constexpr int kSearchedColumns = 25;

// The error box of an item whose quantity or stock is not a whole number.
Message notWhole(const QString &what, const QString &text, const QString &part)
{
    // Unlike the other messages, this one carries its own title rather than the program's. Its
    // text is wrapped by errorBoxText with the type-mismatch error code and says that no stock was
    // changed, which holds because every item is checked before any change is planned.
    return {basic::errorBoxText(basic::ErrTypeMismatch,
                                u"Type mismatch: the "_s + what + u" \""_s + text + u"\" of PartNumber: "_s +
                                    part + u" is not a whole number. No stock was changed."_s),
            ui::Icon::Critical, false, u"frmVDoc.cmdSale"_s};
}

// The master row of a part number: through the index, or row by row when the price list is too
// small to have one. 0 when the price list has no such part.
qint64 masterRow(const Inputs &in, const QString &part)
{
    // With a built index, no column is searched and 0 goes to findRow together with the index.
    // Without one, the part-number column is found among the master's first 25 columns for the
    // row-by-row search.
    const bool indexed = in.index != nullptr && in.index->isBuilt();
    const int column =
        indexed ? 0 : quotelayout::findColumn(*in.master, in.partNumberField, kSearchedColumns);
    return PartNumberIndex::findRow(*in.master, column, part, in.index);
}

// The plan arrives by value and keeps the messages already queued, so the failure message comes
// after them. Stock and back orders are emptied so that a Stop or Disarm plan lowers nothing;
// fields stay as set.
Plan ending(Plan plan, Outcome outcome, Message message)
{
    plan.outcome = outcome;
    plan.messages.push_back(std::move(message));
    plan.stock.clear();
    plan.backOrders.clear();
    return plan;
}

// A Disarm plan whose added message is neither a question nor titled.
Plan disarmed(Plan plan, const QString &text, ui::Icon icon)
{
    return ending(std::move(plan), Outcome::Disarm, {text, icon, false, {}});
}

} // namespace

Plan plan(const Inputs &in)
{
    Plan result;
    const spread::Sheet &quote = *in.quote;

    // Nothing is queued yet at this point, so a failure here leaves the failure message as the
    // plan's only message.
    if (!in.databaseOpen) {
        return disarmed(result, u"There is no database open in Vadoruzo Raradav."_s, ui::Icon::Exclamation);
    }
    if (in.sourceFile.isEmpty()) {
        return disarmed(result, kNoSourceLoaded, ui::Icon::Information);
    }
    if (!in.client.isClient()) {
        return disarmed(result,
                        u"The currently listed client is John Doe or there is no client listed."_s + kCr +
                            u"Therefore, no sale record will be created."_s,
                        ui::Icon::Exclamation);
    }
    if (in.untitled) {
        return disarmed(result,
                        u"There must be an existing quote open"_s + kCr +
                            u"in order to create a record of a sale."_s + kCr +
                            u"Perhaps you have a quote in the Detail Grid and have not yet saved it."_s,
                        ui::Icon::Exclamation);
    }
    // The source check runs only when the hidden column is found, searched in one more column than
    // the header search. A demo inventory file passes whatever the current source is.
    if (quotelayout::findColumn(quote, quotelayout::kHidden, kSearchedColumns + 1) != 0) {
        const QString source = quotelayout::quoteSource(quote);
        if (!inventory::isDemoFile(source) && source != in.inventorySourceFile) {
            return disarmed(result, otherSourceText(source, in.inventorySourceFile), ui::Icon::Information);
        }
    }
    // The questions are queued before the column and item checks, so a plan that later stops or
    // disarms still shows them ahead of its error message.
    result.messages.push_back({confirmText(in.client), ui::Icon::Question, true, {}});
    // This question has No as its default answer.
    if (in.soldBefore) {
        result.messages.push_back({soldAgainText(*in.soldBefore), ui::Icon::Exclamation, true, {}, true});
    }

    // fieldValues reports a column it cannot find as 0; each missing column disarms the sale with
    // its own message.
    FieldValues f = quotelayout::fieldValues(quote, in.partNumberField, in.retailPriceField);
    const auto columnMissing = [](const QString &first, const QString &second) -> QString {
        return first + kCr + second;
    };
    if (f.PartNumberColumn == 0) {
        return disarmed(result, missingFieldText(u"Part Numbers"_s), ui::Icon::Exclamation);
    }
    if (f.QtyColumn == 0) {
        return disarmed(result,
                        columnMissing(u"The Quantity column does not exist in the Detail Grid,"_s,
                                      u"therefore, you cannot create a sales record."_s),
                        ui::Icon::Exclamation);
    }
    if (f.SubTotalColumn == 0) {
        return disarmed(result,
                        columnMissing(u"The SubTotal column does not exist in the Detail Grid,"_s,
                                      u"therefore, you cannot create a sales record."_s),
                        ui::Icon::Exclamation);
    }
    if (f.RetailPriceColumn == 0) {
        return disarmed(result, missingFieldText(u"RetailPrice"_s), ui::Icon::Exclamation);
    }
    // A first summary row of 0 means neither the TOTAL COST row nor the TOTAL row was found.
    if (quotelayout::firstSummaryRow(quote, f.PartNumberColumn) == 0) {
        return disarmed(
            result,
            columnMissing(u"Either the TOTAL COST, or TOTAL row does not exist in the Detail Grid,"_s,
                          u"therefore, you cannot create a sales record."_s),
            ui::Icon::Exclamation);
    }
    // Stored as soon as every column is found, so a plan that later stops still carries these
    // fields, though only a Sold plan uses them.
    f.QuoteWindow = in.window;
    result.fields = f;

    // Every item is checked before any stock is planned: a sale is all or nothing.
    struct Item {
        QString part;
        QString qtyText;
        qint64 quantity = 0;
        int quoteRow = 0;
        int masterRow = 0;
    };
    std::vector<Item> items;
    // The stock of each master row as the sale leaves it, and its InStock cell as it stands.
    std::map<int, qint64> stock;
    std::map<int, StockChange> cells;
    // Item rows are counted from 1; the first row whose part is the labor marker ends the items,
    // and rows after it are never sold.
    for (int r = 1; r <= f.ItemCount; ++r) {
        const QString part = quote.text(f.PartNumberColumn, r);
        if (part == quotelayout::kLabor) {
            break;
        }
        const QString qtyText = quote.text(f.QtyColumn, r);
        const auto quantity = wholeNumber(qtyText);
        // wholeNumber gives no value for text that is not a whole number; the sale stops before
        // any stock is planned.
        if (!quantity) {
            return ending(result, Outcome::Stop, notWhole(u"quantity"_s, qtyText, part));
        }
        const qint64 m = masterRow(in, part);
        // A result of 0 (no such part) and a row past the sheet's end both stop the sale; the
        // range is checked before the value is narrowed to int.
        if (m <= 0 || m > in.master->maxRows()) {
            return ending(result, Outcome::Stop,
                          {notInInventoryText(part), ui::Icon::Exclamation, false, {}});
        }
        const int row = int(m);
        const QString stockText = in.master->text(inventory::InStock, row);
        const auto inStock = wholeNumber(stockText);
        if (!inStock) {
            return ending(result, Outcome::Stop, notWhole(u"stock"_s, stockText, part));
        }
        // emplace keeps the first entry, so a part repeated on several lines starts from the
        // sheet's InStock only once.
        stock.emplace(row, *inStock);
        const quint32 color = in.master->backColor(inventory::InStock, row);
        // The starting point of the row's change chain: old and new text and colour are both the
        // cell as it stands.
        cells.emplace(row, StockChange{row, stockText, stockText, color, color});
        items.push_back({part, qtyText, *quantity, r, row});
    }

    // Becomes true once any item had stock above 0 before its own line was counted.
    bool available = false;
    for (const Item &item : items) {
        // s is the stock left after earlier lines of the same row. Stock 10 with lines of 6 and
        // then 7 gives s = 10, leaving 4, and then s = 4, leaving -3, a shortfall of 3.
        const qint64 s = stock[item.masterRow];
        // Reached only for a quote of at most one item row; with more rows, an item out of stock
        // becomes a back order instead.
        if (s <= 0 && f.ItemCount <= 1) {
            return ending(result, Outcome::Stop,
                          {onlyItemOutText(item.part), ui::Icon::Information, false, {}});
        }
        const qint64 left = s - item.quantity;
        const QString price = quote.text(f.RetailPriceColumn, item.quoteRow);
        // The whole quantity is back-ordered with " 0" shipped and no variance tag, yet the stock
        // is still lowered. For example, s = 0 with 3 quoted leaves -3.
        if (s <= 0) {
            result.messages.push_back({outOfStockText(item.part), ui::Icon::Exclamation, false, {}});
            result.backOrders.push_back({item.part, item.qtyText, u" 0"_s, price, {}});
        } else {
            // A partial shortfall ships the s in stock and back-orders the rest, tagged as a
            // variance. Quoted 7 with s = 4 back-orders 3.
            if (left < 0) {
                const qint64 onOrder = item.quantity - s;
                result.messages.push_back(
                    {shortfallText(item.part, item.quantity, s, onOrder), ui::Icon::Exclamation, false, {}});
                result.backOrders.push_back(
                    {item.part, QString::number(onOrder), QString::number(s), price, backorders::kVariance});
            }
            available = true;
        }
        // Each change starts from the previous planned value of the same row, so repeated lines
        // chain. Stock 10 with lines of 6 and 7 gives 10→4 and then 4→-3.
        StockChange &cell = cells[item.masterRow];
        StockChange change{item.masterRow, cell.newText, QString::number(left), cell.newColor, cell.newColor};
        // The colour is carried over unless the stock left is 0 or less, in which case the cell
        // takes the zero-stock colour.
        if (left <= 0) {
            change.newColor = inventory::kZeroStockColor;
        }
        cell = change;
        stock[item.masterRow] = left;
        result.stock.push_back(change);
    }
    // Reached when every item was out of stock before its line.
    if (!available) {
        // Nothing to invoice: the warnings shown, nothing lowered and no back order kept.
        result.outcome = Outcome::Stop;
        result.messages.push_back({kNoneAvailable, ui::Icon::Information, false, {}});
        result.stock.clear();
        result.backOrders.clear();
        return result;
    }
    // At least one item had stock, so the plan keeps every stock change and back order, including
    // those of items out of stock.
    result.outcome = Outcome::Sold;
    return result;
}

} // namespace saleplan
