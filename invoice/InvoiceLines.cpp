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
    const auto value = amountOf(text);
    if (!value) {
        notAnAmount(what, text);
    }
    return *value;
}

double number(const QString &what, const QString &text)
{
    const QString t = text.trimmed();
    if (!basic::isNumeric(t)) {
        notAnAmount(what, text);
    }
    return basic::toNumber(t);
}

basic::Currency times(basic::Currency amount, double factor)
{
    return basic::Currency::fromDouble(amount.toDouble() * factor);
}

// The first row below the items whose label reads `label`.
int summaryRow(const spread::Sheet &sheet, int labelColumn, int items, const QString &label)
{
    const int last = sheet.lastDataRow();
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
    try {
        const double value = basic::toNumber(t);
        return basic::Currency::fromDouble(negative ? -value : value);
    } catch (const basic::BasicError &) {
        return std::nullopt;
    }
}

QString amountText(basic::Currency amount)
{
    const qint64 raw = amount.raw();
    const qint64 magnitude = raw < 0 ? -raw : raw;
    // Ten-thousandths to cents, a half away from zero.
    const qint64 cents = (magnitude + 50) / 100;
    QString whole = QString::number(cents / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) {
        whole.insert(i, u',');
    }
    QString text = whole + u'.' + QString::number(cents % 100).rightJustified(2, u'0');
    return raw < 0 && cents != 0 ? u'-' + text : text;
}

Result build(const Inputs &in, const BackOrderTable &backOrders, const std::function<LaborPrice()> &reprice)
{
    const spread::Sheet &quote = *in.quote;
    const FieldValues &f = in.fields;
    Result result;
    result.backOrders = backOrders;
    const auto cell = [&](int col, int row) { return quote.text(col, row); };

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
            if (line.Quantity.isEmpty() && backOrdered) {
                // The taxed labour line: the hours are asked again, as an item above it is late.
                const LaborPrice labor = reprice ? reprice() : LaborPrice{};
                line.Amount = amountText(labor.amount);
                line.Description = quotelayout::laborText(labor.hours, in.preferences.labourRate);
                backOrdered = false;
            }
        } else {
            const BackOrderRow &row = result.backOrders[size_t(i)];
            if (row.Variance == backorders::kVariance) {
                line.Quantity = row.InStock;
                line.Description =
                    u"QTY of: "_s + row.OnOrder + u" PartNumber: "_s + part + u" is on BackOrder."_s;
                const basic::Currency price = amount(u"the unit price of "_s + part, row.UnitPrice);
                const double inStock = number(u"the quantity in stock of "_s + part, row.InStock);
                line.Amount = amountText(times(price, inStock));
                line.PartNumber = part;
                line.UnitCost = cell(f.CostColumn, j);
            } else {
                line.Quantity = cell(f.QtyColumn, j);
                line.Description = u"PartNumber: "_s + part + u" is on BackOrder."_s;
            }
            backOrdered = true;
            result.backOrders.erase(result.backOrders.begin() + i);
        }
        result.lines.push_back(std::move(line));
    }

    // The subtotal: the lines that carry an amount.
    basic::Currency subtotal;
    for (const InvoiceLine &line : result.lines) {
        if (!line.Amount.isEmpty()) {
            subtotal = subtotal + amount(u"the amount of "_s + line.PartNumber, line.Amount);
        }
    }
    const int labels = f.PartNumberColumn;
    const bool laborTaxed = in.preferences.labourTaxed;
    if (!f.LaborRowPresent && quote.text(labels, f.ItemCount + 1) == quotelayout::kTotal) {
        result.totals = {amountText(subtotal)};
        return result;
    }

    const bool secondTax = taxrules::hasSecondTax(in.preferences.tax2Name, in.preferences.tax2Percent);
    const QString subtotalText = amountText(subtotal);
    const basic::Currency tax1 = times(subtotal, in.rate1);
    QStringList totals{subtotalText, amountText(tax1)};
    if (secondTax) {
        const basic::Currency base =
            in.preferences.taxOnTax ? amount(u"the subtotal"_s, subtotalText) + tax1 : subtotal;
        totals.append(amountText(times(base, in.rate2)));
    }
    const int shippingRow = summaryRow(quote, labels, f.ItemCount, quotelayout::kShipping);
    const QString shipping = cell(f.SubTotalColumn, shippingRow);
    amount(u"the shipping and handling amount"_s, shipping);
    totals.append(shipping);
    if (f.LaborRowPresent && !laborTaxed) {
        basic::Currency labor;
        if (backOrdered) {
            labor = reprice ? reprice().amount : basic::Currency{};
        } else {
            const int laborRow = summaryRow(quote, labels, f.ItemCount, quotelayout::kLabor);
            const double hours = number(u"the labour hours"_s, cell(f.SubTotalColumn + 1, laborRow));
            const double rate = number(u"the labour rate"_s, in.preferences.labourRate);
            labor = basic::Currency::fromDouble(hours * rate);
        }
        totals.append(amountText(labor));
        result.LaborCosts = -1;
    }
    basic::Currency due;
    for (const QString &entry : totals) {
        due = due + amount(u"a total"_s, entry);
    }
    totals.append(u'$' + amountText(due));
    result.totals = totals;
    return result;
}

} // namespace invoicelines
