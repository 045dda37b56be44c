/*
 * Tests TGridObject directly. Most tests use a TTestGridWindow that supplies the client rectangle,
 * the timer, edit texts and counters for paints and top-left changes; a few use a grid without a
 * window. After most steps ExpectConsistent runs the grid's own consistency check, so each step is
 * judged against both its expected values and the grid's invariants. The cases cover dimension
 * clamping, how the current cell, anchor and selection move together, Assign, strip geometry and
 * hidden columns, scrolling and thumb tracking, names and their relative form, fixed-cell texts,
 * cell content, fitting sizes, very large grids and scaling.
 */
#include "TestGridWindow.h"
#include "grid/GridObject.h"
#include "grid/model/TextFlags.h"

#include <gtest/gtest.h>

namespace {

// CheckConsistency writes the rule it found broken into Fault, which joins the case name in the
// failure message.
void ExpectConsistent(const TGridObject& G, const std::string& Case)
{
    QString Fault;
    EXPECT_TRUE(G.CheckConsistency(&Fault)) << Case << ": " << Fault.toStdString();
}

}

// A new grid has 5 columns and 5 rows with one fixed column, and the current and first cells at
// {1, 1}.
TEST(GridObject, DefaultsHoldInvariants)
{
    TTestGridWindow W;
    TGridObject G(&W);
    ExpectConsistent(G, "defaults");
    EXPECT_EQ(G.ColCount(), 5);
    EXPECT_EQ(G.RowCount(), 5);
    EXPECT_EQ(G.FixedCols(), 1);
    EXPECT_EQ(G.Current(), (TGridCell { 1, 1 }));
    EXPECT_EQ(G.First(), (TGridCell { 1, 1 }));
    EXPECT_EQ(G.Selection().RangeState(), rsCell);
    EXPECT_EQ(G.clFixedCell(), 4278190095u);
    EXPECT_EQ(G.Cols().DefHeadSize(), 100);
    EXPECT_EQ(G.Rows().DefHeadSize(), 20);
    EXPECT_EQ(G.CellExitKeys(), (TGridCellExitKeys { gcekUp, gcekDown, gcekPageUp, gcekPageDown }));
    TGridObject Alone;
    ExpectConsistent(Alone, "no window");
    // Without a window the client rectangle is empty: every point lies on it.
    EXPECT_EQ(Alone.MouseToCell(10, 10), (TGridCell { 0, 0 }));
}

// The steps run in order on one grid, so each row's expectations follow from the row before.
// SetColCount(0) keeps one column and no fixed ones. SetFixedCols(10) on 5 columns gives 4, one
// fewer than the count. SetColCount(3) with 4 fixed lowers the fixed count to 2. SetRowCount(-7)
// keeps one row and no fixed rows.
TEST(GridObject, DimensionSettersClamp)
{
    struct {
        const char* Name;
        std::function<void(TGridObject&)> Step;
        qint32 Cols, Rows, FixedCols, FixedRows;
    } Steps[] = {
        { "no columns", [](TGridObject& G) { G.SetColCount(0); }, 1, 5, 0, 1 },
        { "columns back", [](TGridObject& G) { G.SetColCount(5); }, 5, 5, 0, 1 },
        { "too many fixed", [](TGridObject& G) { G.SetFixedCols(10); }, 5, 5, 4, 1 },
        { "negative fixed", [](TGridObject& G) { G.SetFixedRows(-3); }, 5, 5, 4, 0 },
        { "shrink below fixed", [](TGridObject& G) { G.SetColCount(3); }, 3, 5, 2, 0 },
        { "grow rows", [](TGridObject& G) { G.SetRowCount(1000); }, 3, 1000, 2, 0 },
        { "fixed rows", [](TGridObject& G) { G.SetFixedRows(2); }, 3, 1000, 2, 2 },
        { "shrink rows", [](TGridObject& G) { G.SetRowCount(-7); }, 3, 1, 2, 0 },
    };
    TTestGridWindow W;
    TGridObject G(&W);
    for (const auto& S : Steps) {
        S.Step(G);
        EXPECT_EQ(G.ColCount(), S.Cols) << S.Name;
        EXPECT_EQ(G.RowCount(), S.Rows) << S.Name;
        EXPECT_EQ(G.FixedCols(), S.FixedCols) << S.Name;
        EXPECT_EQ(G.FixedRows(), S.FixedRows) << S.Name;
        ExpectConsistent(G, S.Name);
    }
}

