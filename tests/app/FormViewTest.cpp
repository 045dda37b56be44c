/*
 * Drives the main form's two journal grids, the record grid of the form tab and the condition grid
 * of the filter tab, through the MainFormTest fixture, whose form, query, database reads (Stored)
 * and collected error messages (fErrors) the tests use. Each grid has three columns, row numbers,
 * field label (jcName) and value (jcValue), with a header in row 0 and one row per field below it.
 * A test types into a value's editor, runs a command (Enter, a navigator button, a key, a search,
 * a tab change) and then reads the table itself with SQL, so what counts is what was really
 * written and for which OBJ_NUM. The helpers Select, Enter and Edit must be used in that order to
 * open an editor before its text is set.
 */
#include "MainFormFixture.h"
#include "app/FilterView.h"
#include "app/FormView.h"
#include "app/SearchEdit.h"
#include "app/JournalGrid.h"
#include "grid/GridObject.h"
#include "grid/model/Head.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

// The form writes what the user typed into the record it was typed for, and nothing else;
// the filter grid's Enter runs the query only outside the editor.
namespace {

class FormViewTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Every test begins on the form tab with the record grid focused, so keys sent with QTest
        // reach that grid.
        ASSERT_EQ(fForm->Pages()->currentIndex(), 0) << "the program opens on the form tab";
        fGrid = &fForm->FormView()->Grid();
        fFilter = &fForm->FilterView()->Grid();
        fGrid->setFocus();
        // Lets the focus change take effect before the first key of a test.
        QApplication::processEvents();
    }

    // The grid row of a field: the field at position r - 1 stands in row r.
    int RowOf(const QString& fieldName) { return ColumnOf(fieldName) + 1; }
    // The field's value in the query's current record, as text, not as the grid shows it.
    QString Current(const QString& fieldName)
    {
        return Query().FieldByName(fieldName).AsString();
    }
    static void Select(TJournalGrid& grid, int col, int row)
    {
        grid.Grid().SetCol(col);
        grid.Grid().SetRow(row);
    }
    // Calls the grid's key handler directly, without going through the event queue.
    static void Enter(TJournalGrid& grid) { grid.KeyStroke(Qt::Key_Return, Qt::NoModifier); }
    // Opens the value editor of a field as Enter does and replaces its text, as typing would.
    void Edit(const QString& fieldName, const QString& text)
    {
        Select(*fGrid, TJournalGrid::jcValue, RowOf(fieldName));
        Enter(*fGrid);
        // A failed ASSERT inside this helper only leaves the helper, so the calling test carries
        // on and reports further failures.
        ASSERT_TRUE(fGrid->Grid().EditorMode()) << fieldName.toStdString();
        fGrid->Grid().EditorText().SetWideText(text);
    }
    QString Shown(TJournalGrid& grid, int col, int row)
    {
        return grid.Grid().GetCellText(col, row, TCellStates());
    }
    // Read from the table rather than the query, so it shows what was written for that record
    // number; the field name is pasted into the SQL and objNum is bound as an integer.
    QVariant StoredField(const QString& fieldName, const QString& objNum)
    {
        return Stored(QStringLiteral("select %1 from analysis where OBJ_NUM=?").arg(fieldName),
            objNum.toInt());
    }

    TJournalGrid* fGrid = nullptr;
    TJournalGrid* fFilter = nullptr;
};

TEST_F(FormViewTest, BothGridsShowTheAliasedFieldsUnderTheirLabels)
{
    for (TJournalGrid* grid : { fGrid, fFilter }) {
        const TGridObject& g = grid->Grid();
        EXPECT_EQ(g.ColCount(), 3);
        // Row 0 is the header, then one row per field.
        EXPECT_EQ(g.RowCount(), 1 + 16) << "one row per alias of the demo journal";
        EXPECT_GE(g.Cols().FindHead(0)->Size(), 18) << "fitted to the row numbers";
        EXPECT_EQ(g.Cols().FindHead(1)->Size(), 300);
        EXPECT_EQ(g.Cols().FindHead(2)->Size(), 300);
        EXPECT_EQ(g.clEditor(), RGBColor(255, 255, 0));
        EXPECT_EQ(g.clFixedSpace(), RGBColor(192, 192, 192));
        EXPECT_FALSE(g.EnableCalculation());
        EXPECT_EQ(Shown(*grid, 1, 0), "Поле");
        EXPECT_EQ(Shown(*grid, 2, 0), "Значение");
        EXPECT_EQ(Shown(*grid, 1, 1), "№ истории болезни");
        EXPECT_EQ(Shown(*grid, 1, RowOf("PATIENT")), "Ф.И.О.");
    }
    // The record grid shows the current record's value, while the same cell of the filter grid
    // holds a condition of its own.
    EXPECT_EQ(Shown(*fGrid, 2, RowOf("OBJ_NUM")), Current("OBJ_NUM"));
    EXPECT_EQ(Shown(*fFilter, 2, RowOf("OBJ_NUM")), "") << "the filter's cells are its own";
}

