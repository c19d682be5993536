#pragma once

#include "shell/rules/FieldValues.h"

#include <QDate>
#include <QString>

class PartNumberIndex;

namespace spread {
class Sheet;
} // namespace spread

// What the invoice side offers the quote window's sale.
class FormFields {
public:
    virtual ~FormFields() = default;

    // An invoice made earlier from a quote file: its number and the day it was made.
    struct Sold {
        QString number;
        QDate issued;
    };

    // What the quote window knows of the quote it sells and of its price list.
    struct SaleWindow {
        // The window: its number, whether its quote is untitled (never saved), and the price list
        // its master grid shows ("" for none).
        int window = 0;
        bool untitled = false;
        QString sourceFile;
        // The current inventory source and the headers of its part-number and retail-price columns.
        QString inventorySourceFile;
        QString partNumberField;
        QString retailPriceField;
        const spread::Sheet *quote = nullptr;
        const spread::Sheet *master = nullptr;
        // The part-number index of this window's master grid; when it is not built (a price list
        // of fewer than three records) the master grid's part-number column is searched row by row.
        const PartNumberIndex *index = nullptr;
    };

    // Sells the window's quote to the client shown: plans the sale and tells the user what the plan
    // says, checks that its invoice can be recorded, and shows the invoice dialog, which records it.
    // A check that fails (or a No) disarms the window's Sale; a sale refused before anything
    // changed leaves it armed; nothing is lowered until the invoice is recorded.
    virtual void sell(const SaleWindow &window) = 0;
};
