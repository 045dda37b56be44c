/*
 * Holds the grid's state and answers for its cells. It owns the column and row heads, the cell
 * list, the selection, the reference range, the formula calculation and the undo list. Every cell
 * question passes along one chain: the window, then the column head, then the row head, then the
 * cell object; the first of them that answers wins. Setters clamp their value, write it only when
 * it changes, and then repaint or redo the geometry. Repaints are clipped to the client area and
 * gathered in fDrawRect, so that region repaints stop once the whole view already waits for its
 * paint.
 */
#include "grid/GridObject.h"

#include "formula/Function.h"
#include "grid/DropList.h"
#include "grid/GridCalculation.h"
#include "grid/GridWindow.h"
#include "grid/Undo.h"
#include "grid/model/EffectiveFormat.h"
#include "grid/model/TextFlags.h"

#include <algorithm>

TGridObject::TGridObject(IGridWindow* AGridControl)
    : fGridControl(AGridControl)
    , fColors { clBtnFace, clGray, clWhite, clBtnFace, clGray, clNavy, clWhite }
{
    // The heads are made first so that their default sizes can be set from fCellSize before any
    // cell or region is made.
    fColHeads = CreateColHeads();
    fRowHeads = CreateRowHeads();
    fColHeads->SetDefHeadSize(fCellSize.x());
    fRowHeads->SetDefHeadSize(fCellSize.y());
    fCells = std::make_unique<TCellList>(this);
    fSelection = std::make_unique<TSelection>(this);
    // Every change of the selection goes through SelectionChanged, which keeps or ends a formula's
    // insertion and then tells the window.
    fSelection->OnChange = [this](TRange& R, TGridObjectCollectionItem* Item) {
        SelectionChanged(R, Item);
    };
    fReferences = std::make_unique<TRange>(this);
    fCalculation = std::make_unique<TGridCalculation>(*this);
    fWideStrings.OnChange = [this](TWideText&) { EditorTextChanged(); };
    // A new grid starts with its current cell selected. FocusCell's early return depends on a
    // non-empty selection, so this first region has to be there before any focus call.
    fSelection->Add(TGridRegion::Cell(fCurrent.Col, fCurrent.Row));
    fUndoList = std::make_unique<TUndoList>(this);
}

TGridObject::~TGridObject()
{
    // The timer is stopped and the drop lists are told about the grid before any member goes.
    StopTimer();
    TCustomDropList::GridDestroying(this);
    // Undo records are made with a pointer to this grid, so they go while the cells and heads they
    // name still exist.
    fUndoList.reset();
    // Without this handler, a change to the editor's text can no longer call back into a grid that
    // is being destroyed.
    fWideStrings.OnChange = nullptr;
    fFunction.reset();
    // Cells taken apart with the grid leave no readers to recalculate.
    fCalculation.reset();
    // Regions and cells go before the heads they point at; nothing is
    // repainted or reported while the grid is taken apart.
    fSelection->OnChange = nullptr;
    // With redrawing off and no handler left, clearing the selection below neither repaints nor
    // reports.
    fSelection->SetCanRedraw(false);
    fSelection->Clear();
    fReferences->Clear();
    fCells->Clear();
    fRowHeads->Clear();
    fColHeads->Clear();
}

std::unique_ptr<THeadList> TGridObject::CreateColHeads() { return std::make_unique<THeadList>(this); }

std::unique_ptr<THeadList> TGridObject::CreateRowHeads() { return std::make_unique<THeadList>(this); }

