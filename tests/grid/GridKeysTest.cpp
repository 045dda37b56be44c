/*
 * Drives a TKeyGrid fixture with scripted steps, where Type enters text and Press sends a key with
 * optional modifiers. The tests then check where the current cell, anchor, selection, editor text,
 * caret, stored text and undo list end up. Each case builds its own TKeyGrid, so no state carries
 * from one case to the next. The table test runs its cases from B2 (column 2, row 2). The other
 * tests cover Shift extension, Tab at the last cell, cells that cannot be written, clearing, drop
 * lists, paging and a million-row grid.
 */
#include "KeySequence.h"
#include "grid/DropList.h"

#include <functional>

using namespace GridKey;

namespace {

// Modifier sets shared by the cases; Press takes one as its optional second argument.
const TShiftState Shift { ssShift };
const TShiftState Ctrl { ssCtrl };
const TShiftState Alt { ssAlt };

// One scripted case: the starting text of B2, the steps, and the state expected once the steps
// have run.
struct TKeyCase {
    const char* Name;
    QString Before; // the text of B2, the starting cell
    std::vector<TKeyStep> Steps;
    // Expected current cell as {column, row}: Down from B2 gives {2, 3}.
    TGridCell Current;
    // Whether the editor must still be open at the end; Editor is compared only when it is.
    bool Editing;
    QString Editor; // the editor's text while it is open
    QString After; // B2's stored text at the end
    // Expected caret as {line, column}. The default line of -1 means the caret is not checked;
    // after "a", Alt+Enter and "b" it is {1, 1}.
    TCharPos Caret { -1, -1 };
};

}

