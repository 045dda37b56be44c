#pragma once

#include "grid/GridObject.h"

// Holds calculation off while a block of cells is written (a paste, a drag,
// their undo), so their readers are calculated once afterwards and not once
// per cell; calculation comes back however the scope is left.
class TCalculationPause {
public:
    explicit TCalculationPause(TGridObject& Grid)
        : fGrid(Grid)
        , fSaved(Grid.EnableCalculation())
    {
        Grid.SetEnableCalculation(false);
    }
    ~TCalculationPause()
    {
        try {
            fGrid.SetEnableCalculation(fSaved);
        } catch (...) {
            // A failing cell stays uncalculated; the next change calculates it.
        }
    }
    TCalculationPause(const TCalculationPause&) = delete;
    TCalculationPause& operator=(const TCalculationPause&) = delete;

private:
    TGridObject& fGrid;
    bool fSaved;
};