void TGridObject::Assign(const TPersistent& Source)
{
    // A source that is not a grid goes to the base class; assigning a grid to itself changes
    // nothing.
    const auto* G = dynamic_cast<const TGridObject*>(&Source);
    if (!G) {
        TPersistent::Assign(Source);
        return;
    }
    if (G == this)
        return;
    fColors = G->fColors;
    fArea = G->fArea;
    fCellSize = G->fCellSize;
    fSpaceSize = G->fSpaceSize;
    fCtl3D = G->fCtl3D;
    fHideSelection = G->fHideSelection;
    fSelectionFrame = G->fSelectionFrame;
    fHighlight = G->fHighlight;
    fExcelCursors = G->fExcelCursors;
    fAutoCollapse = G->fAutoCollapse;
    fRowSizing = G->fRowSizing;
    fColSizing = G->fColSizing;
    fRowMoving = G->fRowMoving;
    fColMoving = G->fColMoving;
    fAutoNumCols = G->fAutoNumCols;
    fAutoNumRows = G->fAutoNumRows;
    fStartRow = G->fStartRow;
    fReadOnly = G->fReadOnly;
    // Cells refer to heads; cells whose heads are replaced would point at
    // nothing, so they leave first. Cells are not copied.
    fCells->Clear();
    // The heads take the new default sizes before the source's heads are copied into them.
    fColHeads->SetDefHeadSize(fCellSize.x());
    fRowHeads->SetDefHeadSize(fCellSize.y());
    fRowHeads->Assign(*G->fRowHeads);
    fColHeads->Assign(*G->fColHeads);
    fOrderHistory = G->fOrderHistory;
    // The scroll position and the current cell stay where they were, moved
    // inside the new dimensions.
    fFirst.Col = std::clamp(fFirst.Col, FixedCols(), fArea.LastCol);
    fFirst.Row = std::clamp(fFirst.Row, FixedRows(), fArea.LastRow);
    // Collapse is true, so the selection shrinks to the clamped current cell.
    FocusCell(std::clamp(fCurrent.Col, FixedCols(), fArea.LastCol),
        std::clamp(fCurrent.Row, FixedRows(), fArea.LastRow), false, true);
    fSelection->UpdateRange();
    GeometryChanged();
}

void TGridObject::SetFlag(bool& Field, bool Value)
{
    // A flag that already has the value causes no repaint.
    if (Field == Value)
        return;
    Field = Value;
    InvalidateGrid();
}

void TGridObject::GeometryChanged()
{
    InvalidateGrid();
    UpdateScrollBars();
}

void TGridObject::SetGridColor(TGridColorIndex Index, TColor Value)
{
    if (fColors[size_t(Index)] == Value)
        return;
    fColors[size_t(Index)] = Value;
    InvalidateGrid();
}

void TGridObject::ResetOrigin()
{
    // Scrolls back to the first scrollable cell and focuses it. The active cell is set to (-1,
    // -1), which CheckConsistency and IsFocused never read as a real cell.
    fFirst = { FixedCols(), FixedRows() };
    FocusCell(fFirst.Col, fFirst.Row, false, true);
    fActiveCell = { -1, -1 };
}

void TGridObject::SetFixedCols(qint32 Value)
{
    // The fixed count is stored as the area's first column. Capping it at ColCount() - 1 keeps at
    // least one scrollable column: with 5 columns, a value of 9 becomes 4.
    Value = std::clamp(Value, 0, ColCount() - 1);
    if (Value == FixedCols())
        return;
    fArea.FirstCol = Value;
    fSelection->UpdateRange();
    ResetOrigin();
    GeometryChanged();
}

void TGridObject::SetFixedRows(qint32 Value)
{
    Value = std::clamp(Value, 0, RowCount() - 1);
    if (Value == FixedRows())
        return;
    fArea.FirstRow = Value;
    fSelection->UpdateRange();
    ResetOrigin();
    GeometryChanged();
}

void TGridObject::SetColCount(qint32 Value)
{
    Value = std::max(Value, 1);
    if (Value == ColCount())
        return;
    fArea.LastCol = Value - 1;
    // When the grid shrinks below its fixed columns, they are cut back so that at least one column
    // stays scrollable.
    fArea.FirstCol = std::min(fArea.FirstCol, Value - 1);
    // Fit moves a column that lies left of the fixed ones to the first visible scrollable column,
    // and one past the end to the last visible column, stepping back from ColCount().
    auto Fit = [this](qint32 C) {
        if (C < FixedCols())
            C = StepVisibleCol(FixedCols() - 1, 1);
        else if (C > fArea.LastCol)
            C = StepVisibleCol(ColCount(), -1);
        // With every column hidden no step finds one; the index still has to
        // stay inside the scrollable columns.
        return std::clamp(C, FixedCols(), fArea.LastCol);
    };
    fFirst.Col = Fit(fFirst.Col);
    fSelection->UpdateRange();
    // The current cell moves, with a repaint and a collapsed selection, only when its column no
    // longer fits. Otherwise only the anchor is pulled inside the new last column.
    const qint32 C = Fit(fCurrent.Col);
    if (C != fCurrent.Col)
        FocusCell(C, fCurrent.Row, true, true);
    else
        fAnchor.Col = std::min(fAnchor.Col, fArea.LastCol);
    GeometryChanged();
}

