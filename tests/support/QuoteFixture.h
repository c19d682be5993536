#pragma once

// Quote grids made up for tests and benchmarks, built by the quote window's own commands: the
// inventory headers, one row per item, the Qty and SubTotal columns and one of the summary forms,
// with the leading "ProductLine" column dropped so that the labels stand in column 1.

#include "components/spread/Sheet.h"

#include <QList>
#include <QString>

#include <memory>

namespace testsupport {

struct QuoteItem {
    QString part;
    QString quantity;
    QString retailPrice = QStringLiteral("10.00");
    QString cost = QStringLiteral("6.00");
    QString description = {};
};

enum class QuoteTotals {
    Total,        // one "TOTAL" row
    OneTax,       // "+ T && T" with one tax
    TwoTaxes,     // "+ T && T" with a second tax
    TaxOnTax,     // the same, tax 2 charged on tax 1 too
    LaborTaxed,   // "+ L && T && T", labour taxed (one tax)
    LaborUntaxed, // "+ L && T && T", labour not taxed (one tax)
    LaborUntaxedTwoTaxes,
};

// The rates the fixture's taxes use: tax 1 "GST" 7 %, tax 2 "PST" 8 %; labour 2.5 hours at 40.
inline constexpr double kTax1Rate = 0.07;
inline constexpr double kTax2Rate = 0.08;
inline constexpr float kLaborHours = 2.5F;
inline const QString kLaborRate = QStringLiteral("40");

// The taxes and the labour a quote is summed up with, as the preferences hold them (the rates
// typed in percent). The defaults are the rates and the labour above.
struct QuoteCharges {
    QString tax1Percent = QStringLiteral("7");
    QString tax2Percent = QStringLiteral("8"); // used by the forms with a second tax
    float laborHours = kLaborHours;
    QString laborRate = kLaborRate;
};

// Column numbers of such a quote (after the leading column is dropped).
inline constexpr int kQuotePartColumn = 1;
inline constexpr int kQuoteDescriptionColumn = 2;
inline constexpr int kQuoteCostColumn = 7;
inline constexpr int kQuoteRetailColumn = 17;
inline constexpr int kQuoteQtyColumn = 18;
inline constexpr int kQuoteSubTotalColumn = 19;

// A quote of `items`, priced from `source`, summed up in the form `totals` right below the items.
std::unique_ptr<spread::Sheet> makeQuote(const QList<QuoteItem> &items, QuoteTotals totals,
                                         const QString &source = QStringLiteral("/data/Stock.VSF"),
                                         const QuoteCharges &charges = {});
// The same written into `sheet`, a quote window's grid: what it held before is cleared first.
void fillQuote(spread::Sheet &sheet, const QList<QuoteItem> &items, QuoteTotals totals, const QString &source,
               const QuoteCharges &charges = {});

} // namespace testsupport
