#pragma once

#include "components/basic/Numbers.h"
#include "shell/rules/SoldStock.h"

#include <QString>

#include <optional>
#include <vector>

class QPrinter;

namespace spread {
class Sheet;
struct PrintOptions;
} // namespace spread

// The two grids of a quote window.
enum class QuoteGrid {
    Master, // vaSpread1: the inventory source file
    Detail, // vaSpread2: the quote
};

// What a quote window offers the windows that work on its quote: the invoice dialog reads its
// figures and prices labour again, grid printing prints its grids. Every quote window is one;
// ProgramState::figures(n) gives the one of window n.
class QuoteFigures {
public:
    virtual ~QuoteFigures() = default;

    // The window's number (1 to 10), 0 while it has none.
    virtual int number() const = 0;
    // The window's caption ("VDoc3", or the quote file's name once it has one).
    virtual QString caption() const = 0;
    // The full path of the quote file the window shows; "" while the quote is untitled.
    virtual QString quoteFile() const = 0;

    // The cells of one of the window's grids, as the grid shows them.
    virtual const spread::Sheet &sheet(QuoteGrid grid) const = 0;

    // Prints one of the window's grids with these settings on `printer`, as a print dialog set it up
    // (its job not yet begun: the printer, or the PDF file the user chose), or, when it is null, on
    // the printer the program's print service chooses. Throws basic::BasicError when the printer
    // fails.
    virtual void printGrid(QuoteGrid grid, const spread::PrintOptions &options, QPrinter *printer) = 0;

    // Asks the labour hours in an input box and returns them times the labour rate of the
    // preferences, rounded to cents (quotelayout::laborAmount). An empty or cancelled answer returns 0 and
    // leaves LaborHours() as it was; an error is reported in the window's own box and returns 0.
    virtual basic::Currency LaborCost() = 0;
    // While true, LaborCost asks the hours again with the words for a quote of which an item is not
    // in stock. False except while the invoice dialog prices labour again.
    virtual bool ChangePrompt() const = 0;
    virtual void setChangePrompt(bool on) = 0;
    // The hours last entered through LaborCost (0 in a window where none were entered).
    virtual float LaborHours() const = 0;

    // The invoice made from this quote disarms its sale: Sale is disabled and "Record Sale >>"
    // cleared.
    virtual void disarmSale() = 0;

    // A sale lowers no stock until its invoice is recorded: the invoice's record in the contact
    // database is the sale's one commit point. The stock a sale whose plan changes the InStock
    // cells `planned` of the master grid takes off the window's price list, with the stock the
    // file holds now and once the sale is written; none when the window shows no price list.
    // Throws basic::BasicError when the price list cannot be read now.
    virtual std::optional<SoldStock> soldStock(const std::vector<soldstock::StockChange> &planned) = 0;
    // Lowers the stock `recorded` (as the invoice's record holds it) in the master grid and writes
    // the price list back (joined to what another program saved meanwhile). False when it could
    // not be written (the window told the user why) or an item's stock is no whole number any
    // more: its master grid is as it was.
    virtual bool lowerSoldStock(const SoldStock &recorded) = 0;
};
