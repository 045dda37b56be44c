/*
 * Keeps a rectangle of grid cells as a cell object, with a name, a palette colour and two-way
 * links to other regions. Every coordinate change goes through SetCoord. SetCoord calls
 * StoreCoord, which writes the rectangle and reports a sort-key change when the top-left corner
 * moves; it then renames the region through the host and signals a change. Destruction tells the
 * host first, then unlinks the relations and detaches from the collection.
 */
#include "grid/model/Region.h"

#include "grid/model/Cell.h"
#include "grid/model/CellList.h"
#include "grid/model/GridHost.h"

TRegion::TRegion(IGridHost* Grid)
    : TCellObject(Grid)
{
}

TRegion::~TRegion()
{
    // The host is told while the region still holds its relations and collection.
    if (IGridHost* G = Grid())
        G->RegionDestroying(*this);
    RemoveRelations();
    Detach();
}

void TRegion::CollectionJoined()
{
    TCellObject::CollectionJoined();
    // A region ID of -1 means unset, so the first collection joined gives the ID and later joins
    // keep it.
    if (fRegionID < 0)
        fRegionID = ID();
}

void TRegion::SetFirstCol(qint32 Value)
{
    // Each setter copies the whole rectangle and changes one side, so SetCoord gets a complete
    // value and signals once.
    TGridRegion R = fCoord;
    R.FirstCol = Value;
    SetCoord(R);
}

void TRegion::SetFirstRow(qint32 Value)
{
    TGridRegion R = fCoord;
    R.FirstRow = Value;
    SetCoord(R);
}

void TRegion::SetLastCol(qint32 Value)
{
    TGridRegion R = fCoord;
    R.LastCol = Value;
    SetCoord(R);
}

void TRegion::SetLastRow(qint32 Value)
{
    TGridRegion R = fCoord;
    R.LastRow = Value;
    SetCoord(R);
}

TCell* TRegion::Cells(qint64 Index) const
{
    IGridHost* G = Grid();
    const qint64 Cols = ColCount();
    // ColCount is zero or less when LastCol is before FirstCol, which also keeps the division
    // below safe.
    if (!G || !G->CellList() || Cols <= 0 || Index < 0 || Index >= Count())
        return nullptr;
    // Cells are counted row by row: with FirstCol 2, FirstRow 5 and 3 columns, Index 4 gives
    // column 2+1=3 and row 5+1=6.
    return G->CellList()->FindCell(
        qint32(fCoord.FirstCol + Index % Cols), qint32(fCoord.FirstRow + Index / Cols));
}

void TRegion::StoreCoord(const TGridRegion& Value)
{
    // SortKey uses only the top-left corner, so moving LastCol or LastRow leaves the collection's
    // order alone.
    const bool Moved = Value.FirstCol != fCoord.FirstCol || Value.FirstRow != fCoord.FirstRow;
    fCoord = Value;
    if (Moved)
        SortKeyChanged();
}

void TRegion::SetCoord(const TGridRegion& Region)
{
    StoreCoord(Region);
    if (Grid())
        NameAfterPlace();
    SignalChange();
}

QString TRegion::GetName() const
{
    // Place names come from the host for the current rectangle, so they follow every move.
    if (NamedByPlace())
        if (IGridHost* G = Grid())
            return G->GetRegionName(fCoord);
    return TCellObject::GetName();
}

TColor TRegion::GetColor() const
{
    static constexpr TColor Palette[14] = {
        RGBColor(0x80, 0, 0),
        RGBColor(0, 0x80, 0),
        RGBColor(0x80, 0x80, 0),
        RGBColor(0, 0, 0x80),
        RGBColor(0x80, 0, 0x80),
        RGBColor(0, 0x80, 0x80),
        RGBColor(0x80, 0x80, 0x80),
        RGBColor(0xC0, 0xC0, 0xC0),
        RGBColor(0xFF, 0, 0),
        RGBColor(0, 0xFF, 0),
        RGBColor(0xFF, 0xFF, 0),
        RGBColor(0, 0, 0xFF),
        RGBColor(0xFF, 0, 0xFF),
        RGBColor(0, 0xFF, 0xFF),
    };
    const int I = Index();
    // A negative index gives the first colour, and other indexes cycle through the 14 entries:
    // index 15 gives 15%14=1, the second.
    return Palette[I < 0 ? 0 : I % 14];
}

void TRegion::RemoveRelations()
{
    // Only the links are dropped here: a cell object is never destroyed for
    // losing its last formula reference, it holds the user's content.
    while (fRelations.Count() > 0) {
        // Taking from the end each time means removing an item never shifts the ones still to be
        // visited.
        auto* Other = dynamic_cast<TRegion*>(fRelations.Items(fRelations.Count() - 1));
        fRelations.Remove(fRelations.Items(fRelations.Count() - 1));
        if (!Other)
            continue;
        // The link is dropped on both sides, so the other region no longer refers to this one.
        Other->fRelations.Remove(this);
        // The other region is deleted only when it has lost its last link, is not a cell, belongs
        // to a collection and is not already being removed.
        if (Other->fRelations.Count() == 0 && !dynamic_cast<TCell*>(Other)
            && Other->Collection() && !Other->Removing())
            delete Other;
    }
}

void TRegion::Assign(const TPersistent& Source)
{
    TCellObject::Assign(Source);
    // StoreCoord is used instead of SetCoord, so the copy neither renames nor signals.
    if (const auto* Other = dynamic_cast<const TRegion*>(&Source); Other && Other != this)
        StoreCoord(Other->fCoord);
}
