#include "app/FormView.h"

#include "journal/Journal.h"
#include "app/JournalGrid.h"
#include "journal/RecordPaste.h"
#include "grid/GridObject.h"
#include "grid/Undo.h"
#include "grid/model/Head.h"
#include "text/MyClipboard.h"

#include <QScopedValueRollback>

TFormView::TFormView(TJournal& journal, TJournalGrid& grid, QObject* parent)
    : QObject(parent)
    , fJournal(journal)
    , fGrid(grid)
{
    fGrid.ShowFieldLabels(fJournal);
    THead* values = fGrid.Grid().Cols().FindHead(TJournalGrid::jcValue);
    values->OnGetEditText = [this](TPersistent*, qint32, qint32 ARow, TCellStates AState,
                                THead*, THead*, QString& Value,
                                bool& Handled) { gcFormParValueGET(ARow, AState, Value, Handled); };
    values->OnSetEditText = [this](TPersistent*, qint32, qint32 ARow, TCellStates, THead*,
                                THead*, const QString& Value,
                                bool& Handled) { gcFormParValSET(ARow, Value, Handled); };
    fGrid.OnKeyDown = [this](int key, Qt::KeyboardModifiers modifiers) {
        return gcFormKeyDown(key, modifiers);
    };
    fGrid.CanWriteRow
        = [this](int row) { return fJournal.IsValidRow(row) && fJournal.Query().CanModify(); };
}

void TFormView::gcFormParValueGET(qint32 ARow, TCellStates AState, QString& Value, bool& Handled)
{
    if (AState.Contains(csEditor) ? fJournal.RowEditText(ARow, Value)
                                  : fJournal.RowValue(ARow, Value))
        Handled = true;
}

void TFormView::gcFormParValSET(qint32 ARow, const QString& Value, bool& Handled)
{
    QString stored;
    if (!fJournal.RowEditText(ARow, stored))
        return;
    Handled = true;
    if (Value == stored)
        return;
    // Into an empty journal the write appends the record that is to hold the value: that
    // move is the write's own, and must not take the value for one typed elsewhere.
    const QScopedValueRollback<bool> writing(fWriting, true);
    fJournal.StoreRow(ARow, Value);
}

bool TFormView::gcFormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool paste = (key == Qt::Key_V && (modifiers & Qt::ControlModifier))
        || (key == Qt::Key_Insert && modifiers == Qt::ShiftModifier);
    if (paste)
        return Paste();
    const bool cut = (key == Qt::Key_X && modifiers == Qt::ControlModifier)
        || (key == Qt::Key_Delete && modifiers == Qt::ShiftModifier);
    if (cut && !fGrid.Grid().EditorMode()) {
        Cut();
        return true;
    }
    const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter)
        && !(modifiers & Qt::AltModifier);
    if (enter && fGrid.Grid().EditorMode()) {
        fGrid.CommitEditor();
        return true;
    }
    if ((enter || (key == Qt::Key_F2 && modifiers == Qt::NoModifier))
        && !fGrid.Grid().EditorMode()) {
        fGrid.OpenEditor();
        return true;
    }
    return false;
}

bool TFormView::Paste()
{
    TGridObject& g = fGrid.Grid();
    const bool editing = g.EditorMode();
    const int row = editing ? g.EditCell().Row : g.Current().Row;
    const int column = editing ? g.EditCell().Col : g.Current().Col;
    if (g.ReadOnly() || column != TJournalGrid::jcValue || !fJournal.IsValidRow(row))
        return false;
    const TMyClipboard& clip = TMyClipboard::Instance();
    const QByteArray html = clip.AsHTML();
    const QString text = clip.AsWideText();
    const TPasteBlock block = ReadPasteBlock(html, text);
    // One value goes into an open editor at its caret; so do the lines of a note copied from
    // a text, which are no table for a long text field.
    const bool lines = html.isEmpty() && !text.contains(QLatin1Char('\t'))
        && fJournal.Query().Field(row - 1).IsLongText();
    if (editing && (!block.IsTable() || lines))
        return false;
    std::vector<int> fields;
    for (int r = row; r < g.RowCount() && fJournal.IsValidRow(r); ++r)
        fields.push_back(r - 1);
    TRecordPasteResult result;
    {
        const QScopedValueRollback<bool> writing(fWriting, true);
        result = PasteIntoRecord(fJournal.Query(), fields, block, pdDown);
    }
    if (result.Written) {
        // The paste took the editor's cell too; what was typed there is replaced.
        fGrid.DropEditor();
        ValuesChanged();
    }
    if (!result.Message.isEmpty())
        fGrid.ReportRefusal(result.Message);
    return true;
}

void TFormView::Cut()
{
    TGridObject& g = fGrid.Grid();
    g.CopyToClipboard();
    if (g.ReadOnly())
        return;
    // The values are the record's, not cells the grid keeps, so the grid's own clearing
    // would leave them: each selected field is emptied here.
    const QScopedValueRollback<bool> writing(fWriting, true);
    for (int row = g.FixedRows(); row < g.RowCount(); ++row) {
        QString stored;
        if (g.Selection().IsSelected(TJournalGrid::jcValue, row)
            && fJournal.RowEditText(row, stored) && !stored.isEmpty())
            fJournal.StoreRow(row, QString());
    }
    ValuesChanged();
}

void TFormView::RecordMoved()
{
    // Every command writes an open editor before it moves the record; a move that came
    // without one (the data layer repositioning after a read) must not let the text go into
    // the record now current. It is closed unwritten, and the user sees what it held.
    if (fGrid.Grid().EditorMode() && !fWriting) {
        const QString text = fGrid.Grid().EditorText().GetWideText();
        fGrid.DropEditor();
        fGrid.ReportRefusal(
            QStringLiteral("Текущая запись сменилась, значение «%1» не внесено.").arg(text));
    }
    // Undoing an edit of another record would write the old text into this one.
    if (TUndoList* undo = fGrid.Grid().UndoList())
        undo->Clear();
    fGrid.Grid().InvalidateCol(TJournalGrid::jcValue);
}

void TFormView::ValuesChanged() { fGrid.Grid().InvalidateCol(TJournalGrid::jcValue); }

void TFormView::AliasesApplied(int aliasedCount)
{
    fGrid.SetDataRows(aliasedCount);
    if (TUndoList* undo = fGrid.Grid().UndoList())
        undo->Clear();
    fGrid.Grid().InvalidateGrid();
}

bool TFormView::HandOverEdit() { return fGrid.CommitEditor(); }

void TFormView::DropEdit() { fGrid.DropEditor(); }
