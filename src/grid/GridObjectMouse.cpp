// The pointer over a grid: presses, motion and releases, the hit zones of
// the copy drag and the fill handle, in-cell buttons, pointer shapes and the
// wheel. What a drag does on each timer tick is in GridObjectDrag.cpp.
#include "grid/GridObject.h"
#include "grid/GridWindow.h"
#include "grid/DropList.h"

#include <algorithm>

namespace {

// Periods handed to SetTimer: the smallest goes to text selection in the editor, CopyInterval to a
// press in a copy zone, and DragInterval to the other drags.
constexpr int TextSelectInterval = 10;
constexpr int CopyInterval = 30;
constexpr int DragInterval = 50;
// The copy zones reach this far into the selection's border.
constexpr int CopyBand = 5;
// Delta of one wheel notch. MouseWheel divides by it with truncation, so a delta of 60 makes no
// step and -240 counts as two notches.
constexpr int WheelNotch = 120;

}

// True for any state HitTestSizing reports in the enum range gsRowSizing to gsColMoving, so the
// result depends on the order in which TGridState declares its states.
bool TGridObject::SpecialState(qint32 X, qint32 Y) const
{
    const TGridState S = HitTestSizing(X, Y).State;
    return S >= gsRowSizing && S <= gsColMoving;
}

// Classifies the pointer against the single selected region. Outer is its rectangle moved up-left
// by one pixel and grown by one on each side, and Inner shrinks that by a space plus CopyBand.
// Beyond Inner's right and bottom edges is the fill handle, inside Inner is nothing, and the rest
// of Outer is the border band. With Outer spanning 0..100 by 0..20 and spaces of 2, DX and DY are
// 7, so (95,15) stretches, (50,10) gives csNone and (50,2) drags.
TCopyState TGridObject::HitTestCopy(qint32 X, qint32 Y) const
{
    // There are no copy zones while the editor is open, in row-select mode, without a frame, with
    // several regions, or while fFormulaState is set.
    if (fEditorMode || fRowSelect || !fSelectionFrame || !fSelection->IsSingleRegion()
        || fFormulaState)
        return csNone;
    const QRect Outer
        = RegionToRect(fSelection->First()->Coord()).translated(-1, -1).adjusted(-1, -1, 1, 1);
    if (!Outer.contains(X, Y))
        return csNone;
    const qint32 DX = SpaceWidth() + CopyBand;
    const qint32 DY = SpaceHeight() + CopyBand;
    const QRect Inner = Outer.adjusted(DX, DY, -DX, -DY);
    if (X > Inner.right() && Y > Inner.bottom())
        return csCopyStretch;
    // The isValid check stops a crossed-over Inner, left when the selection is narrower than two
    // bands, from matching. Every point of Outer outside the corner zone then counts as the drag
    // band.
    if (Inner.isValid() && Inner.contains(X, Y))
        return csNone;
    return csCopyDrag;
}

// Tests whether X,Y is on Cell's drop-list button. It overwrites the shared fDrawInfo with that
// cell's info. It refuses cells outside fArea, a grid without a control, a cell without a list,
// the bvsNone style, and a disabled button.
bool TGridObject::ButtonHit(TGridCell Cell, qint32 X, qint32 Y)
{
    if (!fArea.Contains(Cell) || !fGridControl)
        return false;
    GetCellInfo(Cell.Col, Cell.Row, CellState(Cell.Col, Cell.Row), fDrawInfo);
    const TCustomDropList* L = fDrawInfo.DropList;
    if (!L || L->ButtonViewStyle == bvsNone || !L->ButtonEnabled)
        return false;
    const TTextMargin* Margin = fDrawInfo.Margin ? &*fDrawInfo.Margin : nullptr;
    return GetButtonRect(fDrawInfo, GetTextRect(Cell.Col, Cell.Row, Margin)).contains(X, Y);
}

// Tracks the hovered cell and whether the pointer is on its button, repainting the old and the new
// cell whenever either changes. {-1,-1} means no cell and never counts as a button hit.
void TGridObject::UpdateActiveCell(qint32 X, qint32 Y)
{
    const TGridCell Cell = MouseToCell(X, Y);
    if (fButtonPressed) {
        // A held button follows the pointer only in how it looks: pushed in
        // while the pointer is over it.
        const bool Down = ButtonHit(fActiveCell, X, Y);
        if (Down != fButtonDown) {
            fButtonDown = Down;
            InvalidateCell(fActiveCell);
        }
        return;
    }
    const TGridCell Active = fArea.Contains(Cell) ? Cell : TGridCell { -1, -1 };
    const bool Capture = ButtonHit(Active, X, Y);
    if (Active != fActiveCell || Capture != fButtonCapture) {
        InvalidateCell(fActiveCell);
        fActiveCell = Active;
        fButtonCapture = Capture;
        InvalidateCell(fActiveCell);
    }
}

