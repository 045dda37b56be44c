/*
 * Holds a grid's regions as TRegion items it creates itself, and keeps their corners inside the
 * grid's data area through NormalizeRegion. That happens both when a region is added and when
 * UpdateRange runs after the area changed. When a change of the whole list reaches Update, the
 * shape is recomputed into fRangeState by Classify before OnChange is called. Lookups by cell
 * search from the end, so the last region wins.
 */
#include "grid/model/Range.h"

#include "grid/model/GridHost.h"

#include <algorithm>

TRange::TRange(IGridHost* Grid)
    : TGridObjectCollection(Grid)
{
}

std::unique_ptr<TGridObjectCollectionItem> TRange::CreateItem() const
{
    return std::make_unique<TRegion>(Grid());
}

void TRange::NormalizeRegion(TGridRegion& Region) const
{
    Region = Region.Normalized();
    IGridHost* G = Grid();
    if (!G)
        return;
    const TGridRegion A = G->GridArea();
    if (G->IsCopyDragging()) {
        // Moves the span inside without changing its length: with area columns 1..10, a region of
        // -2..3 becomes 1..6.
        auto Shift = [](qint32& First, qint32& Last, qint32 Low, qint32 High) {
            if (First < Low) {
                Last += Low - First;
                First = Low;
            }
            if (Last > High) {
                First -= Last - High;
                Last = High;
            }
        };
        Shift(Region.FirstCol, Region.LastCol, A.FirstCol, A.LastCol);
        Shift(Region.FirstRow, Region.LastRow, A.FirstRow, A.LastRow);
    }
    // A region larger than the area cannot be shifted inside; clamping keeps
    // every region of a grid within its data cells.
    Region.FirstCol = std::clamp(Region.FirstCol, A.FirstCol, std::max(A.FirstCol, A.LastCol));
    Region.LastCol = std::clamp(Region.LastCol, A.FirstCol, std::max(A.FirstCol, A.LastCol));
    Region.FirstRow = std::clamp(Region.FirstRow, A.FirstRow, std::max(A.FirstRow, A.LastRow));
    Region.LastRow = std::clamp(Region.LastRow, A.FirstRow, std::max(A.FirstRow, A.LastRow));
}

TRegion* TRange::Add() { return static_cast<TRegion*>(AddItem()); }

TRegion* TRange::Add(const TGridRegion& Region)
{
    TGridRegion R = Region;
    NormalizeRegion(R);
    TRegion* New = nullptr;
    {
        // The addition and the coordinates both lie inside one update bracket, which ends before
        // the region is returned.
        TCollectionUpdate Update(*this);
        New = Add();
        New->SetCoord(R);
    }
    return New;
}

void TRange::UpdateRange()
{
    bool Any = false;
    // Compares each region with its normalised form and signals a change once, and only if some
    // region moved.
    for (int I = 0; I < Count(); ++I) {
        TGridRegion R = Items(I)->Coord();
        NormalizeRegion(R);
        if (R != Items(I)->Coord()) {
            Items(I)->SetCoord(R);
            Any = true;
        }
    }
    if (Any)
        Changed();
}

int TRange::Region(qint32 ACol, qint32 ARow) const
{
    // Searching backwards makes the last containing region win, so MoveToEnd gives a region
    // priority here.
    for (int I = Count() - 1; I >= 0; --I)
        if (Items(I)->Coord().Contains(ACol, ARow))
            return I;
    return -1;
}

bool TRange::UnionArea(TGridRegion& GridRegion) const
{
    if (IsEmpty())
        return false;
    // Example: regions (1,1)-(2,2) and (5,0)-(6,1), as column and row, give (1,0)-(6,2).
    TGridRegion U = Items(0)->Coord();
    for (int I = 1; I < Count(); ++I) {
        const TGridRegion& R = Items(I)->Coord();
        U.FirstCol = std::min(U.FirstCol, R.FirstCol);
        U.FirstRow = std::min(U.FirstRow, R.FirstRow);
        U.LastCol = std::max(U.LastCol, R.LastCol);
        U.LastRow = std::max(U.LastRow, R.LastRow);
    }
    GridRegion = U;
    return U.IsNormal();
}

