#pragma once

// The layout of a sold quote that the invoice dialog needs: the quote grid's columns, its number
// of item rows and whether it has a labour row.
struct FieldValues {
    int QtyColumn = 0;
    int DescriptionColumn = 0;
    int RetailPriceColumn = 0;
    int SubTotalColumn = 0;
    int ItemCount = 0;
    int PartNumberColumn = 0;
    int CostColumn = 0;
    // Some row's part-number cell reads "LABOR".
    bool LaborRowPresent = false;
    // The quote window that made the sale: the invoice is made from its quote.
    int QuoteWindow = 0;
};
