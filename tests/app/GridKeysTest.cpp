#include "MainFormFixture.h"
#include "app/FilterView.h"
#include "app/FormView.h"
#include "app/JournalGrid.h"
#include "app/JournalTableView.h"
#include "grid/GridObject.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>

// Keys typed into the form and filter grids do what they do in any editor: the window's own
// shortcuts do not take them, and none is swallowed without a sound.
namespace {

class GridKeysTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Window shortcuts fire only in the active window, as for the user.
        fForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fForm.get()));
    }

    TJournalGrid& FormGrid() { return fForm->FormView()->Grid(); }
    TJournalGrid& FilterGrid() { return fForm->FilterView()->Grid(); }
    int RowOf(const QString& fieldName) { return ColumnOf(fieldName) + 1; }
    static void Select(TJournalGrid& grid, int col, int row)
    {
        grid.Grid().SetCol(col);
        grid.Grid().SetRow(row);
    }
    // Typed text as the keyboard delivers it, one key per character, any alphabet.
    static void Type(QWidget* widget, const QString& text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }
    static QString EditorText(TJournalGrid& grid) { return grid.Grid().EditorText().GetWideText(); }
};

TEST_F(GridKeysTest, CtrlXInAGridCutsAndOnlyElsewhereClosesTheWindow)
{
    const QString note = Query().FieldByName("NOTE").AsString();
    struct {
        int Page;
        TJournalGrid* Grid;
    } grids[] = { { 0, &FormGrid() }, { 1, &FilterGrid() } };
    for (const auto& [page, grid] : grids) {
        SCOPED_TRACE(page);
        fForm->Pages()->setCurrentIndex(page);
        grid->setFocus();
        Select(*grid, TJournalGrid::jcValue, RowOf("NOTE"));
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_TRUE(grid->Grid().EditorMode());
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        Type(grid, "текст для вырезания");
        QTest::keyClick(grid, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
        ASSERT_TRUE(fForm->isVisible()) << "Ctrl+X in an editor closed the window";
        EXPECT_TRUE(grid->Grid().EditorMode());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "текст для вырезания");
        EXPECT_EQ(EditorText(*grid), "");
        QTest::keyClick(grid, Qt::Key_Escape);

        // Selected cells outside the editor are cut too.
        grid->Grid().SetCellValue(TJournalGrid::jcValue, RowOf("ANALYST"), "вырезать");
        Select(*grid, TJournalGrid::jcValue, RowOf("ANALYST"));
        QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
        ASSERT_TRUE(fForm->isVisible()) << "Ctrl+X on selected cells closed the window";
        EXPECT_EQ(grid->Grid().GetCellText(TJournalGrid::jcValue, RowOf("ANALYST"), {}), "");
        EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("вырезать"));
    }
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
    EXPECT_EQ(Query().FieldByName("NOTE").AsString(), note) << "the cut text was not written";

    // In the table, outside an editor, Ctrl+X is still «Выход».
    fForm->Pages()->setCurrentIndex(2);
    fForm->TableView()->setFocus();
    QTest::keyClick(fForm->TableView(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(fForm->isVisible());
}

TEST_F(GridKeysTest, TheLabelsNeverTakeTheCursorAndAKeyWithNowhereToGoBeeps)
{
    TJournalGrid& grid = FormGrid();
    TGridObject& g = grid.Grid();
    grid.setFocus();
    int beeps = 0;
    grid.OnKeyRefused = [&] { ++beeps; };

    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(g.Current().Col, TJournalGrid::jcValue) << "Ctrl+A put the cursor on a label";
    EXPECT_FALSE(g.Selection().IsSelected(TJournalGrid::jcName, RowOf("PATIENT")));
    EXPECT_TRUE(g.Selection().IsSelected(TJournalGrid::jcValue, RowOf("PATIENT")));
    QTest::keyClicks(&grid, "777");
    ASSERT_TRUE(g.EditorMode()) << "what was typed vanished";
    EXPECT_EQ(g.EditCell().Col, TJournalGrid::jcValue);
    EXPECT_EQ(EditorText(grid), "777");
    QTest::keyClick(&grid, Qt::Key_Escape);

    // A click on a label, or an arrow onto it, leaves the cursor on the label's value.
    const int patient = RowOf("PATIENT");
    QTest::mouseClick(
        &grid, Qt::LeftButton, {}, g.GetTextRect(TJournalGrid::jcName, patient).center());
    EXPECT_EQ(g.Current().Col, TJournalGrid::jcValue);
    EXPECT_EQ(g.Current().Row, patient);
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(g.Current().Col, TJournalGrid::jcValue);
    Type(&grid, "Щ");
    EXPECT_EQ(EditorText(grid), "Щ");
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(beeps, 0);

    // Where nothing can be written, a key is refused aloud and opens nothing.
    Select(grid, TJournalGrid::jcName, patient);
    Type(&grid, "ж");
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(g.EditorMode());
    g.SetReadOnly(true);
    Select(grid, TJournalGrid::jcValue, patient);
    Type(&grid, "ж");
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(g.EditorMode());
}

} // namespace