// The steps share one 20 by 50 grid. SetCol(20) is past the last column and SetCol(0) is fixed, so
// neither moves the current cell. ExtendSelection moves only the anchor. FocusCell with false as
// its last argument adds a region (rsMultiRange, two regions), and with true collapses to one
// cell. Under row select, SetRow moves the current cell and the anchor together, and
// ExtendSelection is ignored.
TEST(GridObject, CurrentAnchorAndSelectionMoveTogether)
{
    TTestGridWindow W;
    TGridObject G(&W);
    G.SetColCount(20);
    G.SetRowCount(50);
    struct {
        const char* Name;
        std::function<void(TGridObject&)> Step;
        TGridCell Current, Anchor;
        TRangeState State;
        int Regions;
    } Steps[] = {
        { "col outside", [](TGridObject& G) { G.SetCol(20); }, { 1, 1 }, { 1, 1 }, rsCell, 1 },
        { "col fixed", [](TGridObject& G) { G.SetCol(0); }, { 1, 1 }, { 1, 1 }, rsCell, 1 },
        { "col inside", [](TGridObject& G) { G.SetCol(7); }, { 7, 1 }, { 7, 1 }, rsCell, 1 },
        { "row inside", [](TGridObject& G) { G.SetRow(40); }, { 7, 40 }, { 7, 40 }, rsCell, 1 },
        { "extend", [](TGridObject& G) { G.ExtendSelection(9, 42); }, { 7, 40 }, { 9, 42 },
            rsRange, 1 },
        { "add cell", [](TGridObject& G) { G.FocusCell(3, 3, true, false); }, { 3, 3 },
            { 3, 3 }, rsMultiRange, 2 },
        { "collapse", [](TGridObject& G) { G.FocusCell(4, 4, true, true); }, { 4, 4 }, { 4, 4 },
            rsCell, 1 },
        { "extend to column", [](TGridObject& G) { G.ExtendSelection(4, 49); }, { 4, 4 },
            { 4, 49 }, rsRange, 1 },
        { "select all", [](TGridObject& G) { G.SelectAll(); }, { 6, 34 }, { 19, 49 }, rsArea, 1 },
        { "row select", [](TGridObject& G) { G.SetRowSelect(true); }, { 6, 34 }, { 19, 49 },
            rsRow, 1 },
        { "row select follows", [](TGridObject& G) { G.SetRow(45); }, { 6, 45 }, { 6, 45 },
            rsRow, 1 },
        { "no extension under row select", [](TGridObject& G) { G.ExtendSelection(2, 2); },
            { 6, 45 }, { 6, 45 }, rsRow, 1 },
    };
    for (const auto& S : Steps) {
        S.Step(G);
        EXPECT_EQ(G.Current(), S.Current) << S.Name;
        EXPECT_EQ(G.Anchor(), S.Anchor) << S.Name;
        EXPECT_EQ(G.Selection().RangeState(), S.State) << S.Name;
        EXPECT_EQ(G.Selection().Count(), S.Regions) << S.Name;
        ExpectConsistent(G, S.Name);
    }
    // Under row select the one region covers the whole editable row: columns 1..19 of row 45.
    EXPECT_EQ(G.Selection().Last()->Coord(), (TGridRegion { 1, 45, 19, 45 }));
    // The current cell is always shown after moving there.
    EXPECT_LE(G.TopRow(), 45);
    EXPECT_GE(G.GetLastVisible().Row, 45);
}

TEST(GridObject, AssignCopiesLookButNotContent)
{
    TTestGridWindow W;
    TGridObject A(&W);
    A.SetColCount(12);
    A.SetRowCount(30);
    A.SetFixedCols(2);
    A.SetDefaultColWidth(64);
    A.SetGridColor(TGridObject::gcEditCell, 0x112233);
    A.SetHighlight(true);
    A.SetEnableCalculation(false);
    A.Cols().GetHead(3)->SetSize(11);
    A.Cells().GetCell(4, 4)->SetContent("x");
    A.SetLeftCol(5);

    TGridObject B(&W);
    // B takes A's counts, sizes, colours and flags, but not A's cells, the scroll position or
    // EnableCalculation. LeftCol falls back to 2, the first column after two fixed ones, and
    // EnableCalculation stays true although A turned it off.
    B.Assign(A);
    ExpectConsistent(B, "assigned");
    EXPECT_EQ(B.ColCount(), 12);
    EXPECT_EQ(B.RowCount(), 30);
    EXPECT_EQ(B.FixedCols(), 2);
    EXPECT_EQ(B.DefaultColWidth(), 64);
    EXPECT_EQ(B.clEditCell(), 0x112233u);
    EXPECT_TRUE(B.Highlight());
    EXPECT_TRUE(B.EnableCalculation());
    EXPECT_EQ(B.GetColWidth(3), 11);
    EXPECT_EQ(B.Cells().Count(), 0);
    EXPECT_EQ(B.LeftCol(), 2);
    EXPECT_EQ(B.OrderHistory(), A.OrderHistory());
}

