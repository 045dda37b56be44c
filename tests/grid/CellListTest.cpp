/*
 * Exercises the grid's cell list through TFakeGridHost, whose area gives the first and last data
 * column and row. The tests cover where cells are placed and numbered, how names follow places,
 * which places and heads are refused, and how a cell's format is merged from its heads by change
 * stamps. They also check that lookups, through the index or not, keep finding every cell through
 * creation, moves, deletion and row moves. A new cell's number is its row times (last data column
 * + 1) plus its column, so a 9-column area gives (2, 3) the number 32.
 */
#include "FakeGridHost.h"
#include "grid/model/GridError.h"
#include "grid/model/GridTrace.h"
#include "grid/model/Range.h"
#include "grid/model/TextFlags.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Prints the fault the list reports next to the case name, so a failure shows which step broke
// which rule.
void ExpectConsistent(const TCellObjectList& L, const std::string& Case)
{
    QString Fault;
    EXPECT_TRUE(L.CheckConsistency(&Fault)) << Case << ": " << Fault.toStdString();
}

}

// Creates 300 cells at random places, where a repeated place returns the cell already there. Each
// cell's place, number and default "col.row" name are checked at once, then every cell is found
// again by place.
TEST(CellList, CellsArePlacedByPosition)
{
    TFakeGridHost G({ 1, 1, 9, 99 });
    std::mt19937 Random(5);
    std::vector<TGridCell> Placed;
    for (int I = 0; I < 300; ++I) {
        const TGridCell C { qint32(1 + Random() % 9), qint32(1 + Random() % 99) };
        TCell* Cell = G.Cells.GetCell(C.Col, C.Row);
        ASSERT_NE(Cell, nullptr);
        EXPECT_EQ(Cell->Coord(), C);
        // With 9 data columns the multiplier is 10, so (4, 7) gets 74.
        EXPECT_EQ(Cell->Cell(), qint64(C.Row) * 10 + C.Col);
        EXPECT_EQ(Cell->Name(), QString("%1.%2").arg(C.Col).arg(C.Row));
        Placed.push_back(C);
        // Checks consistency at insertions 0, 37, 74 and so on, and once more after all of them.
        if (I % 37 == 0)
            ExpectConsistent(G.Cells, "insert " + std::to_string(I));
    }
    ExpectConsistent(G.Cells, "all");
    for (const TGridCell& C : Placed) {
        TCell* Found = G.Cells.FindCell(C.Col, C.Row);
        ASSERT_NE(Found, nullptr);
        EXPECT_EQ(Found->Coord(), C);
        EXPECT_EQ(G.Cells.GetCell(C.Col, C.Row), Found);
    }
    // Column 0 lies outside the area, so nothing is found there.
    EXPECT_EQ(G.Cells.FindCell(0, 5), nullptr);
    ExpectConsistent(G.Cols, "cols");
    ExpectConsistent(G.Rows, "rows");
}

// A cell with no given name is named after its place and follows it when moved; a given name is
// found regardless of letter case.
TEST(CellList, NamesFollowPlacesUntilGivenOne)
{
    TFakeGridHost G({ 1, 1, 9, 99 });
    TCell* A = G.Cells.GetCell(2, 3);
    TCell* B = G.Cells.GetCell(4, 5);
    // A name given by place is still a name another cell may not take.
    EXPECT_THROW(B->SetName(QStringLiteral("2.3")), EGridError);
    EXPECT_EQ(G.Cells.FindItem(QStringLiteral("4.5")), B);
    B->SetName(QStringLiteral("Итог"));
    EXPECT_EQ(G.Cells.FindItem(QStringLiteral("итог")), B);
    EXPECT_EQ(B->DisplayName(), QStringLiteral("Итог"));
    // A was never given a name, so its name follows it to the new place.
    A->SetCoord(TGridCell { 7, 8 });
    EXPECT_EQ(A->Name(), QStringLiteral("7.8"));
}

