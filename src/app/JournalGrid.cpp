/*
 * Builds the three-column journal grid (row numbers, read-only field labels, values) and guards
 * its editing. Every key, input-method and mouse event runs through Guarded: an exception thrown
 * by a value handler becomes a message for the refusal handler, and the editor is reopened on its
 * cell with the typed text. CommitEditor and DropEditor give commands their own ways to close the
 * editor: one writes, the other discards. After input, KeepOffLabels moves the cursor from a label
 * to its value. The class also serves the column-layout interface, matching heads by ID.
 */
#include "app/JournalGrid.h"

#include "journal/Journal.h"
#include "grid/GridObject.h"
#include "grid/model/Head.h"
#include "platform/db/DbError.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr quint8 kCyrillicCharset = 204;
constexpr TColor clSilver = RGBColor(192, 192, 192);
constexpr TColor clYellow = RGBColor(255, 255, 0);

TGridFont ArialPixels(int pixels)
{
    TGridFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetCharset(kCyrillicCharset);
    font.SetHeight(-pixels);
    return font;
}

// An empty title leaves the head's title as it was, which is how the number column is set up.
void SetUpHead(THead& head, const QString& title, int width, int fontPixels,
    TTextAlignment alignment, TColor background)
{
    head.SetSize(width);
    head.SetFont(ArialPixels(fontPixels));
    head.SetAlignment(alignment);
    head.SetBackColor(background);
    if (!title.isEmpty()) {
        TWideText lines;
        lines.SetWideText(title);
        head.SetTitle(lines);
    }
}

// The name column of both grids: the label of row r's field, for valid rows only, so that
// the grid keeps its own content beyond the field list.
void gcFromParGET(const TJournal& journal, qint32 ARow, QString& Value, bool& Handled)
{
    if (journal.RowLabel(ARow, Value))
        Handled = true;
}

} // namespace

TJournalGrid::TJournalGrid(QWidget* parent)
    : TGridControl(parent)
{
    TGridObject& g = Grid();
    // One fixed column and one title row; two rows give a single data row until SetDataRows sizes
    // the grid from the field list.
    g.SetColCount(3);
    g.SetFixedCols(1);
    g.SetFixedRows(1);
    g.SetRowCount(2);
    g.SetSpaceWidth(1);
    g.SetSpaceHeight(1);
    g.SetSelectionFrame(true);
    g.SetHighlight(true);
    g.SetGridColor(TGridObject::gcFixedSpace, clSilver);
    g.SetGridColor(TGridObject::gcFixedHighlight, RGBColor(206, 225, 244));
    g.SetGridColor(TGridObject::gcEditor, clYellow);
    g.SetAutoHint(true);
    g.SetEnableCalculation(false);
    g.SetFormulaCells(false);
    // These keys can leave a cell while its editor is open. keyPressEvent runs them under Guarded,
    // so a value refused on the way out is reported, not lost.
    g.SetCellExitKeys({ gcekUp, gcekDown, gcekPageUp, gcekPageDown });
    g.SetUseTheme(false);

    SetUpHead(*g.Cols().GetHead(jcNumber), QString(), 18, 11, { afTop, afRight, afNoPrefix },
        clBtnFace);
    SetUpHead(*g.Cols().GetHead(jcName), QStringLiteral("Поле"), 300, 12,
        { afTop, afLeft, afNoPrefix }, RGBColor(250, 252, 205));
    SetUpHead(*g.Cols().GetHead(jcValue), QStringLiteral("Значение"), 300, 12,
        { afTop, afLeft, afNoPrefix }, RGBColor(201, 248, 252));
    g.Cols().FindHead(jcName)->SetReadOnly(true);
    // The user comes to the grid for the values; Enter or typing goes there, not into a label.
    g.FocusCell(jcValue, g.FixedRows(), false, true);
}

