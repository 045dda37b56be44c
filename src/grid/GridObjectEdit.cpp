// How a cell's text is read for editing and written back, when the editor
// opens and closes, and the built-in editor's caret and text origin.
#include "grid/EditStateScope.h"
#include "grid/GridClipboard.h"
#include "grid/GridCanvas.h"
#include "grid/GridEditorLayout.h"
#include "grid/GridWindow.h"
#include "grid/Undo.h"
#include "grid/DropList.h"
#include "grid/model/TextFlags.h"
#include "text/MyClipboard.h"
#include "text/PastedCells.h"

#include <algorithm>
#include <unordered_set>

namespace {

const TCellStates EditorState { csFocused, csSelected, csEditor };

}

// A cell is editable only when the grid, the passed state, the column head, the row head and the
// cell itself all allow it and the cell is not fixed. A null head or cell counts as not read-only.
bool TGridObject::CanEdit(qint32 ACol, qint32 ARow, TCellStates AState, const THead* ColHead,
    const THead* RowHead, const TCell* Cell) const
{
    if (fReadOnly || AState.Contains(csReadOnly) || IsFixed(ACol, ARow))
        return false;
    return !(ColHead && ColHead->ReadOnly()) && !(RowHead && RowHead->ReadOnly())
        && !(Cell && Cell->ReadOnly());
}

// A position outside 0..LastCol and 0..LastRow gives an empty value and false. Otherwise the value
// is the cell's text for the given state, and the result only says whether that text is non-empty,
// so an existing cell with empty text also returns false.
bool TGridObject::GetEditText(qint32 ACol, qint32 ARow, TCellStates AState, THead* ColHead,
    THead* RowHead, TCell* Cell, QString& Value)
{
    if (ACol < 0 || ARow < 0 || ACol > fArea.LastCol || ARow > fArea.LastRow) {
        Value.clear();
        return false;
    }
    Value = CellText(ACol, ARow, AState, ColHead, RowHead, Cell);
    return !Value.isEmpty();
}

// Bounds and CanEdit are checked first, so a read-only or fixed cell is never written. The cell is
// repainted on every path that gets past those checks, whether or not the text was stored.
bool TGridObject::SetEditText(qint32 ACol, qint32 ARow, TCellStates AState, THead* ColHead,
    THead* RowHead, TCell* Cell, const QString& Value)
{
    if (ACol < 0 || ARow < 0 || ACol > fArea.LastCol || ARow > fArea.LastRow)
        return false;
    if (!CanEdit(ACol, ARow, AState, ColHead, RowHead, Cell))
        return false;
    bool Stored = true;
    // Handlers are tried in order: grid control, column head, row head, then the cell. The first
    // that accepts ends the chain and counts as stored. Only the cell's own answer, or finding no
    // cell at all, can make Stored false.
    if (fGridControl && fGridControl->SetEditText(ACol, ARow, AState, ColHead, RowHead, Value))
        ;
    else if (ColHead && ColHead->SetEditText(ACol, ARow, AState, ColHead, RowHead, Value))
        ;
    else if (RowHead && RowHead->SetEditText(ACol, ARow, AState, ColHead, RowHead, Value))
        ;
    else if (TCell* C = Cell ? Cell : fCells->GetCell(ACol, ARow))
        Stored = C->SetEditText(ACol, ARow, AState, ColHead, RowHead, Value);
    else
        Stored = false;
    fCellValueChanged = Stored;
    InvalidateCell(ACol, ARow);
    return Stored;
}

// The editor opens only on a non-fixed current cell of an active control that is not designing,
// outside row-select mode, and not while locked or already open. The cell's info can also lock it.
bool TGridObject::CanShowEditor()
{
    if (fRowSelect || fEditorLock || fEditorMode || IsFixed(fCurrent) || !fGridControl
        || fGridControl->IsDesigning() || !fGridControl->IsActiveControl())
        return false;
    TDrawCellInfo Info;
    GetCellInfo(fCurrent.Col, fCurrent.Row, CellState(fCurrent.Col, fCurrent.Row), Info);
    if (Info.EditorLock)
        return false;
    if (const TCustomDropList* L = Info.DropList) {
        // Check boxes are toggled and buttons pressed, never edited.
        if (L->ButtonViewStyle == bvsCheck || L->ButtonViewStyle == bvsSpeedButton
            || L->ButtonViewStyle == bvsListButton)
            return false;
    }
    return true;
}

