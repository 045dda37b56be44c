/*
 * Drives the grid's calculation through cell writes named in letters and digits. A table gives
 * write sequences with the text and cycle flag each cell should then show. Separate tests cover
 * malformed formulas, switching calculation on, names whose meaning moves, loaded content,
 * deletion, a very long chain, fill, drag, copy and paste, and undo. A new TCalcFixture per case
 * keeps cases apart, and most tests end by asking the calculation for its consistency check.
 */
#include "TestGridWindow.h"

#include "formula/FormulaEngine.h"
#include "formula/Function.h"
#include "grid/GridCalculation.h"
#include "grid/GridClipboard.h"
#include "grid/GridObject.h"
#include "grid/Undo.h"
#include "text/MyClipboard.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <QLocale>

#include <vector>

namespace {

// TEngine comes first, so the formula engine is set to US English before the window and grid
// exist; G is built on W, which is declared before it.
struct TCalcFixture {
    struct TEngine {
        TEngine() { InitFormulaEngine(QLocale(QLocale::English, QLocale::UnitedStates)); }
    } Engine;
    TTestGridWindow W;
    TGridObject G { &W };
    explicit TCalcFixture(qint32 Rows = 200)
    {
        G.SetColCount(10);
        G.SetRowCount(Rows);
    }
    // Resolves a name with the grid's own parser relative to (1, 1) and returns the region's first
    // cell; a name the grid refuses fails the test.
    TGridCell At(const QString& Name) const
    {
        QString RC;
        TGridRegion R;
        EXPECT_TRUE(G.GetRegionCoordByName(Name, { 1, 1 }, RC, R)) << Name.toStdString();
        return R.First();
    }
    void Set(const QString& Name, const QString& Text)
    {
        const TGridCell C = At(Name);
        G.SetCellValue(C.Col, C.Row, Text);
    }
    // The text the grid displays, which for a cell in a cycle is its formula.
    QString Shown(const QString& Name)
    {
        const TGridCell C = At(Name);
        return G.GetCellText(C.Col, C.Row, TCellStates());
    }
    // The stored text, formulas included; empty when no cell exists there.
    QString Content(const QString& Name)
    {
        const TGridCell C = At(Name);
        const TCell* Cell = G.Cells().FindCell(C.Col, C.Row);
        return Cell ? Cell->Content() : QString();
    }
    TGridRegion Region(const QString& Name) const
    {
        QString RC;
        TGridRegion R;
        EXPECT_TRUE(G.GetRegionCoordByName(Name, { 1, 1 }, RC, R)) << Name.toStdString();
        return R;
    }
    // False as well when no cell exists at the name.
    bool Cyclic(const QString& Name)
    {
        const TGridCell C = At(Name);
        const TCell* Cell = G.Cells().FindCell(C.Col, C.Row);
        return Cell && Cell->CyclicalReference();
    }
};

struct TWrite {
    const char* Cell;
    const char* Text;
};
struct TExpect {
    const char* Cell;
    const char* Shown;
    bool Cyclic;
};
// Calculation is set before the first write, and the writes are applied in order.
struct TCalcCase {
    const char* Name;
    bool Calculation;
    std::vector<TWrite> Writes;
    std::vector<TExpect> Expected;
};

// Cells in a cycle, and formulas reading them, show their formula and carry the cycle flag. An
// emptied cell reads as 0, so C1 shows 1 once A1 is cleared; the unknown name gives 1 as well.
const TCalcCase CalcCases[] = {
    { "constant formula", true, { { "A1", "=1+2" } }, { { "A1", "3", false } } },
    { "calculation off shows nothing yet", false, { { "A1", "=1+2" } },
        { { "A1", "", false } } },
    { "reference", true, { { "A1", "2" }, { "A2", "=A1+1" } }, { { "A2", "3", false } } },
    { "reference recalculated", true, { { "A1", "2" }, { "A2", "=A1+1" }, { "A1", "5" } },
        { { "A2", "6", false } } },
    { "formula over formula", true,
        { { "A1", "2" }, { "A2", "=A1+1" }, { "A3", "=A2*10" }, { "A1", "4" } },
        { { "A3", "50", false } } },
    { "written before its reference", true, { { "A2", "=A1+1" }, { "A1", "7" } },
        { { "A2", "8", false } } },
    { "range", true, { { "A1", "1" }, { "A2", "2" }, { "B1", "=SUM(A1:A2)" }, { "A2", "5" } },
        { { "B1", "6", false } } },
    { "formula back to text", true,
        { { "A1", "2" }, { "A2", "=A1+1" }, { "A2", "5" }, { "A1", "9" } },
        { { "A2", "5", false } } },
    { "self reference", true, { { "A1", "=A1" } }, { { "A1", "=A1", true } } },
    { "two-cell cycle", true, { { "A1", "=B1" }, { "B1", "=A1" } },
        { { "A1", "=B1", true }, { "B1", "=A1", true } } },
    { "a reader of a cycle is flagged too", true,
        { { "A2", "=7" }, { "A1", "=B5" }, { "B5", "=A1" }, { "C1", "=SUM(A1:A2)" },
            { "D1", "=C1*2" }, { "D2", "=A2+1" } },
        { { "A2", "7", false }, { "C1", "=SUM(A1:A2)", true }, { "D1", "=C1*2", true },
            { "A1", "=B5", true }, { "D2", "8", false } } },
    { "a reader of a self reference", true, { { "A1", "=A1" }, { "C1", "=A1+1" } },
        { { "C1", "=A1+1", true } } },
    { "a reader written before the cycle closes", true,
        { { "C1", "=A1+1" }, { "A1", "=B1" }, { "B1", "=A1" } }, { { "C1", "=A1+1", true } } },
    { "a reader no longer reading the cycle", true,
        { { "A1", "=A1" }, { "C1", "=A1+1" }, { "D1", "=C1" }, { "C1", "=2" } },
        { { "C1", "2", false }, { "D1", "2", false }, { "A1", "=A1", true } } },
    { "a reader that becomes a value", true,
        { { "A1", "=A1" }, { "C1", "=A1+1" }, { "D1", "=C1" }, { "C1", "5" } },
        { { "C1", "5", false }, { "D1", "5", false } } },
    { "a reader of a cleared cycle", true,
        { { "A1", "=A1" }, { "C1", "=A1+1" }, { "A1", "" } }, { { "C1", "1", false } } },
    { "cycle broken", true, { { "A1", "=B1" }, { "B1", "=A1" }, { "B1", "4" } },
        { { "A1", "4", false }, { "B1", "4", false } } },
    { "cycle broken elsewhere", true,
        { { "A1", "=B1" }, { "B1", "=A1" }, { "C1", "=A1" }, { "B1", "=5" } },
        { { "A1", "5", false }, { "B1", "5", false }, { "C1", "5", false } } },
    { "reader of a cycle and its own base", true,
        { { "A1", "1" }, { "B1", "=A1+C1" }, { "C1", "=B1" }, { "A1", "2" } },
        { { "B1", "=A1+C1", true }, { "C1", "=B1", true } } },
    { "emptied region released", true,
        { { "A1", "2" }, { "A2", "=A1+1" }, { "A2", "5" }, { "A2", "=A1" }, { "A1", "3" } },
        { { "A2", "3", false } } },
    { "unknown name", true, { { "A1", "=ZZZ99999999+1" } }, { { "A1", "1", false } } },
};

// Consistency is checked after every write, and a failure names the write that broke it.
TEST(GridCalculationTest, Cases)
{
    for (const TCalcCase& Case : CalcCases) {
        TCalcFixture F;
        F.G.SetEnableCalculation(Case.Calculation);
        for (const TWrite& W : Case.Writes) {
            F.Set(QString::fromUtf8(W.Cell), QString::fromUtf8(W.Text));
            QString Fault;
            ASSERT_TRUE(F.G.Calculation().CheckConsistency(&Fault))
                << Case.Name << " after " << W.Cell << ": " << Fault.toStdString();
        }
        for (const TExpect& E : Case.Expected) {
            EXPECT_EQ(F.Shown(QString::fromUtf8(E.Cell)).toStdString(), E.Shown)
                << Case.Name << ", " << E.Cell;
            EXPECT_EQ(F.Cyclic(QString::fromUtf8(E.Cell)), E.Cyclic) << Case.Name << ", " << E.Cell;
        }
    }
}

// Whatever the engine makes of broken text, the grid must show the same: each text is also
// calculated by a lone TFunction at (1, 1), and its value text is the expected display.
TEST(GridCalculationTest, MalformedFormulaShowsTheEngineValue)
{
    TCalcFixture F;
    for (const char* Text : { "1+(", ")", "((((", "1+*2", "SUM(", "\"abc", "A1:", "+" }) {
        F.Set("A1", QStringLiteral("=") + QString::fromUtf8(Text));
        TFunction Alone(nullptr, TGridRegion::Cell(1, 1));
        Alone.SetFormula(QString::fromUtf8(Text));
        Alone.Calculate();
        EXPECT_EQ(F.Shown("A1"), Alone.Value().ValueText()) << Text;
        EXPECT_TRUE(F.G.Calculation().CheckConsistency()) << Text;
    }
}

// With calculation off a formula shows nothing; switching on calculates A2 from the current A1 of
// 4, giving 5.
TEST(GridCalculationTest, SwitchingCalculationOnCalculates)
{
    TCalcFixture F;
    F.G.SetEnableCalculation(false);
    F.Set("A1", "2");
    F.Set("A2", "=A1+1");
    F.Set("A1", "4");
    EXPECT_EQ(F.Shown("A2"), "");
    F.G.SetEnableCalculation(true);
    EXPECT_EQ(F.Shown("A2"), "5");
    // Once calculated, a formula is due again only when marked so.
    F.G.SetEnableCalculation(false);
    F.Set("A1", "10");
    EXPECT_EQ(F.Shown("A2"), "5");
    F.G.SetEnableCalculation(true);
    EXPECT_EQ(F.Shown("A2"), "11");
}

TEST(GridCalculationTest, RecalculationFollowsWhatNamesMeanNow)
{
    // A reference keeps the region its name meant, but only while the grid
    // reads names as it did: once the first row's number or the fixed
    // columns change, "A1" means another cell.
    TCalcFixture F;
    F.G.SetCellValue(1, 1, "5");
    F.G.SetCellValue(1, 2, "7");
    F.G.SetCellValue(2, 1, "1");
    F.G.SetCellValue(3, 1, "=A1*2");
    ASSERT_EQ(F.G.GetCellText(3, 1, TCellStates()), "10");
    // With the first row numbered 0, "A1" names (1, 2), so cell (3, 1) reads 7 and shows 14.
    F.G.SetAutoRowStart(0);
    F.G.Recalc(true);
    EXPECT_EQ(F.G.GetCellText(3, 1, TCellStates()), "14");
    F.G.SetAutoRowStart(1);
    // With the row start back at 1 and two fixed columns, "A1" names (2, 1), which holds 1, so the
    // result is 2.
    F.G.SetFixedCols(2);
    F.G.Recalc(true);
    EXPECT_EQ(F.G.GetCellText(3, 1, TCellStates()), "2");
}

// The formula was written while calculation was off and never calculated; after
// CalculationPrepare, GetCellValue still gives its value, 6.
TEST(GridCalculationTest, ValueOfNeverCalculatedCell)
{
    TCalcFixture F;
    F.G.SetEnableCalculation(false);
    F.Set("A1", "=2*3");
    F.G.SetEnableCalculation(true);
    F.G.CalculationPrepare(true);
    EXPECT_EQ(F.G.GetCellValue(1, 1), "6");
}

// Content loaded from a file is parsed when first needed; a formula written
// meanwhile that reads such a cell parses it at once, and so finds the cycle
// the two make even while calculation is off.
TEST(GridCalculationTest, WrittenFormulaParsesTheLoadedCellsItReads)
{
    TCalcFixture F;
    F.G.SetEnableCalculation(false);
    const TGridCell B1 = F.At("B1");
    F.G.Cells().GetCell(B1.Col, B1.Row)->SetContent("=A1");
    ASSERT_TRUE(F.G.Cells().FindCell(B1.Col, B1.Row)->Loaded());
    F.Set("A1", "=B1");
    EXPECT_FALSE(F.G.Cells().FindCell(B1.Col, B1.Row)->Loaded());
    EXPECT_TRUE(F.Cyclic("A1"));
    EXPECT_TRUE(F.Cyclic("B1"));
    EXPECT_TRUE(F.G.Calculation().CheckConsistency());
}

// Deleting A1's cell makes B1 recalculate with an empty A1 read as 0, so B1 shows 1.
TEST(GridCalculationTest, RemovedCellRecalculatesReaders)
{
    TCalcFixture F;
    F.Set("A1", "5");
    F.Set("B1", "=A1+1");
    ASSERT_EQ(F.Shown("B1"), "6");
    F.G.Cells().Delete(F.G.Cells().FindCell(1, 1)->Index());
    EXPECT_EQ(F.Shown("B1"), "1");
    EXPECT_TRUE(F.G.Calculation().CheckConsistency());
}

// 99,999 formulas, each reading the cell above, must all calculate once calculation is switched
// on: A100000 reaches 1 + 99,999 = 100,000. A new A1 of 11 must then reach the last cell as
// 100,010.
TEST(GridCalculationTest, DeepChain)
{
    constexpr qint32 Depth = 100000;
    TCalcFixture F(Depth + 2);
    F.G.SetEnableCalculation(false);
    F.G.SetCellValue(1, 1, "1");
    for (qint32 R = 2; R <= Depth; ++R)
        F.G.SetCellValue(1, R, QStringLiteral("=A%1+1").arg(R - 1));
    F.G.SetEnableCalculation(true);
    EXPECT_EQ(F.G.GetCellText(1, Depth, TCellStates()), QString::number(Depth));
    F.G.SetCellValue(1, 1, "11");
    EXPECT_EQ(F.G.GetCellText(1, Depth, TCellStates()), QString::number(Depth + 10));
    EXPECT_FALSE(F.Cyclic(QStringLiteral("A%1").arg(Depth)));
}


// Keeps the data in memory; SetData takes ownership and frees what was held before, so no system
// clipboard is involved.
struct TMemoryClipboard : IPlatformClipboard {
    std::unique_ptr<QMimeData> Held;
    const QMimeData* Data() const override { return Held.get(); }
    void SetData(QMimeData* D) override { Held.reset(D); }
};

// A formula travels by its relative form: wherever it lands its references
// keep their distance, and "$" parts stay where they were.
TEST(GridCalculationTest, CopyFillAndDragCarryFormulasRelatively)
{
    // Fill copies B1 down B1:B5, Drag moves B1 to B5, and Paste copies B1 and pastes it at B5.
    // Each way must leave "=A5*2+$C$1" in B5, which is 50 * 2 + 100 = 200, and then 102 once A5 is
    // 1.
    enum class TWay { Fill, Drag, Paste };
    for (TWay Way : { TWay::Fill, TWay::Drag, TWay::Paste }) {
        TCalcFixture F;
        for (int R = 1; R <= 5; ++R)
            F.Set(QStringLiteral("A%1").arg(R), QString::number(R * 10));
        F.Set("C1", "100");
        F.Set("B1", "=A1*2+$C$1");
        ASSERT_EQ(F.Shown("B1"), "120");
        const TGridRegion B1 = F.Region("B1");
        const TGridRegion B5 = F.Region("B5");
        TMemoryClipboard Platform;
        TMyClipboard Clip { &Platform };
        switch (Way) {
        case TWay::Fill:
            F.G.FillRegion(B1, F.Region("B1:B5"));
            break;
        case TWay::Drag:
            F.G.MoveRegion(B1, B5);
            break;
        case TWay::Paste:
            F.G.Selection().Clear();
            F.G.Selection().Add(B1);
            CopySelectionToClipboard(F.G, Clip);
            F.G.Selection().Clear();
            F.G.Selection().Add(B5);
            PasteIntoSelection(F.G, Clip, false);
            break;
        }
        // W names the way in failure messages: 0 for fill, 1 for drag, 2 for paste.
        const int W = int(Way);
        EXPECT_EQ(F.Content("B5"), "=A5*2+$C$1") << W;
        EXPECT_EQ(F.Shown("B5"), "200") << W;
        F.Set("A5", "1");
        EXPECT_EQ(F.Shown("B5"), "102") << W << ": the copy reads its own row";
        if (Way == TWay::Fill) {
            EXPECT_EQ(F.Content("B3"), "=A3*2+$C$1");
        }
        if (Way == TWay::Drag) {
            EXPECT_EQ(F.Content("B1"), "") << "a dragged block leaves its place";
        } else {
            EXPECT_EQ(F.Content("B1"), "=A1*2+$C$1");
        }
        EXPECT_TRUE(F.G.Calculation().CheckConsistency()) << W;
    }
}

// Pasting with the last argument true writes the shown value 12 (4 * 3) into D2 instead of the
// formula, so a later A1 of 5 leaves D2 at 12.
TEST(GridCalculationTest, PasteValuesTakesTheShownValue)
{
    TCalcFixture F;
    F.Set("A1", "4");
    F.Set("B1", "=A1*3");
    TMemoryClipboard Platform;
    TMyClipboard Clip { &Platform };
    F.G.Selection().Clear();
    F.G.Selection().Add(F.Region("B1"));
    CopySelectionToClipboard(F.G, Clip);
    F.G.Selection().Clear();
    F.G.Selection().Add(F.Region("D2"));
    PasteIntoSelection(F.G, Clip, true);
    EXPECT_EQ(F.Content("D2"), "12");
    F.Set("A1", "5");
    EXPECT_EQ(F.Shown("D2"), "12");
}

// Undo gives back the formula, not the value it showed, and the cells
// reading it follow.
TEST(GridCalculationTest, UndoRestoresFormulasAndTheirReaders)
{
    TCalcFixture F;
    F.G.SetUndoEnabled(true);
    F.Set("A1", "2");
    F.Set("A2", "=A1+1");
    F.Set("A3", "=A2*10");
    F.Set("A2", "7");
    ASSERT_EQ(F.Shown("A3"), "70");
    // Undo brings back A2's formula, so A3 reads 3 * 10 = 30 and then follows A1: with A1 at 5 it
    // shows 6 * 10 = 60.
    F.G.UndoList()->Undo();
    EXPECT_EQ(F.Content("A2"), "=A1+1");
    EXPECT_EQ(F.Shown("A3"), "30");
    F.Set("A1", "5");
    EXPECT_EQ(F.Shown("A3"), "60");

    // A paste over a formula, undone.
    TMemoryClipboard Platform;
    TMyClipboard Clip { &Platform };
    {
        TClipboardBracket B(Clip);
        Clip.Clear();
        Clip.SetAsWideText(QStringLiteral("9"));
    }
    F.G.Selection().Clear();
    F.G.Selection().Add(F.Region("A2"));
    // The pasted 9 replaces A2's formula and makes A3 90; undoing the paste restores the formula
    // and A3's 60.
    PasteIntoSelection(F.G, Clip, false);
    ASSERT_EQ(F.Shown("A3"), "90");
    F.G.UndoList()->Undo();
    EXPECT_EQ(F.Content("A2"), "=A1+1");
    EXPECT_EQ(F.Shown("A3"), "60");
    EXPECT_TRUE(F.G.Calculation().CheckConsistency());
}

}