TEST(GridKeys, SequencesMoveWriteAndKeepTheCaret)
{
    // In the Ctrl+A case F.Text reads "3" because the stored formula "=1+2" is shown calculated,
    // while the editor holds "=5". In the F2 case, Up and Down move the caret and leave the
    // current cell alone.
    const TKeyCase Cases[] = {
        { "typing then Down writes and moves", "old", { Type("abc"), Press(vkDown) }, { 2, 3 },
            false, "", "abc" },
        { "Left in the same editor moves the caret", "", { Type("abc"), Press(vkLeft) }, { 2, 2 },
            true, "abc", "", { 0, 2 } },
        { "typed after the caret moved", "", { Type("abc"), Press(vkLeft), Type("X") }, { 2, 2 },
            true, "abXc", "" },
        { "F2 keeps the exit keys for the caret", "hello",
            { Press(vkF2), Press(vkUp), Press(vkLeft), Press(vkDown), Press(vkLeft) }, { 2, 2 },
            true, "hello", "hello", { 0, 3 } },
        { "Enter opens, Enter writes", "x", { Press(vkReturn), Type("y"), Press(vkReturn) },
            { 2, 2 }, false, "", "xy" },
        { "Escape leaves the value", "old", { Type("new"), Press(vkEscape) }, { 2, 2 }, false, "",
            "old" },
        { "Backspace empties the editor", "old", { Press(vkBack), Type("n"), Press(vkReturn) },
            { 2, 2 }, false, "", "n" },
        { "Alt+Enter breaks the line", "", { Type("a"), Press(vkReturn, Alt), Type("b") }, { 2, 2 },
            true, "a\r\nb", "", { 1, 1 } },
        { "Up moves between lines at the same column", "ab\r\ncd", { Press(vkF2), Press(vkUp) },
            { 2, 2 }, true, "ab\r\ncd", "ab\r\ncd", { 0, 2 } },
        { "Shift+Home selects to the line start and typing replaces it", "",
            { Type("abc"), Press(vkHome, Shift), Type("z") }, { 2, 2 }, true, "z", "" },
        { "Ctrl+A in the editor keeps a formula's sign", "=1+2",
            { Press(vkF2), Press(vkA, Ctrl), Type("5") }, { 2, 2 }, true, "=5", "3" },
        { "Tab with the editor open writes and moves", "", { Type("t"), Press(vkTab) }, { 3, 2 },
            false, "", "t" },
        { "Right, Down, Shift+Tab", "", { Press(vkRight), Press(vkDown), Press(vkTab, Shift) },
            { 2, 3 }, false, "", "" },
        { "Home and End go to the row's ends", "", { Press(vkEnd) }, { 5, 2 }, false, "", "" },
        { "Ctrl+End goes to the last cell", "", { Press(vkEnd, Ctrl) }, { 5, 5 }, false, "", "" },
        { "Ctrl+Home goes to the first cell", "", { Press(vkHome, Ctrl) }, { 1, 1 }, false, "",
            "" },
        { "Delete clears", "gone", { Press(vkDelete) }, { 2, 2 }, false, "", "" },
        { "Ctrl+Z takes a typed entry back in one step", "old",
            { Type("hello"), Press(vkReturn), Press(vkZ, Ctrl) }, { 2, 2 }, false, "", "old" },
        { "Ctrl+Z after Backspace brings the old text back", "old",
            { Press(vkBack), Type("n"), Press(vkReturn), Press(vkZ, Ctrl) }, { 2, 2 }, false, "",
            "old" },
        { "Ctrl+Z in the editor restores its text", "old", { Type("abc"), Press(vkZ, Ctrl) },
            { 2, 2 }, true, "old", "old" },
        { "Ctrl+Z after a clear", "gone", { Press(vkDelete), Press(vkZ, Ctrl) }, { 2, 2 }, false,
            "", "gone" },
    };
    for (const TKeyCase& C : Cases) {
        TKeyGrid F;
        // An empty Before leaves B2 without any value instead of writing an empty one.
        if (!C.Before.isEmpty())
            F.G.SetCellValue(2, 2, C.Before);
        // The setup write is dropped from the undo list, so the Ctrl+Z cases can only take back
        // what their own steps did.
        F.G.UndoList()->Clear();
        // The last argument true collapses the selection to this one cell, leaving no region from
        // an earlier case.
        F.G.FocusCell(2, 2, true, true);
        F.Run(C.Steps, C.Name);
        EXPECT_EQ(F.G.Current(), C.Current) << C.Name;
        EXPECT_EQ(F.G.EditorMode(), C.Editing) << C.Name;
        if (C.Editing) {
            EXPECT_EQ(F.G.Editor().Text(), C.Editor) << C.Name;
        }
        // Checked even while editing: an open editor has not written yet, so "Left in the same
        // editor" still expects an empty B2.
        EXPECT_EQ(F.Text(2, 2), C.After) << C.Name;
        if (C.Caret.Line >= 0) {
            EXPECT_EQ(F.G.Editor().CaretPos(), C.Caret) << C.Name;
        }
    }
}

// Shift with a cursor key moves the anchor and leaves the current cell. From B2, Right, Down and
// Down put the anchor at {3, 4}, and the single region covers columns 2..3, rows 2..4. Shift+Tab
// then moves the current cell to {1, 2} and shrinks the selection to it.
TEST(GridKeys, ShiftExtendsFromTheAnchorAndTabDoesNot)
{
    TKeyGrid F;
    F.G.FocusCell(2, 2, true, true);
    F.Run({ Press(vkRight, Shift), Press(vkDown, Shift), Press(vkDown, Shift) }, "extend");
    EXPECT_EQ(F.G.Current(), (TGridCell { 2, 2 }));
    EXPECT_EQ(F.G.Anchor(), (TGridCell { 3, 4 }));
    ASSERT_TRUE(F.G.Selection().IsSingleRegion());
    EXPECT_EQ(F.G.Selection().Last()->Coord().Normalized(), (TGridRegion { 2, 2, 3, 4 }));
    F.Run({ Press(vkTab, Shift) }, "Shift+Tab");
    EXPECT_EQ(F.G.Current(), (TGridCell { 1, 2 })) << "Tab moves back and never extends";
    EXPECT_EQ(F.G.Selection().Last()->Coord().Normalized(), (TGridRegion { 1, 2, 1, 2 }));
}