// False goes through HideEditor, so turning the mode off writes the text back rather than
// discarding it.
void TGridObject::SetEditorMode(bool Value)
{
    if (Value)
        ShowEditor();
    else
        HideEditor();
}

// fWideStrings holds the text as seen from outside the editor, and fEditorShadow holds the last
// text the editor was given or reported. Only when they differ does the editor take the outside
// text, with the old caret and selection start put back. Being const, the method writes fEditor
// and fEditorShadow, so both must be mutable.
void TGridObject::SyncEditor() const
{
    const QString Text = fWideStrings.GetWideText();
    if (Text == fEditorShadow)
        return;
    const TCharPos Caret = fEditor.CaretPos();
    const TCharPos Start = fEditor.StartPos();
    fEditor.SetText(Text);
    fEditor.SetSelection(Caret, Start);
    fEditorShadow = Text;
}

// Every reader of the editor gets it after SyncEditor, so it never shows text older than
// fWideStrings.
const TCellEditor& TGridObject::Editor() const
{
    SyncEditor();
    return fEditor;
}

// A read-only cell still opens the editor: the state then carries csReadOnly and fCanWrite stays
// false, which blocks every write and undo record. The session starts with no undo record;
// BeginEditStep adds one at the first change.
void TGridObject::ShowEditor()
{
    if (!CanShowEditor())
        return;
    fEditCell = fCurrent;
    fEditorMode = true;
    fStartEditor = false;
    fSessionUndo = nullptr;
    fTextOrigin = QPoint();
    THead* ColHead = fColHeads->FindHead(fEditCell.Col);
    THead* RowHead = fRowHeads->FindHead(fEditCell.Row);
    TCell* Cell = fCells->FindCell(fEditCell.Col, fEditCell.Row);
    // Writability is judged with the editor's own state, not with the cell's state when it is
    // closed.
    fCanWrite = CanEdit(fEditCell.Col, fEditCell.Row, EditorState, ColHead, RowHead, Cell);
    TCellStates State = EditorState;
    if (!fCanWrite)
        State.Include(csReadOnly);
    // The state names the editor, so that a handler can give the value in
    // full where the cell shows it rounded.
    GetEditText(fEditCell.Col, fEditCell.Row, State, ColHead, RowHead, Cell, fLoadedText);
    fEditor.SetText(fLoadedText);
    // Editor, shadow and fWideStrings all get the same text, so the next SyncEditor finds nothing
    // to do.
    fEditorShadow = fLoadedText;
    fWideStrings.SetWideText(fLoadedText);
    if (!fDroppingDown) {
        // The list learns the cell's choice now, so that the first Space or
        // click goes on from the item the text stands for.
        TDrawCellInfo Info;
        GetCellInfo(fEditCell.Col, fEditCell.Row, State, Info);
        if (Info.DropList)
            Info.DropList->Initialize(
                this, fEditCell.Col, fEditCell.Row, State, ColHead, RowHead, Cell, fLoadedText);
    }
    if (fInternalEditor) {
        RememberCaretColumn();
        ScrollCaretIntoView();
    } else if (fGridControl) {
        const QRect R = GetTextRect(fEditCell.Col, fEditCell.Row);
        // The external window covers the cell's text rect grown by one pixel to the right and
        // bottom. EditorRect and ClearEditorAsEditStep use the same rect.
        fGridControl->ShowEditorWindow(R.adjusted(0, 0, 1, 1), fLoadedText);
    }
    // EditorRect is read after fEditorMode is set, because it is empty while the editor is closed.
    InvalidateRect(EditorRect());
    InvalidateCell(fEditCell);
}

// The session record counts as live only while it is still the newest item in the undo list. Once
// anything is added after it, or it is removed, the next change starts a new record.
bool TGridObject::EditSessionLive() const
{
    return fSessionUndo && fUndoList->Count() > 0
        && fUndoList->Items(fUndoList->Count() - 1) == fSessionUndo;
}

// Dropping the pointer here keeps EditSessionLive from comparing against a record that has left
// the list.
void TGridObject::UndoRecordLeaving(const TGridObjectUndo* Item)
{
    if (Item == fSessionUndo)
        fSessionUndo = nullptr;
}

