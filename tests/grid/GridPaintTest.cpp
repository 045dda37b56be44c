/*
 * Paints a grid control into its bitmap and checks the pixels against what the grid should show:
 * head fonts and alignment, formatted values, editor and gap colours, selection frames, hidden
 * selections, pages drawn onto another canvas, theme colours, drop-list buttons and hints. A
 * shared fixture builds a 500 by 300 control with one-pixel gaps and set gap colours. It then
 * offers a forced full repaint and a one-cell reference painting to compare against. Several tests
 * paint only the region a change left pending and copy that bitmap. They then repaint everything
 * and require both pictures to match inside the client rectangle.
 */
#include "TestApplication.h"
#include "grid/GridObject.h"
#include "grid/control/GridControl.h"
#include "grid/control/PainterCanvas.h"
#include "grid/DropList.h"
#include "grid/model/TextFlags.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QLocale>
#include <QTime>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Unpacks a TColor held as 0x00BBGGRR into a QColor, red from the low byte; for example 0x00C0A080
// gives red 128, green 160, blue 192.
QColor Rgb(TColor C) { return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)); }

// Complements the XOR of the two colours and keeps the low 24 bits; the tests use it to predict
// the pixel the grid leaves where it mixes colour C with H. For example C 0x000000 and H 0x0000FF
// give ~0x0000FF masked, 0xFFFF00.
TColor Xnor(TColor C, TColor H) { return ~(H ^ C) & 0xFFFFFF; }

// A grid set up as the journal's: one-pixel gaps, silver fixed gaps.
struct TPaintFixture {
    // Members are built in declaration order, so this one runs TestApplication before Control is
    // constructed; declared after Control, the widget would be built first.
    struct TApp {
        TApp() { TestApplication(); }
    } App;
    TGridControl Control;
    // Declared after Control, so the reference is bound only once the control exists.
    TGridObject& G = Control.Grid();
    // The defaults give 6 columns and 60 rows; tests that scroll or need room pass larger counts.
    TPaintFixture(int Cols = 6, int Rows = 60)
    {
        TestApplication();
        // Number and time text then follows the C locale, which the format test also reads back
        // through QLocale().
        QLocale::setDefault(QLocale::c());
        Control.resize(500, 300);
        G.SetColCount(Cols);
        G.SetRowCount(Rows);
        G.SetSpaceWidth(1);
        G.SetSpaceHeight(1);
        // These two colours are the ones the tests later find in the gaps: 192 beside fixed cells,
        // 224 between edit cells.
        G.SetGridColor(TGridObject::gcFixedSpace, RGBColor(192, 192, 192));
        G.SetGridColor(TGridObject::gcEditSpace, RGBColor(224, 224, 224));
    }
    // Invalidates the whole grid and flushes the paint, so every pixel is painted fresh. The
    // reference returned is the control's own bitmap and the next paint overwrites it, which is
    // why tests copy() a picture they must keep.
    const QImage& Paint()
    {
        G.InvalidateGrid();
        Control.PaintPending();
        return Control.DrawBitmap();
    }
    // Turns a grid colour into the concrete one the canvas paints, so it can be compared with
    // pixel colours.
    TColor Resolve(TColor C) { return Control.Canvas()->ResolveColor(C); }
    // The text rectangle widened by 3 pixels left and right and 2 up and down, taken by the tests
    // as the cell's body, with its gap pixels just outside. Text rect left 10, top 20, right 50,
    // bottom 35 gives 7, 18, 53, 37.
    QRect Body(qint32 C, qint32 R) { return G.GetTextRect(C, R).adjusted(-3, -2, 3, 2); }
    // The cell's text rectangle as the grid would paint Text in it alone.
    QImage Expected(qint32 C, qint32 R, const QString& Text)
    {
        // Reads the cell in its current state, so font, back colour and flags are the ones the
        // grid itself would use.
        TDrawCellInfo Info;
        G.GetCellInfo(C, R, G.CellState(C, R), Info);
        // Starts from a copy of the painted bitmap, so every pixel outside the repainted text
        // rectangle equals the grid's own picture.
        QImage I = Control.DrawBitmap().copy();
        TPainterCanvas Canvas(&I, Control.palette());
        // A raised fixed cell keeps a pixel of its border inside the body.
        const QRect Text_ = G.IsFixed(C, R) && G.Ctl3D() ? G.GetTextRect(C, R).adjusted(1, 1, -1, -1)
                                                         : G.GetTextRect(C, R);
        // The text area is filled with the cell's back colour first, so the result does not depend
        // on what the grid painted there.
        Canvas.SetBrush(Canvas.ResolveColor(Info.BackColor), true);
        Canvas.FillRect(Text_);
        Canvas.SetFont(Info.Font());
        Canvas.SetBrush(0, false);
        // Text_ is const, so DrawText is handed the copy Box.
        QRect Box = Text_;
        Canvas.DrawText(Text, Box, Info.Flags);
        return I;
    }
    // Compares both images pixel by pixel over R, right and bottom edges included, and stops at
    // the first difference.
    bool SameIn(const QImage& A, const QImage& B, const QRect& R)
    {
        for (int Y = R.top(); Y <= R.bottom(); ++Y)
            for (int X = R.left(); X <= R.right(); ++X)
                if (A.pixel(X, Y) != B.pixel(X, Y))
                    return false;
        return true;
    }
    // Grows a box over every pixel in R whose colour is not Back. With no such pixel it returns an
    // empty QRect, which the tests read as no ink.
    QRect Ink(const QImage& I, const QRect& R, QColor Back)
    {
        QRect Box;
        for (int Y = R.top(); Y <= R.bottom(); ++Y)
            for (int X = R.left(); X <= R.right(); ++X)
                if (I.pixelColor(X, Y) != Back)
                    Box = Box.united(QRect(X, Y, 1, 1));
        return Box;
    }
};

}

