// The keyboard: the key table with the editor open and closed, navigation
// with its scrolling, and typed characters.
#include "grid/GridObject.h"
#include "grid/GridWindow.h"
#include "grid/Undo.h"

#include <algorithm>

using namespace GridKey;

namespace {

// Tab is not a movement key; it has its own path.
bool IsMovementKey(int Key)
{
    return Key == vkUp || Key == vkDown || Key == vkLeft || Key == vkRight || Key == vkPrior
        || Key == vkNext || Key == vkHome || Key == vkEnd;
}

// Any other key, vkDown included, maps to gcekDown. Callers pass only movement keys.
TGridCellExitKey ExitKeyOf(int Key)
{
    switch (Key) {
    case vkPrior: return gcekPageUp;
    case vkNext: return gcekPageDown;
    case vkHome: return gcekHome;
    case vkEnd: return gcekEnd;
    case vkLeft: return gcekLeft;
    case vkRight: return gcekRight;
    case vkUp: return gcekUp;
    default: return gcekDown;
    }
}

// Characters that never type: they are commands or nothing.
bool IsControlChar(char16_t C) { return C < 0x20 || C == 0x7F; }

}

void TGridObject::OpenDropList(TGridCell Cell) { DropDown(Cell); }

// A drop list of any button style counts.
bool TGridObject::DropListTakesKey(TGridCell Cell)
{
    TDrawCellInfo Info;
    GetCellInfo(Cell.Col, Cell.Row, CellState(Cell.Col, Cell.Row), Info);
    return Info.DropList != nullptr;
}

// Every key clears fTabStop, so only the Tab path that runs past the last cell can set it. The
// shift state is kept for KeyPress. With the internal editor open it takes every key; otherwise
// grid commands come before navigation.
bool TGridObject::KeyDown(int& Key, TShiftState Shift)
{
    if (fGridState == gsFocusing)
        fGridState = gsNormal;
    fKeyboardState = Shift;
    fTabStop = false;
    if (Key == vkConsumed)
        return true;
    if (IsInternalEditorOpen())
        return EditorKeyDown(Key, Shift);
    if (CommandKeyDown(Key, Shift))
        return true;
    return Navigate(Key, Shift);
}

bool TGridObject::EditorKeyDown(int& Key, TShiftState Shift)
{
    // The sync comes first, so keys act on the current outside text.
    SyncEditor();
    if (IsMovementKey(Key))
        return EditorCaretKeyDown(Key, Shift);
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool Extend = Shift.Contains(ssShift);
    const bool Alt = Shift.Contains(ssAlt);
    switch (Key) {
    case vkBack: DeleteInEditor(true); return true;
    case vkReturn:
        // Alt+Return puts a line break into the text. Plain Return writes the text and closes the
        // editor.
        if (Alt)
            InsertText(QStringLiteral("\r\n"));
        else
            HideEditor();
        return true;
    case vkEscape: CancelEditor(); return true;
    case vkTab:
        // Tab finishes the entry as it would move without the editor.
        if (Alt || Ctrl)
            return false;
        return LeaveEditor(Key, Shift);
    // Ctrl+Insert copies and Shift+Insert pastes, with Alt asking for values. Plain Insert is not
    // taken.
    case vkInsert:
        if (Ctrl)
            CopyToClipboard();
        else if (Extend)
            PasteFromClipboard(Alt);
        return Ctrl || Extend;
    case vkDelete:
        // Shift+Delete copies first and then deletes. Without a selection it deletes the character
        // after the caret.
        if (Extend)
            CopyToClipboard();
        DeleteInEditor(false);
        return true;
    default: break;
    }
    // Any other key is taken only with Ctrl and a letter EditorCtrlKeyDown knows.
    return Ctrl && EditorCtrlKeyDown(Key, Alt);
}

