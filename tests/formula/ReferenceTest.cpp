/*
 * Tests reference handling in TFunction against TTestGrid: the relative RC form of a formula's
 * text, the values of cell and range references, recalculation, and a cyclical reference.
 * ResolveReferences installs a token handler that gives each reference token its RC name, which
 * RCFormulaInfo and RCFormula then read. Most formulas sit in C1, so A1 is RC[-2].
 */
#include "FormulaTestEnvironment.h"
#include "TestGrid.h"

#include "formula/FormulaErrors.h"
#include "formula/Function.h"

#include <gtest/gtest.h>

namespace {

// Resolves reference tokens while parsing, as the grid does for its cells.
void ResolveReferences(TFunction& F, TTestGrid& Grid)
{
    F.SetOnValidateToken([&Grid](TFunction& Root, TToken& T) {
        // Only reference tokens are named. A name the grid cannot resolve, such as nosuch, stays
        // as plain text in the Format part.
        if (T.State() != vsReference)
            return;
        QString RC;
        TGridRegion Coord;
        if (Grid.GetRegionCoordByName(T.Token(), Root.Address().First(), RC, Coord))
            static_cast<TReference&>(T).SetRCName(RC);
    });
}

TEST(FormulaReferences, RelativeFormOfACellFormula)
{
    StartFormulaEngine();
    TTestGrid Grid;
    TFunction F(&Grid, TGridRegion::Cell(3, 1));
    ResolveReferences(F, Grid);
    F.SetFormula("A1+B1");
    EXPECT_EQ(F.RCFormulaInfo(), "<Format>%s+%s</Format><Arguments>RC[-2],RC[-1]</Arguments>");
    EXPECT_EQ(F.RCFormula(), "RC[-2]+RC[-1]");
    F.SetFormula("SUM(A1:A3, nosuch) * 2");
    // A1:A3 seen from C1 spans rows 0 to +2 of column -2, giving RC[-2]:R[2]C[-2] as one argument.
    EXPECT_EQ(F.RCFormulaInfo(),
        "<Format>SUM(%s, nosuch) * 2</Format><Arguments>RC[-2]:R[2]C[-2]</Arguments>");
    F.SetFormula("nosuch+1");
    EXPECT_EQ(F.RCFormulaInfo(), "<Format>nosuch+1</Format><Arguments></Arguments>");
    EXPECT_EQ(F.RCFormula(), "nosuch+1");
}

// Operators take their operands as children, so the tree holds the
// references in another order than the text; the relative forms follow the
// text.
TEST(FormulaReferences, RelativeFormsFollowTheText)
{
    StartFormulaEngine();
    TTestGrid Grid;
    TFunction F(&Grid, TGridRegion::Cell(3, 1));
    ResolveReferences(F, Grid);
    struct TCase {
        const char* Formula;
        const char* Info;
        const char* Relative;
    };
    const TCase Cases[] = {
        { "-A1*(B2+A1)",
            "<Format>-%s*(%s+%s)</Format><Arguments>RC[-2],R[1]C[-1],RC[-2]</Arguments>",
            "-RC[-2]*(R[1]C[-1]+RC[-2])" },
        { "IF(A1>B1,C2,B1)",
            "<Format>IF(%s>%s,%s,%s)</Format><Arguments>RC[-2],RC[-1],R[1]C,RC[-1]</Arguments>",
            "IF(RC[-2]>RC[-1],R[1]C,RC[-1])" },
        { "2^A2-MAX(B1,nosuch,A1)*3",
            "<Format>2^%s-MAX(%s,nosuch,%s)*3</Format><Arguments>R[1]C[-2],RC[-1],RC[-2]"
            "</Arguments>",
            "2^R[1]C[-2]-MAX(RC[-1],nosuch,RC[-2])*3" },
        { "1+2", "<Format>1+2</Format><Arguments></Arguments>", "1+2" },
    };
    for (const TCase& C : Cases) {
        F.SetFormula(QString::fromLatin1(C.Formula));
        EXPECT_EQ(F.RCFormulaInfo(), QString::fromLatin1(C.Info)) << C.Formula;
        EXPECT_EQ(F.RCFormula(), QString::fromLatin1(C.Relative)) << C.Formula;
    }
}

TEST(FormulaReferences, RangesContributeEveryCellAndReferencesReadCellText)
{
    StartFormulaEngine();
    TTestGrid Grid;
    Grid.Set(1, 1, "1");
    Grid.Set(1, 2, "x");
    Grid.Set(1, 3, "2");
    Grid.Set(2, 1, "10");
    struct TCase {
        const char* Formula;
        const char* Value;
    };
    // The grid holds A1=1, A2=x, A3=2 and B1=10. SUM over A1:A3 gives 3 with the text skipped,
    // COUNT over A1:B3 counts all 6 cells, and COUNTN counts only the 3 numbers.
    const TCase Cases[] = {
        { "SUM(A1:A3)", "3" },
        { "COUNT(A1:B3)", "6" },
        { "COUNTN(A1 : B3)", "3" },
        { "A1+B1", "11" },
        { "A2", "x" },
        { "B1-A2", "" },
        { "A2-B1", "-10" },
        { "IF(A1>0,A2,B1)", "x" },
        { "@(A1, B1)", "1;10" },
        { "ROW(A3)", "3" },
        { "A1:A3", "x" },
        { "A1:B3", "" },
        { "ZZZ1", "" },
    };
    for (const TCase& C : Cases) {
        // The formula sits in C2, so a one-column range gives the cell of its own row.
        TFunction F(&Grid, TGridRegion::Cell(3, 2));
        F.SetFormula(QString::fromUtf8(C.Formula));
        F.Calculate();
        EXPECT_EQ(F.Value().ValueText(), QString::fromUtf8(C.Value)) << C.Formula;
    }
}

TEST(FormulaReferences, CalculatingAgainReadsTheCellsAgain)
{
    StartFormulaEngine();
    TTestGrid Grid;
    Grid.Set(1, 1, "1");
    TFunction F(&Grid, TGridRegion::Cell(3, 1));
    F.SetFormula("A1*2");
    F.Calculate();
    EXPECT_EQ(F.Value().ValueText(), "2");
    Grid.Set(1, 1, "21");
    F.Calculate();
    EXPECT_EQ(F.Value().ValueText(), "42");
}

}

namespace {

// A grid whose cell A1 is being calculated already, as when a formula refers to itself.
class TCyclicalGrid : public TTestGrid {
public:
    QString GetCellValue(qint32 ACol, qint32 ARow) override
    {
        // Reading A1 throws as if A1 were being calculated already.
        if (ACol == 1 && ARow == 1)
            throw ECyclicalReference();
        return TTestGrid::GetCellValue(ACol, ARow);
    }
};

TEST(FormulaReferences, ACyclicalReferenceEmptiesTheValueAndStaysInside)
{
    StartFormulaEngine();
    TCyclicalGrid Grid;
    Grid.Set(2, 1, "4");
    TFunction F(&Grid, TGridRegion::Cell(1, 1));
    F.SetFormula("B1+A1");
    // Calculate keeps the exception inside and leaves the value empty; the later B1*2 of 8 shows
    // the function still works.
    EXPECT_NO_THROW(F.Calculate());
    EXPECT_EQ(F.Value().ValueText(), "");
    F.SetFormula("B1*2");
    F.Calculate();
    EXPECT_EQ(F.Value().ValueText(), "8");
}

}
