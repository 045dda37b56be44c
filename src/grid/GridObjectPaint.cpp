// How a grid paints itself through its canvas: the walk over the visible
// cells, gaps, cell faces, text, buttons, the selection frame and the
// feedback of sizing and moving.
#include "grid/GridCanvas.h"
#include "grid/GridObject.h"
#include "grid/GridWindow.h"
#include "grid/DropList.h"
#include "grid/model/TextFlags.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Bitwise XNOR of two 24-bit colours: every bit that differs becomes 0 and every bit that matches
// becomes 1. Xnor(C, white) gives C unchanged, and Xnor(C, black) gives the inverse of C. For
// example, Xnor(0xFFFFFF, 0x000000) is 0, so white against a black highlight turns black.
TColor Xnor(TColor C, TColor Other) { return ~(Other ^ C) & 0xFFFFFF; }

// Moves every channel by D, darkening light colours and lightening the rest, so the shade stays
// visible on any base. White 0xFFFFFF with D = 15 has a luminance of 255, which is above 220, so
// it becomes 240 in each channel. Black becomes 15 in each channel.
TColor LightenOrDarken(TColor C, int D)
{
    // The red channel is held in the lowest byte, green in the next and blue in the third.
    const int R = C & 0xFF, G = (C >> 8) & 0xFF, B = (C >> 16) & 0xFF;
    const int Luminance = int(std::lround(0.3 * R + 0.6 * G + 0.1 * B));
    const int Change = Luminance > 220 ? -D : D;
    // Clamping keeps each channel within 0..255 when the shift would run past either end.
    auto Ch = [Change](int V) { return quint8(std::clamp(V + Change, 0, 255)); };
    return RGBColor(Ch(R), Ch(G), Ch(B));
}

// Insets a rectangle by the cell's text margin. Without a margin, a fixed inset of 3 pixels left
// and right and 2 pixels top and bottom is used, so QRect(0, 0, 100, 20) becomes QRect(3, 2, 94,
// 16).
QRect Shrunk(const QRect& R, const TTextMargin* M)
{
    if (M)
        return R.adjusted(M->Left, M->Top, -M->Right, -M->Bottom);
    return R.adjusted(3, 2, -3, -2);
}

// Only the ASCII letters a-z and A-Z count here; accented and other letters return false.
bool IsLatinLetter(QChar C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }

} // namespace

bool TGridObject::SelectionVisible() const
{
    // With no grid control the selection is never shown. With one, it is shown unless
    // fHideSelection is set and the control lacks focus.
    return fGridControl && (!fHideSelection || fGridControl->HasFocus());
}

void TGridObject::SetHotCell(TGridCell Value)
{
    // Setting the same cell again returns early and causes no repaint.
    if (Value == fHotCell)
        return;
    // Both the old and the new hot cell are invalidated, so the old one loses its hot look and the
    // new one gains it.
    InvalidateCell(fHotCell);
    fHotCell = Value;
    InvalidateCell(fHotCell);
}

void TGridObject::FormatValue(TDrawCellInfo& Info) const
{
    // Only numeric, date and time cells are reformatted; every other format keeps its text exactly
    // as stored.
    if (Info.CellFormat != cfmtNumeric && Info.CellFormat != cfmtDate
        && Info.CellFormat != cfmtTime)
        return;
    const QString Text = Info.WideText();
    // Text that is empty or starts with a Latin letter is left as typed and never parsed as a
    // number.
    if (Text.isEmpty() || IsLatinLetter(Text[0]))
        return;
    // A default-constructed QLocale is the application's default locale, so both parsing and
    // output follow it.
    const QLocale Locale;
    bool Ok = false;
    const double V = Locale.toDouble(Text.trimmed(), &Ok);
    // Text that fails to parse, or parses to infinity or NaN, is shown as typed.
    if (!Ok || !std::isfinite(V))
        return;
    QString Shown;
    if (Info.CellFormat == cfmtNumeric) {
        QLocale Plain = Locale;
        Plain.setNumberOptions(QLocale::OmitGroupSeparator);
        // The value is written in fixed notation with Precision decimals and no group separators.
        // In the C locale, 1234.5 with Precision 2 becomes "1234.50".
        Shown = Plain.toString(V, 'f', Info.Precision);
    } else {
        // Dates and times are counted in days from 30 December 1899, the
        // fraction being the time of day.
        const double Days = std::floor(V);
        // Values more than three million days away from the base date are left as typed rather
        // than converted.
        if (std::abs(Days) > 3.0e6)
            return;
        if (Info.CellFormat == cfmtDate) {
            // Only the whole days count for a date: 2.75 floors to 2, which gives 1 January 1900.
            Shown = Locale.toString(QDate(1899, 12, 30).addDays(qint64(Days)), QLocale::ShortFormat);
        } else {
            // The fraction of a day becomes milliseconds, for example 0.5 gives 43200000, which is
            // 12:00. The modulo turns a fraction that rounds up to a full day into midnight.
            // Because Days is the floor, -0.25 has a fraction of 0.75, which gives 18:00.
            const qint64 Ms = std::llround((V - Days) * 86400000.0) % 86400000;
            Shown = Locale.toString(QTime(0, 0).addMSecs(int(Ms)), QLocale::ShortFormat);
        }
    }
    Info.SetWideText(Shown);
}

QRect TGridObject::GetTextRect(qint32 ACol, qint32 ARow, const TTextMargin* AMargin) const
{
    // The rectangle starts as the cell's full region, with its gaps, and loses one gap width on
    // each side.
    QRect R = RegionToRect(TGridRegion::Cell(ACol, ARow));
    R.adjust(SpaceWidth(), SpaceHeight(), -SpaceWidth(), -SpaceHeight());
    // With a selection frame, one pixel is given up at the left and top and two at the right and
    // bottom, so the text clears the frame.
    if (fSelectionFrame)
        R.adjust(1, 1, -2, -2);
    return Shrunk(R, AMargin);
}