// A 1000-pixel window with no fixed rows or columns. Each strip covers its body and both gaps, so
// strips overlap: column 0 ends at x 105 and column 1 starts at 103.
TEST(GridObject, StripsAndGaps)
{
    TTestGridWindow W(QRect(0, 0, 1000, 500));
    TGridObject G(&W);
    G.SetFixedCols(0);
    G.SetFixedRows(0);
    // A strip runs from the gap before the body to the gap after it.
    EXPECT_EQ(G.RegionToRect(TGridRegion::Cell(0, 0)), QRect(QPoint(0, 0), QPoint(105, 29)));
    EXPECT_EQ(G.RegionToRect(TGridRegion::Cell(1, 0)).left(), 103);
    EXPECT_EQ(G.RegionToRect(TGridRegion::Cell(1, 0)).right(), 208);
    struct {
        qint32 X;
        qint32 Col;
    } Hits[] = { { -5, -1 }, { 0, 0 }, { 102, 0 }, { 103, 1 }, { 205, 1 }, { 515, 5 }, { 999, 5 } };
    for (const auto& H : Hits)
        EXPECT_EQ(G.MouseToCell(H.X, 10).Col, H.Col) << H.X;
    // Five steps of 103 plus the last strip's 3 extra pixels give 518.
    EXPECT_EQ(G.IntegralColWidth(), 5 * 103 + 3);
    // A zero-size column counts as hidden: its step disappears, so x 104 lands in column 2 and the
    // width drops by 103.
    G.Cols().GetHead(1)->SetSize(0);
    EXPECT_FALSE(G.GetColVisible(1));
    EXPECT_TRUE(G.GetColVisible(2));
    EXPECT_EQ(G.MouseToCell(104, 10).Col, 2);
    EXPECT_EQ(G.IntegralColWidth(), 4 * 103 + 3);
    G.Cols().GetHead(1)->SetSize(30);
    // SetVisible(false) hides the column whatever its size.
    G.Cols().GetHead(1)->SetVisible(false);
    EXPECT_FALSE(G.GetColVisible(1));
    EXPECT_EQ(G.GetFixedWidth(), 0);
}

// Columns 1, 3, 4 and 9 are hidden. StepVisibleCol(From, N) moves N columns and passes over the
// hidden ones: from 2, +1 reaches 5. From 8, +1 stays at 8 because column 9 is hidden and last.
// From 2, -1 stays at 2, since column 1 is hidden and column 0 is fixed.
TEST(GridObject, SteppingSkipsHiddenColumns)
{
    TTestGridWindow W;
    TGridObject G(&W);
    G.SetColCount(10);
    for (qint32 C : { 1, 3, 4, 9 })
        G.Cols().GetHead(C)->SetVisible(false);
    struct {
        qint32 From, N, Expected;
    } Cases[] = {
        { 0, 1, 2 }, { 2, 1, 5 }, { 5, 2, 7 }, { 8, 1, 8 }, { 8, -1, 7 }, { 5, -1, 2 },
        { 2, -1, 2 }, { 4, 1, 6 }, { 4, -1, 2 },
    };
    for (const auto& C : Cases)
        EXPECT_EQ(G.StepVisibleCol(C.From, C.N), C.Expected) << C.From << " " << C.N;
    G.SetCol(2);
    ExpectConsistent(G, "hidden");
    // Shrinking to 3 columns while some of them are hidden must still leave a consistent grid.
    G.SetColCount(3);
    ExpectConsistent(G, "shrunk with hidden columns");
}