TEST_F(FormViewTest, AnEditReachesOnlyItsRecordWhenTheNextRecordIsShown)
{
    const QString first = Current("OBJ_NUM");
    Edit("PATIENT", "Иванов Пётр Сергеевич");
    // The second Enter only puts the text into the record, which stays in dsEdit without being
    // posted.
    Enter(*fGrid);
    EXPECT_FALSE(fGrid->Grid().EditorMode());
    EXPECT_EQ(Query().State(), dsEdit);
    EXPECT_EQ(Shown(*fGrid, 2, RowOf("PATIENT")), "Иванов Пётр Сергеевич");

    // Moving on posts the edited record; the count of 1 below proves the text reached no other
    // record.
    fForm->Navigator()->Button(TNavigatorBar::nbNext)->click();
    const QString second = Current("OBJ_NUM");
    ASSERT_NE(second, first);
    EXPECT_EQ(StoredField("PATIENT", first).toString(), "Иванов Пётр Сергеевич");
    EXPECT_EQ(Stored("select count(*) from analysis where PATIENT=?", "Иванов Пётр Сергеевич")
                  .toInt(),
        1);
    EXPECT_NE(StoredField("PATIENT", second).toString(), "Иванов Пётр Сергеевич");
    EXPECT_EQ(Shown(*fGrid, 2, RowOf("PATIENT")), Current("PATIENT"));
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
}

TEST_F(FormViewTest, OpeningAndClosingTheEditorOverAnyValueChangesNothing)
{
    const QString objNum = Current("OBJ_NUM");
    // Known values to open editors over: six decimals, a null and a text.
    Stored("update analysis set CONC_BLOOD=2.123456, CONC_URINE=null,"
           " NOTE='строка один' where OBJ_NUM=?",
        objNum.toInt());
    fForm->Refresh();
    ASSERT_EQ(Current("OBJ_NUM"), objNum);
    // The grid shows four decimals with a comma, 2.123456 as 2,1235, while the editor must open
    // with all six, or closing it would write the rounded value.
    ASSERT_EQ(Shown(*fGrid, 2, RowOf("CONC_BLOOD")), "2,1235");

    struct TCase {
        const char* Field;
        // A null text means the editor's contents are not checked for that field.
        QString EditorText; // what the editor opens with; null: the stored value as read
    } cases[] = {
        { "CONC_BLOOD", "2,123456" },
        { "CONC_URINE", "" },
        { "OBJ_NUM", QString() },
        { "OBJ_GETD", QString() },
        { "PATIENT", QString() },
        { "BIRTH_YEAR", QString() },
        { "NOTE", "строка один" },
    };
    for (const TCase& c : cases) {
        const QVariant before = StoredField(c.Field, objNum);
        Select(*fGrid, TJournalGrid::jcValue, RowOf(c.Field));
        Enter(*fGrid);
        ASSERT_TRUE(fGrid->Grid().EditorMode()) << c.Field;
        if (!c.EditorText.isNull()) {
            EXPECT_EQ(fGrid->Grid().EditorText().GetWideText(), c.EditorText) << c.Field;
        }
        Enter(*fGrid);
        EXPECT_FALSE(fGrid->Grid().EditorMode()) << c.Field;
        // Closing an editor whose text is unchanged must not put the record into edit.
        EXPECT_EQ(Query().State(), dsBrowse) << c.Field << ": no edit mode for nothing";
        // Nothing is pending, so this post must leave every stored value as it was.
        fForm->Post();
        EXPECT_EQ(StoredField(c.Field, objNum), before) << c.Field;
    }
    EXPECT_EQ(StoredField("CONC_BLOOD", objNum).toDouble(), 2.123456);
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
}

