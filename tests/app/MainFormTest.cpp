/*
 * Drives the main window through its commands and checks the journal query, table model, header,
 * tabs, status text and stored settings after each one. Each test starts from the fixture's fresh
 * 40-record journal, so counts such as 40, 41 and 39 are exact. Several tests close and destroy
 * the form, then open a second TMainForm over the same folder, so that an edit or setting counts
 * only if it reached the disk.
 */
#include "MainFormFixture.h"
#include "journal/DemoJournal.h"
#include "journal/JournalArchive.h"
#include "app/JournalTableModel.h"
#include "app/MainForm.h"
#include "app/SearchEdit.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

namespace {

TEST_F(MainFormTest, OpensTheJournalOnTheFormTab)
{
    EXPECT_EQ(fForm->windowTitle(), "KLV - Журнал учета проведенных анализов");
    EXPECT_EQ(fForm->Pages()->currentIndex(), 0);
    EXPECT_TRUE(fForm->ViewFormAction()->isChecked());
    // Query and model are checked separately, because the table's row count comes from the model.
    EXPECT_EQ(Query().RecordCount(), 40);
    EXPECT_EQ(fForm->TableView()->model()->rowCount(), 40);
    EXPECT_EQ(fForm->SortList()->currentText(), "Сортировать ...");
    EXPECT_EQ(fForm->SearchBox()->text(), "Поиск ...");
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
}

TEST_F(MainFormTest, TableModelPassesTheItemModelChecks)
{
    auto* model = fForm->TableView()->model();
    // In fatal mode the first broken model rule aborts the test, so the insert, the cancel, the
    // move and the reopen below must each leave the model consistent.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Query().Insert();
    Query().Cancel();
    Query().Last();
    fForm->FullTable();
    EXPECT_EQ(model->rowCount(), 40);
}

TEST_F(MainFormTest, SearchBoxPlaceholderAndEnter)
{
    TSearchEdit* box = fForm->SearchBox();
    fForm->Pages()->setCurrentIndex(2);
    box->setFocus();
    // Processing events lets the focus-in handling clear the placeholder, so the box reads empty.
    QApplication::processEvents();
    EXPECT_EQ(box->text(), "");
    // Enter in an empty, focused box searches for everything.
    QTest::keyClick(box, Qt::Key_Return);
    // The SQL goes through the :par1 parameter even with nothing typed, and every record still
    // matches.
    EXPECT_TRUE(Query().SQL().contains(":par1"));
    EXPECT_EQ(Query().RecordCount(), 40);

    box->setText("нет такого"); // what the user typed
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Query().RecordCount(), 0);

    // Entering again keeps the search to be refined: from the keyboard it is selected, so
    // typing replaces it; a click places the caret.
    fForm->TableView()->setFocus();
    // Tab focus counts as keyboard entry, which the box answers by selecting all its text.
    box->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(box->text(), "нет такого");
    EXPECT_EQ(box->selectedText(), "нет такого");
    // Grey 192,192,192 is the placeholder colour; real text must not be drawn in it.
    EXPECT_NE(box->palette().color(QPalette::Text), QColor(192, 192, 192));
    fForm->TableView()->setFocus();
    // A click near the right edge puts the caret at the end, which the cursor position check below
    // relies on.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), "нет такого");
    EXPECT_FALSE(box->hasSelectedText());
    EXPECT_EQ(box->cursorPosition(), box->text().size());
    QTest::keyClicks(box, " 2");
    EXPECT_EQ(box->text(), "нет такого 2");

    // Leaving it empty brings the placeholder back, and the next query has no search
    // condition.
    box->clear();
    fForm->TableView()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(box->text(), "Поиск ...");
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(192, 192, 192));
    fForm->ApplyQuery();
    // With the placeholder shown, its text must not become a search term, so the SQL has no
    // condition.
    EXPECT_EQ(Query().SQL(), "select * from analysis");
    EXPECT_EQ(Query().RecordCount(), 40);
}