// Returns an empty rectangle when the cell has no button. This empty result also tells
// DrawCellFace not to draw one.
QRect TGridObject::GetButtonRect(const TDrawCellInfo& Info, const QRect& TextRect) const
{
    const TCustomDropList* L = Info.DropList;
    if (!L || L->ButtonViewStyle == bvsNone)
        return QRect();
    // A narrow strip is used when the style is bvsImage or earlier in the enumeration, or when
    // there is no caption border and a width is set. Otherwise the button takes the whole text
    // rectangle, grown back by the default 3 and 2 pixel inset.
    const bool Strip = L->ButtonViewStyle <= bvsImage
        || (!L->CaptionBorder() && L->ButtonWidth != 0);
    if (!Strip)
        return TextRect.adjusted(-3, -2, 3, 2);
    // In 3D mode the button is one pixel wider than ButtonWidth.
    const int W = L->ButtonWidth + (fCtl3D ? 1 : 0);
    // A strip that does not fit the text rectangle is not drawn at all.
    if (TextRect.width() < W)
        return QRect();
    // Right alignment is the default. If TextRect runs from 3 to 96 and W is 17, then Left is 97 -
    // 17 = 80.
    int Left = TextRect.right() + 1 - W;
    if (L->ButtonAlignment == baLeft)
        Left = TextRect.left();
    else if (L->ButtonAlignment == baCenter)
        Left = TextRect.left() + (TextRect.width() - W) / 2;
    // The strip keeps one pixel clear above and below inside the text rectangle.
    return QRect(Left, TextRect.top() + 1, W, TextRect.height() - 2);
}

void TGridObject::PaintGrid(IGridCanvas& Canvas, const QRect& ARect)
{
    if (!fGridControl && !fClientOverride)
        return;
    const QRect Client = GetClientRect();
    // The area to paint is ARect if given, else the canvas clip box, else the whole client
    // rectangle. It is always trimmed to the client rectangle.
    QRect Area = ARect.isEmpty() ? Canvas.ClipBox() : ARect;
    Area = Area.isEmpty() ? Client : Area.intersected(Client);
    if (Area.isEmpty())
        return;
    // Every clip and state change in this method is undone by the RestoreState at its end.
    Canvas.SaveState();
    Canvas.IntersectClip(Area);
    const bool Visible = SelectionVisible();
    // fBlack is 0 while the control has focus and the edit highlight colour otherwise.
    // DrawSelectionFrame inverts pixels against it, so the frame looks different when the grid is
    // unfocused.
    fBlack = fGridControl && fGridControl->HasFocus() ? 0 : Canvas.ResolveColor(clEditHighlight());
    const qint32 SW = SpaceWidth();
    const qint32 SH = SpaceHeight();

    // The columns are laid out once; every row reuses them.
    fDrawCols.clear();
    qint64 X = Client.left();
    // The walk starts from -1 and asks NextCol for each following column. It stops at the last
    // column or once a column would start past the area's right edge.
    for (qint32 C = -1;;) {
        C = NextCol(C);
        if (C >= ColCount() || X > Area.right())
            break;
        // Hidden columns get no entry and take up no space.
        if (!GetColVisible(C))
            continue;
        const qint32 W = GetColWidth(C);
        fDrawCols.push_back({ C, qint32(X), W, fColHeads->FindHead(C) });
        // Each column takes its leading gap plus its width, so X ends just after the last gap and
        // body that were laid out.
        X += SW + W;
    }
    qint64 Y = Client.top();
    qint32 LastRow = -1;
    for (qint32 R = -1;;) {
        R = NextRow(R);
        if (R >= RowCount() || Y > Area.bottom())
            break;
        if (!GetRowVisible(R))
            continue;
        // Each row is recorded before it is tested against the area, so Y and LastRow move on even
        // for rows above the area.
        const TDrawStrip Row { R, qint32(Y), GetRowHeight(R), fRowHeads->FindHead(R) };
        Y += SH + Row.Size;
        LastRow = R;
        // Rows that end above the area are skipped. With SH = 1, a row at Y = 0 with height 20
        // spans up to 22, which is at or above Area.top() = 30, so it is not drawn.
        if (Row.Pos + Row.Size + 2 * SH <= Area.top())
            continue;
        for (const TDrawStrip& Col : fDrawCols) {
            // The strip covers the leading gap, the body and one more gap, so a cell whose
            // trailing gap alone falls in the area is still painted.
            const QRect Strip(Col.Pos, Row.Pos, Col.Size + 2 * SW, Row.Size + 2 * SH);
            if (!Strip.intersects(Area))
                continue;
            TCellStates State;
            const bool Fixed = IsFixed(Col.Index, R);
            if (Fixed)
                State.Include(csFixed);
            // In row-select mode no single cell is marked focused. The editor state is set even
            // when the selection is hidden.
            if (!fRowSelect && IsFocused(Col.Index, R)) {
                if (Visible)
                    State.Include(csFocused);
                if (fEditorMode)
                    State.Include(csEditor);
            }
            if (Visible && IsSelected(Col.Index, R))
                State.Include(csSelected);
            // Fixed cells are built with no cell object; only the headers describe them.
            BuildCellInfo(Col.Index, R, State, Col.Head, Row.Head,
                Fixed ? nullptr : fCells->FindCell(Col.Index, R), fDrawInfo);
            // Cells drawn as speed buttons or list buttons lose their focused and selected states,
            // so they are painted as plain faces.
            if (fDrawInfo.DropList
                && (fDrawInfo.DropList->ButtonViewStyle == bvsSpeedButton
                    || fDrawInfo.DropList->ButtonViewStyle == bvsListButton)) {
                State.Exclude(csFocused);
                State.Exclude(csSelected);
            }
            // The gaps are painted before the face, at Col.Pos and Row.Pos. The face then starts
            // one gap width and one gap height further in.
            DrawSpaces(Canvas, Col, Row, Fixed);
            DrawCellFace(Canvas, fDrawInfo,
                QRect(Col.Pos + SW, Row.Pos + SH, Col.Size, Row.Size), State);
        }
    }
    const qint32 LastCol = fDrawCols.empty() ? -1 : fDrawCols.back().Index;
    // fDrawEnd records the column and row that follow the last ones laid out, or 0 on an axis
    // where nothing was laid out.
    fDrawEnd = { LastCol < 0 ? 0 : NextCol(LastCol), LastRow < 0 ? 0 : NextRow(LastRow) };

    // The gaps after the last column and row, and what lies beyond them.
    const qint32 Right = qint32(std::min<qint64>(X, Client.right() + 1));
    const qint32 Bottom = qint32(std::min<qint64>(Y, Client.bottom() + 1));
    Canvas.SetBrush(Canvas.ResolveColor(clFixedSpace()), true);
    // The two FillRects paint the last column's and last row's trailing gaps: a vertical band and
    // a horizontal band in the fixed-space colour.
    Canvas.FillRect(QRect(Right, Client.top(), SW, Bottom - Client.top() + SH));
    Canvas.FillRect(QRect(Client.left(), Bottom, Right - Client.left(), SH));
    // A themed grid shows the platform's background beyond its cells on its
    // own window only: a page drawn elsewhere keeps the plain colour.
    const QRect Beyond[] = { QRect(QPoint(Right + SW, Client.top()), Client.bottomRight()),
        QRect(QPoint(Client.left(), Bottom + SH), QPoint(Right + SW - 1, Client.bottom())) };
    Canvas.SetBrush(Canvas.ResolveColor(clFixedCell()), true);
    // DrawThemeBackground is only tried for a themed grid painting its own window. When that call
    // returns false, the plain fill is used instead.
    for (const QRect& R : Beyond)
        if (!R.isEmpty() && !(fUseTheme && !fClientOverride && Canvas.DrawThemeBackground(R)))
            Canvas.FillRect(R);
    // The editor, the selection frame and the drag feedback are drawn last, so they lie on top of
    // the cells.
    DrawEditor(Canvas);
    if (Visible)
        DrawSelectionFrame(Canvas);
    DrawDragFeedback(Canvas);
    Canvas.RestoreState();
}

