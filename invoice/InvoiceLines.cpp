/*
 * Builds invoice lines and totals from a quote sheet. Each item row becomes an InvoiceLine. A
 * back-ordered part becomes either its in-stock quantity or a note. The subtotal is summed from
 * amounts parsed into Currency. Matching back-order rows are removed from a copy, so the returned
 * table holds only the rows no item used. Totals are worked out again from the tax rules and the
 * sheet's shipping and labour rows rather than copied. A text that must be a number and is not
 * throws a BasicError type mismatch naming it.
 */
#include "invoice/InvoiceLines.h"

#include "components/basic/BasicError.h"
#include "components/spread/Sheet.h"
#include "shell/rules/QuoteLayout.h"
#include "shell/rules/TaxRules.h"

using namespace Qt::StringLiterals;

namespace invoicelines {

namespace {

// The error of a text that must be an amount and is not.
[[noreturn]] void notAnAmount(const QString &what, const QString &text)
{
    throw basic::BasicError(basic::ErrTypeMismatch,
                            u"Type mismatch: "_s + what + u" \""_s + text + u"\" is not a number."_s);
}

basic::Currency amount(const QString &what, const QString &text)
{
    // Turns amountOf's missing value into a thrown type mismatch naming `what`.
    const auto value = amountOf(text);
    if (!value) {
        notAnAmount(what, text);
    }
    return *value;
}

double number(const QString &what, const QString &text)
{
    // Unlike amountOf, this accepts whatever isNumeric accepts and takes no dollar sign.
    const QString t = text.trimmed();
    if (!basic::isNumeric(t)) {
        notAnAmount(what, text);
    }
    return basic::toNumber(t);
}

// The error of a text of a line sold that must be a number and is not.
[[noreturn]] void notSold(const QString &what, const InvoiceLine &line, const QString &text)
{
    throw basic::BasicError(basic::ErrTypeMismatch, u"Type mismatch: the "_s + what + u" \""_s + text +
                                                        u"\" of PartNumber: "_s + line.PartNumber +
                                                        u" is not a number."_s);
}

basic::Currency soldMoney(const QString &what, const InvoiceLine &line, const QString &text)
{
    const auto value = amountOf(text);
    if (!value) {
        notSold(what, line, text);
    }
    return *value;
}

// The numbers of a line sold, made from its texts once, when the line is made: the quantity as a
// whole number (halves to even) and the amount charged.
SoldLine soldLine(const InvoiceLine &line, basic::Currency charged)
{
    const QString quantity = line.Quantity.trimmed();
    if (!basic::isNumeric(quantity)) {
        notSold(u"quantity"_s, line, line.Quantity);
    }
    SoldLine sold;
    // With halves to even, a quantity of 2.5 becomes 2 and 3.5 becomes 4.
    sold.Qty = basic::toWhole(basic::toNumber(quantity));
    sold.UnitCost = soldMoney(u"unit cost"_s, line, line.UnitCost);
    sold.UnitPrice = soldMoney(u"unit price"_s, line, line.UnitPrice);
    // The amount charged is the Currency already worked out, not line.Amount parsed again.
    sold.Amount = charged;
    return sold;
}

// The first row below the items whose label reads `label`.
int summaryRow(const spread::Sheet &sheet, int labelColumn, int items, const QString &label)
{
    const int last = sheet.lastDataRow();
    // Only rows below the items, up to the last data row, are searched; the label must match
    // exactly.
    for (int r = items + 1; r <= last; ++r) {
        if (sheet.text(labelColumn, r) == label) {
            return r;
        }
    }
    throw basic::BasicError(basic::ErrTypeMismatch,
                            u"Type mismatch: the quote has no \""_s + label + u"\" row below its items."_s);
}

} // namespace

std::optional<basic::Currency> amountOf(const QString &text)
{
    QString t = text.trimmed();
    bool negative = false;
    // An optional minus may come first, then an optional dollar sign: "-$12.50" and "$ 3" parse,
    // while "$-5" and "--5" are refused.
    if (t.startsWith(u'-')) {
        negative = true;
        t = t.mid(1).trimmed();
    }
    if (t.startsWith(u'$')) {
        t = t.mid(1).trimmed();
    }
    if (t.isEmpty() || t.startsWith(u'-') || t.startsWith(u'+') || !basic::isNumeric(t)) {
        return std::nullopt;
    }
    // A conversion that still throws also yields no value instead of an error.
    try {
        const double value = basic::toNumber(t);
        return basic::Currency::fromDouble(negative ? -value : value);
    } catch (const basic::BasicError &) {
        return std::nullopt;
    }
}

Result build(const Inputs &in, const BackOrderTable &backOrders, const std::function<LaborPrice()> &reprice)
{
    const spread::Sheet &quote = *in.quote;
    const FieldValues &f = in.fields;
    Result result;
    // The caller's table is copied, so removing matched rows here leaves it unchanged.
    result.backOrders = backOrders;
    const auto cell = [&](int col, int row) { return quote.text(col, row); };

    // The subtotal: the sum of the amounts the lines show.
    basic::Currency subtotal;
    // A line was back-ordered and no labour line was priced again after it.
    bool backOrdered = false;
    for (int j = 1; j <= f.ItemCount; ++j) {
        const QString part = cell(f.PartNumberColumn, j);
        InvoiceLine line;
        line.UnitPrice = cell(f.RetailPriceColumn, j);
        const int i = backorders::find(result.backOrders, part);
        if (i < 0) {
            line.Quantity = cell(f.QtyColumn, j);
            line.Description = cell(f.DescriptionColumn, j);
            line.Amount = cell(f.SubTotalColumn, j);
            line.PartNumber = part;
            line.UnitCost = cell(f.CostColumn, j);
            // An empty quantity after a back-ordered item marks the taxed labour line. Its hours
            // and amount come from reprice; without reprice, both are zero. Only the first such
            // line after a back order is repriced.
            if (line.Quantity.isEmpty() && backOrdered) {
                // The taxed labour line: the hours are asked again, as an item above it is late.
                const LaborPrice labor = reprice ? reprice() : LaborPrice{};
                line.Amount = labor.amount.amountText();
                line.Description = quotelayout::laborText(labor.hours, in.preferences.labourRate);
                subtotal = subtotal + labor.amount;
                backOrdered = false;
            } else if (!line.Amount.isEmpty()) {
                // The amount the quote shows, in cents.
                const basic::Currency charged = amount(u"the amount of "_s + part, line.Amount);
                subtotal = subtotal + charged;
                if (!line.Quantity.isEmpty() && !line.UnitPrice.isEmpty()) {
                    line.Sold = soldLine(line, charged);
                }
            }
        } else {
            const BackOrderRow &row = result.backOrders[size_t(i)];
            if (row.Variance == backorders::kVariance) {
                line.Quantity = row.InStock;
                line.Description =
                    u"QTY of: "_s + row.OnOrder + u" PartNumber: "_s + part + u" is on BackOrder."_s;
                const basic::Currency price = amount(u"the unit price of "_s + part, row.UnitPrice);
                const double inStock = number(u"the quantity in stock of "_s + part, row.InStock);
                // The charge is price times stock, rounded to cents: 4.99 × 3 gives 14.97.
                const basic::Currency charged = basic::Currency::rounded(price.toDouble() * inStock, 2);
                line.Amount = charged.amountText();
                line.PartNumber = part;
                line.UnitCost = cell(f.CostColumn, j);
                subtotal = subtotal + charged;
                line.Sold = soldLine(line, charged);
            } else {
                line.Quantity = cell(f.QtyColumn, j);
                line.Description = u"PartNumber: "_s + part + u" is on BackOrder."_s;
            }
            backOrdered = true;
            // Once removed, the row no longer matches, so a later item with the same part is
            // treated as an ordinary line.
            result.backOrders.erase(result.backOrders.begin() + i);
        }
        result.lines.push_back(std::move(line));
    }

    const int labels = f.PartNumberColumn;
    const bool laborTaxed = in.preferences.labourTaxed;
    // When there is no labour row and TOTAL follows the items directly, the one total is the
    // subtotal, with no dollar sign.
    if (!f.LaborRowPresent && quote.text(labels, f.ItemCount + 1) == quotelayout::kTotal) {
        result.totals = {subtotal.amountText()};
        return result;
    }

    // Every total is an amount in cents, computed once by the rules the quote's rows use; the
    // amount due is the sum of the totals shown.
    const bool secondTax = taxrules::hasSecondTax(in.preferences.tax2Name, in.preferences.tax2Percent);
    const basic::Currency tax1 = taxrules::tax(subtotal, in.rate1);
    std::vector<basic::Currency> totals{subtotal, tax1};
    if (secondTax) {
        // With taxOnTax, the second tax is worked on the subtotal plus the first tax.
        totals.push_back(
            taxrules::tax(subtotal, in.rate2, in.preferences.taxOnTax ? tax1 : basic::Currency{}));
    }
    const int shippingRow = summaryRow(quote, labels, f.ItemCount, quotelayout::kShipping);
    totals.push_back(amount(u"the shipping and handling amount"_s, cell(f.SubTotalColumn, shippingRow)));
    // Taxed labour is already an item line, so only untaxed labour becomes a separate total,
    // marked by LaborCosts = -1.
    if (f.LaborRowPresent && !laborTaxed) {
        if (backOrdered) {
            // A back order with no repriced labour line asks for the hours again through reprice;
            // without reprice, the total is zero.
            totals.push_back(reprice ? reprice().amount : basic::Currency{});
        } else {
            const int laborRow = summaryRow(quote, labels, f.ItemCount, quotelayout::kLabor);
            const double hours = number(u"the labour hours"_s, cell(f.SubTotalColumn + 1, laborRow));
            const double rate = number(u"the labour rate"_s, in.preferences.labourRate);
            totals.push_back(quotelayout::laborAmount(hours, rate));
        }
        result.LaborCosts = -1;
    }
    basic::Currency due;
    // The amount due adds up every total shown, the subtotal included.
    for (const basic::Currency entry : totals) {
        due = due + entry;
        result.totals.append(entry.amountText());
    }
    // Only the amount due carries a dollar sign.
    result.totals.append(u'$' + due.amountText());
    return result;
}

} // namespace invoicelines
