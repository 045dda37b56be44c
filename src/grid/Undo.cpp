/*
 * Undo records for a grid, and the list that holds them. Each record captures what a command
 * overwrote when it is made. TUndoList::Undo takes the newest record off the list, tells the grid
 * it is leaving, and runs it through TGridObjectUndo::Undo, which puts esUndo around the
 * subclass's DoUndo. The list keeps a bound on its record count and on the records' estimated
 * bytes, dropping the oldest first.
 */
#include "grid/Undo.h"

#include "grid/CalculationPause.h"
#include "grid/GridObject.h"
#include "grid/model/TextFlags.h"

#include <algorithm>
#include <exception>

TGridObjectUndo::TGridObjectUndo(TGridObject* AGridObject)
    : fGridObject(AGridObject)
{
    // A record always refers to a grid, and GridObject() dereferences it unchecked.
    if (!AGridObject)
        throw EInvalidArgument();
}

void TGridObjectUndo::Undo()
{
    TGridObject& G = *fGridObject;
    // The destructor removes the flag even when DoUndo throws. Group members run DoUndo directly,
    // so a group sets the flag only once.
    struct TUndoState {
        TGridObject& G;
        explicit TUndoState(TGridObject& G)
            : G(G)
        {
            TEditStates S = G.EditState();
            S.Include(esUndo);
            G.SetEditState(S);
        }
        ~TUndoState()
        {
            TEditStates S = G.EditState();
            S.Exclude(esUndo);
            G.SetEditState(S);
        }
    } State(G);
    DoUndo();
}

// The base record keeps nothing; TUndoPaste overrides this to store cells.
void TGridObjectUndo::Store(qint32, qint32, const TDrawCellInfo*) { }

TUndoEdit::TUndoEdit(TGridObject* AGridObject, qint32 ACol, qint32 ARow)
    : TGridObjectUndo(AGridObject)
    , fCol(ACol)
    , fRow(ARow)
{
    TGridObject& G = GridObject();
    // Only an editor open on this same cell counts. Its live text, caret and start position are
    // saved in place of the cell's stored text.
    if (G.EditorMode() && G.EditCell() == TGridCell { ACol, ARow }) {
        fEditorMode = true;
        fSavedText = G.Editor().Text();
        fCaretPos = G.Editor().CaretPos();
        fStartPos = G.Editor().StartPos();
    } else {
        // The text as an editor would load it: a formula's own text, not its
        // value, so that undoing brings the formula back.
        fSavedText = G.GetCellText(ACol, ARow, TCellStates { csEditor });
    }
    // A record made during a paste labels its context as a paste.
    fPasteText = G.EditState().Contains(esPasteText);
}

QString TUndoEdit::GetContext() const
{
    TGridObject& G = GridObject();
    const QString Name = G.GetCellName(fCol, fRow);
    if (fPasteText)
        return QStringLiteral("вставку в %1").arg(Name);
    QString Text = G.GetCellText(fCol, fRow, TCellStates());
    // A 40-character text becomes its first 27 characters plus three dots, 30 in all.
    if (Text.size() > 30)
        Text = Text.left(27) + QStringLiteral("...");
    return QStringLiteral("ввод '%1' в ячейку %2").arg(Text, Name);
}

void TUndoEdit::DoUndo()
{
    TGridObject& G = GridObject();
    // The entry was already written to the cell, so the saved text becomes the cell's value again.
    if (!fEditorMode) {
        G.HideEditor();
        G.SetCellValue(fCol, fRow, fSavedText);
        G.FocusAndShowCell(fCol, fRow);
        return;
    }
    // Taken inside the editor: the editor opens on the cell again and gets
    // the text back, so the user continues where the step began.
    if (!G.EditorMode() || G.EditCell() != TGridCell { fCol, fRow }) {
        G.HideEditor();
        G.FocusAndShowCell(fCol, fRow);
        // Marks the list, so that TUndoList::Undo may close the editor this undo reopened.
        if (UndoList())
            UndoList()->SetStartEditor();
        G.ShowEditor();
    }
    G.SetEditorState(fSavedText, fCaretPos, fStartPos);
}

