#pragma once

#include "formula/Function.h"
#include "grid/model/CellFormula.h"

#include <QVarLengthArray>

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

    TGridFormula(IInterfaceGridObject* AGrid, TGridCell At)
        : fFunction(AGrid, TGridRegion::Cell(At.Col, At.Row))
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

private:
    TFunction fFunction;
    TLinks fLinks;
    quint64 fWalkMark = 0;
};
