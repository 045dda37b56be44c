// A formula typed into the editor shows what it reads as selection regions,
// and cells clicked meanwhile go into it as names.
#include "KeySequence.h"

#include "formula/FormulaEngine.h"
#include "grid/model/TextFlags.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace GridKey;

namespace {

struct TComposeGrid : TKeyGrid {
    TComposeGrid()
    {
        // The English locale makes the comma the list separator, which is what a Ctrl-clicked
        // region is joined with below.
        InitFormulaEngine(QLocale(QLocale::English, QLocale::UnitedStates));
        G.SetUndoEnabled(true);
    }
    // The selection's regions by name, in their order.
    QStringList Regions() const
    {
        QStringList Names;
        // Each selection region's coordinates are turned into its name, such as A1 or B2:B4.
        for (int I = 0; I < G.Selection().Count(); ++I)
            Names << G.GetRegionName(G.Selection().Items(I)->Coord());
        return Names;
    }
    void Click(qint32 Col, qint32 Row, TShiftState Shift = {})
    {
        const QPoint P = G.RegionToRect(TGridRegion::Cell(Col, Row)).center();
        // The left button is added to any shift keys given, so a Ctrl click is still a left click.
        Shift.Include(ssLeft);
        G.MouseDown(P.x(), P.y(), Shift);
        G.MouseUp(mbLeft, {}, P.x(), P.y());
    }
    QString EditorText() const { return G.Editor().Text(); }
};

TEST(GridCompose, TheTypedFormulasReferencesAreTheSelection)
{
    TComposeGrid F;
    // Cell (3,3) is C3, the cell being edited.
    F.G.FocusCell(3, 3, true, true);
    F.Run({ Type("=A1+C3") }, "typing");
    ASSERT_TRUE(F.G.EditorMode());
    EXPECT_EQ(F.Regions(), QStringList({ "A1", "C3" }));
    // Three backspaces remove +C3, and its region leaves the selection with it.
    F.Run({ Press(vkBack), Press(vkBack), Press(vkBack) },
        "deleting +C3");
    EXPECT_EQ(F.EditorText(), "=A1");
    EXPECT_EQ(F.Regions(), QStringList({ "A1" }));
    // Two more backspaces remove A1, leaving only =.
    F.Run({ Press(vkBack), Press(vkBack) }, "deleting A1");
    EXPECT_EQ(F.Regions(), QStringList({ "C3" })) << "the edited cell alone when nothing is named";

    F.Run({ Type("B2:B4*2"), Press(vkReturn) }, "closing");
    EXPECT_FALSE(F.G.EditorMode());
    EXPECT_EQ(F.Regions(), QStringList({ "C3" })) << "the references go with the editor";
    EXPECT_EQ(F.G.Cells().FindCell(3, 3)->Content(), "=B2:B4*2");
}

TEST(GridCompose, ClickedCellsGoIntoTheFormula)
{
    TComposeGrid F;
    F.G.SetCellValue(1, 1, "4");
    F.G.SetCellValue(2, 2, "5");
    F.G.FocusCell(4, 4, true, true);
    F.Run({ Type("=") }, "starting");
    F.Click(1, 1);
    ASSERT_TRUE(F.G.EditorMode()) << "a click while composing keeps the editor";
    EXPECT_EQ(F.EditorText(), "=A1");
    F.Click(2, 2);
    EXPECT_EQ(F.EditorText(), "=B2") << "another click replaces the name just put in";
    F.Run({ Type("*") }, "operator");
    F.Click(1, 1);
    EXPECT_EQ(F.EditorText(), "=B2*A1");
    F.Run({ Type("+") }, "operator");
    F.Click(3, 1);
    // The plain click puts in C1 after the +, and the Ctrl click adds B1 as a further region.
    F.Click(2, 1, { ssCtrl });
    EXPECT_EQ(F.EditorText(), "=B2*A1+C1,B1")
        << "a further region after a name is joined with the list separator";
    // Six backspaces remove +C1,B1, leaving =B2*A1, which evaluates to 5 * 4 = 20.
    F.Run({ Press(vkBack), Press(vkBack), Press(vkBack), Press(vkBack), Press(vkBack),
              Press(vkBack), Press(vkReturn) },
        "closing");
    EXPECT_EQ(F.G.Cells().FindCell(4, 4)->Content(), "=B2*A1");
    EXPECT_EQ(F.Text(4, 4), "20");
    EXPECT_EQ(F.G.Current(), (TGridCell { 4, 4 })) << "the edited cell is current again";
    // The commit was one undo step, and undoing it leaves the cell empty.
    F.G.UndoList()->Undo();
    EXPECT_EQ(F.Text(4, 4), "");
}

}

// A cell object made by the editor's write starts with the cell's own look. It used to keep
// the editor's line-by-line layout, under which an empty result stopped the paint.
TEST(GridCompose, ACellMadeByTheEditorKeepsTheCellsOwnLayout)
{
    TComposeGrid F;
    for (const char* Text : { "=1+2", "abc", "=B1" }) {
        SCOPED_TRACE(Text);
        F.G.FocusCell(3, 3, true, true);
        // Each pass clears C3, types a value and commits it: a sum, plain text, and a reference to
        // the empty B1.
        F.Run({ Press(vkDelete), Type(Text), Press(vkReturn) }, Text);
        ASSERT_NE(F.G.Cells().FindCell(3, 3), nullptr);
        TDrawCellInfo After;
        F.G.GetCellInfo(3, 3, TCellStates(), After);
        // Whatever was typed, the cell's own drawing flags must not carry the bit the message
        // names.
        EXPECT_EQ(After.Flags & 0x400u, 0u) << "the grid's own line layout is the editor's";
    }
}