// A 400 by 200 window. Three columns fit, so there is no horizontal bar. With 30 columns and 100
// rows both bars appear.
TEST(GridObject, ScrollingAndScrollBars)
{
    TTestGridWindow W(QRect(0, 0, 400, 200));
    TGridObject G(&W);
    TScrollData D;
    G.SetColCount(3);
    G.GetScrollData(D);
    EXPECT_FALSE(D.Horz.Visible) << "every column fits";
    G.SetColCount(30);
    G.SetRowCount(100);
    G.GetScrollData(D);
    EXPECT_TRUE(D.Horz.Visible);
    EXPECT_EQ(D.Horz.Max, 28);
    EXPECT_EQ(D.Horz.PageSize, 2); // 103 fixed + 2 * 103 within 400 pixels
    EXPECT_EQ(D.Vert.PageSize, 7);

    // Scrolls as needed so that column 10 and row 50 are shown; the first cell becomes {9, 44}.
    G.MakeVisible(10, 50);
    EXPECT_EQ(G.First(), (TGridCell { 9, 44 }));
    // Scrolling rows refits the number column, which leaves more room.
    EXPECT_LT(G.GetColWidth(0), 100);
    const TGridCell Last = G.GetLastVisible();
    EXPECT_EQ(Last.Col, 11);
    EXPECT_EQ(Last.Row, 50);
    ExpectConsistent(G, "made visible");
    G.MakeVisible(2, 3);
    EXPECT_EQ(G.First(), (TGridCell { 2, 3 }));

    // A dragged thumb is applied by the timer and once more at release.
    qint32 Pos = 20;
    W.TopLeftChanges = 0;
    // A tracked thumb position only arms the timer with a 99 interval and does not move the grid
    // at once, so the top row stays 3.
    G.ScrollEvent(1, scTrack, Pos);
    EXPECT_EQ(W.TimerInterval, 99);
    EXPECT_EQ(G.TopRow(), 3);
    Pos = 30;
    G.ScrollEvent(1, scTrack, Pos);
    // The timer applies the latest tracked position: position 30 becomes top row 31.
    W.Timer();
    EXPECT_EQ(G.TopRow(), 31);
    Pos = 40;
    G.ScrollEvent(1, scTrack, Pos);
    // Releasing applies the last position (40 gives 41) and stops the timer. Only the timer step
    // and the release changed the top-left cell, so the count is 2.
    G.ScrollEvent(1, scEndScroll, Pos);
    EXPECT_EQ(G.TopRow(), 41);
    EXPECT_FALSE(W.Timer);
    EXPECT_EQ(W.TopLeftChanges, 2);
    G.ScrollEvent(0, scLineDown, Pos);
    G.ScrollEvent(0, scLineDown, Pos);
    // The two pending line steps are dropped, and LeftCol stays at 2.
    G.CancelScrollTracking();
    EXPECT_EQ(G.LeftCol(), 2);
    // scBottom takes effect at scEndScroll and shows the last column, 29.
    G.ScrollEvent(0, scBottom, Pos);
    G.ScrollEvent(0, scEndScroll, Pos);
    EXPECT_EQ(G.LeftCol(), 29);
    G.SetLeftCol(0);
    // SetLeftCol clamps: 30 is past the last column and gives 29.
    G.SetLeftCol(30);
    EXPECT_EQ(G.LeftCol(), 29);
    ExpectConsistent(G, "scrolled");
}

TEST(GridObject, RegionRectanglesFollowScrolling)
{
    TTestGridWindow W(QRect(0, 0, 400, 200));
    TGridObject G(&W);
    G.SetColCount(30);
    G.SetLeftCol(5);
    // Columns 1..4 are scrolled out: a region inside them has no extent.
    const QRect Hidden = G.RegionToRect({ 2, 1, 4, 1 });
    EXPECT_EQ(Hidden.left(), -1);
    EXPECT_EQ(Hidden.width(), 0);
    // A region reaching from the scrolled-out part starts at LeftCol.
    EXPECT_EQ(G.RegionToRect({ 2, 1, 5, 1 }).left(), 103);
    EXPECT_EQ(G.RegionToRect({ 5, 1, 2, 1 }).left(), 103);
    // Beyond the right edge: empty, placed past the client area.
    EXPECT_GE(G.RegionToRect({ 20, 1, 21, 1 }).left(), 400);
    G.SetSelectionFrame(true);
    // With the selection frame on, a cell's rectangle grows: column 5 now starts at 102 instead of
    // 103.
    EXPECT_EQ(G.RegionToRect(TGridRegion::Cell(5, 1)), QRect(QPoint(102, 24), QPoint(210, 56)));
}