TEST_F(MainFormTest, SortListTitleClickAndReverse)
{
    // The header's arrow always shows what the records are sorted by.
    const QHeaderView* titles = fForm->TableView()->horizontalHeader();
    // The where label names the step that failed.
    auto expectArrow = [&](int column, Qt::SortOrder order, const char* where) {
        EXPECT_TRUE(titles->isSortIndicatorShown()) << where;
        EXPECT_EQ(titles->sortIndicatorSection(), column) << where;
        EXPECT_EQ(titles->sortIndicatorOrder(), order) << where;
    };
    // The reverse box alone, with sort item 0 chosen, gives no order by clause and no arrow.
    fForm->ReverseBox()->click(); // an order with the reverse box but sort item 0: none
    EXPECT_EQ(Query().SQL(), "select * from analysis");
    EXPECT_FALSE(titles->isSortIndicatorShown());
    fForm->SortList()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to reach the
    // form's handler.
    emit fForm->SortList()->activated(1);
    EXPECT_EQ(Query().SQL(), "select * from analysis order by OBJ_NUM DESC");
    expectArrow(ColumnOf("OBJ_NUM"), Qt::DescendingOrder, "sort list");
    const int column = ColumnOf("AN_DATE");
    ASSERT_GE(column, 0);
    emit fForm->TableView()->horizontalHeader()->sectionClicked(column);
    // The SQL is compared exactly, including the double space this path produces before order by.
    EXPECT_EQ(Query().SQL(), "select * from analysis  order by AN_DATE DESC");
    // After a title click the list goes back to item 0, because no item describes this order.
    EXPECT_EQ(fForm->SortList()->currentIndex(), 0) << "the list's item no longer sorts";
    expectArrow(column, Qt::DescendingOrder, "title click");
    fForm->FullTable();
    EXPECT_EQ(Query().SQL(), "select * from analysis  order by AN_DATE DESC");
    expectArrow(column, Qt::DescendingOrder, "full table");
    // A title click that matches an order in the list selects that item again, here item 1.
    emit fForm->TableView()->horizontalHeader()->sectionClicked(ColumnOf("OBJ_NUM"));
    EXPECT_EQ(fForm->SortList()->currentIndex(), 1) << "the item that sorts the same way";
}

TEST_F(MainFormTest, StatusBarSaysWhereTheUserIs)
{
    // Positions are 1-based; the total follows the record count.
    EXPECT_EQ(fForm->RecordPosition(), "Запись 1 из 40");
    fForm->Navigator()->Button(TNavigatorBar::nbLast)->click();
    EXPECT_EQ(fForm->RecordPosition(), "Запись 40 из 40");
    Query().SetRecNo(15);
    EXPECT_EQ(fForm->RecordPosition(), "Запись 15 из 40");
    fForm->Navigator()->Button(TNavigatorBar::nbInsert)->click();
    // An insert adds to the total and keeps the position at 15.
    EXPECT_EQ(fForm->RecordPosition(), "Запись 15 из 41");
    fForm->SearchBox()->setText("нет такого");
    fForm->ApplyQuery();
    EXPECT_EQ(fForm->RecordPosition(), "Нет записей");
}

TEST_F(MainFormTest, ViewMenuFollowsTheActiveTab)
{
    // Index 1 is the filter page, which also checks the table action; triggering that action goes
    // to the table at index 2.
    fForm->Pages()->setCurrentIndex(1);
    EXPECT_TRUE(fForm->ViewTableAction()->isChecked());
    fForm->ViewFormAction()->trigger();
    EXPECT_EQ(fForm->Pages()->currentIndex(), 0);
    fForm->ViewTableAction()->trigger();
    EXPECT_EQ(fForm->Pages()->currentIndex(), 2);
    EXPECT_FALSE(fForm->ViewFormAction()->isChecked());
}

TEST_F(MainFormTest, ReportTabsAreNumberedByPositionAndOnlyTheyClose)
{
    QTabWidget* pages = fForm->Pages();
    // The first three pages are fixed: the close action is disabled and closing leaves the count
    // at 3.
    for (int fixed = 0; fixed < 3; ++fixed) {
        pages->setCurrentIndex(fixed);
        fForm->PrepareTabMenu();
        EXPECT_FALSE(fForm->CloseTabAction()->isEnabled()) << fixed;
        fForm->CloseActiveReport();
        EXPECT_EQ(pages->count(), 3);
    }
    fForm->ReportCommand();
    fForm->ReportCommand();
    ASSERT_EQ(pages->count(), 5);
    // A new report is numbered by the index it opens at, minus one: index 3 gives «Отчёт 2», index
    // 4 gives «Отчёт 3».
    EXPECT_EQ(pages->tabText(3), "Отчёт 2");
    EXPECT_EQ(pages->tabText(4), "Отчёт 3");
    EXPECT_EQ(pages->currentIndex(), 4);

    pages->setCurrentIndex(3);
    fForm->PrepareTabMenu();
    EXPECT_TRUE(fForm->CloseTabAction()->isEnabled());
    fForm->CloseTabAction()->trigger();
    ASSERT_EQ(pages->count(), 4);
    // The remaining report keeps its name when it moves down, and the next report opened at index
    // 4 is also named «Отчёт 3».
    EXPECT_EQ(pages->tabText(3), "Отчёт 3");
    fForm->ReportCommand();
    EXPECT_EQ(pages->tabText(4), "Отчёт 3");
}