void TGridObject::BeginEditStep()
{
    // One record covers the whole session: Ctrl+Z takes back the edit, not
    // its keystrokes, and a long text is held once, not once per key.
    if (!fUndoEnabled || fEditState.Contains(esUndo) || !fCanWrite || EditSessionLive())
        return;
    // The list owns the item. AddItem hands back a base pointer to the TUndoEdit just made, which
    // is why the cast holds.
    fSessionUndo = static_cast<TUndoEdit*>(
        fUndoList->AddItem(std::make_unique<TUndoEdit>(this, fEditCell.Col, fEditCell.Row)));
}

// Write decides whether the text goes back to the cell. Both HideEditor and CancelEditor end here,
// and so do Return, Escape, Tab and leaving by an exit key.
void TGridObject::EndEditor(bool Write)
{
    // A write handler that closes the editor itself (to move its record,
    // say) must not write the same text a second time.
    if (!fEditorMode || fClosingEditor)
        return;
    // The flag is set for the whole call and cleared in the destructor. That happens even when a
    // write handler throws, so a later EndEditor is not shut out for good.
    struct TClosing {
        bool& Flag;
        explicit TClosing(bool& F)
            : Flag(F)
        {
            Flag = true;
        }
        ~TClosing() { Flag = false; }
    } Closing(fClosingEditor);
    const TGridCell Cell = fEditCell;
    // The text comes from the synced internal editor, or from the external window when one is
    // used.
    const QString Text
        = fInternalEditor || !fGridControl ? Editor().Text() : fGridControl->EditorWindowText();
    bool Written = false;
    // Unchanged text is never written back. Example: type "5" over a cell that held "5", then
    // press Return: nothing is stored.
    if (Write && fCanWrite && Text != fLoadedText) {
        // Written before anything is closed: a handler that refuses the text
        // throws, and the editor must then still hold it.
        Written = SetEditText(Cell.Col, Cell.Row, EditorState, fColHeads->FindHead(Cell.Col),
            fRowHeads->FindHead(Cell.Row), fCells->FindCell(Cell.Col, Cell.Row), Text);
    }
    // A live record is kept and told the editor is leaving only if the text was stored; otherwise
    // it is removed. Typing and then pressing Escape therefore leaves no undo step.
    if (EditSessionLive()) {
        if (Written)
            fSessionUndo->LeaveEditor();
        else
            fUndoList->Remove(fSessionUndo);
    }
    fSessionUndo = nullptr;
    // The repaint is asked for while fEditorMode is still true, because EditorRect returns an
    // empty rect once the mode is off.
    InvalidateRect(EditorRect());
    InvalidateCell(Cell);
    fEditorMode = false;
    if (!fInternalEditor && fGridControl)
        fGridControl->HideEditorWindow();
    if (fFormulaState) {
        // The references give way to the edited cell alone; the state ends
        // after, so that the collapse is not skipped as a no-op.
        EndComposing();
        FocusCell(Cell.Col, Cell.Row, true, true);
        fFormulaState = false;
    }
    // Column and row -1 mark that no cell is being edited.
    fEditCell = { -1, -1 };
    fTextOrigin = QPoint();
    fStartEditor = false;
    fCellValueChanged = false;
}

void TGridObject::HideEditor() { EndEditor(true); }

void TGridObject::CancelEditor() { EndEditor(false); }

void TGridObject::CloseEditor() { HideEditor(); }

bool TGridObject::BuildEditorInfo(TDrawCellInfo& Info) const
{
    // GetCellInfo is not const, hence the cast. The state matches the one ShowEditor used, so
    // layout and painting agree.
    auto* Self = const_cast<TGridObject*>(this);
    TCellStates State = EditorState;
    if (!fCanWrite)
        State.Include(csReadOnly);
    return Self->GetCellInfo(fEditCell.Col, fEditCell.Row, State, Info);
}

