#pragma once

#include "formula/Function.h"
#include "grid/model/CellFormula.h"

#include <QVarLengthArray>

class TCell;
class TGridCalculation;

// The root of a cell's formula. Its parse lets go of the cell's old
// references first and links every reference it resolves, telling the grid's
// calculation directly: a sheet holds a root per formula cell, and handlers
// set per root would cost each of them a block of callables.
class TGridFunction : public TFunction {
public:
    TGridFunction(
        IInterfaceGridObject* AGrid, TGridCell At, TGridCalculation& ACalculation, TCell& ACell)
        : TFunction(AGrid, TGridRegion::Cell(At.Col, At.Row))
        , fCalculation(ACalculation)
        , fCell(ACell)
    {
    }

protected:
    void BeforeParse() override;
    void ValidateToken(TToken& Token) override;
    // Composed when asked for (copying, filling, dragging), relative to where
    // the cell is then; a parse would compose one for every reference of
    // every formula a sheet loads.
    QString RelativeName(const TReference& Reference) const override;

private:
    TGridCalculation& fCalculation;
    TCell& fCell;
};

// A cell's formula: the engine's root and the reference regions it reads,
// each with its place in that region's list of dependents, so that the cell
// lets go of its references without a search.
class TGridFormula : public TCellFormula {
public:
    struct TLink {
        qint32 Region;
        qint32 Slot;
    };
    // A formula reads a few regions; a sheet of them then needs no heap
    // block per formula for its links.
    using TLinks = QVarLengthArray<TLink, 4>;

    TGridFormula(
        IInterfaceGridObject* AGrid, TGridCell At, TGridCalculation& Calculation, TCell& Cell)
        : fFunction(AGrid, At, Calculation, Cell)
    {
    }

    QString ValueText() const override { return fFunction.Value().ValueText(); }
    QString RelativeText() const override { return fFunction.RCFormulaInfo(); }

    TFunction& Function() { return fFunction; }
    TLinks& Links() { return fLinks; }
    // Which walk over the readers of a change last passed this formula; a
    // walk marks instead of keeping a set of the cells it has seen.
    quint64& WalkMark() { return fWalkMark; }
    const TLinks& Links() const { return fLinks; }
    // Whether the formula is itself on a cycle; its cell's cyclical flag also covers formulas
    // that only read from one.
    bool OnCycle() const { return fOnCycle; }
    void SetOnCycle(bool Value) { fOnCycle = Value; }

private:
    TGridFunction fFunction;
    TLinks fLinks;
    quint64 fWalkMark = 0;
    bool fOnCycle = false;
};