void TGridObject::SetRowCount(qint32 Value)
{
    Value = std::max(Value, 1);
    if (Value == RowCount())
        return;
    // Same rules as SetColCount, applied to rows.
    fArea.LastRow = Value - 1;
    fArea.FirstRow = std::min(fArea.FirstRow, Value - 1);
    auto Fit = [this](qint32 R) {
        if (R < FixedRows())
            R = StepVisibleRow(FixedRows() - 1, 1);
        else if (R > fArea.LastRow)
            R = StepVisibleRow(RowCount(), -1);
        return std::clamp(R, FixedRows(), fArea.LastRow);
    };
    fFirst.Row = Fit(fFirst.Row);
    fSelection->UpdateRange();
    const qint32 R = Fit(fCurrent.Row);
    if (R != fCurrent.Row)
        FocusCell(fCurrent.Col, R, true, true);
    else
        fAnchor.Row = std::min(fAnchor.Row, fArea.LastRow);
    GeometryChanged();
}

void TGridObject::SetDefaultColWidth(qint32 Value)
{
    if (Value == fCellSize.x())
        return;
    fCellSize.setX(Value);
    // The column heads use this as the width of every column that has no size of its own.
    fColHeads->SetDefHeadSize(Value);
    GeometryChanged();
}

void TGridObject::SetDefaultRowHeight(qint32 Value)
{
    if (Value == fCellSize.y())
        return;
    fCellSize.setY(Value);
    fRowHeads->SetDefHeadSize(Value);
    GeometryChanged();
}

void TGridObject::SetSpaceWidth(qint32 Value)
{
    if (Value == fSpaceSize.x())
        return;
    fSpaceSize.setX(Value);
    GeometryChanged();
}

void TGridObject::SetSpaceHeight(qint32 Value)
{
    if (Value == fSpaceSize.y())
        return;
    fSpaceSize.setY(Value);
    GeometryChanged();
}

void TGridObject::SetAutoNumRows(bool Value)
{
    if (Value == fAutoNumRows)
        return;
    fAutoNumRows = Value;
    if (Value)
        AdjustWidth(0);
    InvalidateGrid();
}

void TGridObject::SetAutoRowStart(qint32 Value)
{
    if (Value == fStartRow)
        return;
    fStartRow = Value;
    InvalidateGrid();
}

// Turning row selection on replaces the selection with one region spanning the current row from
// the first scrollable column to the last. Other regions are cleared first, so ChangeLast leaves a
// single region.
void TGridObject::SetRowSelect(bool Value)
{
    if (Value == fRowSelect)
        return;
    fRowSelect = Value;
    if (Value) {
        fSelection->SetCanRedraw(true);
        if (fSelection->IsMultiRegion())
            fSelection->Clear();
        fSelection->ChangeLast({ FixedCols(), fCurrent.Row }, { fArea.LastCol, fCurrent.Row });
    }
    InvalidateGrid();
}

void TGridObject::SetLeftCol(qint32 Value)
{
    // Columns outside the scrollable range are ignored without a message.
    if (Value < FixedCols() || Value > fArea.LastCol)
        return;
    SetFirst(Value, fFirst.Row);
}

void TGridObject::SetTopRow(qint32 Value)
{
    if (Value < FixedRows() || Value > fArea.LastRow)
        return;
    SetFirst(fFirst.Col, Value);
}

void TGridObject::SetCol(qint32 Value)
{
    if (Value < FixedCols() || Value > fArea.LastCol)
        return;
    // Scrolls the column into view before focusing it; the move collapses the selection onto the
    // new cell.
    MakeVisible(Value, fCurrent.Row);
    FocusCell(Value, fCurrent.Row, true, true);
}

void TGridObject::SetRow(qint32 Value)
{
    if (Value < FixedRows() || Value > fArea.LastRow)
        return;
    MakeVisible(fCurrent.Col, Value);
    FocusCell(fCurrent.Col, Value, true, true);
}

bool TGridObject::IsFocused(qint32 ACol, qint32 ARow) const
{
    // While the editor is open, the edited cell counts as focused, whatever fCurrent says.
    const TGridCell C = fEditorMode ? fEditCell : fCurrent;
    return C.Col == ACol && C.Row == ARow;
}

bool TGridObject::IsSelected(qint32 ACol, qint32 ARow) const
{
    // While a plain text is being edited, only the edit cell shows as selected. While a formula is
    // composed, the selection shows the regions it reads.
    if (fEditorMode && !fFormulaState)
        return fEditCell.Col == ACol && fEditCell.Row == ARow;
    return fSelection->IsSelected(ACol, ARow);
}