TEST(GridPaint, RowNumbersRightAlignedInTheFixedColumnsHeadFont)
{
    TPaintFixture F;
    // Head 0 is the fixed column that shows row numbers, so its font and alignment govern the
    // numbers.
    THead* Head = F.G.Cols().GetHead(0);
    TGridFont Font = Head->Font();
    Font.SetColor(RGBColor(255, 0, 0));
    Head->SetFont(Font);
    Head->SetAlignment({ afRight, afSingleLine, afNoPrefix });
    const QImage& I = F.Paint();
    const QRect Text = F.G.GetTextRect(0, 3);
    // Ink is measured against the head's own back colour, since a fixed cell is not white.
    const QRect Ink = F.Ink(I, Text, Rgb(F.Resolve(Head->BackColor())));
    ASSERT_FALSE(Ink.isEmpty());
    // The digit may end up to 2 pixels short of the rectangle's right edge and still count as
    // right-aligned.
    EXPECT_GE(Ink.right(), Text.right() - 2) << "right-aligned";
    EXPECT_GT(Ink.left(), Text.center().x()) << "a single digit stays at the right";
    bool Red = false;
    for (int Y = Ink.top(); Y <= Ink.bottom(); ++Y)
        for (int X = Ink.left(); X <= Ink.right(); ++X)
            Red = Red || (I.pixelColor(X, Y).red() > 200 && I.pixelColor(X, Y).green() < 100);
    EXPECT_TRUE(Red) << "drawn in the head's font";
    // Row 3 shows "3"; painted alone with the same info, the cell must give the very same pixels.
    EXPECT_TRUE(F.SameIn(I, F.Expected(0, 3, QStringLiteral("3")), Text));
    // The gap beside the fixed column takes the fixed gap colour.
    const QRect Body = F.Body(0, 3);
    // One pixel right of the body is the gap between column 0 and column 1.
    EXPECT_EQ(I.pixelColor(Body.right() + 1, Body.center().y()), QColor(192, 192, 192));
}