// Column names run A..Z, then AA..ZZ, then AAA. Index 701 is ZZ and 702 is AAA when there are no
// fixed columns. Lookup by name ignores case. With one fixed column the names shift by one, so 27
// is AA. SetAutoRowStart(10) makes row 1 read "10".
TEST(GridObject, ColumnAndCellNames)
{
    TGridObject G;
    G.SetColCount(800);
    G.SetRowCount(20);
    G.SetFixedCols(0);
    struct {
        qint32 Col;
        const char* Name;
    } Cases[] = { { 0, "A" }, { 25, "Z" }, { 26, "AA" }, { 701, "ZZ" }, { 702, "AAA" } };
    for (const auto& C : Cases) {
        EXPECT_EQ(G.GetColName(C.Col), QString(C.Name)) << C.Col;
        qint32 Index = -1;
        EXPECT_TRUE(G.GetColIndexByName(QString(C.Name).toLower(), Index));
        EXPECT_EQ(Index, C.Col) << C.Name;
    }
    qint32 Index = -1;
    for (const char* Bad : { "", "A1", "Ä", "A B", "ZZZZZZZZ" })
        EXPECT_FALSE(G.GetColIndexByName(QString::fromUtf8(Bad), Index)) << Bad;
    G.SetFixedCols(1);
    EXPECT_EQ(G.GetColName(27), QString("AA"));
    EXPECT_EQ(G.GetCellName(1, 1), QString("A1"));
    EXPECT_EQ(G.GetRegionName({ 1, 1, 3, 4 }), QString("A1:C4"));
    G.SetAutoRowStart(10);
    EXPECT_EQ(G.GetRowName(1), QString("10"));
}

// Each case gives a name, the current cell, whether it resolves, the region, its relative form and
// the name rebuilt from that form. A bare column such as B covers rows 1..9. Relative parts count
// from the current cell, so B seen from column 5 is C[-3], and $ parts stay absolute, as in R2C2.
// "B2:A1" gives the ordered region {1, 1, 2, 2}, while its relative form keeps the order as typed.
// Z1, A0 and A10 fall outside the 10 by 10 grid, an overflowing row number is refused, and leading
// zeros are accepted.
TEST(GridObject, NamesToRegionsAndRelativeForm)
{
    TGridObject G;
    G.SetColCount(10);
    G.SetRowCount(10);
    struct {
        const char* Name;
        TGridCell Current;
        bool Ok;
        TGridRegion Coord;
        const char* RC;
        const char* Back;
    } Cases[] = {
        { "B", { 5, 5 }, true, { 2, 1, 2, 9 }, "C[-3]", "B" },
        { "B", { 1, 1 }, true, { 2, 1, 2, 9 }, "C[1]", "B" },
        { "$B$2", { 5, 5 }, true, { 2, 2, 2, 2 }, "R2C2", "$B$2" },
        { "B2", { 2, 2 }, true, { 2, 2, 2, 2 }, "RC", "B2" },
        { "B2:A1", { 3, 3 }, true, { 1, 1, 2, 2 }, "R[-1]C[-1]:R[-2]C[-2]", "B2:A1" },
        { "a1 : $c$3", { 1, 1 }, true, { 1, 1, 3, 3 }, "RC:R3C3", "A1:$C$3" },
        { "B2 x", { 1, 1 }, false, {}, "", "" },
        { "B2:", { 1, 1 }, false, {}, "", "" },
        { "B2:C", { 1, 1 }, false, {}, "", "" },
        { "Z1", { 1, 1 }, false, {}, "", "" },
        { "A0", { 1, 1 }, false, {}, "", "" },
        { "A10", { 1, 1 }, false, {}, "", "" },
        { "A$", { 1, 1 }, false, {}, "", "" },
        { "1", { 1, 1 }, false, {}, "", "" },
        { "A99999999999999999999", { 1, 1 }, false, {}, "", "" },
        { "A0000000000000000000001", { 1, 1 }, true, { 1, 1, 1, 1 }, "RC", "A1" },
    };
    for (const auto& C : Cases) {
        QString RC;
        // The -7 values make a region left unwritten on failure easy to tell from a real one.
        TGridRegion Coord { -7, -7, -7, -7 };
        const bool Ok = G.GetRegionCoordByName(C.Name, C.Current, RC, Coord);
        EXPECT_EQ(Ok, C.Ok) << C.Name;
        // A formula being calculated resolves the name without its relative
        // form, and must find the same region.
        TGridRegion Alone { -7, -7, -7, -7 };
        EXPECT_EQ(G.GetRegionByName(C.Name, C.Current, Alone), C.Ok) << C.Name;
        if (!Ok)
            continue;
        EXPECT_EQ(Coord, C.Coord) << C.Name;
        EXPECT_EQ(Alone, C.Coord) << C.Name;
        EXPECT_EQ(RC, QString(C.RC)) << C.Name;
        QString Back;
        // The rebuilt name comes out uppercase and without spaces, as "a1 : $c$3" becomes
        // "A1:$C$3".
        EXPECT_TRUE(G.RelativeToName(RC, C.Current, Back)) << C.Name;
        EXPECT_EQ(Back, QString(C.Back)) << C.Name;
    }
    QString Back;
    for (const char* Bad : { "", "X", "R[1", "RC:", "R[x]C" })
        EXPECT_FALSE(G.RelativeToName(Bad, { 1, 1 }, Back)) << Bad;
}

