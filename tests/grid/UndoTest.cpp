/*
 * Checks the grid's undo list through a TGridObject on a test window. Edits, pastes and hand-added
 * records go into the list. Undo applies the newest record and removes it without recording
 * anything new, and Context describes the newest record. The list drops its oldest records beyond
 * 1024 or past its memory limit. Further tests check that an undo brings the current cell back
 * into view, repaints a pasted block and restores cell looks and full texts.
 */
#include "TestGridWindow.h"
#include "grid/GridObject.h"
#include "grid/Undo.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh grid of 10 columns and 2000 rows on its own test window. The grid is
// built after the window, as the member order requires.
struct TUndoFixture {
    TTestGridWindow W;
    TGridObject G { &W };
    TUndoFixture()
    {
        G.SetColCount(10);
        G.SetRowCount(2000);
    }
    // Reads a cell's text with default cell states; an empty QString means the cell has no text.
    QString Text(qint32 C, qint32 R) { return G.GetCellText(C, R, TCellStates()); }
};

}

TEST(Undo, KeepsTheNewest1024EditsAndUndoesThemInTurn)
{
    TUndoFixture F;
    for (int I = 0; I < 1025; ++I)
        F.G.SetCellValue(1, 1 + I, QStringLiteral("v%1").arg(I));
    TUndoList& U = *F.G.UndoList();
    EXPECT_EQ(U.Count(), 1024);
    // The context names the newest edit: value v1024 in column 1, shown as A, row 1025.
    EXPECT_EQ(U.Context(), QStringLiteral("ввод 'v1024' в ячейку A1025"));
    U.Undo();
    EXPECT_EQ(F.Text(1, 1025), QString());
    EXPECT_EQ(U.Count(), 1023) << "an undo must not record itself";
    // Undoes the remaining 1023 records, back to the edit of row 2.
    while (U.Count() > 0)
        U.Undo();
    // The oldest edit was pushed out and stays.
    EXPECT_EQ(F.Text(1, 1), QStringLiteral("v0"));
    EXPECT_EQ(F.Text(1, 2), QString());
}

TEST(Undo, TheRestoredCellBecomesCurrentAndComesIntoView)
{
    TUndoFixture F;
    TGridObject& G = F.G;
    G.SetCellValue(2, 1, QStringLiteral("abc"));
    G.FocusCell(2, 1, true, true);
    G.SetCellValue(2, 1, QStringLiteral("xy"));
    // The current cell is moved away first, so the undo has to move it back.
    G.FocusCell(2, 2, true, true);
    G.UndoList()->Undo();
    EXPECT_EQ(F.Text(2, 1), QStringLiteral("abc"));
    EXPECT_EQ(G.Current(), (TGridCell { 2, 1 }));

    // Far away from the cell, the view comes back to it.
    G.SetCellValue(2, 1, QStringLiteral("далеко"));
    G.FocusCell(3, 1500, true, true);
    // The view starts at row 1490, far from row 1. After the undo, the first visible cell must be
    // at or before row 1 and column 2.
    G.SetFirst(3, 1490);
    ASSERT_EQ(G.First().Row, 1490);
    G.UndoList()->Undo();
    EXPECT_EQ(G.Current(), (TGridCell { 2, 1 }));
    EXPECT_LE(G.First().Row, 1);
    EXPECT_LE(G.First().Col, 2);
}

TEST(Undo, ContextShortensLongTexts)
{
    TUndoFixture F;
    // A 40-character text is shown as its first 27 characters plus three dots, 30 in all; the
    // 30-character text below is shown whole.
    F.G.SetCellValue(2, 3, QString(40, u'x'));
    EXPECT_EQ(F.G.UndoList()->Context(),
        QStringLiteral("ввод '") + QString(27, u'x') + QStringLiteral("...' в ячейку B3"));
    F.G.SetCellValue(2, 3, QString(30, u'y'));
    EXPECT_EQ(F.G.UndoList()->Context(),
        QStringLiteral("ввод '") + QString(30, u'y') + QStringLiteral("' в ячейку B3"));
    // Writing the same text again changes nothing and records nothing.
    F.G.SetCellValue(2, 3, QString(30, u'y'));
    // The two records are the 40-x edit and the 30-y edit.
    EXPECT_EQ(F.G.UndoList()->Count(), 2);
}

TEST(Undo, PasteOfABlockIsOneStepWithItsLook)
{
    TUndoFixture F;
    F.G.SetCellValue(1, 1, QStringLiteral("old"));
    TCell* Cell = F.G.Cells().FindCell(1, 1);
    ASSERT_NE(Cell, nullptr);
    // The look is set after the value, so the paste record must keep it in order to give it back.
    Cell->SetBackColor(RGBColor(10, 20, 30));
    Cell->SetAlignment({ afRight });
    const int Before = F.G.UndoList()->Count();
    // The two-by-two block covers A1:B2 and makes a single record.
    F.G.PasteTexts(1, 1, { { "a", "b" }, { "c", "d" } });
    EXPECT_EQ(F.Text(2, 2), QStringLiteral("d"));
    ASSERT_EQ(F.G.UndoList()->Count(), Before + 1);
    EXPECT_EQ(F.G.UndoList()->Context(), QStringLiteral("вставку в A1:B2"));
    // The look is changed after the paste, so the colour and alignment checked after the undo can
    // only come from the record.
    Cell->SetBackColor(clWhite);
    Cell->SetAlignment({ afLeft });
    // Only repaints caused by the undo are kept for the check.
    F.W.Invalidated.clear();
    F.G.UndoList()->Undo();
    EXPECT_EQ(F.Text(1, 1), QStringLiteral("old"));
    EXPECT_EQ(F.Text(2, 1), QString());
    EXPECT_EQ(F.Text(1, 2), QString());
    EXPECT_EQ(F.Text(2, 2), QString());
    EXPECT_EQ(Cell->BackColor(), RGBColor(10, 20, 30));
    EXPECT_TRUE(Cell->Alignment().Contains(afRight));
    EXPECT_EQ(F.G.UndoList()->Count(), Before);
    const QRect Block = F.G.RegionToRect({ 1, 1, 2, 2 });
    bool Repainted = false;
    // At least one invalidated rectangle must cover the whole block rectangle.
    for (const QRect& R : F.W.Invalidated)
        Repainted = Repainted || R.contains(Block);
    EXPECT_TRUE(Repainted);
}