TEST(GridPaint, ValuesAreShownByTheirFormat)
{
    TPaintFixture F;
    F.G.SetCellValue(2, 2, QStringLiteral("3.14159"));
    F.G.SetCellValue(2, 3, QStringLiteral("abc"));
    F.G.SetCellValue(2, 4, QStringLiteral("45000.5"));
    // Only rows 2 and 3 get the numeric format with two decimals; "abc" in row 3 is not a number
    // and must come out unchanged.
    for (qint32 R : { 2, 3 }) {
        TCell* Cell = F.G.Cells().FindCell(2, R);
        Cell->SetCellFormat(cfmtNumeric);
        Cell->SetPrecision(2);
    }
    // Under the time format the fraction .5 of 45000.5 is half a day, so the cell shows 12:00 in
    // the short format.
    F.G.Cells().FindCell(2, 4)->SetCellFormat(cfmtTime);
    TDrawCellInfo Info;
    F.G.GetCellInfo(2, 2, TCellStates(), Info);
    EXPECT_EQ(Info.WideText(), QStringLiteral("3.14"));
    EXPECT_EQ(Info.FullText, QStringLiteral("3.14159")) << "the text before formatting";
    F.G.GetCellInfo(2, 4, TCellStates(), Info);
    EXPECT_EQ(Info.WideText(), QLocale().toString(QTime(12, 0), QLocale::ShortFormat));
    const QImage& I = F.Paint();
    EXPECT_TRUE(F.SameIn(I, F.Expected(2, 2, QStringLiteral("3.14")), F.G.GetTextRect(2, 2)));
    EXPECT_TRUE(F.SameIn(I, F.Expected(2, 3, QStringLiteral("abc")), F.G.GetTextRect(2, 3)));
    // Painted unformatted, the cell would differ, so the comparison above is not passing by
    // chance.
    EXPECT_FALSE(F.SameIn(I, F.Expected(2, 2, QStringLiteral("3.14159")), F.G.GetTextRect(2, 2)));
}

TEST(GridPaint, EditorColourFollowsWhetherTheCellCanBeWritten)
{
    // A fresh fixture per pass, so the read-only setting of one pass cannot leak into the other.
    for (bool ReadOnly : { false, true }) {
        TPaintFixture F;
        F.G.SetGridColor(TGridObject::gcEditor, RGBColor(200, 255, 200));
        F.G.SetGridColor(TGridObject::gcFixedCell, RGBColor(230, 200, 180));
        F.G.SetReadOnly(ReadOnly);
        // The focused cell gets an open editor, whose colour the pixel below shows.
        F.G.FocusCell(2, 2, false, true);
        F.G.ShowEditor();
        const QImage& I = F.Paint();
        const QRect Body = F.Body(2, 2);
        // Read just inside the body's lower-left corner, away from any text or caret.
        EXPECT_EQ(I.pixelColor(Body.left() + 1, Body.bottom() - 1),
            ReadOnly ? QColor(230, 200, 180) : QColor(200, 255, 200))
            << (ReadOnly ? "read-only" : "writable");
    }
}

TEST(GridPaint, SingleRegionSelectionGetsItsFrameAndFillHandle)
{
    TPaintFixture F;
    F.G.SetSelectionFrame(true);
    F.G.FocusCell(2, 2, false, true);
    F.G.ExtendSelection(3, 4);
    const QImage& I = F.Paint();
    // The gaps on the region's frame are the 224 edit-gap colour mixed with the resolved
    // highlight.
    const TColor Frame = Xnor(RGBColor(224, 224, 224), F.Resolve(F.G.clEditHighlight()));
    // The contrast colour is 0 when the control has focus and the resolved highlight when it has
    // not; the edge pixels are mixed against it.
    const TColor Black = F.Control.HasFocus() ? 0 : F.Resolve(F.G.clEditHighlight());
    const TColor Mixed = Xnor(clWhite, F.Resolve(F.G.clEditHighlight()));
    // Across the left edge: the neighbour's last pixel and the region's
    // first one, which keeps the cell's own colour along the region's edge,
    // are inverted against the contrast colour, the gap between them takes
    // the frame colour.
    const QRect First = F.Body(2, 3);
    const int Y = First.center().y();
    EXPECT_EQ(I.pixelColor(First.left() - 1, Y), Rgb(Frame)) << "left gap";
    EXPECT_EQ(I.pixelColor(First.left() - 2, Y), Rgb(Xnor(clWhite, Black))) << "outside the edge";
    EXPECT_EQ(I.pixelColor(First.left(), Y), Rgb(Xnor(clWhite, Black))) << "inside the edge";
    EXPECT_EQ(I.pixelColor(First.left() + 1, Y), Rgb(Mixed)) << "the highlighted rest";
    const QRect Top = F.Body(3, 2);
    EXPECT_EQ(I.pixelColor(Top.center().x(), Top.top() - 1), Rgb(Frame)) << "top gap";
    EXPECT_EQ(I.pixelColor(Top.center().x(), Top.top() - 2), Rgb(Xnor(clWhite, Black)))
        << "above the top edge";
    const QRect Corner = F.Body(3, 4);
    // The gap pixel diagonally below and right of the region's last cell, (3, 4), is where the
    // fill handle sits.
    EXPECT_EQ(I.pixelColor(Corner.right() + 1, Corner.bottom() + 1), Rgb(Frame)) << "fill handle";
    // A cell outside the region keeps its gap colour.
    const QRect Outside = F.Body(2, 6);
    // Row 6 lies below the region's rows 2 to 4.
    EXPECT_EQ(I.pixelColor(Outside.center().x(), Outside.top() - 1), QColor(224, 224, 224));
    // Inside: selected cells are mixed with the highlight, the focused one
    // keeps its own colour.
    EXPECT_EQ(I.pixelColor(F.Body(3, 3).center()), Rgb(Xnor(clWhite, F.Resolve(F.G.clEditHighlight()))));
    // Cell (2, 2) holds the focus.
    EXPECT_EQ(I.pixelColor(F.Body(2, 2).center()), QColor(Qt::white));
}