void TGridObject::FocusAndShowCell(qint32 ACol, qint32 ARow)
{
    // Cells outside the scrollable area are ignored. ScrollToShow computes the scroll position,
    // and the grid scrolls only when that position differs.
    if (ACol < FixedCols() || ARow < FixedRows() || ACol > fArea.LastCol || ARow > fArea.LastRow)
        return;
    FocusCell(ACol, ARow, true, true);
    const TGridCell NewFirst = ScrollToShow(fFirst, { ACol, ARow });
    if (NewFirst != fFirst)
        SetFirst(NewFirst.Col, NewFirst.Row);
}

void TGridObject::FocusCell(qint32 ACol, qint32 ARow, bool CanRedraw, bool Collapse)
{
    // A move to the cell that is already current does nothing. The exceptions are an empty
    // selection and formula composing, where each click has to reach the selection.
    if (fCurrent.Col == ACol && fCurrent.Row == ARow && !fSelection->IsEmpty() && !fFormulaState)
        return;
    // Leaving the cell ends plain editing; composing a formula keeps the editor open.
    if (fEditorMode && !fFormulaState)
        CloseEditor();
    if (CanRedraw)
        InvalidateCell(fCurrent);
    fCurrent = fAnchor = { ACol, ARow };
    fSelection->SetCanRedraw(CanRedraw);
    // Row selection turns the move into a full row. Collapse reduces the selection to the new
    // cell. Otherwise the cell is added as another region.
    if (fRowSelect) {
        if (fSelection->IsMultiRegion())
            fSelection->Clear();
        fSelection->ChangeLast({ FixedCols(), ARow }, { fArea.LastCol, ARow });
    } else if (Collapse) {
        if (fSelection->IsMultiRegion())
            fSelection->Clear();
        fSelection->ChangeLast(fCurrent, fCurrent);
    } else {
        fSelection->Add(TGridRegion::Cell(ACol, ARow));
    }
    // A cell becomes the active cell only when the selection is one region of one cell.
    if (fSelection->IsSingleRegion() && fSelection->Last()->Count() == 1)
        fActiveCell = fCurrent;
    if (CanRedraw)
        InvalidateCell(fCurrent);
}

void TGridObject::ExtendSelection(qint32 ACol, qint32 ARow)
{
    // Example: with the current cell at (2, 3), extending to (5, 6) makes the last region cover
    // columns 2 to 5 and rows 3 to 6. The current cell stays at (2, 3).
    if (fRowSelect || (fAnchor.Col == ACol && fAnchor.Row == ARow))
        return;
    if (fEditorMode && !fFormulaState)
        CloseEditor();
    fAnchor = { ACol, ARow };
    fSelection->SetCanRedraw(true);
    fSelection->ChangeLast(fCurrent, fAnchor);
}

void TGridObject::SelectAll()
{
    if (fEditorMode)
        CloseEditor();
    // The current cell becomes the scrolled-to first cell, while the selection covers the whole
    // data area and the anchor goes to its last cell.
    fCurrent = fFirst;
    fSelection->SetCanRedraw(true);
    {
        // Clearing inside an update bracket of the selection; the area is added after the bracket
        // closes.
        TCollectionUpdate Update(*fSelection);
        fSelection->Clear();
    }
    fSelection->Add(fArea);
    fAnchor = fArea.Last();
    InvalidateGrid();
}

void TGridObject::SelectionChanged(TRange& Range, TGridObjectCollectionItem* Item)
{
    // Only the selection's own changes count here, and none made while a range is selected or text
    // is changed. The window hears about every range.
    if (&Range == fSelection.get() && !fEditState.Contains(esSelectRange)
        && !fEditState.Contains(esChangeText)) {
        // While composing, a change that names no region (a region replaced
        // as a click moves it) keeps the insertion going, so that the name
        // put in last is replaced rather than followed.
        if (fFormulaState && IsComposingFormula()) {
            if (Item)
                InsertRegionName(*static_cast<TRegion*>(Item));
        } else {
            fInsertion = TInsertion();
        }
    }
    if (fGridControl)
        fGridControl->SelectionChanged(Range, Item);
}

bool TGridObject::IsLoading() const
{
    return fLoading || (fGridControl && fGridControl->IsLoading());
}

bool TGridObject::IsDesigning() const { return fGridControl && fGridControl->IsDesigning(); }

const TGridFont* TGridObject::ControlFont() const
{
    return fGridControl ? &fGridControl->Font() : nullptr;
}