TEST_F(FormViewTest, ARefusedValueStaysInItsEditorAndHoldsTheRecord)
{
    const QString objNum = Current("OBJ_NUM");
    const QVariant year = StoredField("BIRTH_YEAR", objNum);
    Edit("BIRTH_YEAR", "19x7");
    Enter(*fGrid);
    // The refusal is reported once and names the refused text; the editor and the record in edit
    // both stay.
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_TRUE(fErrors.first().contains("19x7")) << fErrors.first().toStdString();
    EXPECT_TRUE(fGrid->Grid().EditorMode());
    EXPECT_EQ(fGrid->Grid().EditorText().GetWideText(), "19x7");
    EXPECT_EQ(Query().State(), dsEdit);

    // Neither a move nor a post lets the text go: the record stays, the editor keeps it.
    fForm->Navigator()->Button(TNavigatorBar::nbNext)->click();
    fForm->Post();
    // The move and the post are refused too, one message each: 1 + 2 = 3.
    EXPECT_EQ(fErrors.size(), 3);
    EXPECT_EQ(Current("OBJ_NUM"), objNum);
    EXPECT_EQ(fGrid->Grid().EditorText().GetWideText(), "19x7");

    // Once the text is valid, the same move writes it and goes to the next record.
    fGrid->Grid().EditorText().SetWideText("1967");
    fForm->Navigator()->Button(TNavigatorBar::nbNext)->click();
    EXPECT_NE(Current("OBJ_NUM"), objNum);
    EXPECT_EQ(StoredField("BIRTH_YEAR", objNum).toInt(), 1967);
    // Proves that 1967 was written by this test and was not already there.
    EXPECT_NE(year.toInt(), 1967);
}

TEST_F(FormViewTest, ARefusalInsideTheGridsOwnInputIsShownAndTheTextKept)
{
    // Whatever input of the grid ends in a refused write, a key or a click, it is reported
    // here and the editor has the text again, even should the grid have closed it first.
    const int row = RowOf("BIRTH_YEAR");
    Edit("BIRTH_YEAR", "19x7");
    // Stands for grid input that closes the editor itself and then writes the cell; returning true
    // claims F5, other keys go on as usual.
    fGrid->OnKeyDown = [this, row](int key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_F5)
            return false;
        fGrid->DropEditor();
        fGrid->Grid().SetCellValue(TJournalGrid::jcValue, row, "19x7");
        return true;
    };
    QTest::keyClick(fGrid, Qt::Key_F5);
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_TRUE(fErrors.first().contains("19x7")) << fErrors.first().toStdString();
    ASSERT_TRUE(fGrid->Grid().EditorMode());
    // The editor is opened again on the same row with the refused text.
    EXPECT_EQ(fGrid->Grid().EditCell().Row, row);
    EXPECT_EQ(fGrid->Grid().EditorText().GetWideText(), "19x7");
}

TEST_F(FormViewTest, EveryCommandTakesTheFormEditorIntoItsOwnRecordFirst)
{
    struct TCase {
        const char* Name;
        std::function<void()> Run;
    };
    // Builds a case that clicks one navigator button.
    auto navigator = [this](TNavigatorBar::TButton b) {
        return [this, b] { fForm->Navigator()->Button(b)->click(); };
    };
    const TCase cases[] = {
        { "navigator next", navigator(TNavigatorBar::nbNext) },
        { "navigator prior", navigator(TNavigatorBar::nbPrior) },
        { "navigator last", navigator(TNavigatorBar::nbLast) },
        { "navigator refresh", navigator(TNavigatorBar::nbRefresh) },
        { "Ctrl+S", [this] { QTest::keyClick(fForm.get(), Qt::Key_S, Qt::ControlModifier); } },
        { "search", [this] { fForm->ApplyQuery(); } },
        { "sort", [this] {
             // setCurrentIndex alone does not emit activated, which is the signal a user's choice
             // sends, so it is emitted by hand.
             fForm->SortList()->setCurrentIndex(1);
             emit fForm->SortList()->activated(1);
         } },
        { "full table", [this] { fForm->FullTable(); } },
        { "table tab", [this] { fForm->Pages()->setCurrentIndex(2); } },
    };
    int n = 0;
    for (const TCase& c : cases) {
        fForm->Pages()->setCurrentIndex(0);
        // Each case uses its own record, 5, 6 and so on, so the journal needs at least 5 + 9
        // records and a write from one case cannot satisfy another's check.
        Query().SetRecNo(5 + n);
        const QString objNum = Current("OBJ_NUM");
        // A text unique to the case, so the count of 1 shows it went to one record only.
        const QString text = QStringLiteral("Набрано в форме перед командой %1").arg(n++);
        Edit("PATIENT", text);
        c.Run();
        EXPECT_FALSE(fGrid->Grid().EditorMode()) << c.Name;
        // Posts whatever the command left in edit, so the stored value can be read.
        fForm->Post();
        EXPECT_EQ(StoredField("PATIENT", objNum).toString(), text) << c.Name;
        EXPECT_EQ(Stored("select count(*) from analysis where PATIENT=?", text).toInt(), 1)
            << c.Name;
    }
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
}