// Needs a grid; Update calls it only when one is set. A region with a corner outside the area is
// rsUnknown.
TRangeState TRange::Classify() const
{
    if (Count() == 0)
        return rsEmpty;
    if (Count() > 1)
        return rsMultiRange;
    const TGridRegion R = Items(0)->Coord();
    const TGridRegion A = Grid()->GridArea();
    if (!A.Contains(R.First()) || !A.Contains(R.Last()))
        return rsUnknown;
    const bool OneAreaRow = A.FirstRow == A.LastRow;
    const bool OneAreaCol = A.FirstCol == A.LastCol;
    const bool FullRows = R.FirstRow == A.FirstRow && R.LastRow == A.LastRow;
    const bool FullCols = R.FirstCol == A.FirstCol && R.LastCol == A.LastCol;
    // A single cell counts as a whole column in a one-row area, and as a whole row in a one-column
    // area.
    if (R.FirstCol == R.LastCol && R.FirstRow == R.LastRow) {
        if (OneAreaRow && OneAreaCol)
            return rsCell;
        if (OneAreaRow)
            return rsColumn;
        if (OneAreaCol)
            return rsRow;
        return rsCell;
    }
    if (R.FirstCol == R.LastCol) {
        if (FullRows)
            return rsColumn;
        return OneAreaCol ? rsMultiRow : rsRange;
    }
    if (R.FirstRow == R.LastRow) {
        if (FullCols)
            return rsRow;
        return OneAreaRow ? rsMultiColumn : rsRange;
    }
    // Example: in an area of columns 1..10 and rows 1..100, columns 1..10 of rows 5..8 give
    // rsMultiRow, and columns 3..4 of rows 1..100 give rsMultiColumn.
    if (FullCols && FullRows)
        return rsArea;
    if (FullCols)
        return rsMultiRow;
    if (FullRows)
        return rsMultiColumn;
    return rsRange;
}

void TRange::Update(TGridObjectCollectionItem* Item)
{
    // A null Item stands for a change of the whole list. Only then is the shape recomputed, so a
    // change of one region keeps the previous state.
    if (Grid() && !Item) {
        fRangeState = Classify();
        // A region outside the data area is not reported as a change.
        if (fRangeState == rsUnknown)
            return;
    }
    if (OnChange)
        OnChange(*this, Item);
}

bool TRange::CheckConsistency(QString* Fault) const
{
    if (!Store().CheckConsistency()) {
        if (Fault)
            *Fault = QStringLiteral("item store is broken");
        return false;
    }
    IGridHost* G = Grid();
    for (int I = 0; I < Count(); ++I) {
        const TGridRegion& R = Items(I)->Coord();
        const bool Inside
            = !G || (G->GridArea().Contains(R.First()) && G->GridArea().Contains(R.Last()));
        if (!R.IsNormal() || !Inside) {
            if (Fault)
                *Fault = QStringLiteral("region %1 (%2,%3)-(%4,%5) is not normal or not inside")
                             .arg(I)
                             .arg(R.FirstCol)
                             .arg(R.FirstRow)
                             .arg(R.LastCol)
                             .arg(R.LastRow);
            return false;
        }
    }
    return true;
}

void TRange::ReleaseReferences()
{
    if (IsEmpty())
        return;
    TCollectionUpdate Bracket(*this);
    // Going backwards keeps the indices still to be visited valid when Delete removes one.
    for (int I = Count() - 1; I >= 0; --I) {
        TRegion* R = Items(I);
        if (R->EntryCount() != 0)
            R->SetEntryCount(0);
        else
            Delete(I);
    }
}

void TRange::MoveToEnd(TRegion* Region)
{
    const int Index = IndexOf(Region);
    if (Index >= 0 && Index != Count() - 1)
        MoveItem(Index, Count() - 1);
}