// Bumps counter K and returns its new value. RaiseOrder only raises a counter, so the next number
// exceeds any number passed to it. Example: counter 3, RaiseOrder(K, 7), then NextOrder(K) returns
// 8.
qint32 TGridObject::NextOrder(int K) { return ++fOrderHistory[size_t(K)]; }

void TGridObject::RaiseOrder(int K, qint32 Value)
{
    fOrderHistory[size_t(K)] = std::max(fOrderHistory[size_t(K)], Value);
}

TCellStates TGridObject::CellState(qint32 ACol, qint32 ARow) const
{
    TCellStates S;
    if (IsFixed(ACol, ARow))
        S.Include(csFixed);
    if (IsFocused(ACol, ARow))
        S.Include(csFocused);
    if (IsSelected(ACol, ARow))
        S.Include(csSelected);
    if (fEditorMode && fEditCell.Col == ACol && fEditCell.Row == ARow)
        S.Include(csEditor);
    return S;
}

// The format a new cell object starts with is the cell's own look: a cell made by the
// editor's write must not keep the editor's line layout, under which its text would be
// laid out line by line ever after.
static TCellStates FormatState(TCellStates State)
{
    State.Exclude(csEditor);
    return State;
}

bool TGridObject::GetCellFormat(qint32 ACol, qint32 ARow, TDrawCellInfo& Info)
{
    // The result of GetCellInfo is ignored; this always reports success.
    GetCellInfo(ACol, ARow, FormatState(CellState(ACol, ARow)), Info);
    return true;
}

bool TGridObject::GetNewCellFormat(
    qint32 ACol, qint32 ARow, THead* ColHead, THead* RowHead, TDrawCellInfo& Info)
{
    // Outside the area, the cell falls back to GetCellFormat. Inside, no cell object is passed, so
    // only the heads and the window shape the format.
    if (ACol < 0 || ARow < 0 || ACol > fArea.LastCol || ARow > fArea.LastRow)
        return GetCellFormat(ACol, ARow, Info);
    // A head missing when the caller looked may have been made since by a
    // handler of the write.
    if (!ColHead)
        ColHead = fColHeads->FindHead(ACol);
    if (!RowHead)
        RowHead = fRowHeads->FindHead(ARow);
    BuildCellInfo(ACol, ARow, FormatState(CellState(ACol, ARow)), ColHead, RowHead, nullptr, Info);
    return true;
}

bool TGridObject::GetCellInfo(qint32 ACol, qint32 ARow, TCellStates AState, TDrawCellInfo& Info)
{
    // Out-of-range cells get an empty record that carries the asked position and state, and the
    // call reports false.
    if (ACol < 0 || ARow < 0 || ACol > fArea.LastCol || ARow > fArea.LastRow) {
        // A record left over from another cell would show that cell's text.
        Info.SetWideText(QString());
        Info.FullText.clear();
        Info.IsValue = false;
        Info.ColHead = Info.RowHead = Info.Cell = nullptr;
        Info.SetPosition(ACol, ARow);
        Info.State = AState;
        return false;
    }
    return BuildCellInfo(ACol, ARow, AState, fColHeads->FindHead(ACol), fRowHeads->FindHead(ARow),
        fCells->FindCell(ACol, ARow), Info);
}

bool TGridObject::BuildCellInfo(qint32 ACol, qint32 ARow, TCellStates AState, THead* ColHead,
    THead* RowHead, TCell* Cell, TDrawCellInfo& Info)
{
    const bool Editing = AState.Contains(csEditor);
    // An editor opened on a cell that cannot be edited shows it read-only.
    if (Editing && !CanEdit(ACol, ARow))
        AState.Include(csReadOnly);
    Info.EditorLock = false;
    TFormatDefaults D;
    D.FixedCols = FixedCols();
    D.FixedRows = FixedRows();
    D.FixedCellColor = clFixedCell();
    D.EditCellColor = clEditCell();
    D.EditorColor = clEditor();
    D.ControlFont = ControlFont();
    MergeCellFormat(D, ACol, ARow, AState, ColHead, RowHead, Cell, Info);
    // While editing, the text comes from the editor's lines instead of the cell chain.
    QString Text = Editing ? fWideStrings.GetWideText()
                           : CellText(ACol, ARow, AState, ColHead, RowHead, Cell);
    // Any non-empty text counts as a value.
    Info.IsValue = !Text.isEmpty();
    Info.SetWideText(Text);
    Info.FullText = Text;
    // The same order as CellText and SetCellValue: the window, then the column head, then the row
    // head, then the cell. The first handler that returns true stops the chain.
    [&] {
        if (fGridControl && fGridControl->GetCellInfo(ACol, ARow, AState, ColHead, RowHead, Info))
            return;
        if (ColHead && ColHead->GetCellInfo(ACol, ARow, AState, ColHead, RowHead, Info))
            return;
        if (RowHead && RowHead->GetCellInfo(ACol, ARow, AState, ColHead, RowHead, Info))
            return;
        if (Cell)
            Cell->GetCellInfo(ACol, ARow, AState, ColHead, RowHead, Info);
    }();
    if (Editing) {
        // The editor lays its text out line by line and never shows prefixes.
        Info.SetWideText(fWideStrings.GetWideText());
        Info.FullText = Info.WideText();
        Info.Flags = (Info.Flags & ~quint32(0x20 | 0x400 | 0x800)) | 0x400 | 0x800;
    } else if (!fEditState.Contains(esCopyRegion)) {
        FormatValue(Info);
    }
    return true;
}