TEST_F(FormViewTest, CancelDropsTheEditorAndTheRecordsChanges)
{
    const QString objNum = Current("OBJ_NUM");
    const QString patient = Current("PATIENT");
    Edit("PATIENT", "Набрано и отменено");
    // The first text is in the record, the second is still in its editor; Cancel must drop both.
    Enter(*fGrid);
    Edit("INSTITUTION", "Ещё не внесено");
    fForm->Cancel();
    EXPECT_FALSE(fGrid->Grid().EditorMode());
    EXPECT_EQ(Query().State(), dsBrowse);
    EXPECT_EQ(Shown(*fGrid, 2, RowOf("PATIENT")), patient);
    fForm->Navigator()->Button(TNavigatorBar::nbNext)->click();
    EXPECT_EQ(StoredField("PATIENT", objNum).toString(), patient);
}

TEST_F(FormViewTest, TypingIntoAValueLetsTheNavigatorPostOrCancelIt)
{
    const QString objNum = Current("OBJ_NUM");
    const QString patient = Current("PATIENT");
    QToolButton* post = fForm->Navigator()->Button(TNavigatorBar::nbPost);
    QToolButton* cancel = fForm->Navigator()->Button(TNavigatorBar::nbCancel);
    // Opens the editor, puts the caret at the end and types real key events, so the text is
    // appended to the stored value.
    auto type = [this](const QString& text) {
        Select(*fGrid, TJournalGrid::jcValue, RowOf("PATIENT"));
        Enter(*fGrid);
        QTest::keyClick(fGrid, Qt::Key_End);
        QTest::keyClicks(fGrid, text);
    };

    Select(*fGrid, TJournalGrid::jcValue, RowOf("PATIENT"));
    Enter(*fGrid);
    QTest::keyClick(fGrid, Qt::Key_End);
    // Opening the editor and moving the caret is no change, so Post stays disabled.
    EXPECT_FALSE(post->isEnabled()) << "an editor merely opened changes nothing";
    QTest::keyClick(fGrid, Qt::Key_Escape);

    type(QStringLiteral(" ml."));
    EXPECT_TRUE(fGrid->Grid().EditorMode());
    // The first typed key puts the record into edit, which enables both Post and Cancel.
    ASSERT_TRUE(post->isEnabled()) << "the record went into edit with the first key";
    EXPECT_TRUE(cancel->isEnabled());
    cancel->click();
    EXPECT_FALSE(fGrid->Grid().EditorMode());
    EXPECT_EQ(Query().State(), dsBrowse);
    EXPECT_EQ(Shown(*fGrid, 2, RowOf("PATIENT")), patient);

    type(QStringLiteral(" ml."));
    ASSERT_TRUE(post->isEnabled());
    post->click();
    EXPECT_FALSE(fGrid->Grid().EditorMode());
    EXPECT_EQ(Query().State(), dsBrowse);
    EXPECT_EQ(StoredField("PATIENT", objNum).toString(), patient + QStringLiteral(" ml."));
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
}

TEST_F(FormViewTest, AValueTypedIntoAnEmptyResultStartsTheRecordThatHoldsIt)
{
    // A search no record matches leaves the query empty.
    fForm->SearchBox()->setText(QStringLiteral("ничего такого нет"));
    fForm->ApplyQuery();
    ASSERT_EQ(Query().RecordCount(), 0);
    fGrid->setFocus();
    Edit("BIRTH_YEAR", "1977");
    Enter(*fGrid);
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
    EXPECT_FALSE(fGrid->Grid().EditorMode());
    // Typing into an empty result starts a new record in dsInsert rather than editing one.
    EXPECT_EQ(Query().State(), dsInsert);
    EXPECT_EQ(Current("BIRTH_YEAR"), "1977");
    // The record number is given before posting so the new row can be found by it.
    Edit("OBJ_NUM", "77001");
    fForm->Post();
    EXPECT_EQ(StoredField("BIRTH_YEAR", "77001").toInt(), 1977);
}