// Tab on the last cell {5, 5}. Without a tab stop the grid takes the key and wraps to {1, 1}. With
// a tab stop, Run reports the key as not taken and the current cell stays, so the focus can move
// on. In both cases an open editor writes its entry first.
TEST(GridKeys, TabWrapsOrHandsTheFocusOverAtTheLastCell)
{
    for (const bool TabStop : { false, true }) {
        for (const bool Editing : { false, true }) {
            const std::string Name
                = std::string(TabStop ? "tab stop" : "no tab stop") + (Editing ? ", editing" : "");
            TKeyGrid F;
            F.W.TabStop = TabStop;
            F.G.FocusCell(5, 5, true, true);
            std::vector<TKeyStep> Steps;
            if (Editing)
                Steps.push_back(Type("z"));
            Steps.push_back(Press(vkTab));
            // Run returns whether the grid consumed the steps' keys.
            const bool Consumed = F.Run(Steps, Name);
            EXPECT_EQ(Consumed, !TabStop) << Name;
            EXPECT_TRUE(F.G.TabStop()) << Name;
            EXPECT_FALSE(F.G.EditorMode()) << Name << ": Tab writes the entry";
            EXPECT_EQ(F.Text(5, 5), Editing ? QStringLiteral("z") : QString()) << Name;
            EXPECT_EQ(F.G.Current(), (TabStop ? TGridCell { 5, 5 } : TGridCell { 1, 1 })) << Name;
        }
    }
}

// Four setups in which no editor may write. On read-only cells typing still opens an editor, which
// shows "keep" and drops the typed "x". Under row select or the editor lock no editor opens at
// all.
TEST(GridKeys, NothingIsRecordedOrWrittenWhereNoEditorCanWrite)
{
    struct {
        const char* Name;
        std::function<void(TKeyGrid&)> Setup;
        bool Opens;
    } Cases[] = {
        { "read-only column head over a writable cell",
            [](TKeyGrid& F) { F.G.Cols().GetHead(2)->SetReadOnly(true); }, true },
        { "read-only cell", [](TKeyGrid& F) { F.G.Cells().GetCell(2, 2)->SetReadOnly(true); },
            true },
        { "row select", [](TKeyGrid& F) { F.G.SetRowSelect(true); }, false },
        { "editor lock", [](TKeyGrid& F) { F.G.SetEditorLock(true); }, false },
    };
    for (const auto& C : Cases) {
        TKeyGrid F;
        F.G.SetCellValue(2, 2, QStringLiteral("keep"));
        F.G.UndoList()->Clear();
        C.Setup(F);
        F.G.FocusCell(2, 2, true, true);
        F.Run({ Type("x") }, C.Name);
        EXPECT_EQ(F.G.EditorMode(), C.Opens) << C.Name;
        if (C.Opens) {
            EXPECT_EQ(F.G.Editor().Text(), QStringLiteral("keep")) << C.Name;
        }
        // Clearing follows the rules of writing: a cell that cannot be
        // written cannot be cleared either.
        if (C.Opens)
            F.Run({ Press(vkBack), Press(vkReturn), Press(vkDelete), Press(vkX, Ctrl) }, C.Name);
        else
            F.Run({ Press(vkBack), Press(vkReturn) }, C.Name);
        // Whichever keys ran, the stored text and an empty undo list show that nothing was written
        // or recorded.
        EXPECT_EQ(F.Text(2, 2), QStringLiteral("keep")) << C.Name;
        EXPECT_EQ(F.G.UndoList()->Count(), 0) << C.Name;
    }
}