bool TGridObject::EditorCaretKeyDown(int Key, TShiftState Shift)
{
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool Extend = Shift.Contains(ssShift);
    // Keys in CellExitKeys leave an editor that typing opened; an editor
    // opened on purpose keeps them for its caret.
    if (fStartEditor && fCellExitKeys.Contains(ExitKeyOf(Key)))
        return LeaveEditor(Key, Shift);
    // Ctrl with Home or End goes to the ends of the whole text. Alt+Down opens the drop list. The
    // key counts as taken even when no case matches.
    switch (Key) {
    case vkHome:
        MoveCaret(Ctrl ? fEditor.TextStart() : fEditor.LineStart(fEditor.CaretPos()), Extend, true);
        break;
    case vkEnd:
        MoveCaret(Ctrl ? fEditor.TextEnd() : fEditor.LineEnd(fEditor.CaretPos()), Extend, true);
        break;
    case vkLeft: MoveCaret(fEditor.PrevChar(fEditor.CaretPos()), Extend, true); break;
    case vkRight: MoveCaret(fEditor.NextChar(fEditor.CaretPos()), Extend, true); break;
    case vkUp: MoveCaretVertically(-1, Extend); break;
    case vkDown:
        if (Shift.Contains(ssAlt))
            OpenDropList(fEditCell);
        else
            MoveCaretVertically(1, Extend);
        break;
    default: break;
    }
    return true;
}

bool TGridObject::EditorCtrlKeyDown(int Key, bool Alt)
{
    switch (Key) {
    case vkA: SelectAllEditorText(); return true;
    case vkC: CopyToClipboard(); return true;
    case vkV: PasteFromClipboard(Alt); return true;
    // Ctrl+X copies, then deletes only a selection, never a lone character.
    case vkX:
        CopyToClipboard();
        if (fEditor.HasSelection())
            DeleteInEditor(false);
        return true;
    case vkZ:
        // Ctrl+Z works through the undo list even with the editor open.
        if (fUndoEnabled)
            fUndoList->Undo();
        return true;
    default: return false;
    }
}

bool TGridObject::LeaveEditor(int Key, TShiftState Shift)
{
    // The text is written first and the same key then moves from the cell, so an arrow that leaves
    // commits the entry.
    HideEditor();
    return Navigate(Key, Shift);
}

void TGridObject::DeleteInEditor(bool Before)
{
    if (!fCanWrite)
        return;
    const TCharPos Caret = fEditor.Clamp(fEditor.CaretPos());
    // There is nothing to delete when no text is selected and the caret sits where the previous or
    // next character position equals itself.
    const bool Something = fEditor.HasSelection()
        || !((Before ? fEditor.PrevChar(Caret) : fEditor.NextChar(Caret)) == Caret);
    if (!Something)
        return;
    BeginEditStep();
    const QRect Old = EditorRect();
    if (Before)
        fEditor.DeleteBefore();
    else
        fEditor.DeleteAfter();
    // The origin goes back to zero and EditorChanged scrolls the caret back into view from there.
    fTextOrigin = QPoint();
    EditorChanged(Old);
}

bool TGridObject::CommandKeyDown(int& Key, TShiftState Shift)
{
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool ShiftDown = Shift.Contains(ssShift);
    const bool Alt = Shift.Contains(ssAlt);
    switch (Key) {
    // Backspace and vkProcessKey open the editor and empty it as an undoable step. The empty
    // string becomes the external window's text.
    case vkBack:
    case vkProcessKey:
        ShowEditor();
        if (IsInternalEditorOpen())
            ClearEditorAsEditStep(QString());
        return true;
    case vkReturn:
    // Return and F2 open the editor with the cell's text.
    case vkF2: ShowEditor(); return true;
    case vkSpace:
        // A drop list takes the space: it opens or cycles and types nothing.
        if (Ctrl || Alt || !DropListTakesKey(fCurrent))
            return false;
        OpenDropList(fCurrent);
        return true;
    case vkInsert:
        // Ctrl+Shift+Insert is left to others. Plain Insert is taken and does nothing.
        // Shift+Insert pastes only when the grid is not read-only.
        if (Ctrl && ShiftDown)
            return false;
        if (Ctrl)
            CopyToClipboard();
        else if (ShiftDown && !fReadOnly)
            PasteFromClipboard(Alt);
        return true;
    case vkDelete:
        // Shift+Delete copies before clearing, which makes it a cut.
        if (ShiftDown)
            CopyToClipboard();
        ClearSelection();
        return true;
    default: break;
    }
    // From here on only Ctrl with a letter is handled.
    if (!Ctrl)
        return false;
    switch (Key) {
    case vkA: SelectAll(); return true;
    case vkC: CopyToClipboard(); return true;
    case vkV:
        if (!fReadOnly)
            PasteFromClipboard(Alt);
        return true;
    case vkX:
        CopyToClipboard();
        ClearSelection();
        return true;
    case vkZ:
        if (fUndoEnabled)
            fUndoList->Undo();
        return true;
    default: return false;
    }
}