TEST_F(FormViewTest, AnEditorOpenWhileTheRecordMovesWithoutACommandWritesNowhere)
{
    const QString first = Current("OBJ_NUM");
    Edit("PATIENT", "Набрано, пока запись сменилась");
    // Moves the query directly, with no form command; the open editor is dropped and its text
    // reported instead of being written to either record.
    Query().Next(); // as the data layer itself would reposition, without a command
    const QString second = Current("OBJ_NUM");
    EXPECT_FALSE(fGrid->Grid().EditorMode());
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_TRUE(fErrors.first().contains("Набрано, пока запись сменилась"))
        << "the user sees what was not written";
    fForm->Post();
    for (const QString& objNum : { first, second })
        EXPECT_NE(StoredField("PATIENT", objNum).toString(), "Набрано, пока запись сменилась");
}

TEST_F(FormViewTest, UndoNeverReachesAnotherRecord)
{
    Edit("PATIENT", "Первая правка");
    Enter(*fGrid);
    fForm->Navigator()->Button(TNavigatorBar::nbNext)->click();
    const QString second = Current("OBJ_NUM");
    const QString patient = Current("PATIENT");
    // Ctrl+Z on the second record must not bring back or undo the first record's edit here; the
    // record stays in dsBrowse with its stored value.
    fGrid->KeyStroke(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Query().State(), dsBrowse);
    EXPECT_EQ(Current("PATIENT"), patient);
    EXPECT_EQ(StoredField("PATIENT", second).toString(), patient);
}

TEST_F(FormViewTest, TheNameColumnOfEitherGridCannotBeWritten)
{
    const int row = RowOf("PATIENT");
    for (TJournalGrid* grid : { fGrid, fFilter }) {
        // A value put straight into a label cell must not show or be kept.
        grid->Grid().SetCellValue(TJournalGrid::jcName, row, "чужой текст");
        Select(*grid, TJournalGrid::jcName, row);
        grid->OpenEditor();
        // The name column's editor always opens with the field's label, whatever was put into the
        // cell.
        EXPECT_EQ(grid->Grid().EditorText().GetWideText(), "Ф.И.О.");
        grid->Grid().EditorText().SetWideText("набрано в названии");
        EXPECT_TRUE(grid->CommitEditor());
        EXPECT_EQ(Shown(*grid, TJournalGrid::jcName, row), "Ф.И.О.");
        // Cells().Count() of 0 means no cell value was kept behind the label, from the direct
        // write or from the editor.
        EXPECT_EQ(grid->Grid().Cells().Count(), 0) << "nothing kept behind the label either";
    }
    EXPECT_EQ(Query().State(), dsBrowse);
}

TEST_F(FormViewTest, MovingThroughRecordsRepaintsOnlyTheValueColumn)
{
    TGridObject& g = fGrid->Grid();
    // Paints what is pending first, so the region collected below comes only from the move.
    fGrid->PaintPending();
    ASSERT_TRUE(fGrid->PendingRegion().isEmpty());
    // The whole value column, header row to last row.
    const QRect values = g.RegionToRect({ 2, 0, 2, g.RowCount() - 1 });
    for (TNavigatorBar::TButton b : { TNavigatorBar::nbNext, TNavigatorBar::nbLast,
             TNavigatorBar::nbPrior, TNavigatorBar::nbFirst }) {
        fForm->Navigator()->Button(b)->click();
        const QRegion pending = fGrid->PendingRegion();
        EXPECT_FALSE(pending.isEmpty()) << int(b);
        EXPECT_TRUE((pending - QRegion(values)).isEmpty()) << int(b);
        // No text rect of the row-number or label columns may be in the region, so those cells are
        // not repainted.
        for (int row = 0; row < g.RowCount(); ++row)
            for (int col : { 0, 1 })
                EXPECT_FALSE(pending.intersects(g.GetTextRect(col, row)))
                    << int(b) << ": cell " << col << ", " << row;
        fGrid->PaintPending();
        EXPECT_EQ(Shown(*fGrid, 2, RowOf("OBJ_NUM")), Current("OBJ_NUM"));
    }
}

