#include "MainFormFixture.h"
#include "app/FormView.h"
#include "app/JournalGrid.h"
#include "app/JournalTableView.h"
#include "grid/GridObject.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

// What a spreadsheet offers the clipboard reaches the record as values, never as tabs and
// line breaks inside one of them.
namespace {

const QString kTwoRows = QStringLiteral("Сидоров И.И.\t1966\nПетров П.П.\t1970\n");

class PasteTest : public MainFormTest {
protected:
    QString Value(const QString& fieldName) { return Query().FieldByName(fieldName).AsString(); }
    static void Clip(const QString& text) { QGuiApplication::clipboard()->setText(text); }

    // Opens the table's editor on a field of a record, as a click on the current cell does.
    QLineEdit* OpenTableEditor(int row, const QString& fieldName)
    {
        TJournalTableView* view = fForm->TableView();
        const QModelIndex cell = view->model()->index(row, ColumnOf(fieldName));
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        if (editor)
            editor->setFocus();
        return editor;
    }
};

TEST_F(PasteTest, ASpreadsheetCellPastedIntoTheTablesEditorLosesItsLineBreak)
{
    fForm->Pages()->setCurrentIndex(2);
    QLineEdit* editor = OpenTableEditor(2, "PATIENT");
    ASSERT_NE(editor, nullptr);
    Clip("Кузнецова К.К.\n");
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "Кузнецова К.К.");
    EXPECT_EQ(Query().State(), dsEdit) << "a paste is an edit, as typing is";
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view hands the editor over queued
    EXPECT_EQ(Value("PATIENT"), "Кузнецова К.К.");
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
}

TEST_F(PasteTest, TheTableEditorsMenuPastesAsCtrlVDoes)
{
    fForm->Pages()->setCurrentIndex(2);
    QLineEdit* editor = OpenTableEditor(2, "PATIENT");
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    Clip("Кузнецова К.К.\n");
    emit editor->customContextMenuRequested(QPoint(2, 2));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
            paste = action;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    EXPECT_EQ(editor->text(), "Кузнецова К.К.");
}

TEST_F(PasteTest, SpreadsheetRowsPastedIntoTheTableFillTheRecordsFieldsOnwards)
{
    fForm->Pages()->setCurrentIndex(2);
    Query().SetRecNo(3);
    const QString objNum = Value("OBJ_NUM");
    const QString institution = Value("INSTITUTION");
    QLineEdit* editor = OpenTableEditor(2, "PATIENT");
    ASSERT_NE(editor, nullptr);
    Clip(kTwoRows);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(fForm->TableView()->EditorOpen()) << "the paste took the editor's cell too";
    EXPECT_EQ(Value("PATIENT"), "Сидоров И.И.");
    EXPECT_EQ(Value("BIRTH_YEAR"), "1966");
    EXPECT_EQ(Value("INSTITUTION"), institution);
    ASSERT_EQ(fErrors.size(), 1) << "the second row is not dropped without a word";
    EXPECT_TRUE(fErrors[0].contains("1 строка")) << fErrors[0].toStdString();
    fForm->Post();
    EXPECT_EQ(Stored("select PATIENT from analysis where OBJ_NUM=?", objNum.toInt()).toString(),
        "Сидоров И.И.");

    // Outside the editor a block the record refuses changes nothing and says why.
    fErrors.clear();
    Clip("Петров П.П.\tнеизвестен\n");
    QTest::keyClick(fForm->TableView(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Query().State(), dsBrowse);
    EXPECT_EQ(Value("PATIENT"), "Сидоров И.И.");
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_TRUE(fErrors[0].contains("«Год рождения»") && fErrors[0].contains("«неизвестен»"))
        << fErrors[0].toStdString();
}

TEST_F(PasteTest, TheFormSpreadsABlockDownItsFieldsOrNothingOfIt)
{
    TJournalGrid& grid = fForm->FormView()->Grid();
    grid.setFocus();
    const int patientRow = ColumnOf("PATIENT") + 1;
    const QString patient = Value("PATIENT");
    grid.Grid().SetCol(TJournalGrid::jcValue);
    grid.Grid().SetRow(patientRow);

    // A row of two cells: the form's fields run down, so "1966" has no place and the next
    // line's name lands in the year of birth, which refuses it.
    Clip(kTwoRows);
    grid.KeyStroke(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Query().State(), dsBrowse);
    EXPECT_EQ(Value("PATIENT"), patient) << "nothing of a refused paste is applied";
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_TRUE(fErrors[0].contains("«Год рождения»") && fErrors[0].contains("«Петров П.П.»"))
        << fErrors[0].toStdString();

    fErrors.clear();
    Clip("Кузнецова К.К.\n1980\n");
    grid.KeyStroke(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Value("PATIENT"), "Кузнецова К.К.");
    EXPECT_EQ(Value("BIRTH_YEAR"), "1980");
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();

    // Into an open editor one spreadsheet cell goes in as text, without its line break.
    grid.KeyStroke(Qt::Key_Return, Qt::NoModifier);
    ASSERT_TRUE(grid.Grid().EditorMode());
    Clip("Орлова О.О.\r\n");
    grid.KeyStroke(Qt::Key_A, Qt::ControlModifier);
    grid.KeyStroke(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid.Grid().EditorText().GetWideText(), "Орлова О.О.");
    grid.KeyStroke(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(Value("PATIENT"), "Орлова О.О.");

    // Lines beyond the last field are counted, not lost silently.
    const int noteRow = ColumnOf("NOTE") + 1;
    grid.Grid().SetRow(noteRow - 1);
    Clip("вывод\nзаметка\nлишнее 1\nлишнее 2\n");
    grid.KeyStroke(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Value("CONCLUSION"), "вывод");
    EXPECT_EQ(Value("NOTE"), "заметка");
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_TRUE(fErrors[0].contains("2 строки")) << fErrors[0].toStdString();
}

} // namespace