void TGridObject::Draw(
    IGridCanvas& Canvas, const QRect& AClientRect, TGridCell AFirstCell, TGridCell& ALastCell)
{
    // fFirst and fClientOverride are swapped for this call and restored on both the normal and the
    // exception path. The grid's own view is unchanged after drawing a page.
    const TGridCell Saved = fFirst;
    const std::optional<QRect> SavedClient = fClientOverride;
    fClientOverride = AClientRect;
    // The first cell is clamped between the fixed cells and the last cell of the area.
    fFirst.Col = std::clamp(AFirstCell.Col, FixedCols(), fArea.LastCol);
    fFirst.Row = std::clamp(AFirstCell.Row, FixedRows(), fArea.LastRow);
    try {
        PaintGrid(Canvas, AClientRect);
        // The next page starts at the first row (column) not drawn whole:
        // one cut off at the edge is drawn again there. When every column
        // fitted, the column stays, so that paging down keeps it.
        const TGridCell Last = GetLastVisible(AClientRect);
        // Walks visible strips from the origin, adding each strip's gap and size. It returns the
        // first strip whose end plus a trailing gap passes the edge, but never one before First.
        // If the strip after Last is reached first, it returns that one. If every strip fits, it
        // returns Count. With origin 0, edge 100, gap 1 and widths of 30, strip 3 reaches 124 and
        // is returned.
        auto WholeEnd = [this](qint32 Last, qint32 First, qint32 Count, qint64 Origin,
                            qint64 Edge, qint32 Space, bool IsCol) {
            qint64 A = Origin;
            for (qint32 I = -1;;) {
                I = IsCol ? NextCol(I) : NextRow(I);
                if (I >= Count)
                    return Count;
                if (!(IsCol ? GetColVisible(I) : GetRowVisible(I)))
                    continue;
                A += Space + (IsCol ? GetColWidth(I) : GetRowHeight(I));
                if (A + Space > Edge)
                    return I >= First ? I : First;
                if (I > Last && I >= First)
                    return I;
            }
        };
        const qint32 NextRowStart = WholeEnd(Last.Row, fFirst.Row, RowCount(), AClientRect.top(),
            qint64(AClientRect.top()) + AClientRect.height(), SpaceHeight(), false);
        const qint32 NextColStart = WholeEnd(Last.Col, fFirst.Col, ColCount(), AClientRect.left(),
            qint64(AClientRect.left()) + AClientRect.width(), SpaceWidth(), true);
        ALastCell.Row = NextRowStart;
        // When every column fitted, NextColStart equals ColCount and the page keeps its first
        // column.
        ALastCell.Col = NextColStart >= ColCount() ? fFirst.Col : NextColStart;
    } catch (...) {
        fFirst = Saved;
        fClientOverride = SavedClient;
        throw;
    }
    fFirst = Saved;
    fClientOverride = SavedClient;
}

void TGridObject::DrawSpaces(IGridCanvas& Canvas, const TDrawStrip& C, const TDrawStrip& R, bool Fixed)
{
    const qint32 SW = SpaceWidth();
    const qint32 SH = SpaceHeight();
    // When both gap sizes are zero or less there is nothing to paint.
    if (SW <= 0 && SH <= 0)
        return;
    const TColor FixedSpace = Canvas.ResolveColor(clFixedSpace());
    const TColor EditSpace = Canvas.ResolveColor(clEditSpace());
    // Cells that are fixed, or that sit in the top row or the left column, take the fixed-space
    // colour on that side. This way the seam next to the fixed area looks like part of it.
    const bool TopEdge = Fixed || R.Index == TopRow();
    const bool LeftEdge = Fixed || C.Index == LeftCol();
    // The corner square takes the fixed colour if either of its sides does.
    Canvas.SetBrush(TopEdge || LeftEdge ? FixedSpace : EditSpace, true);
    Canvas.FillRect(QRect(C.Pos, R.Pos, SW, SH));
    Canvas.SetBrush(TopEdge ? FixedSpace : EditSpace, true);
    Canvas.FillRect(QRect(C.Pos + SW, R.Pos, C.Size, SH));
    Canvas.SetBrush(LeftEdge ? FixedSpace : EditSpace, true);
    Canvas.FillRect(QRect(C.Pos, R.Pos + SH, SW, R.Size));
}