bool TGridObject::Navigate(int Key, TShiftState Shift)
{
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool Alt = Shift.Contains(ssAlt);
    // Escape is swallowed, and Ctrl+Tab or Alt+Tab are given up.
    if (Key == vkEscape)
        return true;
    if (Key == vkTab && (Ctrl || Alt))
        return false;
    if (Key != vkTab && !IsMovementKey(Key))
        return false;
    if (Key == vkDown && Alt && !Ctrl) {
        OpenDropList(fCurrent);
        return true;
    }
    if (Key != vkTab) {
        // Movement keys set the selecting state unless Ctrl is down; Tab leaves the state alone.
        fGridState = Ctrl ? gsNormal : gsSelecting;
        SetNavigationKeyDown(true);
    }
    // Shift extends only a non-empty selection and never with Tab; an extension moves from the
    // anchor instead of the current cell.
    const bool Extending = Shift.Contains(ssShift) && !fSelection->IsEmpty() && Key != vkTab;
    // The selection of whole rows cannot be extended: Shift with a movement key changes
    // nothing there.
    if (Extending && fRowSelect)
        return true;
    const TGridCell From = Extending ? fAnchor : fCurrent;
    // The move starts with the From cell as target and the current scroll position as first cell.
    TNavigationMove Move { From, fFirst };
    if (Ctrl)
        CtrlNavigationTarget(Key, Move);
    else if (!PlainNavigationTarget(Key, Shift.Contains(ssShift), From, Move))
        return false;
    ApplyNavigation(From, Move, Extending);
    return true;
}

// Example: rows 10 to 29 on screen with row 12 hidden give a page of 19. At least 1 is returned,
// so the page keys always move.
qint32 TGridObject::PageRows() const
{
    // A page is the rows shown whole, whether a row below them is cut off or the grid ends.
    const TGridCell Last = GetLastVisible();
    qint32 Page = 0;
    for (qint32 R = TopRow(); R <= Last.Row; ++R)
        Page += GetRowVisible(R) ? 1 : 0;
    return std::max(1, Page);
}

TGridCell TGridObject::FirstVisibleDataCell() const
{
    // The search runs forward from the first non-fixed column and row.
    return { NearestVisible(FixedCols(), 1, true), NearestVisible(FixedRows(), 1, false) };
}

TGridCell TGridObject::LastVisibleDataCell() const
{
    // The search runs backward from the last column and row.
    return { NearestVisible(fArea.LastCol, -1, true), NearestVisible(fArea.LastRow, -1, false) };
}

void TGridObject::CtrlNavigationTarget(int Key, TNavigationMove& Move) const
{
    // With Ctrl the arrows scroll the view and leave the current cell alone.
    switch (Key) {
    // PageUp targets the top visible row. PageDown targets the last visible row, never one above
    // the top.
    case vkPrior: Move.Target.Row = fFirst.Row; break;
    case vkNext: Move.Target.Row = std::max(fFirst.Row, GetLastVisible().Row); break;
    case vkHome:
        // Home scrolls to the first data cell and targets it as well.
        Move.First = FirstVisibleDataCell();
        Move.Target = Move.First;
        break;
    case vkEnd: Move.Target = LastVisibleDataCell(); break;
    case vkLeft: Move.First.Col = StepVisibleCol(fFirst.Col, -1); break;
    case vkUp: Move.First.Row = StepVisibleRow(fFirst.Row, -1); break;
    case vkRight: Move.First.Col = StepVisibleCol(fFirst.Col, 1); break;
    case vkDown: Move.First.Row = StepVisibleRow(fFirst.Row, 1); break;
    default: break;
    }
}

