#pragma once

#include "components/basic/Numbers.h"
#include "shell/api/FormFields.h"
#include "shell/api/TaxesAndLabour.h"
#include "shell/rules/BackOrders.h"
#include "shell/rules/Invoice.h"

#include <QString>

#include <functional>
#include <optional>

namespace spread {
class Sheet;
} // namespace spread

// The lines and the totals of a new invoice, made from the sold quote, the back-order table and
// the tax and labour settings as they stand when the invoice is made. An item with nothing in stock
// is listed without an amount, a partly available item is billed for what was in stock, the
// subtotal and the taxes are computed again from the lines, and labour is priced again when an
// item above it was back-ordered.
//
// Every amount is a whole number of cents, computed once by the rules the quote's rows use
// (taxrules::tax, quotelayout::laborAmount): the subtotal is the sum of the amounts the lines show,
// the amount due the sum of the totals shown, so the invoice shows the cents the quote shows. Amounts
// are read from the quote's texts with or without "$" and thousands separators and printed as
// "###,##0.00"; no locale is involved. A line sold carries its numbers (InvoiceLine::Sold).
namespace invoicelines {

// A text as an amount: blanks around it, a leading "$" and "," between digits allowed. None for
// an empty text or one that is not a number.
std::optional<basic::Currency> amountOf(const QString &text);

// Labour priced again: the amount and the hours the user gave.
struct LaborPrice {
    basic::Currency amount;
    float hours = 0;
};

struct Inputs {
    const spread::Sheet *quote = nullptr;
    // What the sale found in the quote.
    FieldValues fields;
    TaxAndLabourValues preferences;
    // The two rates as fractions.
    double rate1 = 0;
    double rate2 = 0;
};

struct Result {
    std::vector<InvoiceLine> lines;
    QStringList totals;
    int LaborCosts = 0;
    // The back-order table without the rows the lines used.
    BackOrderTable backOrders;
};

// Builds the lines of items 1 to fields.ItemCount and the totals. `reprice` asks the labour hours
// again (the quote window's LaborCost with the words for items not in stock); it is called only
// when an item above the labour was back-ordered. Throws basic::BasicError 13 (Type mismatch),
// naming the text, when an amount, the shipping cell, the labour hours or the labour rate is not a
// number, or the quantity, unit cost or unit price of a line sold is not one (naming its part);
// nothing is changed then.
Result build(const Inputs &in, const BackOrderTable &backOrders, const std::function<LaborPrice()> &reprice);

} // namespace invoicelines