void TGridObject::DrawCellFace(
    IGridCanvas& Canvas, TDrawCellInfo& Info, const QRect& Body, TCellStates AState)
{
    const bool Fixed = AState.Contains(csFixed);
    const bool Selected = AState.Contains(csSelected);
    const bool Focused = AState.Contains(csFocused);
    QRect B = Body;
    // The body less the lines that mark a selected region's edges.
    QRect Fill;
    TColor Brush = Canvas.ResolveColor(Info.BackColor);
    const TColor FontColor = Canvas.ResolveColor(Info.Font().Color());
    if (Fixed) {
        if (fCtl3D) {
            // The dark bevel edge uses the fixed-cell colour when the gaps are 2 pixels or less,
            // and black when they are wider.
            const TColor Dark = std::min(SpaceWidth(), SpaceHeight()) <= 2
                ? Canvas.ResolveColor(clFixedCell())
                : clBlack;
            Canvas.SetBrush(clWhite, true);
            Canvas.FillRect(QRect(B.left(), B.top(), B.width(), 1));
            Canvas.FillRect(QRect(B.left(), B.top(), 1, B.height()));
            Canvas.SetBrush(Dark, true);
            Canvas.FillRect(QRect(B.left(), B.bottom(), B.width(), 1));
            Canvas.FillRect(QRect(B.right(), B.top(), 1, B.height()));
            // The face shrinks by the one-pixel bevel on every side before it is filled.
            B.adjust(1, 1, -1, -1);
        }
        if (Selected && fHighlight)
            Brush = Canvas.ResolveColor(clFixedHighlight());
    } else if (Selected && !Focused) {
        // With a selection frame the region's edge lines are drawn first, and only the rest of the
        // body is filled afterwards.
        if (fSelectionFrame)
            Fill = DrawRegionEdges(Canvas, Info, B);
        // A formula's references keep the cells' own look inside their
        // coloured edges, so what they hold stays readable.
        if (!fFormulaState) {
            // Against a black highlight, a white background becomes black, and Xnor turns black
            // text into white, so the text stays readable.
            Brush = Xnor(Brush, Canvas.ResolveColor(clEditHighlight()));
            if (fCopyState != csNone)
                Brush = LightenOrDarken(Brush, 15);
            Info.Font().SetColor(Xnor(FontColor, Brush));
        }
    } else if (fCopyState != csNone && fStartCopy && fCopySource.Contains(Info.Col(), Info.Row())) {
        // The block being copied stays marked where it came from; the part
        // the copy covers again is told apart by a lighter or darker shade.
        Brush = Xnor(Brush, Canvas.ResolveColor(clEditHighlight()));
        const bool Covered = fCopyIntersectRegion.Contains(Info.Col(), Info.Row());
        // In a stretch copy the cells the copy covers are shaded. Otherwise the source cells
        // outside the copy are shaded.
        if (fCopyState == csCopyStretch ? Covered : !Covered)
            Brush = LightenOrDarken(Brush, 15);
        Info.Font().SetColor(Xnor(FontColor, Brush));
    }
    // The text rectangle is taken from B after any bevel, so fixed cells lose one more pixel on
    // each side in 3D mode.
    const QRect TextRect = Shrunk(B, Info.Margin ? &*Info.Margin : nullptr);
    const bool Saved = Info.DropList && Info.DropList->ButtonViewStyle != bvsNone;
    // The state is saved because the button is cut out of the clip region below, and that cut must
    // not outlive this cell.
    if (Saved) {
        Canvas.SaveState();
        const TCustomDropList& L = *Info.DropList;
        const bool Dragging = fGridState == gsRowSizing || fGridState == gsColSizing
            || fGridState == gsRowExtraction || fGridState == gsColExtraction;
        // While a navigation key is held, only buttons set to be always visible are drawn.
        // Otherwise a button shows on the focused cell and on the hot cell.
        const bool Shown = L.ButtonAlwaysVisible
            || (!fNavigationKeyDown
                && (IsFocused(Info.Col(), Info.Row())
                    || (fHotCell.Col == Info.Col() && fHotCell.Row == Info.Row())));
        const QRect Button = GetButtonRect(Info, TextRect);
        if (Shown && !Dragging && !Button.isEmpty()) {
            DrawCellButton(Canvas, Info, Button);
            // After the button is drawn, its rectangle is cut from the clip, so the background
            // fill and the text below do not paint over it.
            Canvas.ExcludeClip(Button);
        }
    }
    Canvas.SetBrush(Brush, true);
    // A null Fill means no region edges were drawn, so the whole body is filled.
    Canvas.FillRect(Fill.isNull() ? B : Fill);
    // The result of the custom drawing is ignored here; the text is drawn after it anyway, unless
    // the cell is being edited.
    AdvancedDrawCell(Info.Col(), Info.Row(), AState, TextRect, Info, Canvas);
    if (!AState.Contains(csEditor))
        DrawCellText(Canvas, Info, TextRect);
    if (Saved)
        Canvas.RestoreState();
    // Fixed cells and cells without focus get no focus mark.
    if (Fixed || !Focused)
        return;
    if (!fSelectionFrame) {
        Canvas.DrawFocusRect(B.adjusted(1, 1, -1, -1));
    } else if (fSelection->IsMultiRegion()) {
        // With a selection frame, only a multi-region selection marks the focused cell here, using
        // the inverse of the fill colour. A single region relies on DrawSelectionFrame.
        Canvas.SetBrush(~Brush & 0xFFFFFF, true);
        Canvas.FrameRect(B.adjusted(1, 1, -1, -1));
    }
}