TEST_F(FormViewTest, OneEnterInTheFilterEndsTheEditorAndRunsTheQuery)
{
    fForm->Pages()->setCurrentIndex(1);
    fFilter->setFocus();
    // Counted from the table; the bounds keep it above 0 and below the 40 records of the full
    // journal, so the filter really narrows the result.
    const int expected
        = Stored("select count(*) from analysis where OBJ_NUM>=1010 and OBJ_NUM<=1030").toInt();
    ASSERT_GT(expected, 0);
    ASSERT_LT(expected, 40);
    const int row = RowOf("OBJ_NUM");
    Select(*fFilter, TJournalGrid::jcValue, row);
    fFilter->OpenEditor();
    // A range condition: from 1010 to 1030, both included.
    fFilter->Grid().EditorText().SetWideText("1010..1030");

    Enter(*fFilter);
    EXPECT_FALSE(fFilter->Grid().EditorMode());
    EXPECT_EQ(Shown(*fFilter, 2, row), "1010..1030");
    EXPECT_EQ(Query().RecordCount(), expected) << "one Enter ends the editor and runs the query";

    // After the full table, Enter on the cell, now without an editor, runs the same condition
    // again.
    fForm->FullTable();
    Enter(*fFilter);
    EXPECT_EQ(Query().RecordCount(), expected);
    // The bound is written into the SQL as a fixed number with two decimals.
    EXPECT_TRUE(Query().SQL().contains("1010.00")) << Query().SQL().toStdString();
    EXPECT_EQ(Shown(*fFilter, 2, row), "1010..1030") << "the condition stays for the next query";

    // Enter on the name column is the grid's, not a query.
    fForm->FullTable();
    // On the name column Enter stays with the grid, so the full table of 40 records is kept.
    Select(*fFilter, TJournalGrid::jcName, row);
    Enter(*fFilter);
    EXPECT_EQ(Query().RecordCount(), 40);
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
}

TEST_F(FormViewTest, AConditionStillInItsEditorCountsForASearch)
{
    const int row = RowOf("OBJ_NUM");
    Select(*fFilter, TJournalGrid::jcValue, row);
    fFilter->OpenEditor();
    // An open lower bound: every number up to 1005; the search takes the condition out of its
    // editor first.
    fFilter->Grid().EditorText().SetWideText("..1005");
    fForm->ApplyQuery();
    EXPECT_FALSE(fFilter->Grid().EditorMode());
    EXPECT_EQ(Query().RecordCount(),
        Stored("select count(*) from analysis where OBJ_NUM<=1005").toInt());
}

TEST_F(FormViewTest, AConditionBeginningWithAnEqualsSignIsAPatternNotAFormula)
{
    const int row = RowOf("OBJ_NUM");
    Select(*fFilter, TJournalGrid::jcValue, row);
    fFilter->OpenEditor();
    // Taken as a pattern, so the SQL uses like and no record number matches the text.
    fFilter->Grid().EditorText().SetWideText("=1+1");
    fForm->ApplyQuery();
    EXPECT_EQ(Shown(*fFilter, 2, row), "=1+1");
    EXPECT_EQ(Query().RecordCount(), 0) << "no number is written =1+1";
    EXPECT_TRUE(Query().SQL().contains("like")) << Query().SQL().toStdString();
}

TEST_F(FormViewTest, GridColumnLayoutsAreKeptForTheNextStart)
{
    const QString settings = QDir::home().filePath(".config/Ormelin/HKEY_CURRENT_USER.reg");
    // Removed first, so finding it after the form closes proves closing wrote it.
    QFile::remove(settings);
    fGrid->Grid().Cols().FindHead(1)->SetSize(211);
    fFilter->Grid().Cols().FindHead(2)->SetSize(144);
    fFilter->Grid().Cols().FindHead(1)->SetVisible(false);
    fForm->close();
    // Destroying the form is what writes the layouts.
    fForm.reset();
    ASSERT_TRUE(QFileInfo::exists(settings));

    // A new form over the same data folder reads the layouts back; the column that was not touched
    // keeps the width of 300.
    TMainForm again(fDir.path());
    const TGridObject& form = again.FormView()->Grid().Grid();
    const TGridObject& filter = again.FilterView()->Grid().Grid();
    EXPECT_EQ(again.Pages()->currentIndex(), 0);
    EXPECT_EQ(form.Cols().FindHead(1)->Size(), 211);
    EXPECT_EQ(form.Cols().FindHead(2)->Size(), 300);
    EXPECT_EQ(filter.Cols().FindHead(2)->Size(), 144);
    EXPECT_FALSE(filter.Cols().FindHead(1)->Visible());
    again.close();
    // Removed so that later tests start from the default layouts.
    QFile::remove(settings);
}

} // namespace
