#include "grid/model/CellList.h"

#include "grid/model/DrawCellInfo.h"
#include "grid/model/GridHost.h"
#include "grid/model/HeadList.h"
#include "grid/model/TextFlags.h"

#include <algorithm>

TCellList::TCellList(IGridHost* Grid)
    : TCellObjectList(Grid)
{
}

std::unique_ptr<TGridObjectCollectionItem> TCellList::CreateItem() const
{
    return std::make_unique<TCell>(Grid());
}

TCell* TCellList::Add(THead* AColHead, THead* ARowHead)
{
    IGridHost* G = Grid();
    if (!AColHead || !ARowHead || !G || !G->ColHeads() || !G->RowHeads()
        || AColHead->Collection() != G->ColHeads() || ARowHead->Collection() != G->RowHeads())
        return nullptr;
    const TGridCell C { qint32(AColHead->Cell()), qint32(ARowHead->Cell()) };
    if (AColHead->Cell() != C.Col || ARowHead->Cell() != C.Row || !G->GridArea().Contains(C))
        return nullptr;
    if (TCell* Existing = FindCell(C.Col, C.Row))
        return Existing;
    TCollectionUpdate Update(*this);
    TCell* Cell = Add();
    Cell->SetHeads(AColHead, ARowHead);
    Cell->SetCoord(C);
    return Cell;
}

TCell* TCellList::Add(qint32 ACol, qint32 ARow)
{
    IGridHost* G = Grid();
    if (!G || !G->GridArea().Contains(ACol, ARow))
        return nullptr;
    int At = 0;
    if (Find(ACol, ARow, At))
        return Items(At);
    return AddAt(ACol, ARow, At);
}

TCell* TCellList::AddAt(
    qint32 ACol, qint32 ARow, int At, THead* ColHead, THead* RowHead, bool HeadsKnown)
{
    IGridHost* G = Grid();
    TDrawCellInfo Info;
    const bool HasFormat = HeadsKnown ? G->GetNewCellFormat(ACol, ARow, ColHead, RowHead, Info)
                                      : G->GetCellFormat(ACol, ARow, Info);
    TCollectionUpdate Update(*this);
    // A cell whose number is free joins the list in its final place with its
    // number and position already set, so that SetCoord below neither moves
    // it nor renumbers anything. Otherwise it joins unnumbered, as Add()
    // makes it, and SetCoord leaves it so.
    const TCellNumber Number = TCell::NumberOf(*G, TGridCell { ACol, ARow });
    TCell* Cell = nullptr;
    if (!G->ColHeads() || !G->RowHeads() || !NumberPlace(Number, At)) {
        Cell = Add();
    } else {
        Cell = static_cast<TCell*>(CreateItem().release());
        Cell->StorePlace(TGridRegion::Cell(ACol, ARow), Number);
        InsertItem(Cell, At);
    }
    if (HasFormat) {
        Cell->SetBackColor(Info.CellColor);
        Cell->SetAlignment(FlagsToAlignment(Info.Flags));
        Cell->SetDropList(Info.DropList);
        Cell->SetFont(Info.Font());
    } else {
        Cell->SetBackColor(G->EditCellColor());
        Cell->SetAlignment(FlagsToAlignment(TextFlags::tfObjectDefault));
        if (G->ControlFont())
            Cell->SetFont(*G->ControlFont());
    }
    Cell->PlaceAt(TGridCell { ACol, ARow }, ColHead, RowHead);
    return Cell;
}

bool TCellList::NumberPlace(TCellNumber Number, int& Index) const
{
    // While numbers follow positions, the place found by position is the
    // place for the number too. The neighbours' numbers prove it against the
    // list as it is now, so a guess made before the list changed is safe.
    if (Index >= 0 && Index <= Count()) {
        const bool AfterPrevious = Index == 0 || Store().KeyAt(Index - 1).Number < Number;
        const bool BeforeNext = Index == Count() || Store().KeyAt(Index).Number > Number;
        if (AfterPrevious && BeforeNext)
            return true;
    }
    Index = 0;
    return !Find(Number, Index);
}

TCell* TCellList::GetCell(qint32 Col, qint32 Row)
{
    // One search serves both answers: the cell found, or the place a new one
    // takes.
    int At = 0;
    if (Find(Col, Row, At))
        return Items(At);
    IGridHost* G = Grid();
    if (!G || !G->GridArea().Contains(Col, Row))
        return nullptr;
    return AddAt(Col, Row, At);
}

TCell* TCellList::GetCell(qint32 Col, qint32 Row, THead* ColHead, THead* RowHead)
{
    return GetCell(Col, Row, ColHead, RowHead, Locate(Col, Row));
}