QRect TGridObject::DrawRegionEdges(
    IGridCanvas& Canvas, const TDrawCellInfo& Info, const QRect& Body)
{
    const int Index = fSelection->Region(Info.Col(), Info.Row());
    // A cell in no region keeps its whole body for the fill.
    if (Index < 0)
        return Body;
    const TRegion& Region = *fSelection->Items(Index);
    // The region is normalised so that its first row and column are never past its last ones,
    // whatever way it was dragged.
    const TGridRegion R = Region.Coord().Normalized();
    // Adjacent regions would run together as one highlighted block; a line
    // of the cell's own colour along each region's edge keeps them apart.
    // While a formula is composed each region shows its own colour instead,
    // the colour its reference has in the formula.
    Canvas.SetBrush(Canvas.ResolveColor(fFormulaState ? Region.Color() : Info.BackColor), true);
    // A reference's edge is drawn thicker, to be seen from across the sheet.
    const int W = fFormulaState ? 2 : 1;
    // Each edge the cell shares with its region is painted W pixels thick and removed from the
    // returned rectangle. In a one-cell region with W = 1, a 100 by 20 body leaves 98 by 18.
    QRect Rest = Body;
    if (Info.Row() == R.FirstRow) {
        Canvas.FillRect(QRect(Body.left(), Body.top(), Body.width(), W));
        Rest.setTop(Body.top() + W);
    }
    if (Info.Row() == R.LastRow) {
        Canvas.FillRect(QRect(Body.left(), Body.bottom() - W + 1, Body.width(), W));
        Rest.setBottom(Body.bottom() - W);
    }
    if (Info.Col() == R.FirstCol) {
        Canvas.FillRect(QRect(Body.left(), Body.top(), W, Body.height()));
        Rest.setLeft(Body.left() + W);
    }
    if (Info.Col() == R.LastCol) {
        Canvas.FillRect(QRect(Body.right() - W + 1, Body.top(), W, Body.height()));
        Rest.setRight(Body.right() - W);
    }
    return Rest;
}

bool TGridObject::AdvancedDrawCell(qint32 ACol, qint32 ARow, TCellStates AState,
    const QRect& ATextRect, TDrawCellInfo& Info, IGridCanvas& Canvas)
{
    // Cells outside the area are never drawn by custom code.
    if (ACol < 0 || ARow < 0 || ACol > fArea.LastCol || ARow > fArea.LastRow)
        return false;
    auto* ColHead = static_cast<THead*>(Info.ColHead);
    auto* RowHead = static_cast<THead*>(Info.RowHead);
    // The grid control is asked first, then the column head, the row head and the cell object, in
    // that order. The first one to return true ends the chain and counts as handled.
    if (fGridControl
        && fGridControl->AdvancedDrawCell(ACol, ARow, AState, ColHead, RowHead, ATextRect, Info, Canvas))
        return true;
    for (TCellObject* O : { Info.ColHead, Info.RowHead, Info.Cell })
        if (O && O->AdvancedDrawCell(ACol, ARow, AState, ColHead, RowHead, ATextRect, Info, &Canvas))
            return true;
    return false;
}

void TGridObject::DrawCellText(IGridCanvas& Canvas, TDrawCellInfo& Info, const QRect& TextRect)
{
    using namespace TextFlags;
    Canvas.SetFont(Info.Font());
    Canvas.SetFontColor(Canvas.ResolveColor(Info.Font().Color()));
    // The brush is turned off so the text is drawn over the face already painted, without a
    // background box.
    Canvas.SetBrush(0, false);
    const quint32 Flags = Info.Flags;
    const bool Clip = !(Flags & CanvasText::tfNoClip);
    // Without tfCalcRect the canvas lays out the whole text in one DrawText call.
    if (!(Flags & CanvasText::tfCalcRect)) {
        QRect R = TextRect;
        Canvas.DrawText(Info.WideText(), R, Flags);
        return;
    }
    // The grid lays the lines out itself: one box of a capital's height per
    // line, each drawn as a single line with the cell's horizontal placement.
    const quint32 LineFlags = (Flags & (tfHCenter | tfRight | CanvasText::tfExpandTabs
                                  | CanvasText::tfNoClip | tfShowPrefix | tfNoPrefix))
        | tfSingleLine;
    // The height of a capital A gives the pitch of a line; lines are one pixel further apart.
    const int LineHeight = Canvas.TextExtent(Info.Font(), QStringLiteral("A"), LineFlags).height();
    auto DrawLine = [&](const QString& Line, int Top, int Height) {
        QRect Box(TextRect.left(), Top, TextRect.width(), Height);
        // With clipping, each line box is cut to the text rectangle and is skipped if nothing of
        // it is left. Without clipping, every line is drawn whole.
        if (Clip)
            Box = Box.intersected(TextRect);
        if (!Box.isEmpty() || !Clip)
            Canvas.DrawText(Line, Box, LineFlags);
    };
    // An empty text has no line at all, and is laid out as one empty line.
    const int Count = Info.WideStrings.Count();
    if ((Flags & tfSingleLine) || Count <= 1) {
        int Top = TextRect.top();
        // For one line, tfBottom puts it against the bottom edge and tfVCenter centres it;
        // otherwise it sits at the top.
        if (Flags & tfBottom)
            Top = TextRect.bottom() + 1 - LineHeight;
        else if (Flags & tfVCenter)
            Top = TextRect.top() + (TextRect.height() - LineHeight) / 2;
        DrawLine((Flags & tfSingleLine) || Count == 0 ? Info.WideText() : Info.WideStrings.Get(0), Top,
            LineHeight);
        return;
    }
    if (Flags & tfBottom) {
        int Top = TextRect.bottom() + 1 - LineHeight;
        // Bottom-aligned lines are drawn from the last line upwards. They stop once a line would
        // lie wholly above the rectangle, so the first lines are the ones dropped.
        for (int I = Count - 1; I >= 0 && Top + LineHeight > TextRect.top(); --I) {
            DrawLine(Info.WideStrings.Get(I), Top, LineHeight);
            Top -= LineHeight + 1;
        }
        return;
    }
    int Top = TextRect.top();
    if (Flags & tfVCenter)
        Top = TextRect.top() + 1 + (TextRect.height() - Count * (LineHeight + 1) - 1) / 2;
    for (int I = 0; I < Count && Top <= TextRect.bottom(); ++I) {
        // When a centred block is taller than the rectangle, it starts above the top; lines that
        // lie wholly above are skipped but still advance Top.
        if (Top + LineHeight > TextRect.top())
            DrawLine(Info.WideStrings.Get(I), Top, LineHeight);
        Top += LineHeight + 1;
    }
}