bool TGridObject::PlainNavigationTarget(int Key, bool Back, TGridCell From, TNavigationMove& Move)
{
    switch (Key) {
    case vkTab: return TabTarget(Back, From, Move.Target);
    case vkPrior:
    case vkNext: {
        // PageUp and PageDown move the scroll position and the target by the same number of
        // visible rows.
        const qint32 Page = Key == vkPrior ? -PageRows() : PageRows();
        Move.First.Row = StepVisibleRow(fFirst.Row, Page);
        Move.Target.Row = StepVisibleRow(From.Row, Page);
        break;
    }
    // Home and End change only the column.
    case vkHome: Move.Target.Col = FirstVisibleDataCell().Col; break;
    case vkEnd: Move.Target.Col = LastVisibleDataCell().Col; break;
    case vkLeft:
        // From a hidden column or row the arrow goes to the nearest visible one in its direction
        // instead of stepping past it.
        Move.Target.Col = GetColVisible(From.Col) ? StepVisibleCol(From.Col, -1)
                                                  : NearestVisible(From.Col, -1, true);
        break;
    case vkRight:
        Move.Target.Col = GetColVisible(From.Col) ? StepVisibleCol(From.Col, 1)
                                                  : NearestVisible(From.Col, 1, true);
        break;
    case vkUp:
        Move.Target.Row = GetRowVisible(From.Row) ? StepVisibleRow(From.Row, -1)
                                                  : NearestVisible(From.Row, -1, false);
        break;
    case vkDown:
        Move.Target.Row = GetRowVisible(From.Row) ? StepVisibleRow(From.Row, 1)
                                                  : NearestVisible(From.Row, 1, false);
        break;
    default: break;
    }
    return true;
}

bool TGridObject::TabTarget(bool Back, TGridCell From, TGridCell& Target)
{
    // An unchanged column from StepVisibleCol means none is left in that direction. Tab then goes
    // to the next row, starting at its first column, or its last column going back.
    const qint32 C = StepVisibleCol(From.Col, Back ? -1 : 1);
    if (C != From.Col) {
        Target.Col = C;
        return true;
    }
    const TGridCell FirstCell = FirstVisibleDataCell();
    const TGridCell LastCell = LastVisibleDataCell();
    const qint32 R = StepVisibleRow(From.Row, Back ? -1 : 1);
    if (R != From.Row) {
        Target = { Back ? LastCell.Col : FirstCell.Col, R };
        return true;
    }
    // Past the last cell: the focus may go on to the next control.
    fTabStop = true;
    if (fGridControl && fGridControl->IsTabStop())
        return false;
    Target = Back ? LastCell : FirstCell;
    return true;
}

void TGridObject::ApplyNavigation(TGridCell From, TNavigationMove Move, bool Extending)
{
    TGridCell& Target = Move.Target;
    // Target and scroll position are clamped into the non-fixed area before any scrolling.
    Target.Col = std::clamp(Target.Col, FixedCols(), fArea.LastCol);
    Target.Row = std::clamp(Target.Row, FixedRows(), fArea.LastRow);
    Move.First.Col = std::clamp(Move.First.Col, FixedCols(), fArea.LastCol);
    Move.First.Row = std::clamp(Move.First.Row, FixedRows(), fArea.LastRow);
    // The target is brought fully into view from the new scroll position.
    const TGridCell NewFirst = ScrollToShow(Move.First, Target);
    if (Target != From) {
        if (Extending)
            ExtendSelection(Target.Col, Target.Row);
        else
            FocusCell(Target.Col, Target.Row, true, true);
    }
    if (NewFirst == fFirst)
        return;
    // fKeyDown marks this scroll as coming from the keyboard; KeyUp clears it.
    fKeyDown = true;
    if (fGridControl)
        fGridControl->Update();
    SetFirst(NewFirst.Col, NewFirst.Row);
}