// Columns and rows 0 and 5 lie just outside the 1 to 4 area, as do negative places; each is
// refused by both Add and GetCell, so Count stays 0.
TEST(CellList, RefusesPositionsOutsideDataArea)
{
    TFakeGridHost G({ 1, 1, 4, 4 });
    for (TGridCell C : { TGridCell { 0, 1 }, TGridCell { 1, 0 }, TGridCell { 5, 1 },
             TGridCell { 1, 5 }, TGridCell { -1, -1 } }) {
        EXPECT_EQ(G.Cells.Add(C.Col, C.Row), nullptr) << C.Col << "," << C.Row;
        EXPECT_EQ(G.Cells.GetCell(C.Col, C.Row), nullptr);
    }
    EXPECT_EQ(G.Cells.Count(), 0);
    THead* FixedCol = G.Cols.GetHead(0);
    THead* Col = G.Cols.GetHead(2);
    THead* Row = G.Rows.GetHead(2);
    // Adding by heads refuses a fixed column head, the two heads swapped, a null head, and a
    // column head from another host. A second Add of a valid pair returns the cell already made,
    // so Count is 1.
    EXPECT_EQ(G.Cells.Add(FixedCol, Row), nullptr);
    EXPECT_EQ(G.Cells.Add(Row, Col), nullptr);
    EXPECT_EQ(G.Cells.Add(nullptr, Row), nullptr);
    TFakeGridHost Other({ 1, 1, 4, 4 });
    EXPECT_EQ(G.Cells.Add(Other.Cols.GetHead(2), Row), nullptr);
    TCell* C = G.Cells.Add(Col, Row);
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(G.Cells.Add(Col, Row), C);
    EXPECT_EQ(C->ColHead(), Col);
    EXPECT_EQ(G.Cells.Count(), 1);
}

// A cell made in a row whose head already has a colour and alignment takes both at creation, with
// empty content.
TEST(CellList, NewCellTakesCurrentFormat)
{
    TFakeGridHost G;
    THead* Row = G.Rows.GetHead(3);
    Row->SetBackColor(0x123456);
    Row->SetAlignment(FlagsToAlignment(0x1));
    TCell* C = G.Cells.GetCell(2, 3);
    EXPECT_EQ(C->BackColor(), 0x123456u);
    EXPECT_EQ(C->TextFlags(), 0x5u);
    EXPECT_EQ(C->Content(), QString());
}

TEST(CellList, EffectiveFormatFollowsLatestStamp)
{
    // Each step sets the colour on one source; the expected colour is the
    // one the merge then shows for cell (2, 2).
    struct {
        const char* Name;
        std::vector<std::pair<char, TColor>> Steps; // 'c' column head, 'r' row head, 'x' cell
        TColor Expected;
    } Cases[] = {
        { "row head set after cell", { { 'x', 1 }, { 'r', 2 } }, 2 },
        { "cell set after row head", { { 'r', 2 }, { 'x', 1 } }, 1 },
        { "column head last", { { 'r', 2 }, { 'x', 1 }, { 'c', 3 } }, 3 },
        { "row then column head", { { 'c', 3 }, { 'r', 2 } }, 2 },
    };
    // Each case uses a new host, so no case sees the stamps of another.
    for (const auto& C : Cases) {
        TFakeGridHost G;
        TCell* Cell = G.Cells.GetCell(2, 2);
        for (auto [Who, Color] : C.Steps) {
            if (Who == 'c')
                Cell->ColHead()->SetBackColor(Color);
            else if (Who == 'r')
                Cell->RowHead()->SetBackColor(Color);
            else
                Cell->SetBackColor(Color);
        }
        TDrawCellInfo Info;
        G.GetCellFormat(2, 2, Info);
        // The winning colour is written to both BackColor and CellColor, together with the cell
        // the merge used.
        EXPECT_EQ(Info.BackColor, C.Expected) << C.Name;
        EXPECT_EQ(Info.CellColor, C.Expected) << C.Name;
        EXPECT_EQ(Info.Cell, Cell) << C.Name;
    }
}

TEST(CellList, AHeadMadeForACellDoesNotOutrankFormatsSetBefore)
{
    // Column 2 is coloured while row 5 has no head; a cell elsewhere in row 5 then makes
    // that head with its defaults, which are no change of the user's.
    TFakeGridHost G;
    G.Cells.GetCell(2, 2)->ColHead()->SetBackColor(3);
    // Makes row 5's head with its defaults, along with a cell at (4, 5); it sets no colour.
    G.Cells.GetCell(4, 5);
    TDrawCellInfo Info;
    G.GetCellFormat(2, 5, Info);
    EXPECT_EQ(Info.BackColor, 3u);
    EXPECT_EQ(G.Cells.GetCell(2, 5)->BackColor(), 3u) << "a new cell takes the column's colour";
}

