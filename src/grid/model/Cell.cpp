/*
 * TCell is a region tied to a column head and a row head that reports its life to the IGridHost it
 * belongs to: destruction, loading of content, formula parsing and calculation, and value changes.
 * PlaceAt gives it its cell number, row × (LastCol + 1) + col, only when the host has both head
 * lists, the coordinate lies in the grid area and no other object in the list already holds that
 * number. Edit text is a formula's value, its relative text while a region is copied or dragged,
 * or the raw content. Without a host, Calculate works the cell's own formula.
 */
#include "grid/model/Cell.h"

#include "grid/model/CellList.h"
#include "grid/model/GridHost.h"
#include "grid/model/HeadList.h"

TCell::TCell(IGridHost* Grid)
    : TRegion(Grid)
{
}

TCell::~TCell()
{
    // The host still sees a whole cell here, placed where it was.
    IGridHost* G = Grid();
    // Place and list membership are read before Detach, which takes the cell out of its list.
    const TGridCell At { FirstCol(), FirstRow() };
    const bool Listed = Collection() != nullptr;
    if (G)
        G->CellDestroying(*this);
    Detach();
    // Readers of the cell see it gone only once it has left its list.
    if (G && Listed)
        G->CellRemoved(At);
}

void TCell::ParseFormula()
{
    // The cell counts as not loaded until the host has parsed it again.
    fLoaded = false;
    if (IGridHost* G = Grid())
        G->ParseCellFormula(*this);
}

void TCell::SetHeads(THead* AColHead, THead* ARowHead)
{
    fColHead = AColHead;
    fRowHead = ARowHead;
}

// Drops either or both heads when they are Head.
void TCell::ForgetHead(const THead* Head)
{
    if (fColHead == Head)
        fColHead = nullptr;
    if (fRowHead == Head)
        fRowHead = nullptr;
}

TGridCell TCell::Coord() const
{
    // A missing head gives -1: a cell with no row head in column 3 gives (3, -1).
    return { fColHead ? qint32(fColHead->Cell()) : -1, fRowHead ? qint32(fRowHead->Cell()) : -1 };
}

void TCell::SetCellFormat(TCellFormat Value)
{
    if (Value == fCellFormat)
        return;
    fCellFormat = Value;
    SignalChange();
}

void TCell::SetPrecision(quint8 Value)
{
    // Precisions above 15 are ignored, as is an unchanged value; neither signals a change.
    if (Value > 15 || Value == fPrecision)
        return;
    fPrecision = Value;
    SignalChange();
}

void TCell::SetContent(const QString& Value)
{
    WideStrings().SetWideText(Value);
    // The cell is marked loaded and reported to the host before the change is signalled.
    fLoaded = true;
    if (IGridHost* G = Grid())
        G->CellLoaded(*this);
    SignalChange();
}

void TCell::CollectionJoined()
{
    TRegion::CollectionJoined();
    // A loaded cell is reported to the host again when it joins a list.
    if (IGridHost* G = Grid(); G && fLoaded)
        G->CellLoaded(*this);
}

void TCell::SetCoord(TGridCell C) { PlaceAt(C, nullptr, nullptr); }

void TCell::PlaceAt(TGridCell C, THead* KnownColHead, THead* KnownRowHead)
{
    // The region coordinate is always set; heads and number follow only when the checks below
    // pass.
    TRegion::SetCoord(TGridRegion::Cell(C.Col, C.Row));
    IGridHost* G = Grid();
    auto* List = dynamic_cast<TCellList*>(Collection());
    if (!G || !List || !G->ColHeads() || !G->RowHeads() || !G->GridArea().Contains(C))
        return;
    const TCellNumber Number = NumberOf(*G, C);
    // Numbers are unique in the list, so a cell that has its number already
    // need not look for another.
    if (Cell() != Number)
        if (TCellObject* Other = List->FindObject(Number); Other && Other != this)
            return;
    // A head that is not the one at C is not taken; GetHead finds that one.
    auto Head = [](THeadList* List, THead* Known, qint32 At) {
        // A known head is taken only when it belongs to this list and sits at the coordinate.
        return Known && Known->Collection() == List && Known->Cell() == At ? Known
                                                                           : List->GetHead(At);
    };
    fColHead = Head(G->ColHeads(), KnownColHead, C.Col);
    fRowHead = Head(G->RowHeads(), KnownRowHead, C.Row);
    SetCell(Number);
}

TCellNumber TCell::NumberOf(IGridHost& Grid, TGridCell Cell)
{
    // For example, with LastCol 9 a row holds 10 numbers, so cell (3, 2) is number 2 × 10 + 3 =
    // 23.
    return TCellNumber(Cell.Row) * (Grid.GridArea().LastCol + 1) + Cell.Col;
}

void TCell::SetFirstCol(qint32 Value)
{
    TRegion::SetFirstCol(Value);
    // A head is looked up only when the cell has none yet.
    if (IGridHost* G = Grid(); G && !fColHead && G->ColHeads())
        fColHead = G->ColHeads()->GetHead(Value);
}

void TCell::SetFirstRow(qint32 Value)
{
    TRegion::SetFirstRow(Value);
    if (IGridHost* G = Grid(); G && !fRowHead && G->RowHeads())
        fRowHead = G->RowHeads()->GetHead(Value);
}

void TCell::Calculate()
{
    // With a host, the host does all of the calculation, operation state included.
    if (IGridHost* G = Grid()) {
        G->CalculateCell(*this);
        return;
    }
    if (IsFormula())
        CalculateFormula();
    SetOperationState(osCalculated);
}

bool TCell::GetEditText(qint32 ACol, qint32 ARow, TCellStates AState, THead* AColHead,
    THead* ARowHead, QString& Value)
{
    // The base class answers first; only when it does not does the cell give its own text.
    if (TCellObject::GetEditText(ACol, ARow, AState, AColHead, ARowHead, Value))
        return true;
    IGridHost* G = Grid();
    const TEditStates Edit = G ? G->EditState() : TEditStates();
    const bool Carrying = Edit.Contains(esCopyRegion) || Edit.Contains(esDragRegion);
    // A cyclical formula shows its content instead of its value, unless a region is being copied
    // or dragged.
    if (IsFormula() && !AState.Contains(csEditor) && !fCyclicalReference && !Carrying)
        Value = fFunction->ValueText();
    else if (IsFormula() && Carrying)
        Value = QStringLiteral("=") + fFunction->RelativeText();
    else
        Value = Content();
    return true;
}

bool TCell::SetEditText(qint32 ACol, qint32 ARow, TCellStates AState, THead* AColHead,
    THead* ARowHead, const QString& Value)
{
    if (TCellObject::SetEditText(ACol, ARow, AState, AColHead, ARowHead, Value))
        return true;
    // The text is stored, parsed and calculated before the change is signalled and the host told
    // of the new value.
    WideStrings().SetWideText(Value);
    ParseFormula();
    Calculate();
    SignalChange();
    if (IGridHost* G = Grid())
        G->CellValueChanged(*this);
    return true;
}

void TCell::Assign(const TPersistent& Source)
{
    TRegion::Assign(Source);
    if (const auto* Other = dynamic_cast<const TCell*>(&Source); Other && Other != this) {
        // The copy counts as loaded when the source was loaded or holds a formula; assigning a
        // cell to itself copies only the region part.
        fLoaded = Other->fLoaded || Other->IsFormula();
        fCellFormat = Other->fCellFormat;
        fPrecision = Other->fPrecision;
        if (IGridHost* G = Grid(); G && fLoaded)
            G->CellLoaded(*this);
    }
}