// Rect is the text rect grown by 3 pixels left and right and 2 up and down; TextRect is that
// shrunk back. Edges, Tops and Lefts give every line's character edges and origin in grid
// coordinates, without fTextOrigin.
TGridObject::TEditorLayout TGridObject::LayoutEditor() const
{
    using namespace TextFlags;
    // Syncing first makes the line count and line texts match the outside text.
    SyncEditor();
    TEditorLayout L;
    BuildEditorInfo(*L.Cell);
    const QRect Text
        = GetTextRect(fEditCell.Col, fEditCell.Row, L.Cell->Margin ? &*L.Cell->Margin : nullptr);
    L.Rect = Text.adjusted(-3, -2, 3, 2);
    L.TextRect = L.Rect.adjusted(3, 2, -3, -2);
    const quint32 Flags = L.Cell->Flags;
    // Only expand-tabs and no-prefix come from the cell. Single-line and no-clip are forced,
    // because each editor line is measured and placed on its own.
    L.LineFlags
        = (Flags & (CanvasText::tfExpandTabs | tfNoPrefix)) | tfSingleLine | CanvasText::tfNoClip;
    IGridCanvas* Canvas = fGridControl ? fGridControl->Canvas() : nullptr;
    const int Count = fEditor.LineCount();
    // Each line gets its length plus one edges: the first at the line's start, the last at its
    // end.
    L.Edges.resize(size_t(Count));
    int Widest = 0;
    if (Canvas) {
        L.LineHeight
            = Canvas->TextExtent(L.Cell->Font(), QStringLiteral("A"), L.LineFlags).height();
        for (int I = 0; I < Count; ++I) {
            L.Edges[size_t(I)] = Canvas->CharEdges(L.Cell->Font(), fEditor.Line(I), L.LineFlags);
            Widest = std::max(Widest, L.LineWidth(I));
        }
    } else {
        // Without a canvas every character is 7 pixels wide. Example: "abc" gets the edges 0, 7,
        // 14 and 21.
        for (int I = 0; I < Count; ++I) {
            std::vector<int>& E = L.Edges[size_t(I)];
            for (qsizetype C = 0; C <= fEditor.Line(I).size(); ++C)
                E.push_back(int(C) * 7);
            Widest = std::max(Widest, L.LineWidth(I));
        }
    }
    const TCustomDropList* Drop = L.Cell->DropList;
    // Any drop list with a button style other than none keeps the editor at the cell's size, with
    // the button inside it.
    L.HasButton = Drop && Drop->ButtonViewStyle != bvsNone;
    if (L.HasButton) {
        L.ButtonRect = GetButtonRect(*L.Cell, L.TextRect);
        if (!L.ButtonRect.isEmpty()) {
            // The text gives way on the button's side, leaving a 3 pixel gap.
            if (Drop->ButtonAlignment == baLeft)
                L.TextRect.setLeft(L.ButtonRect.right() + 1 + 3);
            else
                L.TextRect.setRight(L.ButtonRect.left() - 1 - 3);
        }
    } else {
        // The editor grows over its neighbours to show the whole text.
        const int Height = Count * (L.LineHeight + 1) - 1;
        // setWidth and setHeight keep the left and top edges, so growth goes only right and down.
        if (Widest + 1 > L.TextRect.width())
            L.TextRect.setWidth(Widest + 1);
        if (Height > L.TextRect.height())
            L.TextRect.setHeight(Height);
        L.Rect = L.TextRect.adjusted(-3, -2, 3, 2);
    }
    // The lines stand where the cell's painting puts them.
    L.Tops.resize(size_t(Count));
    L.Lefts.resize(size_t(Count));
    const QRect& T = L.TextRect;
    // With bottom alignment the last line ends on T's bottom. Example: bottom 100, LineHeight 13,
    // two lines: Top = 101 − 13 − 14 = 74, so the lines start at 74 and 88 and the second ends at
    // 100.
    if (Count <= 1 || (Flags & tfBottom)) {
        int Top = T.top();
        if (Flags & tfBottom)
            Top = T.bottom() + 1 - L.LineHeight - (Count - 1) * (L.LineHeight + 1);
        else if (Flags & tfVCenter)
            Top = T.top() + (T.height() - L.LineHeight) / 2;
        for (int I = 0; I < Count; ++I)
            L.Tops[size_t(I)] = Top + I * (L.LineHeight + 1);
    } else {
        int Top = T.top();
        // Example: height 50 with two 13 pixel lines gives Top = top + 1 + (50 − 28 − 1) / 2 = top
        // + 11.
        if (Flags & tfVCenter)
            Top = T.top() + 1 + (T.height() - Count * (L.LineHeight + 1) - 1) / 2;
        for (int I = 0; I < Count; ++I)
            L.Tops[size_t(I)] = Top + I * (L.LineHeight + 1);
    }
    // Each line is aligned on its own. Right alignment puts its end on T's right edge; centring
    // splits the leftover width, rounding toward the left.
    for (int I = 0; I < Count; ++I) {
        const int W = L.LineWidth(I);
        int X = T.left();
        if (Flags & tfRight)
            X = T.left() + T.width() - W;
        else if (Flags & tfHCenter)
            X = T.left() + (T.width() - W) / 2;
        L.Lefts[size_t(I)] = X;
    }
    return L;
}