// From A1, Shift+Down twice and Shift+Right select columns 1..2, rows 1..3. Delete then clears
// column 1 and skips column 2, whose head is read-only. The whole clear is one undo record, and
// Ctrl+Z restores all three values.
TEST(GridKeys, ClearingTakesOnlyWritableCellsAndUndoesAsOneStep)
{
    TKeyGrid F;
    for (qint32 R = 1; R <= 3; ++R)
        F.G.SetCellValue(1, R, QStringLiteral("v%1").arg(R));
    F.G.SetCellValue(2, 1, QStringLiteral("locked"));
    F.G.Cols().GetHead(2)->SetReadOnly(true);
    F.G.UndoList()->Clear();
    F.G.FocusCell(1, 1, true, true);
    F.Run({ Press(vkDown, Shift), Press(vkDown, Shift), Press(vkRight, Shift), Press(vkDelete) },
        "clear");
    EXPECT_EQ(F.Text(1, 2), QString());
    EXPECT_EQ(F.Text(2, 1), QStringLiteral("locked")) << "the column head is read-only";
    EXPECT_EQ(F.G.UndoList()->Count(), 1);
    // A cleared cell is taken out of the cell storage and not kept as an empty object.
    EXPECT_EQ(F.G.Cells().FindCell(1, 2), nullptr) << "the cleared cell left the grid";
    F.Run({ Press(vkZ, Ctrl) }, "undo");
    for (qint32 R = 1; R <= 3; ++R)
        EXPECT_EQ(F.Text(1, R), QStringLiteral("v%1").arg(R));
}

// A clear followed by a paste, both undone, must restore "5" without leaving two cell objects at
// A1.
TEST(GridKeys, UndoingAClearAfterAPasteLeavesOneCell)
{
    TKeyGrid F;
    F.G.SetCellValue(1, 1, QStringLiteral("5"));
    F.G.FocusCell(1, 1, true, true);
    F.Run({ Press(vkDelete) }, "clear");
    F.G.PasteTexts(1, 1, { { QStringLiteral("7") } });
    F.Run({ Press(vkZ, Ctrl), Press(vkZ, Ctrl) }, "undo twice");
    EXPECT_EQ(F.Text(1, 1), QStringLiteral("5"));
    // Counts the cell objects whose region starts at A1; a duplicate left by the undo steps would
    // make the count greater than one.
    int Count = 0;
    for (int I = 0; I < F.G.Cells().Count(); ++I)
        Count += F.G.Cells().Items(I)->RegionCoord().FirstCol == 1
            && F.G.Cells().Items(I)->RegionCoord().FirstRow == 1;
    EXPECT_EQ(Count, 1);
}

// With undo off nothing keeps the cleared cell for later, so the cell storage is empty at once.
TEST(GridKeys, ClearedCellsWithoutUndoLeaveTheGridAtOnce)
{
    TKeyGrid F;
    F.G.SetUndoEnabled(false);
    F.G.SetCellValue(3, 3, QStringLiteral("x"));
    F.G.FocusCell(3, 3, true, true);
    F.Run({ Press(vkDelete) }, "clear without undo");
    EXPECT_EQ(F.G.Cells().Count(), 0);
    EXPECT_EQ(F.G.UndoList()->Count(), 0);
}

// A 2000-character typing session is one undo record. Its MemorySize stays below 1000 even though
// the text is 2000 characters long. Pressing Enter to write the text adds no second record.
TEST(GridKeys, OneSessionIsOneRecordHoweverLongTheText)
{
    TKeyGrid F;
    F.G.FocusCell(1, 1, true, true);
    F.Run({ Type(QString(2000, u'q')) }, "long typing");
    EXPECT_EQ(F.G.UndoList()->Count(), 1);
    EXPECT_LT(F.G.UndoList()->MemorySize(), 1000);
    F.Run({ Press(vkReturn) }, "write");
    EXPECT_EQ(F.Text(1, 1), QString(2000, u'q'));
    EXPECT_EQ(F.G.UndoList()->Count(), 1);
}

// KeyDown takes the key by reference and returns whether the grid consumed it. On a cell whose
// column has a drop list, Space is consumed; on a plain cell it is left to type.
TEST(GridKeys, SpaceOnADropListCellTypesNothing)
{
    TKeyGrid F;
    TCustomDropList List;
    List.ButtonViewStyle = bvsList;
    F.G.Cols().GetHead(2)->SetDropList(&List);
    F.G.FocusCell(2, 2, true, true);
    int Key = vkSpace;
    EXPECT_TRUE(F.G.KeyDown(Key, {})) << "the list takes the space";
    F.G.FocusCell(3, 2, true, true);
    Key = vkSpace;
    EXPECT_FALSE(F.G.KeyDown(Key, {})) << "a plain cell lets it type";
    // List is destroyed before F, because locals are destroyed in reverse order, so the head is
    // detached from it first.
    F.G.Cols().GetHead(2)->SetDropList(nullptr);
}

