#pragma once

// What the print options window offers the main window's print commands: printing a grid of the
// quote window numbered QuoteWorkspace::CurrentFormNum (the caller sets it first) with the choices
// the print options window shows. Each reports its own errors.
class GridPrinting {
public:
    virtual ~GridPrinting() = default;

    // The quote grid (vaSpread2).
    virtual void PrintDG() = 0;
    // The master grid (vaSpread1).
    virtual void PrintMG() = 0;
};