// The internal editor's rect comes from the full layout, so it grows with the text.
QRect TGridObject::EditorRect() const
{
    if (!fEditorMode)
        return QRect();
    if (!fInternalEditor)
        return GetTextRect(fEditCell.Col, fEditCell.Row).adjusted(0, 0, 1, 1);
    return LayoutEditor().Rect;
}

// The position is clamped first, and the character index is capped at the line's last edge, so a
// column past the line's end lands at its end. The result leaves out fTextOrigin; callers add it
// where they need it.
QPoint TGridObject::CharToPixel(const TEditorLayout& L, TCharPos Pos) const
{
    Pos = fEditor.Clamp(Pos);
    const std::vector<int>& E = L.Edges[size_t(Pos.Line)];
    return { L.Lefts[size_t(Pos.Line)]
            + E[size_t(std::min<qsizetype>(Pos.Char, qsizetype(E.size()) - 1))],
        L.Tops[size_t(Pos.Line)] };
}

TCharPos TGridObject::PixelToChar(const TEditorLayout& L, QPoint P) const
{
    const int Count = fEditor.LineCount();
    int Line = 0;
    if (P.y() >= L.Tops.front()) {
        Line = Count - 1;
        for (int I = 0; I < Count; ++I)
            if (P.y() < L.Tops[size_t(I)] + L.LineHeight + 1) {
                Line = I;
                break;
            }
    }
    const std::vector<int>& E = L.Edges[size_t(Line)];
    const int X = P.x() - L.Lefts[size_t(Line)];
    const qint32 Length = qint32(E.size()) - 1;
    // A point left of the line's start, or on an empty line, gives column 0; a point past the last
    // edge gives the line's length.
    if (X <= 0 || Length == 0)
        return { Line, 0 };
    if (X >= E.back())
        return { Line, Length };
    // The first edge right of the point; the caret takes the nearer of the
    // two edges around it.
    const auto It = std::upper_bound(E.begin(), E.end(), X);
    const qint32 After = qint32(It - E.begin());
    const int Mid = (E[size_t(After - 1)] + E[size_t(After)]) / 2;
    return { Line, X < Mid ? After - 1 : After };
}

// A one pixel wide bar, a line tall, at the caret shifted by the text origin.
QRect TGridObject::CaretRect() const
{
    if (!IsInternalEditorOpen())
        return QRect();
    const TEditorLayout L = LayoutEditor();
    const QPoint P = CharToPixel(L, fEditor.CaretPos()) + fTextOrigin;
    return QRect(P.x(), P.y(), 1, L.LineHeight);
}

// The x is kept without the origin. Up and Down aim at it, so the caret keeps its column across
// shorter lines.
void TGridObject::RememberCaretColumn()
{
    if (!IsInternalEditorOpen())
        return;
    const TEditorLayout L = LayoutEditor();
    fSavedCaretX = CharToPixel(L, fEditor.CaretPos()).x();
}

// V is the visible part of the text rect. It loses a pixel on the right when the editor sticks out
// of the client area, and its bottom is raised by a line so the caret's whole line fits.
void TGridObject::ScrollCaretIntoView()
{
    if (!IsInternalEditorOpen())
        return;
    const TEditorLayout L = LayoutEditor();
    const QRect Client = GetClientRect();
    QRect V = L.TextRect.intersected(Client);
    if (V.isEmpty())
        return;
    if (L.Rect.right() > Client.right())
        V.setRight(V.right() - 1);
    V.setBottom(V.bottom() - L.LineHeight + 1);
    const QPoint P = CharToPixel(L, fEditor.CaretPos());
    QPoint O = fTextOrigin;
    // The origin shifts the caret to V's right edge when it runs past it, and to the left edge
    // when it falls before it. Shifting back toward the start never makes the origin positive.
    if (P.x() + O.x() > V.right() && P.x() > V.left())
        O.setX(V.right() - P.x());
    else if (P.x() + O.x() < V.left())
        O.setX(std::min(0, V.left() - P.x()));
    if (P.y() + O.y() > V.bottom())
        O.setY(V.bottom() - P.y());
    else if (P.y() + O.y() < V.top())
        O.setY(std::min(0, V.top() - P.y()));
    // The editor is repainted only when the origin really changed.
    if (O != fTextOrigin) {
        fTextOrigin = O;
        InvalidateRect(L.Rect);
    }
}

