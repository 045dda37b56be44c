#pragma once

#include "core/GridCell.h"
#include "grid/RangeIndex.h"
#include "grid/RegionIdTable.h"

#include <QString>
#include <QVarLengthArray>

#include <span>
#include <unordered_set>
#include <vector>

class TCell;
class TGridFormula;
class TGridObject;
class TToken;

// The dependency graph of a grid's formulas and the walks over it. A
// reference region is kept while a formula reads it, and lists the formula
// cells reading it; a formula lists its regions. Every walk is iterative and
// visits a cell once, so chains of any depth neither overflow the stack nor
// repeat work.
class TGridCalculation {
public:
    explicit TGridCalculation(TGridObject& AGrid);

    // The cell's content was written: it becomes a formula (or stops being
    // one), its references are linked and the cycles through it rechecked.
    void Parse(TCell& Cell);
    // Calculates the cell after every formula it reads, on calculation on.
    void Calculate(TCell& Cell);
    // Marks everything that reads At as to be calculated and, with
    // calculation on, calculates it.
    void CellChanged(TGridCell At);
    // The cell goes: it is taken out of the graph while it still knows its
    // references.
    void CellLeaving(TCell& Cell);
    void CalculateAll();
    // Some cell of the grid holds content not parsed yet; from now on a
    // formula's precedents are gathered, and so parsed, even when no cycle
    // can run through it.
    void NoteLoadedCell() { fMayHoldLoaded = true; }
    void Prepare(bool AllCells);

    qsizetype RegionCount() const { return fByCoord.size(); }
    bool CheckConsistency(QString* Fault = nullptr) const;

private:
    struct TDependent {
        TCell* Cell;
        qint32 Link;
    };
    struct TReferenceRegion {
        TGridRegion Coord;
        // Most regions are read by one or two formulas; those need no heap
        // block of their own.
        QVarLengthArray<TDependent, 2> Dependents;
    };
    friend class TGridFunction;
    static TGridFormula* FormulaOf(const TCell& Cell);
    void Link(TCell& Cell, const TGridRegion& Region);
    void Unlink(TCell& Cell);
    // A token the parse of Cell's formula made: a reference that names a
    // region is linked to it.
    void LinkReference(TCell& Cell, TToken& Token);
    // The formula cells Cell reads.
    // Out is a std::vector or a QVarLengthArray of cells.
    template <typename TOut> void Precedents(TCell& Cell, TOut& Out);
    // The formula cells reading At.
    void Dependents(TGridCell At, std::vector<TCell*>& Out) const;
    void Dependents(const TCell& Cell, std::vector<TCell*>& Out) const;
    // The cells on a cycle with Cell, Cell among them; empty when it is on
    // none.
    std::vector<TCell*> CycleOf(TCell& Cell);
    void RecheckCycles(TCell& Changed, const std::vector<TCell*>& OldCycle);
    // Whether the formula reads a cell flagged cyclical.
    bool ReadsFlagged(TCell& Cell);
    // Works the cyclical flags of the roots and of everything reading them out again from
    // the formulas' own places on cycles; Changed is the caller's and left out of the cells
    // it is told about.
    void Reflag(const std::vector<TCell*>& Roots, const TCell* Changed);
    std::vector<TCell*> Reset(std::span<const TGridCell> Changed);
    void Evaluate(TCell& Cell);

    // Some formula was ever flagged cyclical: only then can a new formula read one, and a
    // sheet without cycles never looks.
    bool fCyclesSeen = false;
    TGridObject& fGrid;
    std::vector<TReferenceRegion> fRegions;
    std::vector<qint32> fFreeRegions;
    TRegionIdTable fByCoord;
    // Regions of more than one cell, found by a cell inside them.
    TRangeIndex fRanges;
    // Cells whose cyclical flag a parse changed; their readers are due at
    // the next change.
    std::vector<TGridCell> fFlagChanged;
    quint64 fWalkCount = 0;
    bool fMayHoldLoaded = false;
    // Whether any formula has been calculated; until then none needs
    // marking as due.
    bool fAnyEvaluated = false;
};