TEST(GridObject, FixedCellsShowNumbersAndTitles)
{
    TTestGridWindow W;
    TGridObject G(&W);
    EXPECT_EQ(G.GetCellText(0, 3, { csFixed }), QString("3"));
    EXPECT_EQ(G.GetCellText(2, 0, { csFixed }), QString("B"));
    EXPECT_EQ(G.GetCellText(0, 0, { csFixed }), QString());
    // Each header cell shows its own line of the title of the head it heads.
    G.Rows().GetHead(0)->WideStrings().SetWideText("of row 0");
    EXPECT_EQ(G.GetCellText(2, 0, { csFixed }), QString("B"));
    G.SetFixedRows(2);
    G.SetFixedCols(2);
    G.Cols().GetHead(2)->WideStrings().SetWideText("Дата\r\nанализа");
    G.Rows().GetHead(3)->WideStrings().SetWideText("Иванов\r\n\r\nлишняя");
    EXPECT_EQ(G.GetCellText(2, 0, { csFixed }), QString("Дата"));
    EXPECT_EQ(G.GetCellText(2, 1, { csFixed }), QString("анализа"));
    EXPECT_EQ(G.GetCellText(0, 3, { csFixed }), QString("Иванов"));
    EXPECT_EQ(G.GetCellText(1, 3, { csFixed }), QString()) << "an empty line, and no number";
    G.SetFixedRows(1);
    G.SetFixedCols(1);
    // Without automatic row numbers, a row head without a title shows nothing.
    G.SetAutoNumRows(false);
    EXPECT_EQ(G.GetCellText(0, 4, { csFixed }), QString());
    W.EditText = [](qint32 C, qint32 R, QString& T) {
        T = QStringLiteral("%1/%2").arg(C).arg(R);
        return true;
    };
    // Ordinary cells take their text from the window's EditText callback.
    EXPECT_EQ(G.GetCellText(3, 3, {}), QString("3/3"));
}

