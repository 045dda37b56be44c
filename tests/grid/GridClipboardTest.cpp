/*
 * Tests copying the grid's selection to the clipboard and pasting clipboard data back into it.
 * TMemoryClipboard keeps the clipboard data in memory by owning whatever mime data is set.
 * TMyClipboard reads and writes its text and HTML forms, and TClipboardGrid wires one window,
 * grid, platform and clipboard together. Copies are checked in both forms. Pastes are checked for
 * HTML tables, the text fallback, the grid's edge, read-only grids, empty selections, the undo
 * record and the window's paste notices.
 */
#include "grid/GridClipboard.h"
#include "TestGridWindow.h"
#include "grid/GridObject.h"
#include "grid/Undo.h"
#include "text/MyClipboard.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TMemoryClipboard : IPlatformClipboard {
    std::unique_ptr<QMimeData> Held;
    const QMimeData* Data() const override { return Held.get(); }
    // unique_ptr::reset deletes the data held before, so the clipboard owns one payload at a time.
    void SetData(QMimeData* D) override { Held.reset(D); }
};

// Members are built in declaration order, so W exists before G takes its address, and Platform
// exists before Clip does.
struct TClipboardGrid {
    TTestGridWindow W;
    TGridObject G { &W };
    TMemoryClipboard Platform;
    TMyClipboard Clip { &Platform };
    TClipboardGrid()
    {
        G.SetColCount(6);
        G.SetRowCount(6);
    }
    QString Text(qint32 C, qint32 R) { return G.GetCellText(C, R, TCellStates()); }
    void Select(const TGridRegion& R)
    {
        G.Selection().Clear();
        G.Selection().Add(R);
    }
    void PutHtml(const QByteArray& Html)
    {
        // The bracket keeps the clipboard open for the writes, and Clear drops earlier formats so
        // only the HTML is offered.
        TClipboardBracket B(Clip);
        Clip.Clear();
        Clip.SetAsHTML(Html);
    }
};

}

TEST(GridClipboard, CopiesTheSelectionInBothForms)
{
    TClipboardGrid F;
    F.G.SetCellValue(1, 1, QStringLiteral("a"));
    F.G.SetCellValue(2, 1, QStringLiteral("b<"));
    F.G.SetCellValue(1, 2, QStringLiteral("c"));
    F.G.SetCellValue(2, 2, QStringLiteral("d"));
    F.Select({ 1, 1, 2, 2 });
    CopySelectionToClipboard(F.G, F.Clip);
    // Cells in a row are separated by tabs, and every row, the last one included, ends in CRLF.
    EXPECT_EQ(F.Clip.AsWideText(), QStringLiteral("a\tb<\r\nc\td\r\n"));
    const QByteArray Html = F.Clip.AsHTML();
    // The HTML form starts with the clipboard HTML header and its offsets. The < in b< is escaped,
    // and each of the four cells gets a font-family style.
    EXPECT_TRUE(Html.startsWith("Version:0.9\r\nStartHTML:0048\r\n"));
    EXPECT_TRUE(Html.contains(">\r\nb&lt;</td>")) << Html.constData();
    EXPECT_EQ(Html.count("<td style=\"font-family:"), 4);
}

TEST(GridClipboard, CellsOutsideEveryRegionAreCopiedEmpty)
{
    TClipboardGrid F;
    for (qint32 C = 1; C <= 3; ++C)
        F.G.SetCellValue(C, 1, QString(QChar(u'a' + C)));
    F.G.Selection().Clear();
    F.G.Selection().Add(TGridRegion { 1, 1, 1, 1 });
    F.G.Selection().Add(TGridRegion { 3, 1, 3, 1 });
    CopySelectionToClipboard(F.G, F.Clip);
    // The copy spans columns 1 to 3, but column 2 lies in no region. Its c is therefore copied as
    // an empty field between two tabs, and in HTML as a cell with no style.
    EXPECT_EQ(F.Clip.AsWideText(), QStringLiteral("b\t\td\r\n"));
    EXPECT_TRUE(F.Clip.AsHTML().contains("<td>\r\n</td>"));
}

TEST(GridClipboard, PastesAsOneUndoStepAndEmptyCellsKeepTheirText)
{
    TClipboardGrid F;
    F.G.SetCellValue(3, 2, QStringLiteral("kept"));
    F.G.UndoList()->Clear();
    F.Select({ 2, 2, 2, 2 });
    // Pasted at (2,2): x goes to column 2, and the empty cell skips column 3 without clearing
    // kept. The colspan=2 cell puts y in column 4, and the second row starts again at column 2
    // with the entity decoded.
    F.PutHtml("<table><tr><td>x</td><td></td><td colspan=2>y</td></tr>"
              "<tr><td>Иванов &amp; Ко</td></tr></table>");
    PasteIntoSelection(F.G, F.Clip, false);
    EXPECT_EQ(F.Text(2, 2), QStringLiteral("x"));
    EXPECT_EQ(F.Text(3, 2), QStringLiteral("kept"));
    EXPECT_EQ(F.Text(4, 2), QStringLiteral("y"));
    EXPECT_EQ(F.Text(2, 3), QStringLiteral("Иванов & Ко"));
    // All the writes form one undo step; undoing it clears the pasted cells while kept stays.
    ASSERT_EQ(F.G.UndoList()->Count(), 1);
    EXPECT_TRUE(F.G.EnableCalculation()) << "restored after the paste";
    F.G.UndoList()->Undo();
    EXPECT_EQ(F.Text(2, 2), QString());
    EXPECT_EQ(F.Text(3, 2), QStringLiteral("kept"));
    EXPECT_EQ(F.Text(2, 3), QString());
}