TCell* TCellList::GetCell(
    qint32 Col, qint32 Row, THead* ColHead, THead* RowHead, const TPlace& Place)
{
    // A place found before the list last changed may name a cell since
    // removed, or miss one since added; only a current one is taken up.
    const bool Current = Place.Col == Col && Place.Row == Row && Place.Version == Store().Version();
    const TPlace Here = Current ? Place : Locate(Col, Row);
    if (Here.Cell)
        return Here.Cell;
    const int At = Here.Index;
    IGridHost* G = Grid();
    if (!G || !G->GridArea().Contains(Col, Row))
        return nullptr;
    return AddAt(Col, Row, At, ColHead, RowHead, true);
}

TCell* TCellList::FindCell(qint32 Col, qint32 Row) const
{
    // The item comes with its key, sparing a second walk to its block; a
    // formula reads cells by place many times per calculation.
    const qint64 Position = TItemKey::PositionOf(Col, Row);
    TGridObjectCollectionItem* Item = nullptr;
    if (fPositions.Find(Store(), Position, Item))
        return static_cast<TCell*>(Item);
    TCell* Cell = nullptr;
    PositionLowerBound(Position, Cell);
    return Cell;
}

std::vector<TCell*> TCellList::AllCells() const
{
    std::vector<TCell*> Result;
    Result.reserve(size_t(Count()));
    Store().ForEach([&Result](const TItemKey&, TGridObjectCollectionItem* Item) {
        Result.push_back(static_cast<TCell*>(Item));
    });
    return Result;
}

TCellList::TPlace TCellList::Locate(qint32 Col, qint32 Row) const
{
    TPlace Place;
    Place.Col = Col;
    Place.Row = Row;
    Place.Version = Store().Version();
    Place.Index = PositionLowerBound(TItemKey::PositionOf(Col, Row), Place.Cell);
    return Place;
}

bool TCellList::Find(qint32 Col, qint32 Row, int& Index) const
{
    TCell* Cell = nullptr;
    Index = PositionLowerBound(TItemKey::PositionOf(Col, Row), Cell);
    return Cell != nullptr;
}

int TCellList::PositionLowerBound(qint64 Position, TCell*& Cell) const
{
    const TItemKey* Key = nullptr;
    TGridObjectCollectionItem* Item = nullptr;
    const int Index = Store().LowerBound(
        0, Count(), [Position](const TItemKey& K) { return K.Position < Position; }, &Key, &Item);
    // A cell without coordinates (number -1) is found at no position.
    Cell = Key && Key->Number >= 0 && Key->Position == Position ? static_cast<TCell*>(Item)
                                                                : nullptr;
    return Index;
}

void TCellList::Sort()
{
    std::vector<TGridObjectCollectionItem*> All = Store().ToVector();
    std::stable_sort(All.begin(), All.end(), [](auto* A, auto* B) {
        return static_cast<TCell*>(A)->Cell() < static_cast<TCell*>(B)->Cell();
    });
    Store().Assign(All);
    Changed();
}

void TCellList::UpdateIndexes()
{
    TCollectionUpdate Update(*this);
    // A column or row dragged elsewhere takes its cells along: each cell is
    // placed where its heads now are. Head numbers are unique, so no two
    // cells meet at one place.
    if (IGridHost* G = Grid())
        for (int I = 0; I < Count(); ++I) {
            TCell* C = Items(I);
            const TGridCell At = C->Coord();
            const TGridRegion Place = TGridRegion::Cell(At.Col, At.Row);
            if (At.Col < 0 || At.Row < 0 || C->RegionCoord() == Place)
                continue;
            C->StorePlace(Place, TCell::NumberOf(*G, At));
            C->NameAfterPlace();
        }
    Sort();
}

bool TCellList::CheckConsistency(QString* Fault) const
{
    if (!TCellObjectList::CheckConsistency(Fault))
        return false;
    // Numbered cells must also run in (row, column) order, or the search by
    // position goes astray.
    const TCell* Prev = nullptr;
    for (int I = 0; I < Count(); ++I) {
        const TCell* C = Items(I);
        if (C->Cell() < 0)
            continue;
        if (Prev
            && (Prev->FirstRow() > C->FirstRow()
                || (Prev->FirstRow() == C->FirstRow() && Prev->FirstCol() >= C->FirstCol()))) {
            if (Fault)
                *Fault = QStringLiteral("cell %1 at (%2, %3) is out of position order")
                             .arg(I)
                             .arg(C->FirstCol())
                             .arg(C->FirstRow());
            return false;
        }
        Prev = C;
    }
    return true;
}