TEST(Undo, PasteUndoRestoresTextsNotTheirDisplay)
{
    // A number shown with two decimals must come back with all of them.
    TUndoFixture F;
    F.G.SetCellValue(1, 1, QStringLiteral("3.14159"));
    TCell* Cell = F.G.Cells().FindCell(1, 1);
    Cell->SetCellFormat(cfmtNumeric);
    // Shown with precision 2, the value reads 3.14, so comparing against 3.14159 tells the text
    // apart from its display.
    Cell->SetPrecision(2);
    F.G.PasteTexts(1, 1, { { "abc" } });
    F.G.UndoList()->Undo();
    EXPECT_EQ(F.Text(1, 1), QStringLiteral("3.14159"));
}

TEST(Undo, PasteThatWroteNothingLeavesNoRecord)
{
    TUndoFixture F;
    // Column 20 lies past the 10 columns, so nothing is written.
    F.G.PasteTexts(20, 1, { { "x" } });
    EXPECT_EQ(F.G.UndoList()->Count(), 0) << "outside the grid";
    F.G.SetReadOnly(true);
    F.G.PasteTexts(1, 1, { { "x", "y" } });
    EXPECT_EQ(F.G.UndoList()->Count(), 0) << "read-only grid";
    EXPECT_EQ(F.Text(1, 1), QString());
}

TEST(Undo, MemoryBoundDropsTheOldestRecords)
{
    TUndoFixture F;
    // Blocks of 10,000 cells of 500 characters: a few of them fill the
    // bound.
    std::vector<std::vector<QString>> Block(2000, std::vector<QString>(5, QString(500, u'z')));
    // Each paste holds 2000 × 5 = 10,000 texts of 500 characters, 5,000,000 characters in all.
    F.G.SetCellValue(1, 1, QStringLiteral("first"));
    for (int I = 0; I < 4; ++I)
        F.G.PasteTexts(1, 1, Block);
    TUndoList& U = *F.G.UndoList();
    // One edit and four pastes make five records; the bound must leave between two and four of
    // them, without going over the limit.
    EXPECT_LE(U.MemorySize(), TUndoList::MemoryLimit);
    EXPECT_GE(U.Count(), 2);
    EXPECT_LT(U.Count(), 5);
    EXPECT_EQ(dynamic_cast<TUndoEdit*>(U.Items(0)), nullptr) << "the oldest record went first";
}

TEST(Undo, RecordNeedsItsGridAndEditsInsideTheEditorComeBackThere)
{
    // A record without a grid is refused when it is built.
    EXPECT_THROW(TUndoEdit(nullptr, 1, 1), EInvalidArgument);
    TUndoFixture F;
    F.G.SetCellValue(1, 1, QStringLiteral("cell"));
    F.G.ShowEditor();
    // The record is added by hand while the editor is open, so the undo happens during editing.
    F.G.UndoList()->AddItem(std::make_unique<TUndoEdit>(&F.G, 1, 1));
    F.G.EditorText().SetWideText(QStringLiteral("typed"));
    F.G.UndoList()->Undo();
    EXPECT_TRUE(F.G.EditorMode());
    // The undo keeps editor mode on and replaces the typed text in the editor with the cell's
    // text.
    EXPECT_EQ(F.G.EditorText().GetWideText(), QStringLiteral("cell"));
}

TEST(Undo, ClearedCellObjectComesBack)
{
    TUndoFixture F;
    auto Cleared = std::make_unique<TCell>(&F.G);
    Cleared->SetCoord(TGridCell { 2, 3 });
    Cleared->SetText(QStringLiteral("gone"));
    Cleared->SetBackColor(RGBColor(1, 2, 3));
    // The record takes ownership of the cell object, which carries its coordinate B3, its text and
    // its colour.
    F.G.UndoList()->AddItem(std::make_unique<TUndoCell>(&F.G, std::move(Cleared)));
    EXPECT_EQ(F.G.UndoList()->Context(), QStringLiteral("Очистить содержимое B3"));
    F.G.UndoList()->Undo();
    const TCell* Back = F.G.Cells().FindCell(2, 3);
    ASSERT_NE(Back, nullptr);
    EXPECT_EQ(Back->GetText(), QStringLiteral("gone"));
    EXPECT_EQ(Back->BackColor(), RGBColor(1, 2, 3));
    EXPECT_TRUE(F.G.EnableCalculation()) << "calculation is switched on again";
    QString Fault;
    // The grid's own consistency check must pass after the object is put back; Fault holds its
    // message if it fails.
    EXPECT_TRUE(F.G.CheckConsistency(&Fault)) << Fault.toStdString();
}