TEST(GridPaint, RegionsOfAMultiRegionSelectionAreMarkedApart)
{
    TPaintFixture F;
    // Wider columns leave room between the edge pixels and the centre checked in each cell.
    F.G.SetDefaultColWidth(60);
    F.G.SetSelectionFrame(true);
    F.G.FocusCell(2, 2, false, true);
    F.G.ExtendSelection(3, 3);
    // A second region right beside the first, with the focus in it.
    F.G.FocusCell(4, 2, false, false);
    F.G.ExtendSelection(4, 3);
    ASSERT_TRUE(F.G.Selection().IsMultiRegion());
    const QImage& I = F.Paint();
    const QColor White(Qt::white);
    const QColor Mixed = Rgb(Xnor(clWhite, F.Resolve(F.G.clEditHighlight())));
    // Indexes the probe points below, in the same order.
    enum TSide { Left, Top, Right, Bottom, Centre };
    // Picks the body's pixel at the middle of one edge, or at its centre.
    auto At = [&](qint32 C, qint32 R, TSide Side) {
        const QRect B = F.Body(C, R);
        const QPoint P[] = { { B.left(), B.center().y() }, { B.center().x(), B.top() },
            { B.right(), B.center().y() }, { B.center().x(), B.bottom() }, B.center() };
        return I.pixelColor(P[Side]);
    };
    const struct {
        const char* Name;
        qint32 Col, Row;
        TSide Side;
        QColor Expected;
    } Cases[] = {
        { "the first region's top edge", 2, 2, Top, White },
        { "the first region's left edge", 2, 2, Left, White },
        { "between two cells of one region", 2, 2, Right, Mixed },
        { "between two rows of one region", 2, 2, Bottom, Mixed },
        { "the first region's right edge", 3, 3, Right, White },
        { "the first region's bottom edge", 3, 3, Bottom, White },
        { "inside a selected cell", 3, 3, Centre, Mixed },
        { "the second region's left edge", 4, 3, Left, White },
        { "the second region's bottom edge", 4, 3, Bottom, White },
        { "the focused cell keeps its colour", 4, 2, Centre, White },
        { "the focused cell's frame lies inside its body", 4, 2, Left, White },
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(At(Case.Col, Case.Row, Case.Side), Case.Expected) << Case.Name;
    // The focused cell is framed in the inverse of its colour; no region
    // gets the single region's frame in its gaps.
    const QRect Focused = F.Body(4, 2);
    EXPECT_EQ(I.pixelColor(Focused.left() + 1, Focused.center().y()), QColor(Qt::black));
    EXPECT_EQ(I.pixelColor(Focused.right() - 1, Focused.center().y()), QColor(Qt::black));
    // The gap left of the focused cell keeps the plain edit-gap colour.
    EXPECT_EQ(I.pixelColor(Focused.left() - 1, Focused.center().y()), QColor(224, 224, 224));
}

TEST(GridPaint, RepaintingPartOfTheGridDrawsWhatAFullPaintDraws)
{
    using TStep = std::function<void(TGridObject&)>;
    // Selects a block of columns 2 to 3 and rows 2 to 4, with the focus in (2, 2).
    const TStep Block = [](TGridObject& G) {
        G.FocusCell(2, 2, true, true);
        G.ExtendSelection(3, 4);
    };
    // The block plus a second region of column 4, rows 2 to 3, right beside it.
    const TStep TwoRegions = [Block](TGridObject& G) {
        Block(G);
        G.FocusCell(4, 2, true, false);
        G.ExtendSelection(4, 3);
    };
    const struct {
        const char* Name;
        TStep Before, Change;
    } Cases[] = {
        { "a block grows from the focused cell",
            [](TGridObject& G) { G.FocusCell(2, 2, true, true); },
            [](TGridObject& G) { G.ExtendSelection(3, 4); } },
        { "a block shrinks", Block, [](TGridObject& G) { G.ExtendSelection(2, 3); } },
        { "the focus moves inside the block", Block,
            [](TGridObject& G) { G.FocusCell(3, 3, true, true); } },
        { "a region is added apart", Block,
            [](TGridObject& G) { G.FocusCell(5, 6, true, false); } },
        { "a region is added beside", Block,
            [](TGridObject& G) {
                G.FocusCell(4, 2, true, false);
                G.ExtendSelection(4, 3);
            } },
        { "several regions collapse to one cell", TwoRegions,
            [](TGridObject& G) { G.FocusCell(1, 1, true, true); } },
        { "the fill handle's cell alone", Block, [](TGridObject& G) { G.InvalidateCell(3, 4); } },
        { "the cell below the fill handle alone", Block,
            [](TGridObject& G) { G.InvalidateCell(3, 5); } },
        { "the cell right of the frame alone", Block,
            [](TGridObject& G) { G.InvalidateCell(4, 3); } },
        { "the view scrolls a row under the frame", Block,
            [](TGridObject& G) { G.SetTopRow(G.TopRow() + 1); } },
        { "the view scrolls back",
            [Block](TGridObject& G) {
                Block(G);
                G.SetTopRow(G.TopRow() + 1);
            },
            [](TGridObject& G) { G.SetTopRow(G.TopRow() - 1); } },
        { "the view scrolls a column under the frame", Block,
            [](TGridObject& G) { G.SetLeftCol(G.LeftCol() + 1); } },
        { "two regions scroll", TwoRegions, [](TGridObject& G) { G.SetTopRow(G.TopRow() + 1); } },
        // The frame is cut, fill handle and all, where the view ends; the
        // cut must not scroll into the picture.
        { "a block longer than the view scrolls",
            [](TGridObject& G) {
                G.FocusCell(2, 2, true, true);
                G.ExtendSelection(3, 40);
            },
            [](TGridObject& G) { G.SetTopRow(G.TopRow() + 1); } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A fresh 20 by 60 grid per case, so no picture or selection carries over between cases.
        TPaintFixture F(20, 60);
        // Row numbers as wide as they will get: scrolling then keeps the
        // fixed column's width and moves the picture.
        F.G.AdjustWidth(0);
        F.G.SetSelectionFrame(true);
        Case.Before(F.G);
        // A full paint first, so the change below leaves only its own damage pending.
        F.Paint();
        Case.Change(F.G);
        // Sums the areas of the pending rectangles; it must be above zero and below half the
        // client area, for example under 75000 for a 500 by 300 client.
        qint64 Area = 0;
        for (const QRect& R : F.Control.PendingRegion())
            Area += qint64(R.width()) * R.height();
        const QRect Client = F.G.GetClientRect();
        ASSERT_GT(Area, 0);
        EXPECT_LT(Area, qint64(Client.width()) * Client.height() / 2) << "a part, not the view";
        // Paints only what is pending and copies it, since the full paint next reuses the same
        // bitmap.
        F.Control.PaintPending();
        const QImage Partial = F.Control.DrawBitmap().copy();
        const QImage& Full = F.Paint();
        EXPECT_TRUE(F.SameIn(Partial, Full, F.G.GetClientRect()));
    }
}

TEST(GridPaint, HiddenSelectionWithoutFocusDrawsNothingOfIt)
{
    TPaintFixture F;
    F.G.SetHideSelection(true);
    F.G.FocusCell(2, 2, false, true);
    F.G.ExtendSelection(3, 3);
    // The test depends on the control lacking focus, since the selection hides only then.
    ASSERT_FALSE(F.Control.hasFocus());
    const QImage& I = F.Paint();
    for (const TGridCell C : { TGridCell { 2, 2 }, TGridCell { 3, 3 } }) {
        const QRect Body = F.Body(C.Col, C.Row);
        // Every pixel of both bodies must stay white: no fill, no focus frame.
        EXPECT_TRUE(F.Ink(I, Body, QColor(Qt::white)).isEmpty()) << C.Col << "," << C.Row;
    }
    F.G.SetHideSelection(false);
    const QImage& Shown = F.Paint();
    EXPECT_FALSE(F.Ink(Shown, F.Body(2, 2), QColor(Qt::white)).isEmpty()) << "the focus frame";
    EXPECT_NE(Shown.pixelColor(F.Body(3, 3).center()), QColor(Qt::white));
}

TEST(GridPaint, DrawPagesOntoAnotherCanvas)
{
    TPaintFixture F;
    // The view starts at row 5; drawing a page must not move it.
    F.G.SetTopRow(5);
    QImage Page(400, 200, QImage::Format_RGB32);
    // Black shows where the page was left unpainted.
    Page.fill(Qt::black);
    TGridCell Last;
    {
        TPainterCanvas Canvas(&Page, F.Control.palette());
        // The last argument receives the cell the next page starts at.
        F.G.Draw(Canvas, Page.rect(), { 1, 40 }, Last);
    }
    EXPECT_EQ(F.G.LeftCol(), 1);
    EXPECT_EQ(F.G.TopRow(), 5);
    // Rows take 21 pixels with their gap: the fixed row and eight rows fit
    // whole in 200, the ninth is cut and starts the next page.
    EXPECT_EQ(Last.Row, 48);
    EXPECT_EQ(Last.Col, 4) << "column 4 is cut at 400 pixels";
    // Every column fits on a wide page: paging down keeps the column.
    QImage Wide(800, 200, QImage::Format_RGB32);
    {
        TPainterCanvas Canvas(&Wide, F.Control.palette());
        F.G.Draw(Canvas, Wide.rect(), { 1, 40 }, Last);
    }
    // Column 1 means the next page starts again at the first column, further down.
    EXPECT_EQ(Last.Col, 1);
    // The page shows row 40 first, numbered as such.
    TDrawCellInfo Info;
    // Row numbers are the row indices, so the fixed cell of row 40 shows "40".
    F.G.GetCellInfo(0, 40, TCellStates { csFixed }, Info);
    EXPECT_EQ(Info.WideText(), QStringLiteral("40"));
}

TEST(GridPaint, ScrollingOneRowPaintsOnlyTheUncoveredStrip)
{
    // 100000 rows give row numbers as wide as six digits; AdjustWidth then fixes the column so
    // scrolling does not resize it.
    TPaintFixture F(6, 100000);
    F.G.AdjustWidth(0);
    F.G.FocusCell(2, 3, false, true);
    F.Paint();
    F.G.SetTopRow(F.G.TopRow() + 1);
    // The uncovered row, and the new top row, whose top gap borders the
    // fixed rows now.
    qint64 Area = 0;
    for (const QRect& R : F.Control.PendingRegion())
        Area += qint64(R.width()) * R.height();
    // At most two strips of a row plus 2 pixels each, across the control's 500 pixels; for a row
    // height h that is 2 * (h + 2) * 500.
    EXPECT_LE(Area, 2 * (F.G.DefaultRowHeight() + 2) * F.Control.width()) << "strips, not the view";
    F.Control.PaintPending();
    const QImage Scrolled = F.Control.DrawBitmap().copy();
    const QImage& Full = F.Paint();
    EXPECT_TRUE(F.SameIn(Scrolled, Full, F.G.GetClientRect())) << "the strip joins the picture";
}

TEST(GridPaint, DropListButtonsAndHints)
{
    TPaintFixture F;
    TCustomDropList List;
    // A list-style button shown at all times, not only on the focused cell.
    List.ButtonViewStyle = bvsList;
    List.ButtonAlwaysVisible = true;
    F.G.Cols().GetHead(3)->SetDropList(&List);
    TDrawCellInfo Info;
    F.G.GetCellInfo(3, 5, TCellStates(), Info);
    // The button lies in the text rectangle of a column-3 cell, 14 pixels wide.
    const QRect Button = F.G.GetButtonRect(Info, F.G.GetTextRect(3, 5));
    ASSERT_EQ(Button.width(), 14);
    const QImage& I = F.Paint();
    EXPECT_EQ(I.pixelColor(Button.center()), QColor(Qt::black)) << "the list triangle";
    // The list is detached before it goes out of scope at the end of the test.
    F.G.Cols().GetHead(3)->SetDropList(nullptr);

    // 60 w's overflow the cell, so the hint gives the whole text; a single w fits and gives none.
    F.G.SetCellValue(2, 2, QString(60, u'w'));
    F.G.SetCellValue(2, 3, QStringLiteral("w"));
    IGridCanvas& C = *F.Control.Canvas();
    EXPECT_EQ(F.G.HintText(C, 2, 2), QString(60, u'w'));
    EXPECT_EQ(F.G.HintText(C, 2, 3), QString()) << "fits";
    // Row RowCount is one past the last row.
    EXPECT_EQ(F.G.HintText(C, 2, F.G.RowCount()), QString()) << "below the last row";
    EXPECT_EQ(F.G.HintText(C, 0, 2), QString()) << "fixed";
    // Outside the grid no record is made, and none is left over.
    F.G.GetCellInfo(2, 2, TCellStates(), Info);
    EXPECT_FALSE(F.G.GetCellInfo(2, F.G.RowCount(), TCellStates(), Info));
    EXPECT_EQ(Info.FullText, QString());
}

TEST(GridPaint, DataCellsTakeTheirColumnHeadsFont)
{
    TPaintFixture F;
    // Every cell shows "WWW", so columns 2 and 3 hold the same text and their widths differ only
    // by font.
    F.Control.OnGetEditText = [](TPersistent*, qint32, qint32, TCellStates, THead*, THead*,
                                  QString& Value, bool& Handled) {
        Value = QStringLiteral("WWW");
        Handled = true;
    };
    THead* Head = F.G.Cols().GetHead(2);
    TGridFont Font = Head->Font();
    Font.SetStyle({ fsBold });
    Font.SetColor(RGBColor(0, 0, 255));
    Head->SetFont(Font);
    TDrawCellInfo Info;
    F.G.GetCellInfo(2, 4, TCellStates(), Info);
    EXPECT_TRUE(Info.Font().Style().Contains(fsBold));
    EXPECT_EQ(Info.Font().Color(), RGBColor(0, 0, 255));
    const QImage& I = F.Paint();
    const QRect Ink = F.Ink(I, F.G.GetTextRect(2, 4), QColor(Qt::white));
    ASSERT_FALSE(Ink.isEmpty());
    bool Blue = false;
    for (int Y = Ink.top(); Y <= Ink.bottom(); ++Y)
        for (int X = Ink.left(); X <= Ink.right(); ++X)
            Blue = Blue || (I.pixelColor(X, Y).blue() > 200 && I.pixelColor(X, Y).red() < 100);
    EXPECT_TRUE(Blue);
    // Bold is wider than regular.
    const QRect Regular = F.Ink(I, F.G.GetTextRect(3, 4), QColor(Qt::white));
    // Same text, so a wider ink box can only come from the bold font.
    EXPECT_GT(Ink.width(), Regular.width());
}

TEST(GridPaint, ThemedGridShowsThePaletteBeyondItsCellsOnItsOwnWindowOnly)
{
    // Only 2 columns and 3 rows, so the point 5 pixels in from the lower-right corner lies beyond
    // every cell.
    TPaintFixture F(2, 3);
    QPalette P = F.Control.palette();
    P.setColor(QPalette::Base, QColor(10, 200, 30));
    F.Control.setPalette(P);
    const QPoint Beyond(F.Control.width() - 5, F.Control.height() - 5);
    const struct {
        const char* Name;
        bool Theme;
        bool OwnWindow;
        QColor Expected;
    } Cases[] = {
        { "plain", false, true, Rgb(F.Resolve(F.G.clFixedCell())) },
        { "themed", true, true, QColor(10, 200, 30) },
        { "themed, drawn on a page", true, false, Rgb(F.Resolve(F.G.clFixedCell())) },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        F.G.SetUseTheme(Case.Theme);
        // Only the control's own window shows the palette's Base colour; the page case draws the
        // same grid onto an image instead.
        if (Case.OwnWindow) {
            EXPECT_EQ(F.Paint().pixelColor(Beyond), Case.Expected);
            continue;
        }
        QImage Page(F.Control.size(), QImage::Format_RGB32);
        TPainterCanvas Canvas(&Page, P);
        TGridCell Last;
        // Drawing from cell (1, 1) onto an image the size of the control, the same point again
        // lies beyond the cells.
        F.G.Draw(Canvas, Page.rect(), TGridCell { 1, 1 }, Last);
        EXPECT_EQ(Page.pixelColor(Beyond), Case.Expected);
    }
}

// The editor grows over its neighbours with its text; whatever closes it, the
// cells it covered are painted again, and no piece of its text stays behind.
TEST(GridPaint, AClosedEditorLeavesNothingOfItsTextBehind)
{
    const struct {
        const char* Name;
        std::function<void(TGridControl&)> Close;
    } Cases[] = {
        { "written", [](TGridControl& C) { C.Grid().HideEditor(); } },
        { "written by Enter", [](TGridControl& C) { C.KeyStroke(Qt::Key_Return, Qt::NoModifier); } },
        { "cancelled by Escape", [](TGridControl& C) { C.KeyStroke(Qt::Key_Escape, Qt::NoModifier); } },
        { "left by a key", [](TGridControl& C) { C.KeyStroke(Qt::Key_Down, Qt::NoModifier); } },
    };
    // A formula shows its references while it is typed; closing gives the
    // selection back to the edited cell.
    const std::vector<const char*> Texts[] = { { "abcdefghijklmnopqrstu", "vwxyz0123456789", "ABCDEFGHIJ" },
        { "=ROUND(AVERAGE(", "A1;A4)", "/3;2)" } };
    // Four ways to close, two texts and two columns: 16 runs, each on a fresh fixture.
    for (const auto& Case : Cases)
        for (const auto& Pieces : Texts)
        for (const qint32 Col : { 3, 7 }) {
        SCOPED_TRACE(Case.Name);
        SCOPED_TRACE(Pieces.front());
        SCOPED_TRACE(Col);
        TPaintFixture F(20, 60);
        // A 900-pixel control with 110-pixel columns puts column 7 at the view's right end.
        F.Control.resize(900, 520);
        F.G.SetDefaultColWidth(110);
        F.G.SetSelectionFrame(true);
        F.G.SetAutoHint(true);
        // Amid the view, and at its right end, where the editor has least
        // room and scrolls its text.
        F.Paint();
        const QPoint At = F.G.GetTextRect(Col, 3).center();
        // A press and release at the centre of the cell's text, as a click would arrive.
        QMouseEvent Press(QEvent::MouseButtonPress, At, F.Control.mapToGlobal(At), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&F.Control, &Press);
        QMouseEvent Release(QEvent::MouseButtonRelease, At, F.Control.mapToGlobal(At),
            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&F.Control, &Release);
        ASSERT_EQ(F.G.Current().Col, Col);
        F.Control.PaintPending();
        // Types the text in pieces with a paint after each, so the editor grows over its
        // neighbours step by step.
        for (const char* Piece : Pieces) {
            F.Control.KeyPress(QString::fromLatin1(Piece));
            F.Control.PaintPending();
        }
        ASSERT_TRUE(F.G.EditorMode());
        // Closes the editor, paints only what is pending, copies it, then compares with a full
        // paint.
        Case.Close(F.Control);
        F.Control.PaintPending();
        const QImage Partial = F.Control.DrawBitmap().copy();
        const QImage& Full = F.Paint();
        EXPECT_TRUE(F.SameIn(Partial, Full, F.G.GetClientRect()));
    }
}

// An empty text under the grid's own line layout is one empty line; before,
// it stopped the whole paint at that cell, and what lay after it kept
// whatever the view showed before.
TEST(GridPaint, AnEmptyTextLaidOutByTheGridPaintsAndSoDoesTheRest)
{
    using namespace TextFlags;
    TPaintFixture F;
    // Only cell (1, 1) gets the flags; it holds no text, so its laid-out text is empty.
    F.Control.OnGetCellInfo = [](TPersistent*, qint32 ACol, qint32 ARow, TCellStates, THead*,
                                  THead*, TDrawCellInfo& Info, bool&) {
        if (ACol == 1 && ARow == 1)
            Info.Flags = CanvasText::tfCalcRect | tfNoPrefix; // lines laid out by the grid
    };
    // GetCell is used here, where other tests use FindCell, to reach the cell that paints after
    // the empty one in row 1.
    F.G.Cells().GetCell(2, 1)->SetText(QStringLiteral("после"));
    const QImage& Full = F.Paint();
    const QRect After = F.G.GetTextRect(2, 1);
    // Ink is looked for against the edit-cell colour, the cell's plain background.
    EXPECT_FALSE(F.Ink(Full, After, F.Resolve(F.G.clEditCell())).isEmpty())
        << "the cell after the empty one has its text";
}