// The client height is the fixed row, its gap and five row steps, minus CutOff. With CutOff 0 rows
// 5..9 are whole and Whole is 5. With CutOff 3 the fifth row is cut, so only 8 is the last whole
// row and Whole is 4.
TEST(GridKeys, PageUpAndDownMoveByTheRowsShownWhole)
{
    // The fixed row and five rows whole, or the fifth cut off by a few pixels; the grid goes
    // on below the page, or ends with its last row.
    const struct {
        int CutOff;
        int Rows;
        int Whole;
    } Cases[] = { { 0, 100, 5 }, { 3, 100, 4 }, { 0, 10, 5 }, { 3, 10, 4 } };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "cut off by " << C.CutOff << ", rows " << C.Rows);
        TKeyGrid F;
        F.G.SetRowCount(C.Rows);
        // One row step is a row's height plus the gap below it.
        const int Step = F.G.GetRowHeight(1) + F.G.SpaceHeight();
        F.W.Client
            = QRect(0, 0, 400, F.G.GetRowHeight(0) + F.G.SpaceHeight() + 5 * Step - C.CutOff);
        F.G.SetFirst(1, 5);
        ASSERT_EQ(F.G.TopRow(), 5);
        const TGridCell Last = F.G.GetLastVisible();
        ASSERT_EQ(Last.Row, 4 + C.Whole);
        F.G.FocusCell(1, Last.Row, true, true);
        F.Run({ Press(vkPrior) }, "page up");
        EXPECT_EQ(F.G.Row(), Last.Row - C.Whole);
        // Page Down is checked only in the 100-row cases, where a full page follows the shown
        // rows; with 10 rows the grid ends at row 9.
        if (C.Rows > 10 + C.Whole) {
            F.G.SetFirst(1, 5);
            F.G.FocusCell(1, 5, true, true);
            F.Run({ Press(vkNext) }, "page down");
            EXPECT_EQ(F.G.Row(), 5 + C.Whole);
            EXPECT_EQ(F.G.TopRow(), 5 + C.Whole);
        }
    }
}

// Under row select, Shift+Up and Shift+Down leave the current cell, while plain Down still moves
// it from row 3 to row 4.
TEST(GridKeys, ShiftWithUpOrDownChangesNothingUnderRowSelect)
{
    TKeyGrid F;
    F.G.SetRowSelect(true);
    F.G.FocusCell(2, 3, true, true);
    for (const int Key : { vkUp, vkDown }) {
        F.Run({ Press(Key, Shift) }, "shift and a cursor key");
        EXPECT_EQ(F.G.Current(), (TGridCell { 2, 3 }));
    }
    F.Run({ Press(vkDown) }, "down");
    EXPECT_EQ(F.G.Row(), 4);
}

// With a million rows, Page Down moves by more than five rows and scrolls the current row to the
// top. Ctrl+End reaches row 1000000 and shows it whole.
TEST(GridKeys, PageDownOnAMillionRowsMovesByAPage)
{
    TKeyGrid F;
    F.G.SetRowCount(1000001);
    F.G.FocusCell(1, 1, true, true);
    F.Run({ Press(vkNext) }, "page down");
    EXPECT_GT(F.G.Row(), 5);
    EXPECT_EQ(F.G.TopRow(), F.G.Row());
    F.Run({ Press(vkEnd, Ctrl) }, "ctrl end");
    EXPECT_EQ(F.G.Row(), 1000000);
    TGridCell Shown;
    // Shown is filled as an out parameter; the test checks only the returned cell.
    const TGridCell Last = F.G.GetLastVisible(&Shown);
    EXPECT_EQ(Last.Row, 1000000) << "the last row is fully visible";
}