// The editor's text becomes the shadow and the outside text, so SyncEditor will not undo the
// change. The union with the old rect repaints what a shrinking editor left behind.
void TGridObject::EditorChanged(const QRect& OldRect)
{
    fEditorShadow = fEditor.Text();
    fWideStrings.SetWideText(fEditorShadow);
    RememberCaretColumn();
    ScrollCaretIntoView();
    InvalidateRect(OldRect.united(EditorRect()));
}

// The text, caret and selection are replaced from outside, with no undo record taken.
void TGridObject::SetEditorState(const QString& Text, TCharPos Caret, TCharPos Start)
{
    if (!fEditorMode)
        return;
    const QRect Old = EditorRect();
    fEditor.SetText(Text);
    fEditor.SetSelection(Caret, Start);
    EditorChanged(Old);
}

void TGridObject::InsertText(const QString& Text)
{
    if (!IsInternalEditorOpen() || !fCanWrite)
        return;
    SyncEditor();
    // Empty text still goes ahead when something is selected.
    if (Text.isEmpty() && !fEditor.HasSelection())
        return;
    // The record is taken before the text changes.
    BeginEditStep();
    const QRect Old = EditorRect();
    fEditor.InsertText(Text);
    EditorChanged(Old);
}

// Horizontal moves store the caret column. Vertical moves pass false so the stored column survives
// a run of Up or Down presses.
void TGridObject::MoveCaret(TCharPos Pos, bool Extend, bool Horizontal)
{
    if (!IsInternalEditorOpen())
        return;
    SyncEditor();
    fEditor.SetCaret(Pos, Extend);
    if (Horizontal)
        RememberCaretColumn();
    ScrollCaretIntoView();
    InvalidateRect(EditorRect());
}

void TGridObject::MoveCaretVertically(int Direction, bool Extend)
{
    if (!IsInternalEditorOpen())
        return;
    SyncEditor();
    const qint32 Line = fEditor.CaretPos().Line + Direction;
    // On the first or last line the caret stays where it is.
    if (Line < 0 || Line >= fEditor.LineCount())
        return;
    const TEditorLayout L = LayoutEditor();
    const TCharPos To = PixelToChar(L, QPoint(fSavedCaretX, L.Tops[size_t(Line)]));
    MoveCaret(To, Extend, false);
}

void TGridObject::SetCaretAtPoint(qint32 X, qint32 Y, bool Extend)
{
    if (!IsInternalEditorOpen())
        return;
    const TEditorLayout L = LayoutEditor();
    // A caret placed by the pointer means the user works inside the text:
    // from now on the arrows move the caret instead of leaving the cell.
    fStartEditor = false;
    // The point comes in shifted by the text origin, so the origin is taken off before
    // hit-testing.
    MoveCaret(PixelToChar(L, QPoint(X, Y) - fTextOrigin), Extend, true);
}

void TGridObject::SelectAllEditorText()
{
    if (!IsInternalEditorOpen())
        return;
    SyncEditor();
    fEditor.SelectAll();
    RememberCaretColumn();
    ScrollCaretIntoView();
    InvalidateRect(EditorRect());
}

// With the internal editor open, only its selected text is copied, and nothing when there is no
// selection. With an external editor open nothing is copied. With the editor closed, the cell
// selection goes.
void TGridObject::CopyToClipboard()
{
    TMyClipboard& Clipboard = TMyClipboard::Instance();
    if (IsInternalEditorOpen()) {
        SyncEditor();
        if (fEditor.HasSelection())
            Clipboard.SetAsWideText(fEditor.SelectedText());
        return;
    }
    if (fEditorMode)
        return;
    CopySelectionToClipboard(*this, Clipboard);
}

void TGridObject::BeforePaste()
{
    if (fGridControl)
        fGridControl->BeforePaste();
}

void TGridObject::AfterPaste()
{
    if (fGridControl)
        fGridControl->AfterPaste();
}