TGridCell TGridObject::ScrollToShow(TGridCell First, TGridCell Target) const
{
    const QRect Client = GetClientRect();
    // Both walks stop after a page, so a jump to the end of a long grid
    // costs what the screen shows, not what lies between.
    auto Axis = [&](qint32 F, qint32 T, bool IsCol) {
        const qint32 Fixed = IsCol ? FixedCols() : FixedRows();
        auto Visible = [&](qint32 I) { return IsCol ? GetColVisible(I) : GetRowVisible(I); };
        auto Size = [&](qint32 I) { return qint64(IsCol ? GetColWidth(I) : GetRowHeight(I)); };
        const qint64 Space = IsCol ? SpaceWidth() : SpaceHeight();
        // A fixed or hidden target keeps the old first index. A target before it becomes the
        // first.
        if (T < Fixed || !Visible(T))
            return F;
        if (T < F)
            return T;
        // Room is the client size less every visible fixed column or row, each with its spacing.
        qint64 Room = IsCol ? Client.width() : Client.height();
        for (qint32 I = 0; I < Fixed; ++I)
            if (Visible(I))
                Room -= Space + Size(I);
        qint64 A = 0;
        // If everything from the old first index to the target fits, the scroll position stays.
        for (qint32 I = F; I <= T; ++I) {
            if (!Visible(I))
                continue;
            A += Space + Size(I);
            if (A > Room)
                break;
            if (I == T)
                return F;
        }
        qint32 Result = T;
        A = 0;
        // Otherwise the walk goes back from the target while the cells still fit, and the target
        // ends on the far edge. Example: room 100 with 30 pixels per cell and target 10 gives 10,
        // 9 and 8 at 30, 60 and 90, then 120 breaks, so 8 becomes the first.
        for (qint32 I = T; I >= F; --I) {
            if (!Visible(I))
                continue;
            A += Space + Size(I);
            if (A > Room)
                break;
            Result = I;
        }
        return Result;
    };
    return { Axis(First.Col, Target.Col, true), Axis(First.Row, Target.Row, false) };
}

bool TGridObject::KeyPress(QChar& Key)
{
    const char16_t C = Key.unicode();
    const TShiftState Ctrl { ssCtrl };
    // Ctrl alone with the internal editor is left to KeyDown; only this exact state is refused.
    if (fInternalEditor && fKeyboardState == Ctrl)
        return false;
    // Alt with a character is a menu's mnemonic; AltGr arrives as Ctrl+Alt
    // and types.
    if (fKeyboardState.Contains(ssAlt) && !fKeyboardState.Contains(ssCtrl))
        return false;
    if (IsControlChar(C))
        return false;
    // A closed editor is opened, and the key is refused if it could not open. The text is emptied
    // as an undoable step, and fStartEditor lets the exit keys leave the editor. The external
    // window receives the character as its whole text.
    if (!fEditorMode) {
        ShowEditor();
        if (!fEditorMode)
            return false;
        ClearEditorAsEditStep(QString(Key));
        fStartEditor = true;
        if (!fInternalEditor)
            return true;
    }
    // In the internal editor the character replaces the selection or goes in at the caret.
    InsertText(QString(Key));
    return true;
}

void TGridObject::ClearEditorAsEditStep(const QString& WindowText)
{
    // A read-only editor keeps its text.
    if (!fCanWrite)
        return;
    // Emptying the text is an edit: the record taken first lets Ctrl+Z
    // bring the old text back.
    BeginEditStep();
    if (fInternalEditor) {
        const QRect Old = EditorRect();
        fEditor.SetText(QString());
        EditorChanged(Old);
    } else if (fGridControl) {
        // The external window is shown again with WindowText as its whole text.
        fGridControl->ShowEditorWindow(
            GetTextRect(fEditCell.Col, fEditCell.Row).adjusted(0, 0, 1, 1), WindowText);
    }
}

bool TGridObject::KeyUp(int Key, TShiftState)
{
    // Releasing a key ends the selecting and focusing states, clears the held modifiers and the
    // keyboard-scroll mark, and repaints the current cell if a navigation key was down.
    if (fGridState == gsSelecting || fGridState == gsFocusing)
        fGridState = gsNormal;
    fKeyboardState = TShiftState();
    fKeyDown = false;
    if (fNavigationKeyDown) {
        SetNavigationKeyDown(false);
        InvalidateCell(fCurrent);
    }
    // Pictures drawn opaque while the key was held get their see-through
    // look back.
    if (fRequestInvalidateTransparent) {
        fRequestInvalidateTransparent = false;
        InvalidateGrid();
    }
    // For the listed keys false is returned. Any other key makes the current cell the active one.
    if (Key == 0 || Key == vkBack || Key == 10 || Key == vkReturn || Key == vkEscape || Key == 127)
        return false;
    fActiveCell = fCurrent;
    return true;
}