TEST_F(MainFormTest, TableRowAndCurrentRecordFollowEachOther)
{
    QTableView* view = fForm->TableView();
    fForm->Pages()->setCurrentIndex(2);
    Query().SetRecNo(7);
    // Record numbers are 1-based and view rows 0-based: record 7 is row 6, and row 12 is record
    // 13.
    EXPECT_EQ(view->currentIndex().row(), 6);
    view->setCurrentIndex(view->model()->index(12, 1));
    EXPECT_EQ(Query().RecNo(), 13);
    // The vertical header marks the current record's row.
    EXPECT_EQ(view->model()->headerData(12, Qt::Vertical).toString(), "▶");
}

TEST_F(MainFormTest, EditsFromTheTableReachTheDatabase)
{
    QTableView* view = fForm->TableView();
    const int column = ColumnOf("PATIENT");
    ASSERT_GE(column, 0);
    const QModelIndex cell = view->model()->index(3, column);
    view->setCurrentIndex(cell);
    ASSERT_TRUE(view->model()->setData(cell, "Проверкина Анна"));
    EXPECT_EQ(Query().State(), dsEdit);
    // While a record is edited its row header shows «I».
    EXPECT_EQ(view->model()->headerData(3, Qt::Vertical).toString(), "I");
    fForm->Post();
    EXPECT_EQ(Query().State(), dsBrowse);
    // Refresh reopens the query from the file, so the value checked afterwards comes from the
    // database.
    fForm->Refresh();
    EXPECT_EQ(view->model()->index(3, column).data().toString(), "Проверкина Анна");
}

TEST_F(MainFormTest, LettersInANumberFieldAreReportedAndTheEditStays)
{
    QTableView* view = fForm->TableView();
    const int patient = ColumnOf("PATIENT");
    const int year = ColumnOf("BIRTH_YEAR");
    ASSERT_GE(year, 0);
    view->setCurrentIndex(view->model()->index(2, patient));
    ASSERT_TRUE(view->model()->setData(view->model()->index(2, patient), "Новое Имя"));
    // Letters in the year of birth are refused with one error; the record stays in edit and keeps
    // its earlier change of name.
    EXPECT_FALSE(view->model()->setData(view->model()->index(2, year), "тысяча"));
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_EQ(Query().State(), dsEdit);
    EXPECT_EQ(view->model()->index(2, patient).data().toString(), "Новое Имя");
}

TEST_F(MainFormTest, UntouchedNewRecordIsDroppedWhenLeft)
{
    QTableView* view = fForm->TableView();
    fForm->Pages()->setCurrentIndex(2);
    Query().SetRecNo(5);
    fForm->Navigator()->Button(TNavigatorBar::nbInsert)->click();
    EXPECT_EQ(Query().State(), dsInsert);
    EXPECT_EQ(view->model()->rowCount(), 41);
    // Moving to a row below the new one lands on the record that was there.
    const QString below = view->model()->index(10, 0).data().toString();
    view->setCurrentIndex(view->model()->index(10, 0));
    EXPECT_EQ(Query().State(), dsBrowse);
    EXPECT_EQ(view->model()->rowCount(), 40);
    // The untouched new record is cancelled and the rows below shift up, yet the cursor stays on
    // the record that was in row 10.
    EXPECT_EQ(view->currentIndex().data().toString(), below);
    fForm->Refresh();
    EXPECT_EQ(Query().RecordCount(), 40);
}

TEST_F(MainFormTest, RefreshKeepsTheSearchAndWritesAPendingEdit)
{
    fForm->SearchBox()->setText("кровь");
    fForm->ApplyQuery();
    const int found = Query().RecordCount();
    // The search must match some records but not all, so the check proves the refresh keeps the
    // filter.
    ASSERT_GT(found, 0);
    ASSERT_LT(found, 40);
    const int column = ColumnOf("NOTE");
    Query().SetRecNo(1);
    Query().Edit();
    Query().Field(column).SetAsWideString("кровь, повторно");
    // Refresh posts the pending edit first: no error, browse state, the same filtered count, and
    // the new note in the first row.
    fForm->Navigator()->Button(TNavigatorBar::nbRefresh)->click();
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
    EXPECT_EQ(Query().RecordCount(), found);
    EXPECT_EQ(Query().State(), dsBrowse);
    EXPECT_EQ(Query().DisplayTextAt(0, Query().Field(column)), "кровь, повторно");
}