void TGridObject::DrawCellButton(IGridCanvas& Canvas, TDrawCellInfo& Info, const QRect& Button)
{
    TCustomDropList& L = *Info.DropList;
    // A handler that sets Handled takes over the whole button, and none of the default drawing
    // runs.
    if (L.OnDrawButton) {
        bool Handled = false;
        L.OnDrawButton(this, Info.Col(), Info.Row(), Info.State, static_cast<THead*>(Info.ColHead),
            static_cast<THead*>(Info.RowHead), Button, Info, &Canvas, Handled);
        if (Handled)
            return;
    }
    const TColor BtnFace = Canvas.ResolveColor(clBtnFace);
    const TColor Shadow = Canvas.ResolveColor(SystemColor(16));
    const TColor Back = Canvas.ResolveColor(Info.BackColor);
    const TGridCell Cell { Info.Col(), Info.Row() };
    // Held under the pointer, or with its list open, the button looks
    // pushed in; a disabled one never goes down.
    const bool Pressed = (fButtonDown && L.ButtonEnabled && fActiveCell == Cell)
        || (fDropList == &L && fOpenCell == Cell);
    const bool Hot = fHotCell == Cell;
    if (Pressed) {
        Canvas.SetBrush(clWhite, true);
        Canvas.SetPen(clBlack, psSolid, 1, pmCopy);
        Canvas.Rectangle(Button);
    } else {
        // A transparent button takes the cell's background. Otherwise its face is the XNOR of the
        // background and the button face colour.
        const TColor Face = L.ButtonTransparent() ? Back : Xnor(Back, BtnFace);
        Canvas.SetBrush(Face, true);
        // A flat button that is not hot gets a border in the background colour, so no border is
        // seen.
        Canvas.SetPen(L.ButtonFlat() && !Hot ? Back : Xnor(Face, Shadow), psSolid, 1, pmCopy);
        Canvas.Rectangle(Button);
        // The 3D bevel sits one pixel inside the border: light at the top and left, shadow at the
        // bottom and right.
        if (fCtl3D) {
            Canvas.SetBrush(clWhite, true);
            Canvas.FillRect(QRect(Button.left() + 1, Button.top() + 1, Button.width() - 2, 1));
            Canvas.FillRect(QRect(Button.left() + 1, Button.top() + 1, 1, Button.height() - 2));
            Canvas.SetBrush(Shadow, true);
            Canvas.FillRect(QRect(Button.left() + 1, Button.bottom() - 1, Button.width() - 2, 1));
            Canvas.FillRect(QRect(Button.right() - 1, Button.top() + 1, 1, Button.height() - 2));
        }
    }
    // A pressed 3D button moves its glyph one pixel right and down.
    const QPoint Shift = Pressed && fCtl3D ? QPoint(1, 1) : QPoint(0, 0);
    const TColor Glyph = L.ButtonEnabled ? clBlack : clGray;
    const QPoint C = Button.center() + Shift;
    // Draws a downward arrow as three rows 5, 3 and 1 pixels wide, starting 2 pixels left of and 1
    // pixel above Mid.
    auto Triangle = [&](QPoint Mid) {
        Canvas.SetBrush(Glyph, true);
        for (int I = 0; I < 3; ++I)
            Canvas.FillRect(QRect(Mid.x() - 2 + I, Mid.y() - 1 + I, 5 - 2 * I, 1));
    };
    switch (L.ButtonViewStyle) {
    case bvsList:
        Triangle(C);
        break;
    case bvsEllipsis:
        Canvas.SetBrush(Glyph, true);
        // The ellipsis is three 2 by 2 dots, 3 pixels apart and centred on the button.
        for (int I = -1; I <= 1; ++I)
            Canvas.FillRect(QRect(C.x() + I * 3 - 1, C.y(), 2, 2));
        break;
    case bvsCheck: {
        // The check box is square, 4 pixels smaller than the button's shorter side, and centred on
        // it.
        const int S = std::min(Button.width(), Button.height()) - 4;
        const QRect Box(C.x() - S / 2, C.y() - S / 2, S, S);
        Canvas.SetBrush(Canvas.ResolveColor(L.ButtonEnabled ? clWindow : clBtnFace), true);
        Canvas.SetPen(Glyph, psSolid, 1, pmCopy);
        Canvas.Rectangle(Box);
        // The check mark is drawn only when GetChecked returns a value above zero.
        if (L.GetChecked(this, Info.Col(), Info.Row(), Info.State,
                static_cast<THead*>(Info.ColHead), static_cast<THead*>(Info.RowHead),
                static_cast<TCell*>(Info.Cell), Info.FullText)
            > 0) {
            const QPoint Mark[] = { { Box.left() + 2, Box.center().y() },
                { Box.left() + S / 2 - 1, Box.bottom() - 2 }, { Box.right() - 1, Box.top() + 1 } };
            Canvas.SetPen(Glyph, psSolid, 2, pmCopy);
            Canvas.Polyline(Mark);
        }
        break;
    }
    case bvsListButton: {
        const int Arrow = 12;
        // The arrow keeps a 12 pixel strip on the right, split from the caption by a shadow line
        // with 2 pixels clear above and below.
        const QRect Strip(Button.right() + 1 - Arrow, Button.top(), Arrow, Button.height());
        Canvas.SetBrush(Shadow, true);
        Canvas.FillRect(QRect(Strip.left(), Strip.top() + 2, 1, Strip.height() - 4));
        Triangle(Strip.center() + QPoint(1, 0));
        // The whole cell is the button, so its caption is drawn on it.
        QRect Caption(Button.left() + 3, Button.top(), Button.width() - Arrow - 5, Button.height());
        Canvas.SetFont(Info.Font());
        Canvas.SetFontColor(L.ButtonEnabled ? Canvas.ResolveColor(Info.Font().Color()) : clGray);
        Canvas.SetBrush(0, false);
        Canvas.DrawText(Info.WideText(), Caption,
            (Info.Flags & (TextFlags::tfHCenter | TextFlags::tfRight)) | TextFlags::tfVCenter
                | TextFlags::tfSingleLine | CanvasText::tfEndEllipsis);
        break;
    }
    case bvsImage:
        // The picture is inset by the one-pixel border and shifted with the glyph when pressed.
        DrawButtonImage(Canvas, L, Button.adjusted(1, 1, -1, -1).translated(Shift));
        break;
    case bvsSpeedButton:
        DrawSpeedButton(Canvas, Info, Button, Pressed);
        break;
    default:
        break;
    }
}