// With stamps off, ties go to the cell, and without a cell to the column head over the row head
// (3, not 2). With no sources the defaults decide: EditCellColor for a data cell and
// FixedCellColor for a fixed one. An edited read-only cell takes the fixed colour as BackColor but
// keeps the edit colour as CellColor.
TEST(CellList, EffectiveFormatTiesAndDefaults)
{
    TFakeGridHost G;
    G.Loading = true; // no stamps while loading: every source ties
    TCell* Cell = G.Cells.GetCell(2, 2);
    Cell->SetBackColor(1);
    Cell->RowHead()->SetBackColor(2);
    Cell->ColHead()->SetBackColor(3);
    TFormatDefaults D;
    D.FixedCellColor = 0xABCDEF;
    D.EditCellColor = 0x444444;
    TDrawCellInfo Info;
    MergeCellFormat(D, 2, 2, {}, Cell->ColHead(), Cell->RowHead(), Cell, Info);
    EXPECT_EQ(Info.BackColor, 1u) << "ties favour the cell";
    MergeCellFormat(D, 2, 2, {}, Cell->ColHead(), Cell->RowHead(), nullptr, Info);
    EXPECT_EQ(Info.BackColor, 3u) << "without a cell, ties favour the column head";
    MergeCellFormat(D, 2, 2, {}, nullptr, nullptr, nullptr, Info);
    EXPECT_EQ(Info.BackColor, 0x444444u);
    EXPECT_EQ(Info.Flags, 0x820u);
    // A fixed cell at (0, 0) shows the fixed colour even though the heads passed in have colours.
    MergeCellFormat(D, 0, 0, { csFixed }, Cell->ColHead(), Cell->RowHead(), nullptr, Info);
    EXPECT_EQ(Info.BackColor, 0xABCDEFu);
    EXPECT_EQ(Info.Flags, 0x800u);
    MergeCellFormat(D, 0, 3, { csFixed }, nullptr, nullptr, nullptr, Info);
    EXPECT_EQ(Info.Flags, 0x29u);
    MergeCellFormat(D, 2, 2, { csEditor, csReadOnly }, nullptr, nullptr, nullptr, Info);
    EXPECT_EQ(Info.BackColor, 0xABCDEFu);
    EXPECT_EQ(Info.CellColor, 0x444444u);
}

// Orders loaded while Loading is set become the grid's counters once loading ends; the next
// change, to the row head's colour, gets order 10, past the highest loaded value of 9.
TEST(CellList, ChangedOrdersRaiseGridCounters)
{
    TFakeGridHost G;
    G.Loading = true;
    TCell* Cell = G.Cells.GetCell(2, 2);
    Cell->LoadChangedOrders({ 5, 0, 9, 1 });
    G.Loading = false;
    EXPECT_EQ(G.Orders, (std::array<qint32, 4> { 5, 0, 9, 1 }));
    Cell->RowHead()->SetBackColor(7);
    EXPECT_EQ(Cell->RowHead()->ChangedOrders()[coColor], 10);
}

// Cells(I) counts the region's places row by row, (2, 2), (3, 2), (2, 3), (3, 3), and gives null
// where no cell exists or past the end; Count is the four places, not the two cells.
TEST(CellList, SelectedCellsByNumberFollowRegion)
{
    TFakeGridHost G;
    TCell* A = G.Cells.GetCell(2, 2);
    TCell* B = G.Cells.GetCell(3, 2);
    TRange R(&G);
    TRegion* Region = R.Add({ 2, 2, 3, 3 });
    EXPECT_EQ(Region->Cells(0), A);
    EXPECT_EQ(Region->Cells(1), B);
    EXPECT_EQ(Region->Cells(2), nullptr);
    EXPECT_EQ(Region->Cells(4), nullptr);
    EXPECT_EQ(Region->Count(), 4);
    EXPECT_EQ(R.Items(0)->Color(), RGBColor(0x80, 0, 0));
}

// GetEditText returns the content until OnGetEditText is set. A handler that sets Handled and then
// throws still has its value used, and the call returns true, with the message going to the trace
// sink prefixed by "TCell.GetEditText: ".
TEST(CellList, EditTextChain)
{
    TFakeGridHost G;
    TCell* Cell = G.Cells.GetCell(2, 2);
    Cell->SetContent("abc");
    EXPECT_TRUE(Cell->Loaded());
    QString Value;
    EXPECT_TRUE(Cell->GetEditText(2, 2, {}, nullptr, nullptr, Value));
    EXPECT_EQ(Value, QString("abc"));
    Cell->OnGetEditText = [](TPersistent*, qint32, qint32, TCellStates, THead*, THead*,
                              QString& V, bool& Handled) {
        V = "x";
        Handled = true;
        throw std::runtime_error("boom");
    };
    QString Traced;
    SetGridTraceSink([&](const QString& Text, int) { Traced = Text; });
    Value.clear();
    EXPECT_TRUE(Cell->GetEditText(2, 2, {}, nullptr, nullptr, Value));
    // The sink is reset before the checks, so a failing expectation leaves no sink writing into
    // the local Traced.
    SetGridTraceSink({});
    EXPECT_EQ(Traced, QString("TCell.GetEditText: boom"));
    EXPECT_EQ(Value, QString("x"));
    EXPECT_TRUE(Cell->SetEditText(2, 2, {}, nullptr, nullptr, "new"));
    EXPECT_EQ(Cell->Content(), QString("new"));
}