// Picks the shape in a fixed order: a hovered button, then sizing and extraction lines, then
// header moves or a press that would start one, and last the Excel-style shapes by area when
// fExcelCursors is set.
int TGridObject::GetCurrentCursor(TShiftState, qint32 X, qint32 Y, qint32 ACol, qint32 ARow)
{
    if (fButtonCapture)
        return gpHandPoint;
    // During a drag the drag's own state decides the shape; only at rest does the line under the
    // pointer count.
    TGridState S = fGridState;
    if (S == gsNormal || S == gsFocusing)
        S = HitTestSizing(X, Y).State;
    switch (S) {
    case gsRowSizing:
        return gpRowSizing;
    case gsColSizing:
        return gpColSizing;
    case gsRowExtraction:
        return gpVertSplit;
    case gsColExtraction:
        return gpHorzSplit;
    default:
        break;
    }
    if (fGridState == gsRowMoving || fGridState == gsColMoving
        || ((fGridState == gsNormal || fGridState == gsFocusing)
            && (CheckColumnDrag(X, Y, ACol, ARow) || CheckRowDrag(X, Y, ACol, ARow)))) {
        const TRangeState R = fSelection->RangeState();
        return R == rsMultiColumn || R == rsMultiRow ? gpMultiDrag : gpDrag;
    }
    if (!fExcelCursors || ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return gpDefault;
    if (ACol < FixedCols() && ARow < FixedRows())
        return gpExcelCross;
    if (ACol < FixedCols())
        return gpArrowRight;
    if (ARow < FixedRows())
        return gpArrowDown;
    if (IsInternalEditorOpen())
        return EditorRect().contains(X, Y) ? gpIBeam : gpExcelCross;
    // While a copy drag runs, the zone found at the press keeps its shape even after the pointer
    // leaves it.
    switch (fCopyState != csNone ? fCopyState : HitTestCopy(X, Y)) {
    case csCopyStretch:
        return gpCopyStretch;
    case csCopyDrag:
        return gpCopyDrag;
    default:
        return gpExcelCross;
    }
}

void TGridObject::UpdateCursorAt(qint32 X, qint32 Y)
{
    if (!fGridControl)
        return;
    const TGridCell Cell = MouseToCell(X, Y);
    fGridControl->SetPointerShape(GetCurrentCursor(TShiftState(), X, Y, Cell.Col, Cell.Row));
}

// Before a move, returns true for a fixed-row cell above a column of the single whole-column
// selection. During gsColMoving it checks a drop target instead, refusing the block's columns
// after its first. With the block on columns 3 to 5, targets 4 and 5 are refused, while 3 and 6
// are taken. X and Y are not used.
bool TGridObject::CheckColumnDrag(qint32, qint32, qint32 ACol, qint32 ARow) const
{
    if (fEditorMode || !fColMoving || !fSelection->IsSingleRegion())
        return false;
    const TRangeState S = fSelection->RangeState();
    if (S != rsColumn && S != rsMultiColumn)
        return false;
    const TGridRegion Block = fSelection->First()->Coord();
    if (fGridState == gsColMoving)
        return ACol >= FixedCols() && ACol <= fArea.LastCol
            && (ACol <= Block.FirstCol || ACol > Block.LastCol);
    return ACol >= Block.FirstCol && ACol <= Block.LastCol && ARow >= 0 && ARow < FixedRows();
}

bool TGridObject::CheckRowDrag(qint32, qint32, qint32 ACol, qint32 ARow) const
{
    if (fEditorMode || !fRowMoving || !fSelection->IsSingleRegion())
        return false;
    const TRangeState S = fSelection->RangeState();
    if (S != rsRow && S != rsMultiRow)
        return false;
    const TGridRegion Block = fSelection->First()->Coord();
    if (fGridState == gsRowMoving)
        return ARow >= FixedRows() && ARow <= fArea.LastRow
            && (ARow <= Block.FirstRow || ARow > Block.LastRow);
    return ARow >= Block.FirstRow && ARow <= Block.LastRow && ACol >= 0 && ACol < FixedCols();
}

// Each hook returns true and leaves the positions as given, so every drag the Check functions
// allow goes ahead.
bool TGridObject::BeginColumnDrag(qint32&, qint32&, QPoint) { return true; }
bool TGridObject::EndColumnDrag(qint32&, qint32&, QPoint) { return true; }
bool TGridObject::BeginRowDrag(qint32&, qint32&, QPoint) { return true; }
bool TGridObject::EndRowDrag(qint32&, qint32&, QPoint) { return true; }

void TGridObject::SetTimer(bool On, int Interval)
{
    fTimerRunning = On;
    if (!fGridControl)
        return;
    if (On)
        fGridControl->SetTimerEvent([this] { TimerTick(); }, Interval);
    else
        fGridControl->SetTimerEvent({}, 0);
}

// Without Add, the existing regions are cleared first. The old current cell is repainted before
// fCurrent moves and the new one after, so both show the change.
void TGridObject::PressSelect(
    TGridCell ACurrent, const TGridRegion& Region, TGridCell AAnchor, bool Add)
{
    if (fEditorMode && !(fFormulaState && IsComposingFormula()))
        HideEditor();
    InvalidateCell(fCurrent);
    fSelection->SetCanRedraw(true);
    if (!Add && !fSelection->IsEmpty()) {
        // Clearing repaints the old regions; the new one is painted by Add.
        for (int I = 0; I < fSelection->Count(); ++I)
            fSelection->InvalidateRegion(fSelection->Items(I)->Coord());
        TCollectionUpdate Update(*fSelection);
        fSelection->Clear();
    }
    fCurrent = ACurrent;
    fSelection->Add(Region);
    fAnchor = AAnchor;
    InvalidateCell(fCurrent);
}

// Only the left button acts. The steps run in order: the leftover-drag reset, the hover update
// (which sets fButtonCapture, read by every later check), the list close, a double click, an
// editor press, a sizing or header drag, and finally a cell press. The first step that takes the
// press ends it.
void TGridObject::MouseDown(qint32 X, qint32 Y, TShiftState Shift)
{
    CancelScrollTracking();
    if (!Shift.Contains(ssLeft))
        return;
    const bool Focusing = fGridState == gsFocusing;
    if (Focusing)
        fGridState = gsNormal;
    // A drag left over by a release the window never saw ends here.
    if (fGridState != gsNormal) {
        SetTimer(false, 0);
        fGridState = gsNormal;
        fCopyState = csNone;
    }
    fCursorPos = QPoint(X, Y);
    UpdateActiveCell(X, Y);
    // A double press on a cell button is only noted in fDoubleClick and never reaches
    // DoubleClickAt.
    fDoubleClick = Shift.Contains(ssDouble) && fButtonCapture;
    const bool Double = Shift.Contains(ssDouble) && !fButtonCapture;
    if (fDroppingDown && fActiveCell != fOpenCell)
        CloseUp();
    const TGridCell Cell = MouseToCell(X, Y);
    if (Double && DoubleClickAt(X, Y, Cell))
        return;
    if (!fButtonCapture && PressInEditor(X, Y, Shift.Contains(ssShift)))
        return;
    if (!fButtonCapture && PressStartsDrag(X, Y, Cell, Focusing))
        return;
    PressOnCells(X, Y, Cell, Shift);
    if (fButtonCapture) {
        InvalidateCell(fActiveCell);
        // The button shows pushed only if the press lands on it, and the pointer is captured just
        // while it is pushed.
        fButtonDown = ButtonHit(fActiveCell, X, Y);
        fButtonPressed = fButtonDown;
        // A pressed button is no drag: the release opens its list.
        fGridState = gsNormal;
        if (fGridControl)
            fGridControl->SetMouseCapture(fButtonPressed);
    }
    if (fGridState != gsNormal) {
        // Reached after a cell press that began a selection: a press in a copy zone ticks at
        // CopyInterval, and any other press at DragInterval.
        SetTimer(true, fCopyState != csNone ? CopyInterval : DragInterval);
        if (fGridControl)
            fGridControl->SetMouseCapture(true);
    }
    UpdateCursorAt(X, Y);
}

// Returns true when it used the double press. On a sizing line it fits the row or column given by
// Hit.Index. Inside the open editor it selects all the text. Within a few pixels of a cell's text
// it opens the editor there, with the caret at the pointer. It returns false outside fArea or on
// the cell being edited, and the press then goes on as a single one.
bool TGridObject::DoubleClickAt(qint32 X, qint32 Y, TGridCell Cell)
{
    const TSizingHit Hit = HitTestSizing(X, Y);
    if (Hit.State != gsNormal) {
        if (Hit.State == gsRowSizing || Hit.State == gsRowExtraction)
            AdjustHeight(Hit.Index);
        else
            AdjustWidth(Hit.Index);
        return true;
    }
    if (IsInternalEditorOpen() && EditorRect().contains(X, Y)) {
        SelectAllEditorText();
        return true;
    }
    if (!fArea.Contains(Cell) || (fEditorMode && fEditCell == Cell))
        return false;
    const QRect Body = GetTextRect(Cell.Col, Cell.Row).adjusted(-3, -2, 3, 2);
    if (!Body.contains(X, Y))
        return false;
    if (fCurrent != Cell)
        FocusCell(Cell.Col, Cell.Row, true, true);
    ShowEditor();
    if (IsInternalEditorOpen())
        SetCaretAtPoint(X, Y, false);
    return true;
}

bool TGridObject::PressInEditor(qint32 X, qint32 Y, bool Extend)
{
    if (!IsInternalEditorOpen() || !EditorRect().contains(X, Y))
        return false;
    SetCaretAtPoint(X, Y, Extend);
    fGridState = gsTextSelecting;
    SetTimer(true, TextSelectInterval);
    if (fGridControl)
        fGridControl->SetMouseCapture(true);
    return true;
}

// Sizing lines win over header moves, and columns over rows. When nothing starts, fStartMoving and
// fEndMoving go back to -1.
bool TGridObject::PressStartsDrag(qint32 X, qint32 Y, TGridCell Cell, bool Focusing)
{
    const TSizingHit Hit = HitTestSizing(X, Y);
    if (Hit.State != gsNormal) {
        StartSizing(Hit, Focusing);
        SetTimer(true, DragInterval);
        return true;
    }
    if (CheckColumnDrag(X, Y, Cell.Col, Cell.Row)) {
        fStartMoving = fEndMoving = fSelection->First()->Coord().FirstCol;
        if (BeginColumnDrag(fStartMoving, fEndMoving, QPoint(X, Y))) {
            BeginHeadMoving(gsColMoving);
            return true;
        }
    } else if (CheckRowDrag(X, Y, Cell.Col, Cell.Row)) {
        fStartMoving = fEndMoving = fSelection->First()->Coord().FirstRow;
        if (BeginRowDrag(fStartMoving, fEndMoving, QPoint(X, Y))) {
            BeginHeadMoving(gsRowMoving);
            return true;
        }
    }
    fStartMoving = fEndMoving = -1;
    return false;
}

void TGridObject::BeginHeadMoving(TGridState State)
{
    fGridState = State;
    InvalidateMovingMark();
    SetTimer(true, DragInterval);
    if (fGridControl)
        fGridControl->SetMouseCapture(true);
}

// Sorts the press by zone. A scrollable cell starts gsSelecting. A fixed-row cell over a
// scrollable column selects that whole column, and a fixed-column cell over a scrollable row
// selects that whole row. The fixed corner selects everything. fRowSelect turns off every zone but
// the first, and Ctrl adds to the selection.
void TGridObject::PressOnCells(qint32 X, qint32 Y, TGridCell Cell, TShiftState Shift)
{
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool ScrollCol = Cell.Col >= FixedCols() && Cell.Col < ColCount();
    const bool ScrollRow = Cell.Row >= FixedRows() && Cell.Row < RowCount();
    const bool FixedCol = Cell.Col >= 0 && Cell.Col < FixedCols();
    const bool FixedRow = Cell.Row >= 0 && Cell.Row < FixedRows();
    if (ScrollCol && ScrollRow) {
        // A press on a cell button never starts a copy. The press point and cell are kept for the
        // copy drag.
        fCopyState = fButtonCapture ? csNone : HitTestCopy(X, Y);
        fStartCopy = false;
        fCopyLeftDeadZone = false;
        fCopyPress = QPoint(X, Y);
        fPressCell = Cell;
        fGridState = gsSelecting;
        // A click while a formula is typed puts the cell's name into it.
        if (fEditorMode && fEditCell != Cell && !(fFormulaState && IsComposingFormula()))
            HideEditor();
        if (fCopyState == csNone) {
            if (Shift.Contains(ssShift) && !fRowSelect)
                PressSelect(fCurrent, TGridRegion::Of(fCurrent, Cell), Cell, Ctrl);
            else
                FocusCell(Cell.Col, Cell.Row, true, !Ctrl);
        }
    } else if (FixedRow && ScrollCol && !fRowSelect) {
        fGridState = gsColSelecting;
        // With column 4, FixedRows 1 and LastRow 99, the region is (4,1)-(4,99), the current cell
        // sits at the top visible row, and the anchor at (4,99).
        PressSelect({ Cell.Col, TopRow() }, { Cell.Col, FixedRows(), Cell.Col, fArea.LastRow },
            { Cell.Col, fArea.LastRow }, Ctrl);
    } else if (FixedCol && ScrollRow && !fRowSelect) {
        fGridState = gsRowSelecting;
        PressSelect({ LeftCol(), Cell.Row }, { FixedCols(), Cell.Row, fArea.LastCol, Cell.Row },
            { fArea.LastCol, Cell.Row }, Ctrl);
    } else if (FixedCol && FixedRow && !fRowSelect) {
        HideEditor();
        SelectAll();
    }
}

void TGridObject::MouseMove(TShiftState, qint32 X, qint32 Y)
{
    fCursorPos = QPoint(X, Y);
    // In a copy drag, hover and pointer shape are left as they were at the press.
    if (fCopyState != csNone && fGridState == gsSelecting)
        return;
    UpdateActiveCell(X, Y);
    UpdateCursorAt(X, Y);
    if (fGridState == gsRowSizing || fGridState == gsColSizing)
        MoveSizing(X, Y);
}

void TGridObject::MouseUp(TMouseButton, TShiftState, qint32 X, qint32 Y)
{
    fCursorPos = QPoint(X, Y);
    fButtonPressed = false;
    const bool WasOpen = fDroppingDown;
    if (fDroppingDown)
        CloseUp();
    if (fButtonDown) {
        fButtonDown = false;
        InvalidateCell(fActiveCell);
        // A release on the button of the list just closed only closes it.
        if (!WasOpen) {
            const QPoint Released(X, Y);
            DropDown(fActiveCell, &Released);
        }
    }
    SetTimer(false, 0);
    {
        // A handler that refuses a write while the drop is put down must not
        // leave the grid in its drag, holding the pointer.
        struct TEndDrag {
            TGridObject& G;
            // Runs on every exit from the block, including a thrown exception, after the handler
            // for the state has run.
            ~TEndDrag()
            {
                G.fCopyState = csNone;
                G.fStartCopy = false;
                G.fGridState = gsNormal;
                if (G.fGridControl)
                    G.fGridControl->SetMouseCapture(false);
            }
        } EndDrag { *this };
        switch (fGridState) {
        case gsSelecting:
            if (fCopyState != csNone)
                EndCopy();
            break;
        case gsRowSizing:
        case gsColSizing:
            EndSizing();
            break;
        case gsRowMoving:
        case gsColMoving:
            DropMovedBlock();
            break;
        default:
            break;
        }
    }
    UpdateActiveCell(X, Y);
    UpdateCursorAt(X, Y);
    if (fRequestInvalidateTransparent) {
        fRequestInvalidateTransparent = false;
        InvalidateGrid();
    }
}

void TGridObject::MouseLeave()
{
    if (fButtonPressed)
        return;
    InvalidateCell(fActiveCell);
    fActiveCell = { -1, -1 };
    fButtonCapture = false;
}

// Scrolls by whole notches: 2 rows a notch, or with Ctrl the row index GetLastVisible reports, at
// least 1. Without Ctrl, a delta of -120 moves 2 rows forward and 240 moves 4 back. False means
// there was no full notch.
bool TGridObject::MouseWheel(TShiftState Shift, qint32 WheelDelta, QPoint)
{
    qint32 Steps = 2;
    if (Shift.Contains(ssCtrl)) {
        TGridCell Shown;
        GetLastVisible(&Shown);
        Steps = std::max(1, Shown.Row);
    }
    // Turning the wheel towards the user gives a negative delta and scrolls
    // forward; a part of a notch does nothing.
    Steps *= -(WheelDelta / WheelNotch);
    if (Steps == 0)
        return false;
    SetFirst(LeftCol(), StepVisibleRow(TopRow(), Steps));
    return true;
}