void TGridObject::DrawButtonImage(IGridCanvas& Canvas, const TCustomDropList& L, const QRect& Box)
{
    // With no picture or no room for it, nothing is drawn.
    if (L.ButtonImage().isEmpty() || Box.isEmpty())
        return;
    // Blending a picture over the face is the slow part of it; while
    // keys repeat or a selection is dragged the pictures go down opaque and
    // the whole grid is painted properly once that ends.
    const bool Transparent = !fNavigationKeyDown && fGridState != gsSelecting;
    // The flag is set for every picture drawn opaque, so one full repaint can follow once keys and
    // selecting stop.
    if (!Transparent)
        fRequestInvalidateTransparent = true;
    if (L.StretchImage()) {
        // A stretched picture fills the box exactly.
        Canvas.DrawImage(L.ButtonImage(), Box, Transparent);
        return;
    }
    const QSize Size = Canvas.ImageSize(L.ButtonImage());
    if (Size.isEmpty())
        return;
    // An unstretched picture keeps its own size, centred in the box and clipped to it. A 16 by 16
    // picture in a 20 by 18 box lands 2 pixels right and 1 pixel down from the box's corner.
    const QRect At(Box.left() + (Box.width() - Size.width()) / 2,
        Box.top() + (Box.height() - Size.height()) / 2, Size.width(), Size.height());
    Canvas.SaveState();
    Canvas.IntersectClip(Box);
    Canvas.DrawImage(L.ButtonImage(), At, Transparent);
    Canvas.RestoreState();
}

void TGridObject::DrawSpeedButton(
    IGridCanvas& Canvas, TDrawCellInfo& Info, const QRect& Button, bool Pressed)
{
    const TCustomDropList& L = *Info.DropList;
    const QRect Inner = Button.adjusted(1, 1, -1, -1);
    const QPoint Shift = Pressed ? QPoint(1, 1) : QPoint(0, 0);
    // Without a caption border, with no strip width, or with no room left for a caption, the
    // picture fills the whole inner button.
    if (!L.CaptionBorder() || L.ButtonWidth <= 0 || Inner.width() <= L.ButtonWidth) {
        DrawButtonImage(Canvas, L, Inner.translated(Shift));
        return;
    }
    // The picture keeps its strip at the aligned side and the caption takes
    // the rest of the button.
    const int W = L.ButtonWidth;
    // The picture strip sits at the right by default, and the caption keeps 2 pixels clear on
    // either side of the space left over.
    QRect Picture(Inner.right() + 1 - W, Inner.top(), W, Inner.height());
    QRect Caption(Inner.left() + 2, Inner.top(), Inner.width() - W - 4, Inner.height());
    if (L.ButtonAlignment == baLeft) {
        Picture.moveLeft(Inner.left());
        Caption.moveLeft(Inner.left() + W + 2);
    } else if (L.ButtonAlignment == baCenter) {
        Picture.moveLeft(Inner.left() + (Inner.width() - W) / 2);
    }
    DrawButtonImage(Canvas, L, Picture.translated(Shift));
    // A centred picture leaves no side for a caption, so no text is drawn.
    if (L.ButtonAlignment == baCenter)
        return;
    Canvas.SetFont(Info.Font());
    Canvas.SetFontColor(L.ButtonEnabled ? Canvas.ResolveColor(Info.Font().Color()) : clGray);
    Canvas.SetBrush(0, false);
    QRect Text = Caption.translated(Shift);
    Canvas.DrawText(Info.WideText(), Text,
        (Info.Flags & (TextFlags::tfHCenter | TextFlags::tfRight)) | TextFlags::tfVCenter
            | TextFlags::tfSingleLine | CanvasText::tfEndEllipsis);
}