TEST(CellList, SearchKeysFollowCellsAcrossBlocks)
{
    // Enough cells for many storage blocks. Moving a cell changes its region
    // first and its number afterwards; deleting empties blocks; moving rows
    // re-sorts the list. Every cell must stay findable by its position.
    TFakeGridHost G({ 1, 1, 40, 9999 });
    std::mt19937 Random(13);
    auto RandomCell = [&] {
        return TGridCell { qint32(1 + Random() % 40), qint32(1 + Random() % 9999) };
    };
    auto Check = [&](const std::string& Step) {
        ExpectConsistent(G.Cells, Step);
        for (int I = 0; I < G.Cells.Count(); ++I) {
            TCell* C = G.Cells.Items(I);
            ASSERT_EQ(G.Cells.FindCell(C->FirstCol(), C->FirstRow()), C) << Step;
        }
    };
    for (int I = 0; I < 3000; ++I)
        G.Cells.GetCell(RandomCell().Col, RandomCell().Row);
    Check("created");
    for (int Round = 0; Round < 40; ++Round) {
        TCell* Moved = G.Cells.Items(int(Random() % uint32_t(G.Cells.Count())));
        TGridCell To = RandomCell();
        // Only free places are chosen, so a move never lands on another cell.
        while (G.Cells.FindCell(To.Col, To.Row))
            To = RandomCell();
        Moved->SetCoord(To);
        // 41 is the 40 data columns plus one.
        EXPECT_EQ(Moved->Cell(), qint64(To.Row) * 41 + To.Col);
        Check("moved " + std::to_string(Round));
    }
    // Deleting index 1000 600 times needs more than 1600 cells; each deletion shifts the rest
    // down, so a run is taken from the middle of the list.
    for (int I = 0; I < 600; ++I)
        G.Cells.Delete(1000);
    Check("deleted");
    G.Rows.MoveHeads(10, 5000, 7);
    Check("rows moved");
}

TEST(CellList, NewCellWhenNumbersNoLongerFollowPositions)
{
    // A narrower grid leaves the old cells with the numbers of the wider one.
    TFakeGridHost G({ 1, 1, 9, 99 });
    TCell* Old = G.Cells.GetCell(7, 1); // 17
    G.Cells.GetCell(1, 2); // 21
    // Narrowing to 4 data columns changes the multiplier from 10 to 5 for new cells only; the old
    // cells keep 17 and 21.
    G.fArea = { 1, 1, 4, 99 };
    // Five columns give (2, 3) the number 17, which is taken: the new cell
    // stays unnumbered and gets no heads.
    TCell* Taken = G.Cells.GetCell(2, 3);
    // 3 * 5 + 2 = 17 is already Old's number, and the list does not give it out twice.
    EXPECT_EQ(Taken->Cell(), -1);
    EXPECT_EQ(Taken->RowHead(), nullptr);
    EXPECT_EQ(Old->Cell(), 17);
    // (4, 3) comes after both old cells by position but gets 19, so it goes
    // between them by number.
    TCell* Free = G.Cells.GetCell(4, 3);
    // 3 * 5 + 4 = 19.
    EXPECT_EQ(Free->Cell(), 19);
    EXPECT_EQ(Free->Index(), 2);
    QString Fault;
    // The qualified call runs TCellObjectList's own check, not any override of it.
    EXPECT_TRUE(G.Cells.TCellObjectList::CheckConsistency(&Fault)) << Fault.toStdString();
}