TUndoCell::TUndoCell(TGridObject* AGridObject, std::unique_ptr<TCellObject> ACellObject)
    : TGridObjectUndo(AGridObject)
    , fCellObject(std::move(ACellObject))
{
}

TUndoCell::~TUndoCell() = default;

qint64 TUndoCell::MemorySize() const
{
    // The estimate is 256 bytes plus two per character, so a 100-character text counts 456.
    return 256 + (fCellObject ? 2 * fCellObject->GetText().size() : 0);
}

namespace {

// Where a cleared object stood: a cell by its coordinates, anything else by
// its number.
TGridCell PlaceOf(const TCellObject& O, qint32 Cols)
{
    if (const auto* Cell = dynamic_cast<const TCell*>(&O))
        return { Cell->RegionCoord().FirstCol, Cell->RegionCoord().FirstRow };
    // A number is split by the column count: 25 in a 10-column grid gives column 5, row 2.
    return { qint32(O.Cell() % Cols), qint32(O.Cell() / Cols) };
}

}

QString TUndoCell::GetContext() const
{
    if (!fCellObject)
        return QStringLiteral("?");
    const TGridCell At = PlaceOf(*fCellObject, GridObject().ColCount());
    return QStringLiteral("Очистить содержимое ") + GridObject().GetCellName(At.Col, At.Row);
}

void TUndoCell::DoUndo()
{
    if (!fCellObject)
        return;
    TGridObject& G = GridObject();
    const bool Calc = G.EnableCalculation();
    // Calculation stays off while the properties are written back. The guard returns it to its
    // prior setting even when a write throws.
    G.SetEnableCalculation(false);
    struct TRestore {
        TGridObject& G;
        bool Calc;
        ~TRestore() { G.SetEnableCalculation(Calc); }
    } Restore { G, Calc };
    const TGridCell At = PlaceOf(*fCellObject, G.ColCount());
    {
        TCollectionUpdate Update(G.Cells());
        // The content and look come back; the new object keeps the place
        // the list gave it.
        if (TCell* Cell = G.Cells().GetCell(At.Col, At.Row)) {
            const TCellObject& O = *fCellObject;
            Cell->SetText(O.GetText());
            Cell->SetFont(O.Font());
            Cell->SetAlignment(O.Alignment());
            Cell->SetBackColor(O.BackColor());
            Cell->SetReadOnly(O.ReadOnly());
            Cell->SetDropList(O.DropList());
            // Format and precision exist only on a TCell.
            if (const auto* Old = dynamic_cast<const TCell*>(&O)) {
                Cell->SetCellFormat(Old->CellFormat());
                Cell->SetPrecision(Old->Precision());
            }
        }
    }
    // Once used, the record is empty, and a second DoUndo returns at the null check.
    fCellObject.reset();
    G.Cells().Sort();
    G.InvalidateCell(At);
    G.FocusAndShowCell(At.Col, At.Row);
}

qint64 TUndoGroup::MemorySize() const
{
    qint64 Total = 64;
    for (const auto& I : fItems)
        Total += I->MemorySize();
    return Total;
}

QString TUndoGroup::GetContext() const
{
    // The newest member's label stands for the whole group.
    return fItems.empty() ? QString() : fItems.back()->Context();
}

void TUndoGroup::DoUndo()
{
    // Each step is taken even when one before it fails; the first failure
    // is reported once all have run.
    std::exception_ptr Failure;
    // Runs newest first, the reverse of the order in which the steps were recorded.
    for (auto It = fItems.rbegin(); It != fItems.rend(); ++It) {
        try {
            (*It)->DoUndo();
        } catch (...) {
            if (!Failure)
                Failure = std::current_exception();
        }
    }
    // The members are dropped even after a failure, so they cannot run twice.
    fItems.clear();
    if (Failure)
        std::rethrow_exception(Failure);
}

