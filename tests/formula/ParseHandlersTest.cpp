/*
 * Checks how TFunction parses when the token handler set with SetOnValidateToken misbehaves, and
 * when a subclass adds tokens while parsing. A handler that resets the formula is ignored, and one
 * that throws leaves a root that can still calculate. Tokens added beside the parsed ones stay in
 * the tree.
 */
#include "FormulaTestEnvironment.h"
#include "TestGrid.h"

#include "formula/Function.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseHandlers, SettingTheFormulaBeingParsedIsIgnored)
{
    StartFormulaEngine();
    TTestGrid Grid;
    Grid.Set(1, 1, "4");
    TFunction F(&Grid, TGridRegion::Cell(3, 1));
    // The handler tries to replace the formula in mid-parse. A result of 9 (4*2+1, with A1 holding
    // 4) shows the original text was kept.
    F.SetOnValidateToken([](TFunction& Root, TToken&) { Root.SetFormula("99"); });
    F.SetFormula("A1*2+1");
    F.Calculate();
    EXPECT_EQ(F.Formula(), "A1*2+1");
    EXPECT_EQ(F.Value().ValueText(), "9");
}

TEST(ParseHandlers, AHandlerThatThrowsLeavesAnEmptyUsableRoot)
{
    StartFormulaEngine();
    TTestGrid Grid;
    TFunction F(&Grid, TGridRegion::Cell(3, 1));
    F.SetOnValidateToken([](TFunction&, TToken& T) {
        // Throws for any token past position 1, so parsing "1+2*3" fails partway through.
        if (T.Position() > 1)
            throw 1;
    });
    EXPECT_THROW(F.SetFormula("1+2*3"), int);
    F.Calculate();
    // After the throw the root calculates to empty, and once the handler is removed the same text
    // gives 7.
    EXPECT_EQ(F.Value().ValueText(), "");
    F.SetOnValidateToken({});
    F.SetFormula("1+2*3");
    F.Calculate();
    EXPECT_EQ(F.Value().ValueText(), "7");
}

// A root whose own token handling adds tokens of its own making beside the
// parsed ones: the tree must still be fitted whole.
class TEchoingRoot : public TFunction {
public:
    using TFunction::TFunction;

protected:
    void TokenFound(QStringView Term, qint32 Position, qint32 Length, qint32 Operator,
        qint32 Level, bool StartToken) override
    {
        TFunction::TokenFound(Term, Position, Length, Operator, Level, StartToken);
        // For each token reported with Operator 0, a TValue stored in fOwn is added beside the
        // parsed one.
        if (Operator == 0)
            AddItem(new (fOwn) TValue(this, Position, Length, Level), fOwn);
    }

private:
    TTokenArena fOwn;
};

TEST(ParseHandlers, TokensMadeBesideTheParseAreKept)
{
    StartFormulaEngine();
    TTestGrid Grid;
    TEchoingRoot F(&Grid, TGridRegion::Cell(3, 1));
    F.SetFormula("7");
    F.Calculate();
    // Each value appears twice, once parsed and once added, for example "7;7".
    EXPECT_EQ(F.Value().ValueText(), "7;7");
    F.SetFormula("1,2,3,4,5,6,7,8,9,10");
    F.Calculate();
    EXPECT_EQ(F.Value().ValueText(), "1;1;2;2;3;3;4;4;5;5;6;6;7;7;8;8;9;9;10;10");
}

}