void TGridObject::DrawSelectionFrame(IGridCanvas& Canvas)
{
    // The frame is drawn only for a single region outside row-select mode. Multi-region selections
    // are marked cell by cell in DrawCellFace.
    if (!fSelectionFrame || !fSelection->IsSingleRegion() || fRowSelect)
        return;
    const TGridRegion Region = fSelection->Last()->Coord().Normalized();
    const QRect Client = GetClientRect();
    // Clipping to the scrollable area keeps the frame off the fixed rows and columns.
    const QRect Scrollable(QPoint(Client.left() + GetFixedWidth(), Client.top() + GetFixedHeight()),
        Client.bottomRight());
    // RegionToRect widens the rectangle by the frame's own pixels; the gap
    // ring proper lies one pixel inside that.
    const QRect Outer = RegionToRect(Region).adjusted(1, 1, -1, -1);
    if (Outer.isEmpty())
        return;
    // At least one pixel is used for each band, even when the grid has no gaps.
    const qint32 SW = std::max(1, SpaceWidth());
    const qint32 SH = std::max(1, SpaceHeight());
    // While the grid has focus, fBlack is 0 and the frame is the inverse of the edit-space colour.
    const TColor Frame = Xnor(Canvas.ResolveColor(clEditSpace()), fBlack);
    Canvas.SaveState();
    Canvas.IntersectClip(Scrollable);
    // The frame breaks off before the bottom-right corner, where the fill
    // handle sits.
    const int CutX = Outer.right() - 6, CutY = Outer.bottom() - 6;
    // Outer reaches one pixel past the gaps on the right and bottom only.
    const QRect Gaps(Outer.topLeft(), Outer.bottomRight() - QPoint(1, 1));
    Canvas.SetBrush(Frame, true);
    Canvas.FillRect(QRect(Gaps.left(), Gaps.top(), Gaps.width(), SH));
    Canvas.FillRect(QRect(Gaps.left(), Gaps.top(), SW, Gaps.height()));
    // The bottom band stops at CutX and the right band at CutY, leaving the corner around the
    // handle open.
    Canvas.FillRect(QRect(Gaps.left(), Gaps.bottom() + 1 - SH, CutX - Gaps.left() + 1, SH));
    Canvas.FillRect(QRect(Gaps.right() + 1 - SW, Gaps.top(), SW, CutY - Gaps.top() + 1));
    // The pixels on either side of the gaps are inverted against fBlack, so
    // that the frame stands out on cells of any colour. Every pixel is
    // touched once: a second stroke would take the first one away.
    Canvas.SetPen(fBlack, psSolid, 1, pmNotXor);
    // Draws one rectangle outline in which every pixel is touched only once. Only the top line is
    // drawn for a rectangle shorter than 2 pixels, and the sides are drawn only from 3 pixels up.
    // The bottom and right lines stop at the cut.
    auto Ring = [&](const QRect& R) {
        Canvas.MoveTo(R.left(), R.top());
        Canvas.LineTo(R.right() + 1, R.top());
        if (R.height() < 2)
            return;
        const int BottomEnd = std::min(R.right(), CutX);
        Canvas.MoveTo(R.left(), R.bottom());
        Canvas.LineTo(BottomEnd + 1, R.bottom());
        if (R.height() < 3)
            return;
        Canvas.MoveTo(R.left(), R.top() + 1);
        Canvas.LineTo(R.left(), R.bottom());
        const int RightEnd = std::min(R.bottom() - 1, CutY);
        if (R.width() > 1 && RightEnd > R.top()) {
            Canvas.MoveTo(R.right(), R.top() + 1);
            Canvas.LineTo(R.right(), RightEnd + 1);
        }
    };
    // One ring lies just outside the gap bands and one lies just inside them, so both sides of the
    // frame are inverted.
    Ring(Gaps.adjusted(-1, -1, 1, 1));
    const QRect Inner = Gaps.adjusted(SW, SH, -SW, -SH);
    if (!Inner.isEmpty())
        Ring(Inner);
    // The pen goes back to solid copy mode before the handle is drawn, so no xor drawing leaks
    // past this point.
    Canvas.SetPen(clBlack, psSolid, 1, pmCopy);
    Canvas.SetBrush(Frame, true);
    // The 5 by 5 square is the fill handle, centred on the frame's bottom-right corner.
    Canvas.FillRect(QRect(Outer.right() - 3, Outer.bottom() - 3, 5, 5));
    Canvas.RestoreState();
}

QString TGridObject::HintText(IGridCanvas& Canvas, qint32 ACol, qint32 ARow)
{
    // Fixed cells and cells outside the area never get a hint, nor does the cell being edited.
    if (ACol < FixedCols() || ARow < FixedRows() || ACol > fArea.LastCol || ARow > fArea.LastRow)
        return QString();
    if (fEditorMode && fEditCell.Col == ACol && fEditCell.Row == ARow)
        return QString();
    TDrawCellInfo Info;
    if (!GetCellInfo(ACol, ARow, CellState(ACol, ARow), Info) || Info.FullText.isEmpty())
        return QString();
    const QRect R = GetTextRect(ACol, ARow, Info.Margin ? &*Info.Margin : nullptr);
    QSize Need;
    // A single line is measured directly. Several lines take the widest line and (Line + 1) *
    // count - 1 pixels of height, counting at least one line. For 3 lines with Line = 13, the
    // height is 41.
    if (Info.Flags & TextFlags::tfSingleLine) {
        Need = Canvas.TextExtent(Info.Font(), Info.WideText(), Info.Flags);
    } else {
        const int Line = Canvas.TextExtent(Info.Font(), QStringLiteral("A"), Info.Flags).height();
        for (int L = 0; L < Info.WideStrings.Count(); ++L)
            Need.setWidth(std::max(Need.width(),
                Canvas.TextExtent(Info.Font(), Info.WideStrings.Get(L), Info.Flags).width()));
        Need.setHeight((Line + 1) * std::max(1, Info.WideStrings.Count()) - 1);
    }
    // The full text is returned as the hint when it is as wide or as tall as the text rectangle,
    // or more so.
    if (Need.width() < R.width() && Need.height() < R.height())
        return QString();
    return Info.FullText;
}

void TGridObject::DrawSizingLine(IGridCanvas& Canvas, qint32 Pos, bool Vertical)
{
    const QRect Client = GetClientRect();
    // With auto-collapse, the line spans only the part of the area shown in the client rectangle,
    // not the whole client height or width.
    const QRect Extent = fAutoCollapse ? RegionToRect(fArea).intersected(Client) : Client;
    Canvas.SetPen(clBtnFace, psDot, 1, pmXor);
    Canvas.DrawFocusRect(Vertical ? QRect(Pos, Extent.top(), 1, Extent.height())
                                  : QRect(Extent.left(), Pos, Extent.width(), 1));
}

void TGridObject::DrawMovingMark(IGridCanvas& Canvas, qint32 Pos, bool Vertical)
{
    const QRect Client = GetClientRect();
    // The mark is a 5 pixel dotted yellow line drawn in xor mode, so drawing it again at the same
    // place removes it.
    Canvas.SetPen(RGBColor(255, 255, 0), psDot, 5, pmXor);
    if (Vertical) {
        Canvas.MoveTo(Pos, Client.top());
        Canvas.LineTo(Pos, Client.bottom() + 1);
    } else {
        Canvas.MoveTo(Client.left(), Pos);
        Canvas.LineTo(Client.right() + 1, Pos);
    }
    // The pen goes back to solid black copy mode, so later drawing does not inherit xor mode.
    Canvas.SetPen(clBlack, psSolid, 1, pmCopy);
}