void TJournalGrid::ShowFieldLabels(const TJournal& journal)
{
    Grid().Cols().FindHead(jcName)->OnGetEditText
        = [&journal](TPersistent*, qint32, qint32 ARow, TCellStates, THead*, THead*,
              QString& Value, bool& Handled) { gcFromParGET(journal, ARow, Value, Handled); };
}

void TJournalGrid::SetDataRows(int aliasedCount)
{
    TGridObject& g = Grid();
    g.SetRowCount(TJournal::GridRowCount(g.FixedRows(), aliasedCount));
}

void TJournalGrid::OpenEditor()
{
    // The grid loads its editor with the editor's state, so the value column's handler gives
    // the value as it is edited (2.123456), not as it is displayed (2.1235).
    Grid().ShowEditor();
}

bool TJournalGrid::CommitEditor()
{
    TGridObject& g = Grid();
    // Having no editor counts as success, so callers may commit before every command without
    // checking first.
    if (!g.EditorMode())
        return true;
    // The cell and the text are taken before HideEditor, because a refused write may leave the
    // editor closed, and ReopenEditor needs both to restore it.
    const TGridCell cell = g.EditCell();
    const QString text = g.EditorText().GetWideText();
    try {
        // The grid writes a changed text through the value column's handler; an unchanged
        // one is not written at all.
        g.HideEditor();
    } catch (const EDatabaseError& e) {
        ReopenEditor(cell, text);
        ReportRefusal(e.Message());
        return false;
    } catch (const std::exception& e) {
        ReopenEditor(cell, text);
        // A std::exception carries only what(), which is converted from the local 8-bit encoding
        // for the message.
        ReportRefusal(QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

void TJournalGrid::DropEditor()
{
    TGridObject& g = Grid();
    if (!g.EditorMode())
        return;
    // As for Escape: while the grid is read-only, closing the editor writes nothing.
    const bool readOnly = g.ReadOnly();
    // Read-only is set only for the duration of the close and then restored to its earlier value.
    // Database refusals are swallowed because the text is being discarded anyway.
    g.SetReadOnly(true);
    try {
        g.HideEditor();
    } catch (const EDatabaseError&) {
    }
    g.SetReadOnly(readOnly);
}

void TJournalGrid::ReopenEditor(TGridCell cell, const QString& text)
{
    TGridObject& g = Grid();
    // If the grid kept the editor open through the refusal, the typed text is still in it and
    // nothing needs restoring.
    if (g.EditorMode())
        return;
    // Focus moves back only when the refused close let the cursor leave. For example, Down from
    // row 3 moved it to row 4, so the cursor returns to row 3.
    if (g.Current().Col != cell.Col || g.Current().Row != cell.Row)
        g.FocusCell(cell.Col, cell.Row, true, true);
    OpenEditor();
    // OpenEditor may not open an editor, for instance on a cell that cannot be edited; the text is
    // set only when one is open.
    if (g.EditorMode())
        g.EditorText().SetWideText(text);
    g.InvalidateCell(cell);
}

void TJournalGrid::ReportRefusal(const QString& message)
{
    if (fOnRefused)
        fOnRefused(message);
}

void TJournalGrid::Guarded(const std::function<void()>& input)
{
    TGridObject& g = Grid();
    // These are captured before the event runs, because the grid's own handling may close the
    // editor and lose its text.
    const bool editing = g.EditorMode();
    const TGridCell cell = g.EditCell();
    const QString text = editing ? g.EditorText().GetWideText() : QString();
    try {
        input();
        // This fires after every guarded event that leaves the editor modified, so the record can
        // enter edit mode while the user is still typing.
        if (g.EditorModified() && OnEditorEdited)
            OnEditorEdited();
    } catch (const EDatabaseError& e) {
        // Only an editor that was open before the event is brought back; an event that began
        // without one has no typed text to restore.
        if (editing)
            ReopenEditor(cell, text);
        ReportRefusal(e.Message());
    } catch (const std::exception& e) {
        if (editing)
            ReopenEditor(cell, text);
        ReportRefusal(QString::fromLocal8Bit(e.what()));
    }
}

bool TJournalGrid::CanWrite(qint32 col, qint32 row) const
{
    // Both the grid's own rule and the row hook must allow the write; when CanWriteRow is unset,
    // only the grid's rule applies.
    return Grid().CanEdit(col, row) && (!CanWriteRow || CanWriteRow(row));
}

bool TJournalGrid::RefusesTyping(const QKeyEvent& event) const
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Ctrl with Alt is AltGr, which types; either alone is a command.
    if (event.text().isEmpty() || !event.text().at(0).isPrint() || ctrl != alt)
        return false;
    const TGridObject& g = Grid();
    // The cell checked is the one that would receive the key: the editor's cell when it is open,
    // otherwise the current cell.
    const TGridCell cell = g.EditorMode() ? g.EditCell() : g.Current();
    return !CanWrite(cell.Col, cell.Row);
}

void TJournalGrid::RefuseKey()
{
    if (OnKeyRefused)
        OnKeyRefused();
    else
        QApplication::beep();
}

void TJournalGrid::SelectValues()
{
    TGridObject& g = Grid();
    g.FocusCell(jcValue, g.FixedRows(), true, true);
    g.ExtendSelection(jcValue, g.RowCount() - 1);
}

void TJournalGrid::KeepOffLabels()
{
    TGridObject& g = Grid();
    if (g.EditorMode() || g.Current().Col != jcName)
        return;
    const bool single = g.Selection().IsSingleRegion() && g.Selection().Last()->Count() == 1;
    g.FocusCell(jcValue, g.Current().Row, true, single);
}

void TJournalGrid::keyPressEvent(QKeyEvent* event)
{
    // Everything of the whole record is its values; the labels are no place to type into.
    if (!Grid().EditorMode() && event->matches(QKeySequence::SelectAll)) {
        SelectValues();
        event->accept();
        return;
    }
    // A refused key is consumed here, so the grid never opens an editor for it.
    if (RefusesTyping(*event)) {
        RefuseKey();
        event->accept();
        return;
    }
    Guarded([&] { TGridControl::keyPressEvent(event); });
    KeepOffLabels();
}

void TJournalGrid::inputMethodEvent(QInputMethodEvent* event)
{
    Guarded([&] { TGridControl::inputMethodEvent(event); });
}

void TJournalGrid::mousePressEvent(QMouseEvent* event)
{
    Guarded([&] { TGridControl::mousePressEvent(event); });
    KeepOffLabels();
}

void TJournalGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    Guarded([&] { TGridControl::mouseDoubleClickEvent(event); });
    KeepOffLabels();
}

void TJournalGrid::mouseReleaseEvent(QMouseEvent* event)
{
    Guarded([&] { TGridControl::mouseReleaseEvent(event); });
    KeepOffLabels();
}

int TJournalGrid::ColumnHeadCount() const { return Grid().Cols().Count(); }

TColumnHeadState TJournalGrid::ColumnHead(int index) const
{
    const THead* head = Grid().Cols().Items(index);
    return TColumnHeadState { head->Size(), head->Visible(), head->ID(), int32_t(head->Cell()) };
}

bool TJournalGrid::SetColumnHead(const TColumnHeadState& state)
{
    THeadList& heads = Grid().Cols();
    // Heads are found by ID, not by position, so a stored layout still applies after the columns
    // are reordered. The method returns false when no head has that ID.
    for (int i = 0; i < heads.Count(); ++i) {
        THead* head = heads.Items(i);
        if (head->ID() != state.ID)
            continue;
        head->SetSize(state.Size);
        head->SetVisible(state.Visible);
        // A number beyond the grid's columns would leave the head where no column shows it.
        if (state.Cell >= 0 && state.Cell < Grid().ColCount())
            head->SetCell(state.Cell);
        return true;
    }
    return false;
}

void TJournalGrid::BeginColumnHeadsUpdate() { Grid().Cols().BeginUpdate(); }

void TJournalGrid::EndColumnHeadsUpdate() { Grid().Cols().EndUpdate(); }