TEST_F(MainFormTest, DeleteAsksAndRemovesTheRecord)
{
    bool asked = false;
    // This sink checks the question text and refuses, so the first delete must leave all 40
    // records.
    fForm->SetConfirmSink([&](const QString& q) {
        asked = true;
        EXPECT_TRUE(q.startsWith("Удалить запись «№ истории болезни» ")) << q.toStdString();
        return false;
    });
    Query().SetRecNo(3);
    fForm->Navigator()->Button(TNavigatorBar::nbDelete)->click();
    EXPECT_TRUE(asked);
    EXPECT_EQ(Query().RecordCount(), 40);
    fForm->SetConfirmSink([](const QString&) { return true; });
    fForm->Navigator()->Button(TNavigatorBar::nbDelete)->click();
    EXPECT_EQ(Query().RecordCount(), 39);
    // Reopening from the file proves the deletion was stored.
    fForm->Refresh();
    EXPECT_EQ(Query().RecordCount(), 39);
}

TEST_F(MainFormTest, CloseWritesAPendingEdit)
{
    const int column = ColumnOf("PATIENT");
    Query().SetRecNo(1);
    Query().Edit();
    Query().Field(column).SetAsWideString("Закрытие Окна");
    fForm->close();
    // Destroying the form lets it write the edit and release the file before a second form reads
    // it.
    fForm.reset();
    TMainForm again(fDir.path());
    EXPECT_EQ(again.Journal().Query().DisplayTextAt(0, again.Journal().Query().Field(column)),
        "Закрытие Окна");
}

TEST_F(MainFormTest, ArchiveStartsAnEmptyJournalAndRefusesASecondTimeInAMonth)
{
    // The archive name is built from the current time, as the command builds it, so the question
    // and the file can be checked.
    const QString name = TJournalArchive::ArchiveFileName(QDateTime::currentDateTime());
    QStringList questions;
    bool agree = false;
    fForm->SetConfirmSink([&](const QString& q) {
        questions << q;
        return agree;
    });
    // Once declined, the journal keeps its records, no file appears and no message is shown.
    fForm->ArchiveCommand(); // declined: nothing moves
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
        QStringLiteral("Перенести все записи журнала в архив %1 и начать новый журнал?").arg(name));
    EXPECT_EQ(Query().RecordCount(), 40);
    EXPECT_FALSE(QFileInfo::exists(fDir.filePath(name)));
    EXPECT_TRUE(fInfos.isEmpty());

    agree = true;
    fForm->ArchiveCommand();
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
    ASSERT_EQ(fInfos.size(), 1);
    // The message names the archive with native path separators.
    EXPECT_TRUE(fInfos[0].contains(QDir::toNativeSeparators(fDir.filePath(name))))
        << fInfos[0].toStdString();
    EXPECT_TRUE(Query().Active());
    EXPECT_EQ(Query().RecordCount(), 0);
    EXPECT_EQ(fForm->TableView()->model()->rowCount(), 0);
    const QString archive
        = fDir.filePath(TJournalArchive::ArchiveFileName(QDateTime::currentDateTime()));
    EXPECT_TRUE(QFileInfo::exists(archive));
    // A second archive with the same name is refused with an error, and the journal stays open.
    fForm->ArchiveCommand();
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_TRUE(fErrors.first().contains("уже существует")) << fErrors.first().toStdString();
    EXPECT_TRUE(Query().Active());
}