void TGridObject::PasteFromClipboard(bool PasteValues)
{
    BeforePaste();
    // AfterPaste runs on every return and on a throw, matching the BeforePaste above.
    struct TAfter {
        TGridObject& G;
        ~TAfter() { G.AfterPaste(); }
    } After { *this };
    const QString Text = TMyClipboard::Instance().AsWideText();
    if (IsInternalEditorOpen()) {
        // While the editor is open, esPasteText is set only for the insertion.
        const TEditStateScope Pasting(*this, esPasteText);
        InsertText(EditorPasteText(Text));
        return;
    }
    if (fEditorMode)
        return;
    PasteIntoSelection(*this, TMyClipboard::Instance(), PasteValues);
}

// Nothing happens while read-only or editing. Cells are collected before any is deleted, so the
// deletions cannot disturb the walk. The result is false when no cell could be cleared.
bool TGridObject::ClearSelection()
{
    if (fReadOnly || fEditorMode)
        return false;
    // The cells are found in the list, not by walking the positions: a
    // whole selected column of a million rows holds only its few cells.
    std::vector<TCell*> Targets;
    std::unordered_set<const TCell*> Seen;
    for (int I = 0; I < fSelection->Count(); ++I) {
        const TGridRegion R = fSelection->Items(I)->Coord().Normalized();
        int Index = 0;
        // The walk starts at the range's first column and row and stops at the first cell below
        // its last row. Cells outside the columns are skipped.
        fCells->Find(R.FirstCol, R.FirstRow, Index);
        for (; Index < fCells->Count(); ++Index) {
            TCell* Cell = fCells->Items(Index);
            const TGridRegion& C = Cell->RegionCoord();
            if (C.FirstRow > R.LastRow)
                break;
            if (C.FirstCol < R.FirstCol || C.FirstCol > R.LastCol)
                continue;
            // A cell inside overlapping ranges is taken only once.
            if (!Seen.insert(Cell).second)
                continue;
            // An empty state is passed, so only the grid, heads and cell can refuse.
            if (!CanEdit(C.FirstCol, C.FirstRow, TCellStates(), fColHeads->FindHead(C.FirstCol),
                    fRowHeads->FindHead(C.FirstRow), Cell))
                continue;
            Targets.push_back(Cell);
        }
    }
    if (Targets.empty())
        return false;
    std::unique_ptr<TUndoGroup> Group;
    // No record is made while undo is off or an undo is running. When one is made, a single group
    // holds every cleared cell, so one Ctrl+Z brings them all back.
    if (fUndoEnabled && !fEditState.Contains(esUndo))
        Group = std::make_unique<TUndoGroup>(this);
    {
        TCollectionUpdate Update(*fCells);
        for (TCell* Cell : Targets) {
            // The region is copied because the cell is deleted before the cell is repainted.
            const TGridRegion C = Cell->RegionCoord();
            if (Group) {
                // The record keeps a detached copy; the cell itself leaves
                // through the list, which unlinks whatever refers to it.
                auto Copy = std::make_unique<TCell>(this);
                Copy->Assign(*Cell);
                Group->Add(std::make_unique<TUndoCell>(this, std::move(Copy)));
            }
            delete Cell;
            InvalidateCell(C.FirstCol, C.FirstRow);
        }
    }
    if (Group)
        fUndoList->AddItem(std::move(Group));
    return true;
}

bool TGridObject::IsContentAfter(qint32 ARow, qint32 ACol1, qint32 ACol2) const
{
    // The list runs in place order: the cells below the row are its tail.
    int Index = 0;
    // The walk starts at the first cell of the row after ARow.
    fCells->Find(0, ARow + 1, Index);
    for (; Index < fCells->Count(); ++Index) {
        const TCell* Cell = fCells->Items(Index);
        const qint32 Col = Cell->RegionCoord().FirstCol;
        if (Cell->RegionCoord().FirstRow > ARow && Col >= ACol1 && Col <= ACol2
            && !Cell->Content().isEmpty())
            return true;
    }
    return false;
}

// A null info does nothing. The value is set first, and font, alignment and back colour go only to
// a cell found after that.
void TGridObject::SetCellInfo(qint32 ACol, qint32 ARow, const TDrawCellInfo* ACellInfo)
{
    if (!ACellInfo)
        return;
    SetCellValue(ACol, ARow, ACellInfo->FullText);
    if (TCell* Cell = fCells->FindCell(ACol, ARow)) {
        Cell->SetFont(ACellInfo->Font());
        Cell->SetAlignment(FlagsToAlignment(ACellInfo->Flags));
        Cell->SetBackColor(ACellInfo->CellColor);
    }
    InvalidateCell(ACol, ARow);
}
