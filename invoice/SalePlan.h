#pragma once

#include "components/ui/Dialogs.h"
#include "shell/api/Correspondence.h"
#include "shell/api/FormFields.h"
#include "shell/rules/BackOrders.h"
#include "shell/rules/SoldStock.h"

#include <QString>

#include <optional>
#include <vector>

// The sale of a quote, planned before anything changes: the checks that the quote may be sold to
// the client shown, then every item row checked (its part number found in the window's own price
// list, a whole quantity, a whole stock) before the plan lowers any stock. The window shows the
// sale (invoice/Sale.h) shows the plan's messages in order and applies it; a plan that stops
// changes nothing.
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

// What the sale looks at: the quote window's part, and the contact database's.
struct Inputs : FormFields::SaleWindow {
    // Whether a contact database is open, and the contact shown.
    bool databaseOpen = false;
    ContactShown client;
    // The invoice made earlier from this quote, when it was sold already.
    std::optional<FormFields::Sold> soldBefore;
};

struct Plan {
    Outcome outcome = Outcome::Stop;
    std::vector<Message> messages;
    // In the order the items stand; one master row may change more than once.
    std::vector<soldstock::StockChange> stock;
    // The rows to add at the end of the back-order table.
    BackOrderTable backOrders;
    // What the invoice dialog gets (Sold only).
    FieldValues fields;
};

Plan plan(const Inputs &in);

} // namespace saleplan