TEST_F(MainFormTest, PlacementAndColumnsAreKeptForTheNextStart)
{
    const QString settings
        = QDir::home().filePath(".config/Ormelin/HKEY_CURRENT_USER.reg");
    // The settings file is removed before and after, so a placement stored by another run cannot
    // pass the checks.
    QFile::remove(settings);
    const int patient = ColumnOf("PATIENT");
    const int year = ColumnOf("BIRTH_YEAR");
    fForm->setGeometry(120, 90, 700, 540);
    fForm->TableView()->setColumnWidth(patient, 233);
    fForm->TableView()->setColumnHidden(year, true);
    // Processing events lets the geometry and header changes settle before the frame is read.
    QApplication::processEvents();
    const QRect outer = fForm->frameGeometry();
    fForm->close();
    fForm.reset();
    ASSERT_TRUE(QFileInfo::exists(settings));

    TMainForm again(fDir.path());
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
    EXPECT_EQ(again.frameGeometry().size(), outer.size());
    EXPECT_EQ(again.TableView()->columnWidth(patient), 233);
    EXPECT_TRUE(again.TableView()->isColumnHidden(year));
    // What the user changes in this run outlives every reopen of the journal query.
    again.TableView()->setColumnHidden(year, false);
    again.FullTable();
    EXPECT_FALSE(again.TableView()->isColumnHidden(year));
    again.close();
    QFile::remove(settings);
}

TEST_F(MainFormTest, SearchesSortsAndRefreshesKeepTheColumnsAsTheUserLeftThem)
{
    QTableView* view = fForm->TableView();
    const int patient = ColumnOf("PATIENT");
    const int year = ColumnOf("BIRTH_YEAR");
    // Nothing is stored for this journal yet: widths fitted to the contents, never all alike.
    const int fittedNote = view->columnWidth(ColumnOf("NOTE"));
    EXPECT_NE(view->columnWidth(patient), view->columnWidth(year));
    view->setColumnWidth(patient, 321);
    view->setColumnHidden(year, true);
    // Each entry reopens the query another way: a search, a sort item, a title click, a refresh,
    // the full table, an empty result and a cleared search.
    const std::function<void()> reopens[] = {
        [&] {
            fForm->SearchBox()->setText("а");
            fForm->ApplyQuery();
        },
        [&] {
            fForm->SortList()->setCurrentIndex(2);
            emit fForm->SortList()->activated(2);
        },
        [&] { emit view->horizontalHeader()->sectionClicked(patient); },
        [&] { fForm->Refresh(); },
        [&] { fForm->FullTable(); },
        [&] { // nothing found
            fForm->SearchBox()->setText("zzzqqq");
            fForm->ApplyQuery();
            EXPECT_EQ(fForm->Journal().Query().RecordCount(), 0);
        },
        [&] {
            fForm->SearchBox()->setText("");
            fForm->ApplyQuery();
        },
    };
    for (const auto& reopen : reopens) {
        reopen();
        EXPECT_EQ(view->columnWidth(patient), 321);
        EXPECT_TRUE(view->isColumnHidden(year));
        EXPECT_EQ(view->columnWidth(ColumnOf("NOTE")), fittedNote);
    }
    // A query that failed to open leaves the view without columns; the next open still gets
    // the user's columns back.
    fForm->Journal().Query().Close();
    // After the query is closed, FullTable must still bring back the user's width and hidden
    // column without an error.
    fForm->FullTable();
    EXPECT_EQ(view->columnWidth(patient), 321);
    EXPECT_TRUE(view->isColumnHidden(year));
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
}

TEST_F(MainFormTest, CloseTakesTheTextOfAnOpenCellEditor)
{
    QTableView* view = fForm->TableView();
    const int column = ColumnOf("PATIENT");
    fForm->Pages()->setCurrentIndex(2);
    const QModelIndex cell = view->model()->index(0, column);
    view->setCurrentIndex(cell);
    view->edit(cell);
    // The table's edit opens a QLineEdit inside the viewport; its text is set but not committed,
    // so closing must take it.
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Незакрытый Редактор");
    fForm->close();
    fForm.reset();
    TMainForm again(fDir.path());
    TDbQuery& q = again.Journal().Query();
    EXPECT_EQ(q.DisplayTextAt(0, q.Field(column)), "Незакрытый Редактор");
}

TEST_F(MainFormTest, MissingDatabaseIsReportedAndTheWindowStays)
{
    QStringList errors;
    QTemporaryDir empty;
    // The second argument names a database file that is absent from the folder.
    TMainForm form(empty.path(), "nowhere.db");
    form.SetErrorSink([&](const QString& m) { errors << m; });
    // The open error arrives only once events are processed, after the sink has been set.
    QApplication::processEvents();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(form.Journal().Query().Active());
    form.FullTable(); // still usable, just fails again with its message
    EXPECT_EQ(errors.size(), 2);
    // A failed open must not create the database file.
    EXPECT_FALSE(QFileInfo::exists(empty.filePath("nowhere.db")));
}

} // namespace
