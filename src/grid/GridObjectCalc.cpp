/*
 * Connects grid cell events to the calculation engine, with each hook forwarding to fCalculation
 * only when one is attached. GetCellValue evaluates a cell on demand before returning its text.
 * Recalc prepares the engine while calculation is off, then switches it back on so that
 * CalculateAll runs after preparation.
 */
#include "grid/GridObject.h"

#include "formula/FormulaErrors.h"
#include "grid/GridCalculation.h"

void TGridObject::SetEnableCalculation(bool Value)
{
    if (Value == fEnableCalculation)
        return;
    // Any real change of state, on or off, runs a full CalculateAll.
    fEnableCalculation = Value;
    if (fCalculation)
        fCalculation->CalculateAll();
}

void TGridObject::Recalc(bool AllCells)
{
    SetEnableCalculation(false);
    CalculationPrepare(AllCells);
    // Calculation is off at this point, so this call always changes the state and triggers
    // CalculateAll.
    SetEnableCalculation(true);
}

void TGridObject::CalculationPrepare(bool AllCells)
{
    if (fCalculation)
        fCalculation->Prepare(AllCells);
}

QString TGridObject::GetCellValue(qint32 ACol, qint32 ARow)
{
    TCell* C = fCells->FindCell(ACol, ARow);
    if (!C)
        return GetCellText(ACol, ARow, TCellStates());
    if (fEnableCalculation && fCalculation) {
        // A cell that is still executing and is read again depends on itself, and throwing here
        // stops endless recursion.
        if (C->OperationState() == osExecuting)
            throw ECyclicalReference();
        fCalculation->Calculate(*C);
    }
    // The cell knows its heads; a formula reading thousands of cells spares
    // looking each of them up again.
    THead* ColHead = C->ColHead() ? C->ColHead() : fColHeads->FindHead(ACol);
    THead* RowHead = C->RowHead() ? C->RowHead() : fRowHeads->FindHead(ARow);
    return CellText(ACol, ARow, TCellStates(), ColHead, RowHead, C);
}

void TGridObject::ParseCellFormula(TCell& Cell)
{
    // Formulas are parsed only when the grid allows formula cells.
    if (fCalculation && fFormulaCells)
        fCalculation->Parse(Cell);
}

void TGridObject::CalculateCell(TCell& Cell)
{
    if (fCalculation)
        fCalculation->Calculate(Cell);
}

void TGridObject::CellValueChanged(TCell& Cell)
{
    if (fCalculation)
        fCalculation->CellChanged({ Cell.FirstCol(), Cell.FirstRow() });
}

void TGridObject::CellDestroying(TCell& Cell)
{
    if (fCalculation)
        fCalculation->CellLeaving(Cell);
}

void TGridObject::CellLoaded(TCell&)
{
    if (fCalculation)
        fCalculation->NoteLoadedCell();
}

void TGridObject::CellRemoved(TGridCell At)
{
    // A removed cell is reported by its position, because no TCell is passed for it.
    if (fCalculation)
        fCalculation->CellChanged(At);
}