TEST(GridClipboard, PastesTextWhenTheHtmlHasNoTableAndStopsAtTheGridsEdge)
{
    TClipboardGrid F;
    F.Select({ 4, 4, 5, 5 });
    {
        TClipboardBracket B(F.Clip);
        F.Clip.Clear();
        // The HTML has no table, so the paste uses the text form instead.
        F.Clip.SetAsHTML("<p>no table</p>");
        F.Clip.SetAsWideText(QStringLiteral("a\tb\tc\r\nd\r\ne\r\nf"));
    }
    // From (4,4), a and b fill columns 4 and 5 and c falls past the last column. d lands in row 5,
    // and e would land in row 6, where the assertion expects no cell.
    PasteIntoSelection(F.G, F.Clip, false);
    EXPECT_EQ(F.Text(4, 4), QStringLiteral("a"));
    EXPECT_EQ(F.Text(5, 4), QStringLiteral("b"));
    EXPECT_EQ(F.Text(4, 5), QStringLiteral("d"));
    EXPECT_EQ(F.G.Cells().FindCell(4, 6), nullptr);
}

TEST(GridClipboard, NothingIsPastedIntoAReadOnlyGridOrWithoutASelection)
{
    TClipboardGrid F;
    F.PutHtml("<td>x</td>");
    F.G.Selection().Clear();
    // Without a selection nothing is pasted, and a read-only grid refuses too; neither attempt
    // leaves an undo record.
    PasteIntoSelection(F.G, F.Clip, false);
    F.Select({ 1, 1, 1, 1 });
    F.G.SetReadOnly(true);
    PasteIntoSelection(F.G, F.Clip, false);
    EXPECT_EQ(F.G.UndoList()->Count(), 0);
    F.G.SetReadOnly(false);
    // HTML with no table and no text form writes no cell.
    F.PutHtml("<p>nothing</p>");
    PasteIntoSelection(F.G, F.Clip, false);
    EXPECT_EQ(F.G.UndoList()->Count(), 0) << "a paste that wrote nothing leaves no record";
    EXPECT_EQ(F.Text(1, 1), QString());
}

TEST(GridClipboard, CopyThenPasteElsewhereGivesTheSameTexts)
{
    TClipboardGrid F;
    F.G.SetCellValue(1, 1, QStringLiteral("две\r\nстроки"));
    F.G.SetCellValue(2, 1, QStringLiteral("a<b>&c"));
    F.Select({ 1, 1, 2, 1 });
    CopySelectionToClipboard(F.G, F.Clip);
    F.Select({ 3, 4, 3, 4 });
    // Multi-line text and markup characters survive the copy and paste unchanged.
    PasteIntoSelection(F.G, F.Clip, true);
    EXPECT_EQ(F.Text(3, 4), QStringLiteral("две\r\nстроки"));
    EXPECT_EQ(F.Text(4, 4), QStringLiteral("a<b>&c"));
}

TEST(GridClipboard, InsideTheGridsPasteBracketItOnlyWrites)
{
    TClipboardGrid F;
    F.Select({ 1, 1, 1, 1 });
    // Unclosed td tags still give two cells, so y lands in column 2.
    F.PutHtml("<td>x<td>y");
    TEditStates Pasting = F.G.EditState();
    // With esPasteRegion already set, the paste writes cells without an undo record of its own and
    // leaves the state in place.
    Pasting.Include(esPasteRegion);
    F.G.SetEditState(Pasting);
    PasteIntoSelection(F.G, F.Clip, false);
    EXPECT_EQ(F.Text(2, 1), QStringLiteral("y"));
    EXPECT_EQ(F.G.UndoList()->Count(), 0) << "the bracket's record is the grid's";
    EXPECT_TRUE(F.G.EditState().Contains(esPasteRegion));
}

TEST(GridClipboard, EveryPasteIsBracketedForTheWindow)
{
    TClipboardGrid F;
    // PasteFromClipboard goes through the shared instance, so it is pointed at this memory
    // platform here and reset afterwards, before any later test runs.
    TMyClipboard::Instance().SetPlatform(&F.Platform);
    F.PutHtml("<table><tr><td>x</td></tr></table>");
    F.Select({ 1, 1, 1, 1 });
    F.G.PasteFromClipboard(false);
    EXPECT_EQ(F.Text(1, 1), QStringLiteral("x"));
    // Also where nothing may be pasted.
    F.G.SetReadOnly(true);
    F.G.PasteFromClipboard(false);
    TMyClipboard::Instance().SetPlatform(nullptr);
    // The window gets a before and an after notice for each paste call, including the read-only
    // call that pastes nothing.
    const std::vector<const char*> Expected { "before", "after", "before", "after" };
    ASSERT_EQ(F.W.Pastes.size(), Expected.size());
    for (size_t I = 0; I < Expected.size(); ++I)
        EXPECT_STREQ(F.W.Pastes[I], Expected[I]);
}