void TUndoPaste::Store(qint32 ACol, qint32 ARow, const TDrawCellInfo* ACellInfo)
{
    auto Info = std::make_unique<TDrawCellInfo>();
    if (ACellInfo) {
        Info->Assign(*ACellInfo);
    } else {
        TGridObject& G = GridObject();
        const TEditStates Saved = G.EditState();
        TEditStates Copying = Saved;
        // Without given info, the grid's own info is read with esCopyRegion set for that one call
        // only.
        Copying.Include(esCopyRegion);
        G.SetEditState(Copying);
        G.GetCellInfo(ACol, ARow, TCellStates(), *Info);
        G.SetEditState(Saved);
    }
    Info->SetPosition(ACol, ARow);
    const TGridRegion Cell = TGridRegion::Cell(ACol, ARow);
    // The region grows to the bounding box. Storing (2,3) and then (5,1) gives columns 2 to 5 and
    // rows 1 to 3.
    fRegion = fList.empty() ? Cell
                            : TGridRegion { std::min(fRegion.FirstCol, ACol),
                                  std::min(fRegion.FirstRow, ARow), std::max(fRegion.LastCol, ACol),
                                  std::max(fRegion.LastRow, ARow) };
    // The estimate is the struct, plus four bytes per character of text, plus 64 bytes.
    fMemory += qint64(sizeof(TDrawCellInfo)) + 4 * Info->FullText.size() + 64;
    fList.push_back(std::move(Info));
}

QString TUndoPaste::GetContext() const
{
    return QStringLiteral("вставку в %1").arg(GridObject().GetRegionName(fRegion));
}

void TUndoPaste::DoUndo()
{
    TGridObject& G = GridObject();
    G.HideEditor();
    // Calculation is paused for as long as Pause lives, across all the writes below.
    const TCalculationPause Pause(G);
    // Runs newest first. When a cell was stored twice, its first record, the text from before the
    // paste, is written last and stays.
    for (auto It = fList.rbegin(); It != fList.rend(); ++It) {
        const TDrawCellInfo& Info = **It;
        G.SetCellValue(Info.Col(), Info.Row(), Info.FullText);
        // The look comes back only where a cell object exists once the value is written.
        if (TCell* Cell = G.Cells().FindCell(Info.Col(), Info.Row())) {
            Cell->SetFont(Info.Font());
            Cell->SetAlignment(FlagsToAlignment(Info.Flags));
            Cell->SetBackColor(Info.CellColor);
        }
    }
    fList.clear();
    G.InvalidateRegion(fRegion);
    G.FocusAndShowCell(fRegion.FirstCol, fRegion.FirstRow);
}

TUndoDragRegion::TUndoDragRegion(
    TGridObject* AGridObject, const TGridRegion& ASource, const TGridRegion& ADest)
    : TGridObjectUndo(AGridObject)
    , fSourceRegion(ASource)
    , fDestRegion(ADest)
{
}

void TUndoDragRegion::StoreCell(std::unique_ptr<TDrawCellInfo> Info, bool HadObject)
{
    if (!Info)
        return;
    fMemory += qint64(sizeof(TDrawCellInfo)) + 4 * Info->FullText.size() + 64;
    fList.push_back({ std::move(Info), HadObject });
}

void TUndoDragRegion::DoUndo()
{
    TGridObject& G = GridObject();
    G.HideEditor();
    const TCalculationPause Pause(G);
    // The block goes back before the covered cells are placed, so the move cannot carry those
    // cells off.
    G.MoveRegion(fDestRegion, fSourceRegion);
    // The cells the block covered come back, except where the block itself
    // has just returned.
    for (const TStored& S : fList) {
        const TDrawCellInfo& Info = *S.Info;
        if (fSourceRegion.Contains(Info.Col(), Info.Row()))
            continue;
        G.PlaceCellRecord(Info.Col(), Info.Row(), Info, S.HadObject);
    }
    fList.clear();
    G.InvalidateRegion(fSourceRegion);
    G.InvalidateRegion(fDestRegion);
    G.FocusAndShowCell(fSourceRegion.FirstCol, fSourceRegion.FirstRow);
}