bool TGridObject::CanEdit(qint32 ACol, qint32 ARow) const
{
    return CanEdit(ACol, ARow, TCellStates(), fColHeads->FindHead(ACol), fRowHeads->FindHead(ARow),
        fCells->FindCell(ACol, ARow));
}

void TGridObject::SetUndoEnabled(bool Value)
{
    fUndoEnabled = Value;
    // Turning undo off drops every record kept so far.
    if (!Value)
        fUndoList->Clear();
}

void TGridObject::SetCellValue(qint32 ACol, qint32 ARow, const QString& Text)
{
    // Fixed cells and cells outside the area are never written.
    if (ACol < FixedCols() || ARow < FixedRows() || ACol > fArea.LastCol || ARow > fArea.LastRow)
        return;
    const bool Undoing = fEditState.Contains(esUndo);
    // A sheet is built by writing its cells one by one, so the heads and the
    // cell are looked up once for the check, the undo record and the write.
    THead* ColHead = fColHeads->FindHead(ACol);
    THead* RowHead = fRowHeads->FindHead(ARow);
    const TCellList::TPlace Place = fCells->Locate(ACol, ARow);
    TCell* Existing = Place.Cell;
    // Writes made while undoing skip the edit check and leave no record.
    if (!Undoing && !CanEdit(ACol, ARow, TCellStates(), ColHead, RowHead, Existing))
        return;
    if (fUndoEnabled && !Undoing) {
        // In the paste state, the current paste record (if any) stores the cell's former state. An
        // ordinary write is recorded only when the text changes.
        if (fEditState.Contains(esPasteRegion)) {
            if (fPasteUndo)
                fPasteUndo->Store(ACol, ARow, nullptr);
        } else if (CellText(ACol, ARow, TCellStates(), ColHead, RowHead, Existing) != Text) {
            fUndoList->AddItem(std::make_unique<TUndoEdit>(this, ACol, ARow));
        }
    }
    const TCellStates State;
    // The first handler in the chain that takes the text ends the write. An empty text is given
    // only to an existing cell object, so clearing a cell that has none creates nothing. A
    // non-empty text makes the cell at the place found above if it is missing.
    if (fGridControl && fGridControl->SetEditText(ACol, ARow, State, ColHead, RowHead, Text))
        ;
    else if (ColHead && ColHead->SetEditText(ACol, ARow, State, ColHead, RowHead, Text))
        ;
    else if (RowHead && RowHead->SetEditText(ACol, ARow, State, ColHead, RowHead, Text))
        ;
    else if (TCell* Cell = Text.isEmpty() ? fCells->FindCell(ACol, ARow)
                                          : fCells->GetCell(ACol, ARow, ColHead, RowHead, Place))
        Cell->SetEditText(ACol, ARow, State, ColHead, RowHead, Text);
    // The cell is repainted even when no handler took the text.
    InvalidateCell(ACol, ARow);
}