TEST(GridObject, ContentBelowCellRecordsDefaultsAndImmediatePaints)
{
    TTestGridWindow W;
    TGridObject G(&W);
    G.SetColCount(8);
    G.SetRowCount(8);
    G.SetCellValue(3, 5, QStringLiteral("x"));
    G.Cells().GetCell(6, 6); // an object without content
    const struct {
        qint32 Row, Col1, Col2;
        bool Expected;
    } Cases[] = { { 4, 1, 3, true }, { 5, 1, 3, false }, { 4, 4, 7, false }, { 1, 3, 3, true } };
    // IsContentAfter(Row, Col1, Col2) looks for content in rows after Row within columns
    // Col1..Col2. The "x" in column 3, row 5 counts from rows 4 and 1, but not from row 5 itself.
    // The object at {6, 6} has no content, so columns 4..7 give false.
    for (const auto& C : Cases)
        EXPECT_EQ(G.IsContentAfter(C.Row, C.Col1, C.Col2), C.Expected)
            << C.Row << " " << C.Col1 << ".." << C.Col2;

    TDrawCellInfo Info;
    Info.FullText = QStringLiteral("записано");
    Info.Flags = TextFlags::tfDataDefault;
    Info.CellColor = RGBColor(1, 2, 3);
    // SetCellInfo stores the text and colour in a cell object. Given nullptr for a cell that has
    // no object, it creates none.
    G.SetCellInfo(2, 2, &Info);
    EXPECT_EQ(G.GetCellText(2, 2, TCellStates()), QStringLiteral("записано"));
    ASSERT_NE(G.Cells().FindCell(2, 2), nullptr);
    EXPECT_EQ(G.Cells().FindCell(2, 2)->BackColor(), RGBColor(1, 2, 3));
    G.SetCellInfo(2, 3, nullptr);
    EXPECT_EQ(G.Cells().FindCell(2, 3), nullptr);

    TDrawFormatInfo Format;
    Format.Margin = TTextMargin {};
    // Margin is given a value first so the test can show that GetDefaultDrawFormat empties it.
    G.GetDefaultDrawFormat(Format);
    EXPECT_EQ(Format.BackColor, G.clEditCell());
    EXPECT_EQ(Format.Flags, TextFlags::tfDataDefault);
    EXPECT_FALSE(Format.Margin.has_value());

    W.Invalidated.clear();
    const int Updates = W.Updates;
    // PaintRegion invalidates the region and updates the window at once.
    G.PaintRegion(TGridRegion::Cell(2, 2));
    EXPECT_FALSE(W.Invalidated.empty());
    EXPECT_EQ(W.Updates, Updates + 1) << "painted at once, not when the window gets to it";
}

// AdjustWidth fits column 2 to its widest line: the 20-character line gives 20 * 7 + 6 = 146. A
// second call finds nothing to change and returns false. AdjustHeight fits the two lines: (13 + 1)
// * 2 - 1 + 4 = 31. A grid without a window cannot fit anything.
TEST(GridObject, AdjustWidthFitsContent)
{
    TTestGridWindow W;
    TGridObject G(&W);
    G.Cells().GetCell(2, 1)->SetContent("abcdefghij");
    G.Cells().GetCell(2, 2)->SetContent("abc\r\nabcdefghijklmnopqrst");
    EXPECT_TRUE(G.AdjustWidth(2));
    EXPECT_EQ(G.GetColWidth(2), 20 * 7 + 6);
    EXPECT_FALSE(G.AdjustWidth(2));
    EXPECT_TRUE(G.AdjustHeight(2));
    EXPECT_EQ(G.GetRowHeight(2), (13 + 1) * 2 - 1 + 4);
    TGridObject Alone;
    EXPECT_FALSE(Alone.AdjustWidth(1));
}

// A grid of a million rows and a thousand columns, scrolled to its end, keeps no cell or row-head
// objects. The column names reach ALK for index 999, the vertical bar's maximum is 999998, and the
// total height is 1000000 rows of 25 plus 5.
TEST(GridObject, LargeUniformGridHoldsNoObjects)
{
    TTestGridWindow W(QRect(0, 0, 1920, 1080));
    TGridObject G(&W);
    G.SetColCount(1000);
    G.SetRowCount(1000000);
    G.SetRow(999999);
    G.SetCol(999);
    ExpectConsistent(G, "scrolled to the end");
    EXPECT_EQ(G.MouseToCell(1919, 1079).Row, 1000000);
    EXPECT_EQ(G.GetCellName(999, 999999), QString("ALK999999"));
    TScrollData D;
    G.GetScrollData(D);
    EXPECT_EQ(D.Vert.Max, 999998);
    EXPECT_EQ(G.IntegralRowHeight(), 1000000 * 25 + 5);
    EXPECT_EQ(G.Cells().Count(), 0);
    // Only the row-number column was fitted to its numbers.
    EXPECT_LE(G.Cols().Count(), 1);
    EXPECT_EQ(G.Rows().Count(), 0);
}

// ChangeScale(3, 2) multiplies sizes by 3/2 and rounds: 100 becomes 150, 20 becomes 30, and 33
// becomes 49.5, rounded to 50.
TEST(GridObject, ChangeScaleRounds)
{
    TTestGridWindow W;
    TGridObject G(&W);
    G.Cols().GetHead(2)->SetSize(33);
    G.ChangeScale(3, 2);
    EXPECT_EQ(G.DefaultColWidth(), 150);
    EXPECT_EQ(G.DefaultRowHeight(), 30);
    EXPECT_EQ(G.GetColWidth(2), 50);
    EXPECT_EQ(G.Rows().DefHeadSize(), 30);
}