TUndoList::TUndoList(TGridObject* AGridObject)
    : fGridObject(AGridObject)
{
}

TUndoList::~TUndoList() { Clear(); }

QString TUndoList::GetContext() const
{
    return fItems.empty() ? QString() : fItems.back()->Context();
}

TGridObjectUndo* TUndoList::AddItem(std::unique_ptr<TGridObjectUndo> Item)
{
    if (!Item)
        return nullptr;
    // The back-pointer lets a record reach its list, as TUndoEdit does to mark that it opened the
    // editor.
    Item->fUndoList = this;
    fItems.push_back(std::move(Item));
    Trim();
    // Trim removes only from the front and never the last record, so the new record is still at
    // the back.
    return fItems.back().get();
}

void TUndoList::Trim()
{
    // The count bound comes first: a 1025th record pushes out the oldest.
    while (int(fItems.size()) > UndoCount) {
        fGridObject->UndoRecordLeaving(fItems.front().get());
        fItems.pop_front();
    }
    qint64 Total = MemorySize();
    while (fItems.size() > 1 && Total > MemoryLimit) {
        // The total is reduced for each dropped record rather than summed again.
        Total -= fItems.front()->MemorySize();
        fGridObject->UndoRecordLeaving(fItems.front().get());
        fItems.pop_front();
    }
}

qint64 TUndoList::MemorySize() const
{
    qint64 Total = 0;
    for (const auto& I : fItems)
        Total += I->MemorySize();
    return Total;
}

void TUndoList::Remove(TGridObjectUndo* Item)
{
    auto It = std::find_if(
        fItems.begin(), fItems.end(), [Item](const auto& P) { return P.get() == Item; });
    if (It != fItems.end()) {
        fGridObject->UndoRecordLeaving(Item);
        fItems.erase(It);
    }
}

void TUndoList::Undo()
{
    if (fItems.empty())
        return;
    // The record is off the list before it runs, so it leaves whether or not Undo throws.
    std::unique_ptr<TGridObjectUndo> Item = std::move(fItems.back());
    fItems.pop_back();
    fGridObject->UndoRecordLeaving(Item.get());
    Item->Undo();
    Item.reset();
    TGridObject& G = *fGridObject;
    // After an undo that opened the editor, the editor closes unless the next record is another
    // edit.
    if (G.EditorMode() && fStartEditor
        && (fItems.empty() || !dynamic_cast<TUndoEdit*>(fItems.back().get())))
        G.HideEditor();
}

// Checks what AddItem and Trim keep. The first failure found is written to Fault when one is
// given.
bool TUndoList::CheckConsistency(QString* Fault) const
{
    auto Fail = [&](const QString& Why) {
        if (Fault)
            *Fault = Why;
        return false;
    };
    if (int(fItems.size()) > UndoCount)
        return Fail(QStringLiteral("more than %1 undo records").arg(UndoCount));
    if (fItems.size() > 1 && MemorySize() > MemoryLimit)
        return Fail(QStringLiteral("undo records beyond the memory bound"));
    for (const auto& I : fItems) {
        if (!I)
            return Fail(QStringLiteral("empty undo record"));
        if (&I->GridObject() != fGridObject || I->fUndoList != this)
            return Fail(QStringLiteral("undo record of another list"));
    }
    return true;
}

void TUndoList::Clear()
{
    // Newest first, each record reported to the grid before it is destroyed.
    while (!fItems.empty()) {
        fGridObject->UndoRecordLeaving(fItems.back().get());
        fItems.pop_back();
    }
}