void TGridObject::PasteTexts(
    qint32 ACol, qint32 ARow, const std::vector<std::vector<QString>>& Rows)
{
    TUndoPaste* Record = nullptr;
    if (fUndoEnabled && !fEditState.Contains(esUndo))
        Record = static_cast<TUndoPaste*>(
            fUndoList->AddItem(std::make_unique<TUndoPaste>(this)));
    // The paste state and its record are set by hand. TRestore puts both back when the function
    // leaves, even when a write throws.
    const TEditStates Saved = fEditState;
    TEditStates Pasting = Saved;
    Pasting.Include(esPasteRegion);
    fEditState = Pasting;
    fPasteUndo = Record;
    struct TRestore {
        TGridObject& G;
        TEditStates Saved;
        ~TRestore()
        {
            G.fEditState = Saved;
            G.fPasteUndo = nullptr;
        }
    } Restore { *this, Saved };
    for (size_t R = 0; R < Rows.size(); ++R)
        for (size_t C = 0; C < Rows[R].size(); ++C) {
            // The offsets are added in 64 bits, so a large block pasted near the end of the grid
            // cannot wrap around to small indexes. Cells past the last column or row are skipped.
            const qint64 Col = qint64(ACol) + qint64(C);
            const qint64 Row = qint64(ARow) + qint64(R);
            if (Col > fArea.LastCol || Row > fArea.LastRow)
                continue;
            SetCellValue(qint32(Col), qint32(Row), Rows[R][C]);
        }
    // A paste that changed nothing leaves no empty undo step.
    if (Record) {
        if (Record->Count() == 0)
            fUndoList->Remove(Record);
        else
            fUndoList->Trim();
    }
}

QString TGridObject::GetCellText(qint32 ACol, qint32 ARow, TCellStates AState)
{
    return CellText(ACol, ARow, AState, fColHeads->FindHead(ACol), fRowHeads->FindHead(ARow),
        fCells->FindCell(ACol, ARow));
}

// The same handler chain as BuildCellInfo; an empty string when no handler answers and no header
// rule applies.
QString TGridObject::CellText(qint32 ACol, qint32 ARow, TCellStates AState, THead* ColHead,
    THead* RowHead, TCell* Cell)
{
    QString Text;
    if (fGridControl && fGridControl->GetEditText(ACol, ARow, AState, ColHead, RowHead, Text))
        return Text;
    if (ColHead && ColHead->GetEditText(ACol, ARow, AState, ColHead, RowHead, Text))
        return Text;
    if (RowHead && RowHead->GetEditText(ACol, ARow, AState, ColHead, RowHead, Text))
        return Text;
    if (Cell && Cell->GetEditText(ACol, ARow, AState, ColHead, RowHead, Text))
        return Text;
    // A header cell shows its line of the title of the head it heads: a fixed column's cell
    // line ACol of its row's title, a fixed row's cell line ARow of its column's title; a
    // number when that line is missing or empty.
    if (ACol < FixedCols() && ARow >= FixedRows() && RowHead && ACol < RowHead->Title().Count()
        && !RowHead->Title().Get(ACol).isEmpty())
        return RowHead->Title().Get(ACol);
    if (ARow < FixedRows() && ACol >= FixedCols() && ColHead && ARow < ColHead->Title().Count()
        && !ColHead->Title().Get(ARow).isEmpty())
        return ColHead->Title().Get(ARow);
    if (ACol == 0 && ARow >= FixedRows() && FixedCols() > 0 && fAutoNumRows)
        return GetAutoRowName(ARow);
    if (ARow == 0 && ACol >= FixedCols() && FixedRows() > 0 && fAutoNumCols)
        return GetAutoColName(ACol);
    return QString();
}

void TGridObject::CollectionChanged(TGridObjectCollection& Collection, TGridObjectCollectionItem*)
{
    // Changes to the heads alter the geometry; changes to the cells only need a repaint.
    if (&Collection == fColHeads.get() || &Collection == fRowHeads.get())
        GeometryChanged();
    else if (&Collection == fCells.get())
        InvalidateGrid();
}

void TGridObject::RegionDestroying(TRegion&) { }

void TGridObject::HeadDestroying(THead& Head)
{
    // Every cell drops its pointer to the head before the head goes.
    for (int I = 0; I < fCells->Count(); ++I)
        fCells->Items(I)->ForgetHead(&Head);
}

void TGridObject::LayoutChanged() { GeometryChanged(); }

void TGridObject::InvalidateGrid()
{
    if (fGridControl)
        InvalidateRect(GetClientRect());
}

void TGridObject::UpdateScrollBars()
{
    if (fGridControl)
        fGridControl->UpdateScrollBars();
}

void TGridObject::InvalidateRect(const QRect& ARect)
{
    if (!fGridControl)
        return;
    // Only the part inside the client area is repainted and added to fDrawRect; a rectangle
    // entirely outside it is ignored.
    const QRect R = ARect.intersected(GetClientRect());
    if (R.isEmpty())
        return;
    fDrawRect = fDrawRect.united(R);
    fGridControl->InvalidateRect(R, false);
}

