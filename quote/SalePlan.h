#pragma once

#include "components/ui/Dialogs.h"
#include "shell/api/Correspondence.h"
#include "shell/api/FormFields.h"
#include "shell/rules/BackOrders.h"
#include "shell/rules/SoldStock.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class PartNumberIndex;

namespace spread {
class Sheet;
} // namespace spread

// The sale of a quote, planned before anything changes: the checks that the quote may be sold to
// the client shown, then every item row checked (its part number found in the window's own price
// list, a whole quantity, a whole stock) before the plan lowers any stock. The window shows the
// plan's messages in order and applies it; a plan that stops changes nothing.
namespace saleplan {

enum class Outcome {
    Sold,   // lower the stock, add the back orders, write the price list back, show the invoice dialog
    Disarm, // a check failed (or the user said No): Sale is disabled and "Record Sale >>" cleared
    Stop,   // nothing is sold and nothing changed; Sale stays armed
};

struct Message {
    QString text;
    ui::Icon icon = ui::Icon::None;
    // A Yes/No question: No disarms the sale and ends it without a further message.
    bool question = false;
    // "" for the program's title.
    QString title;
    // A question whose default answer is No.
    bool defaultNo = false;
};

// One InStock cell of the price list: its master row, its text and colour before and after.
struct StockChange {
    int row = 0;
    QString oldText;
    QString newText;
    quint32 oldColor = 0;
    quint32 newColor = 0;
};

// What the sale looks at.
struct Inputs {
    // Whether a contact database is open, and the contact shown.
    bool databaseOpen = false;
    ContactShown client;
    // The window: its number, whether its quote is untitled (never saved), and the price list its
    // master grid shows ("" for none).
    int window = 0;
    bool untitled = false;
    QString sourceFile;
    // The current inventory source and the headers of its part-number and retail-price columns.
    QString inventorySourceFile;
    QString partNumberField;
    QString retailPriceField;
    const spread::Sheet *quote = nullptr;
    const spread::Sheet *master = nullptr;
    // The part-number index of this window's master grid; when it is not built (a price list of
    // fewer than three records) the master grid's part-number column is searched row by row.
    const PartNumberIndex *index = nullptr;
    // The invoice made earlier from this quote, when it was sold already.
    std::optional<FormFields::Sold> soldBefore;
};

struct Plan {
    Outcome outcome = Outcome::Stop;
    std::vector<Message> messages;
    // In the order the items stand; one master row may change more than once.
    std::vector<StockChange> stock;
    // The rows to add at the end of the back-order table.
    BackOrderTable backOrders;
    // What the invoice dialog gets (Sold only).
    FieldValues fields;
};

Plan plan(const Inputs &in);

// A cell that must hold a whole number (a quantity, a stock): its value, none when it does not.
std::optional<qint64> wholeNumber(const QString &text);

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

// What lowering a stopped sale's stock came to.
struct StockResult {
    bool written = false; // every item reads its stock after the sale now
    bool lowered = false; // this call took some stock off (else it was off already)
    QStringList unsure;   // parts whose stock another program changed since: left alone
    QString reason;       // why the file could not be read or written
};
// Takes the stock of a sale that was recorded but not written off (a stopped run) off its price
// list, each item only when the file still holds its stock before the sale; the windows that show
// the file show what was written.
StockResult lowerStock(const SoldStock &sold);

} // namespace saleplan