TEST(CellList, SearchedOftenTheListAnswersAsItsSearchDoes)
{
    // A list searched many times without a change answers from an index;
    // every answer must be the one a search gives (Locate searches always),
    // also right after the list has changed and for a list whose numbers no
    // longer follow positions.
    TFakeGridHost G({ 1, 1, 20, 400 });
    std::mt19937 Random(11);
    for (int I = 0; I < 1500; ++I)
        G.Cells.GetCell(qint32(1 + Random() % 20), qint32(1 + Random() % 400));
    // Every position is asked twice, so the first answers after a change and the repeated answers
    // are both compared; positions from 0 to one past the area check that misses agree as well.
    auto Check = [&G](const std::string& Case) {
        for (int Round = 0; Round < 2; ++Round)
            for (qint32 Row = 0; Row <= 401; ++Row)
                for (qint32 Col = 0; Col <= 21; ++Col)
                    ASSERT_EQ(G.Cells.FindCell(Col, Row), G.Cells.Locate(Col, Row).Cell)
                        << Case << " at " << Col << "," << Row << ", round " << Round;
    };
    Check("filled");
    EXPECT_TRUE(G.Cells.FindsByPlace());
    G.Cells.Delete(7);
    Check("deleted");
    TCell* Moved = G.Cells.Items(100);
    const TGridCell To { 20, 400 };
    // Clears (20, 400) first, so the move does not land on a taken place.
    if (TCell* There = G.Cells.FindCell(To.Col, To.Row))
        G.Cells.Delete(There->Index());
    Moved->SetCoord(To);
    Check("moved");
    EXPECT_EQ(G.Cells.FindCell(To.Col, To.Row), Moved);
    // Narrowing to 9 columns makes new numbers collide with old ones; the loop creates a cell at
    // each free place it tries until one comes out unnumbered.
    G.fArea = { 1, 1, 9, 400 };
    TCell* Unnumbered = nullptr;
    for (qint32 Row = 1; Row <= 400 && !Unnumbered; ++Row)
        for (qint32 Col = 1; Col <= 9 && !Unnumbered; ++Col)
            if (!G.Cells.FindCell(Col, Row))
                if (TCell* C = G.Cells.GetCell(Col, Row); C->Cell() < 0)
                    Unnumbered = C;
    ASSERT_NE(Unnumbered, nullptr);
    Check("unnumbered");
    // FindsByPlace is true while every cell is numbered and false once an unnumbered one exists.
    EXPECT_FALSE(G.Cells.FindsByPlace());
}

TEST(CellList, AWriteTakesUpItsSearchOnlyWhileTheListIsUnchanged)
{
    // A write searches for its cell once and creates it later; whatever
    // happened to the list in between must not leave a second cell at one
    // place, a cell out of order or a pointer to a deleted cell.
    struct TCase {
        const char* Name;
        TGridCell Searched;
        std::function<void(TFakeGridHost&)> Between;
    };
    // "The cell deleted meanwhile" removes the cell Place may point at. "A cell moved onto it"
    // brings (2, 6) to (3, 3). "Another place searched" hands GetCell a search made for (5, 2).
    const TCase Cases[] = {
        { "nothing", { 3, 3 }, [](TFakeGridHost&) {} },
        { "the cell made meanwhile", { 3, 3 }, [](TFakeGridHost& G) { G.Cells.GetCell(3, 3); } },
        { "the cell deleted meanwhile", { 4, 4 },
            [](TFakeGridHost& G) { G.Cells.Delete(G.Cells.FindCell(4, 4)->Index()); } },
        { "a cell made before it", { 3, 3 }, [](TFakeGridHost& G) { G.Cells.GetCell(1, 1); } },
        { "a cell moved onto it", { 3, 3 },
            [](TFakeGridHost& G) {
                G.Cells.FindCell(2, 6)->SetCoord(TGridCell { 3, 3 });
            } },
        { "another place searched", { 5, 2 }, [](TFakeGridHost&) {} },
    };
    for (const TCase& Case : Cases) {
        TFakeGridHost G({ 1, 1, 9, 99 });
        for (TGridCell C : { TGridCell { 4, 4 }, TGridCell { 2, 6 }, TGridCell { 7, 2 } })
            G.Cells.GetCell(C.Col, C.Row);
        // Place is taken before Between runs, so the later GetCell receives a search that may be
        // out of date.
        const TCellList::TPlace Place = G.Cells.Locate(Case.Searched.Col, Case.Searched.Row);
        EXPECT_EQ(Place.Cell, G.Cells.FindCell(Case.Searched.Col, Case.Searched.Row)) << Case.Name;
        Case.Between(G);
        const TCell* Before = G.Cells.FindCell(3, 3);
        const int Count = G.Cells.Count();
        // Whatever Between did, exactly one cell must end at (3, 3): the one already there when
        // Before is set, otherwise a new one that raises Count by one.
        TCell* Cell = G.Cells.GetCell(3, 3, nullptr, nullptr, Place);
        ASSERT_NE(Cell, nullptr) << Case.Name;
        EXPECT_EQ(Cell->Coord(), (TGridCell { 3, 3 })) << Case.Name;
        EXPECT_EQ(G.Cells.FindCell(3, 3), Cell) << Case.Name;
        EXPECT_EQ(G.Cells.Count(), Before ? Count : Count + 1) << Case.Name;
        if (Before) {
            EXPECT_EQ(Cell, Before) << Case.Name;
        }
        ExpectConsistent(G.Cells, Case.Name);
    }
}