void TGridObject::PaintRect(const QRect& ARect)
{
    InvalidateRect(ARect);
    UpdateControl();
}

void TGridObject::PaintRegion(const TGridRegion& ARegion) { PaintRect(RegionToRect(ARegion)); }

void TGridObject::UpdateControl()
{
    if (fGridControl)
        fGridControl->Update();
}

void TGridObject::GetDefaultDrawFormat(TDrawFormatInfo& ADrawFormat) const
{
    ADrawFormat.BackColor = clEditCell();
    if (const TGridFont* Font = ControlFont())
        ADrawFormat.SetFont(*Font);
    ADrawFormat.Flags = TextFlags::tfDataDefault;
    ADrawFormat.Margin.reset();
    ADrawFormat.DropList = nullptr;
}

void TGridObject::InvalidateRegion(const TGridRegion& Region)
{
    if (!fGridControl)
        return;
    // Once the whole view waits for its paint a region adds nothing, so the
    // many writes of a load or a calculation between two paints walk no
    // geometry.
    if (fDrawRect.contains(GetClientRect()))
        return;
    InvalidateRect(RegionToRect(Region));
}

void TGridObject::InvalidateCell(qint32 ACol, qint32 ARow)
{
    InvalidateRegion(TGridRegion::Cell(ACol, ARow));
}

// Covers the column from row 0, fixed rows included.
void TGridObject::InvalidateCol(qint32 ACol) { InvalidateRegion({ ACol, 0, ACol, fArea.LastRow }); }

void TGridObject::InvalidateRow(qint32 ARow) { InvalidateRegion({ 0, ARow, fArea.LastCol, ARow }); }

bool TGridObject::CheckConsistency(QString* Fault) const
{
    // Reports the first check that fails, with its reason in Fault when one is given.
    auto Fail = [&](const QString& Why) {
        if (Fault)
            *Fault = Why;
        return false;
    };
    if (ColCount() < 1 || RowCount() < 1 || FixedCols() < 0 || FixedCols() > ColCount() - 1
        || FixedRows() < 0 || FixedRows() > RowCount() - 1)
        return Fail(QStringLiteral("dimensions out of range"));
    if (LeftCol() < FixedCols() || LeftCol() > fArea.LastCol || TopRow() < FixedRows()
        || TopRow() > fArea.LastRow)
        return Fail(QStringLiteral("first cell (%1, %2) out of range").arg(LeftCol()).arg(TopRow()));
    if (!fArea.Contains(fCurrent))
        return Fail(QStringLiteral("current cell (%1, %2) outside the data area")
                        .arg(fCurrent.Col)
                        .arg(fCurrent.Row));
    QString Inner;
    if (!fColHeads->CheckConsistency(&Inner) || !fRowHeads->CheckConsistency(&Inner)
        || !fCells->CheckConsistency(&Inner) || !fSelection->CheckConsistency(&Inner))
        return Fail(Inner);
    // While a formula is typed the selection shows what it reads instead.
    if (!fRowSelect && !fFormulaState && !fSelection->IsEmpty()
        && !fSelection->Last()->Coord().Contains(fCurrent))
        return Fail(QStringLiteral("current cell outside the last selected region"));
    if (!fUndoList->CheckConsistency(&Inner))
        return Fail(Inner);
    // The editor is open exactly when the edit cell is not (-1, -1).
    if (fEditorMode != (fEditCell != TGridCell { -1, -1 }))
        return Fail(QStringLiteral("edit cell and editor mode disagree"));
    if (fEditorMode && (!fArea.Contains(fEditCell) || IsFixed(fEditCell)))
        return Fail(QStringLiteral("edit cell outside the data area"));
    if (!fEditorMode && (fSessionUndo || fStartEditor))
        return Fail(QStringLiteral("editing state left after the editor closed"));
    if (fEditorMode) {
        const TCellEditor& E = Editor();
        // Clamp must leave the caret and the start position unchanged, which holds only when both
        // lie inside the editor's text.
        if (!(E.Clamp(E.CaretPos()) == E.CaretPos()) || !(E.Clamp(E.StartPos()) == E.StartPos()))
            return Fail(QStringLiteral("caret outside the editor's text"));
        if (E.Text() != fWideStrings.GetWideText())
            return Fail(QStringLiteral("editor text and its lines disagree"));
    }
    return true;
}
