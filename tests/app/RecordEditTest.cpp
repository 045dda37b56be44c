/*
 * Drives the main form's journal table through real clicks, typed keys and navigator buttons, then
 * checks both what the view shows and what the database holds. The RecordEditTest fixture builds
 * on MainFormTest. SetUp looks up the PATIENT and OBJ_NUM column indices once, and every test
 * addresses cells with them through Cell, Shown and StoredPatient. Errors and questions go to
 * sinks, so tests count them instead of seeing dialogs. Settle runs the event loop after steps
 * whose effect the view queues. ServerAwayTest runs the same form against a test server that stops
 * accepting connections while a record is being edited.
 */
#include "MainFormFixture.h"
#include "TestServer.h"
#include "app/JournalTableView.h"
#include "app/SearchEdit.h"

#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// Edits in the journal table always land in the record shown as current, and no command
// drops one unseen.
namespace {

// Adds row and column helpers to MainFormTest, together with checks of the view's cursor, its
// selection and the stored rows.
class RecordEditTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        fView = fForm->TableView();
        // Shows page 2 and gives the table the focus, so that keys typed by the tests reach it
        // from the start.
        fForm->Pages()->setCurrentIndex(2);
        fView->setFocus();
        QApplication::processEvents();
        fPatient = ColumnOf("PATIENT");
        fObjNum = ColumnOf("OBJ_NUM");
        // Stops the test in SetUp if either field was not found, before any helper is called with
        // a negative column.
        ASSERT_GE(fPatient, 0);
        ASSERT_GE(fObjNum, 0);
    }

    QModelIndex Cell(int row, int column) const { return fView->model()->index(row, column); }
    QString Shown(int row, int column) const { return Cell(row, column).data().toString(); }
    // Scrolls first because a cell out of view has a visual rect outside the viewport, where the
    // click would miss it.
    void Click(int row, int column)
    {
        fView->scrollTo(Cell(row, column));
        QTest::mouseClick(fView->viewport(), Qt::LeftButton, {},
            fView->visualRect(Cell(row, column)).center());
    }
    // Keys as a keyboard sends them, each to whatever has the focus by then.
    static void Type(const QString& text, QWidget* into = nullptr)
    {
        // Each character is a press and release of an unknown key carrying only text, as the table
        // receives printable input.
        for (QChar ch : text) {
            // Without a target, the first key can open an editor that takes the focus, so each
            // later key goes to that editor.
            QWidget* target = into ? into : QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(ch), {});
            // The focus is looked up again for the release, because the press may have moved it
            // into a newly opened editor.
            QTest::sendKeyEvent(QTest::Release, into ? into : QApplication::focusWidget(),
                Qt::Key_unknown, QString(ch), {});
        }
    }
    // Lets the queued hand-overs of the view (an editor's Enter, a refusal) run.
    static void Settle()
    {
        // Several passes let events posted while handling the previous pass run as well.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QLineEdit* OpenEditor() const
    {
        // Only a visible line edit counts as an open editor, and only those inside the viewport
        // are searched.
        for (auto* line : fView->viewport()->findChildren<QLineEdit*>())
            if (!line->isHidden())
                return line;
        return nullptr;
    }
    QString StoredPatient(const QString& objNum) const
    {
        // Reads the database rather than the view, so the check sees only what was actually
        // written.
        return Stored("select PATIENT from analysis where OBJ_NUM=?", objNum.toInt()).toString();
    }
    QStringList Patients() const
    {
        // Lists the PATIENT text of every row in order, so comparing two lists shows whether a
        // typed letter ended up in another row.
        QStringList all;
        for (int row = 0; row < fView->model()->rowCount(); ++row)
            all << Shown(row, fPatient);
        return all;
    }
    // The view shows the query's record as current: the cursor and the only highlighted row.
    void ExpectShownAsCurrent(const char* where) const
    {
        // RecNo counts from 1 and view rows from 0, so record 3 must be row 2.
        const int row = Query().RecNo() - 1;
        EXPECT_EQ(fView->currentIndex().row(), row) << where;
        const QModelIndexList selected = fView->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1) << where;
        EXPECT_EQ(selected.first().row(), row) << where;
    }
    TDbQuery& Query() const { return fForm->Journal().Query(); }

    TJournalTableView* fView = nullptr;
    int fPatient = -1;
    int fObjNum = -1;
};

TEST_F(RecordEditTest, TypingRightAfterAClickGoesIntoTheClickedCell)
{
    // A click on a cell of the current record and typing at once: no letter jumps to another
    // row that starts with it, none is lost, and a click on the current cell edits it too.
    QStringList before = Patients();
    // Row 0 is not yet the current cell, so the first typed letter must open its editor rather
    // than search the column.
    Click(0, fPatient);
    Type("Павлова Анна");
    QTest::keyClick(OpenEditor(), Qt::Key_Return);
    // Ctrl+S on the view saves the record; the stored value is then looked up by the OBJ_NUM that
    // row 0 shows.
    QTest::keyClick(fView, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
    EXPECT_EQ(Query().State(), dsBrowse);
    EXPECT_EQ(StoredPatient(Shown(0, fObjNum)), "Павлова Анна");
    // Only row 0 may differ from the list taken before the edit.
    before[0] = "Павлова Анна";
    EXPECT_EQ(Patients(), before);

    Click(3, fPatient);
    Click(3, fPatient); // now the current cell: its editor opens at once
    ASSERT_NE(OpenEditor(), nullptr);
    Type("Жукова");
    QTest::keyClick(OpenEditor(), Qt::Key_Return);
    fForm->Post();
    EXPECT_EQ(StoredPatient(Shown(3, fObjNum)), "Жукова");
}

TEST_F(RecordEditTest, AnEditAfterADroppedNewRecordGoesIntoTheRowShownAsCurrent)
{
    Click(12, fPatient);
    // With row 12 current, Insert adds an empty row, so the 40-row table becomes 41.
    fForm->Navigator()->Button(TNavigatorBar::nbInsert)->click();
    ASSERT_EQ(Query().State(), dsInsert);
    ASSERT_EQ(fView->model()->rowCount(), 41);
    // The row clicked shows this record; dropping the new row above it moves it up by one.
    const QString clicked = Shown(15, fObjNum);
    fView->setFocus();
    // The click lands on row 15 of the 41-row table. Leaving the empty new row drops it, and the
    // record under the click must become current although it is now on row 14.
    Click(15, fPatient);
    EXPECT_EQ(Query().State(), dsBrowse);
    EXPECT_EQ(fView->model()->rowCount(), 40);
    EXPECT_EQ(Query().FieldByName("OBJ_NUM").DisplayText(), clicked);
    ExpectShownAsCurrent("after the drop");
    // The typed letter must go into the clicked record, which is checked in the database by its
    // OBJ_NUM.
    Type("Ж");
    QTest::keyClick(OpenEditor(), Qt::Key_Return);
    fForm->Post();
    EXPECT_EQ(StoredPatient(clicked), "Ж");
    ExpectShownAsCurrent("after the edit");
}

TEST_F(RecordEditTest, EveryCommandTakesTheTextOfAnOpenEditorFirst)
{
    // Pairs a name for the failure messages with a command that must commit the open editor's text
    // before doing its own work.
    struct TCase {
        const char* Name;
        std::function<void()> Run;
    };
    auto navigator = [this](TNavigatorBar::TButton b) {
        return [this, b] { fForm->Navigator()->Button(b)->click(); };
    };
    // The Ctrl+S case sends the shortcut to the form itself, not to the view.
    const TCase cases[] = {
        { "Ctrl+S", [this] { QTest::keyClick(fForm.get(), Qt::Key_S, Qt::ControlModifier); } },
        { "navigator post", navigator(TNavigatorBar::nbPost) },
        { "navigator next", navigator(TNavigatorBar::nbNext) },
        { "navigator refresh", navigator(TNavigatorBar::nbRefresh) },
        { "search", [this] { fForm->ApplyQuery(); } },
        { "sort", [this] {
             fForm->SortList()->setCurrentIndex(1);
             // setCurrentIndex does not emit activated, which Qt sends only for a user's choice,
             // so the signal is emitted here by hand.
             emit fForm->SortList()->activated(1);
         } },
        { "full table", [this] { fForm->FullTable(); } },
    };
    // Each case edits the next row, so every text goes into a different record and no earlier
    // write can satisfy a later check.
    int row = 0;
    for (const TCase& c : cases) {
        // Each case starts from FullTable's listing, because the previous command may have
        // searched or sorted the rows.
        fForm->FullTable();
        const QString objNum = Shown(row, fObjNum);
        fView->setCurrentIndex(Cell(row, fPatient));
        fView->edit(Cell(row, fPatient));
        ASSERT_NE(OpenEditor(), nullptr) << c.Name;
        const QString text = QStringLiteral("Набрано перед командой %1").arg(row);
        // Selecting all makes the typed text replace the cell's old value instead of being
        // inserted into it.
        OpenEditor()->selectAll();
        Type(text, OpenEditor());
        c.Run();
        // The command must close the editor and write its text to the record that was being
        // edited.
        EXPECT_EQ(OpenEditor(), nullptr) << c.Name;
        EXPECT_EQ(StoredPatient(objNum), text) << c.Name;
        ++row;
    }
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();

    // A report reads the database: the record is written before it starts, so that the
    // report prints what was typed.
    const QString objNum = Shown(0, fObjNum);
    fView->setCurrentIndex(Cell(0, fPatient));
    fView->edit(Cell(0, fPatient));
    OpenEditor()->setText("Перед отчётом");
    QTest::keyClick(OpenEditor(), Qt::Key_Return);
    // Enter hands the text to the record only after queued events run; the record is then in edit
    // but unwritten.
    Settle();
    ASSERT_EQ(Query().State(), dsEdit);
    fForm->ReportCommand();
    EXPECT_EQ(Query().State(), dsBrowse);
    EXPECT_EQ(StoredPatient(objNum), "Перед отчётом");
}

TEST_F(RecordEditTest, ARefusedNumberComesBackInItsEditorOnItsRecord)
{
    const int year = ColumnOf("BIRTH_YEAR");
    const QString objNum = Shown(2, fObjNum);
    const QString patient = Shown(2, fPatient);
    const QString yearBefore = Shown(2, year);
    fView->setCurrentIndex(Cell(2, fPatient));
    // The cell is made current without a click, so the first typed key opens its editor.
    Type("Новое Имя");
    QTest::keyClick(OpenEditor(), Qt::Key_Return);
    Settle();
    // The name change is held in the record in edit state and is not yet written.
    ASSERT_EQ(Query().State(), dsEdit);

    fView->setCurrentIndex(Cell(2, year));
    // A word is typed into BIRTH_YEAR, so leaving the cell is refused with exactly one error.
    Type("тысяча");
    QTest::keyClick(OpenEditor(), Qt::Key_Down); // leaves the cell
    Settle();
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_EQ(Query().State(), dsEdit);
    // RecNo 3 is view row 2, so the record being edited stays current.
    EXPECT_EQ(Query().RecNo(), 3);
    EXPECT_EQ(fView->currentIndex(), Cell(2, year));
    ASSERT_NE(OpenEditor(), nullptr);
    EXPECT_EQ(OpenEditor()->text(), "тысяча");
    EXPECT_EQ(StoredPatient(objNum), patient) << "nothing of the record is written";

    // The same on Enter and on a command: the text stays for correcting.
    QTest::keyClick(OpenEditor(), Qt::Key_Return);
    Settle();
    ASSERT_NE(OpenEditor(), nullptr);
    EXPECT_EQ(OpenEditor()->text(), "тысяча");
    fForm->Post();
    Settle();
    // The refusal is reported again on Enter and again on Post, making three errors in all.
    EXPECT_EQ(fErrors.size(), 3);
    EXPECT_EQ(Query().State(), dsEdit);
    ASSERT_NE(OpenEditor(), nullptr);

    // Escape drops the cell's edit first, then the record's.
    QTest::keyClick(OpenEditor(), Qt::Key_Escape);
    EXPECT_EQ(OpenEditor(), nullptr);
    EXPECT_EQ(Query().State(), dsEdit);
    QTest::keyClick(fView, Qt::Key_Escape);
    EXPECT_EQ(Query().State(), dsBrowse);
    // After both Escapes, the view shows the record's values from before either edit.
    EXPECT_EQ(Shown(2, fPatient), patient);
    EXPECT_EQ(Shown(2, year), yearBefore);
}

TEST_F(RecordEditTest, ASaveThatFailsAtCloseAsksAndCanGoBackToTheRecord)
{
    const QString objNum = Shown(0, fObjNum);
    const QString patient = Shown(0, fPatient);
    // The change is made in the query only; nothing is written until something saves it.
    Query().SetRecNo(1);
    Query().Edit();
    Query().Field(fPatient).SetAsWideString("Не записать");
    // The trigger aborts every update of analysis with its message, so any save made when the form
    // closes fails.
    Stored("create trigger refuse before update on analysis "
           "begin select raise(abort, 'журнал только для чтения'); end");
    QStringList questions;
    bool closeAnyway = false;
    // The sink records each question and answers with closeAnyway, which is false on the first
    // close.
    fForm->SetConfirmSink([&](const QString& q) {
        questions << q;
        return closeAnyway;
    });
    // Because the save failed and the answer was no, close returns false and the record stays in
    // edit on the journal page.
    EXPECT_FALSE(fForm->close());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("журнал только для чтения")) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains("«Ф.И.О.»: Не записать")) << questions[0].toStdString();
    EXPECT_TRUE(fForm->isVisible());
    EXPECT_EQ(Query().State(), dsEdit);
    EXPECT_EQ(fForm->Pages()->currentIndex(), 2);

    closeAnyway = true;
    // Answering yes closes the form and drops the edit, so the database keeps the old patient.
    EXPECT_TRUE(fForm->close());
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(StoredPatient(objNum), patient);
}

TEST_F(RecordEditTest, AnEditPendingWhenTheJournalIsArchivedElsewhereComesBackAsANewRecord)
{
    const QString objNum = Shown(0, fObjNum);
    Query().SetRecNo(1);
    Query().Edit();
    Query().Field(fPatient).SetAsWideString("Правка до архива");
    {
        // A second form on the same directory archives the journal while this form holds an
        // unsaved edit, and its confirm sink agrees to every question.
        TMainForm other(fDir.path());
        QStringList otherErrors;
        other.SetErrorSink([&](const QString& m) { otherErrors << m; });
        other.SetInfoSink([](const QString&) {});
        other.SetConfirmSink([](const QString&) { return true; });
        other.ArchiveCommand();
        ASSERT_TRUE(otherErrors.isEmpty()) << otherErrors.join('\n').toStdString();
        other.close();
    }
    // Refreshing finds the journal archived and reports one error naming the edit.
    fForm->Navigator()->Button(TNavigatorBar::nbRefresh)->click();
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_TRUE(fErrors[0].contains("перенесён в архив")) << fErrors[0].toStdString();
    EXPECT_TRUE(fErrors[0].contains("«Ф.И.О.»: Правка до архива")) << fErrors[0].toStdString();
    EXPECT_TRUE(fErrors[0].contains("внесены в новую запись")) << fErrors[0].toStdString();

    // The new journal shows the edit, with every value of the record, as a new record that
    // the command did not write behind the user's back.
    EXPECT_EQ(Query().State(), dsInsert);
    // The new journal holds only the restored record, still in insert, while the analysis table
    // stays empty until Post.
    EXPECT_EQ(Query().RecordCount(), 1);
    EXPECT_EQ(Query().FieldByName("PATIENT").DisplayText(), "Правка до архива");
    EXPECT_EQ(Query().FieldByName("OBJ_NUM").DisplayText(), objNum);
    EXPECT_EQ(Stored("select count(*) from analysis").toInt(), 0);

    fForm->Post();
    // Posting adds no further error and writes exactly one row.
    EXPECT_EQ(fErrors.size(), 1) << fErrors.join('\n').toStdString();
    EXPECT_EQ(Stored("select count(*) from analysis").toInt(), 1);
    EXPECT_EQ(StoredPatient(objNum), "Правка до архива");
    EXPECT_TRUE(fForm->close());
}

TEST_F(RecordEditTest, TheHighlightFollowsTheCurrentRecordAndADeleteNamesIt)
{
    Click(6, fPatient);
    Settle();
    // Ctrl with Home, End and Up moves the current record to rows 0, 39 and 38 of the 40. After
    // each move, that row must be the only one highlighted.
    for (const auto& [key, row] : { std::pair { Qt::Key_Home, 0 }, { Qt::Key_End, 39 },
             { Qt::Key_Up, 38 } }) {
        QTest::keyClick(fView, key, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(Query().RecNo(), row + 1);
        ExpectShownAsCurrent("after Ctrl and a cursor key");
    }

    QStringList questions;
    fForm->SetConfirmSink([&](const QString& q) {
        questions << q;
        return false;
    });
    const QString objNum = Shown(38, fObjNum);
    fForm->Navigator()->Button(TNavigatorBar::nbDelete)->click();
    ASSERT_EQ(questions.size(), 1);
    const QString label = fView->model()->headerData(0, Qt::Horizontal).toString();
    // The question names the first column's title and value in that row, followed by the patient.
    EXPECT_EQ(questions[0],
        QStringLiteral("Удалить запись «%1» %2 (%3)?").arg(label, Shown(38, 0), Shown(38, fPatient)));
    EXPECT_TRUE(Stored("select count(*) from analysis where OBJ_NUM=?", objNum.toInt()).toBool());
}

TEST_F(RecordEditTest, CtrlCCopiesTheHighlightedRecordsWithTheColumnTitles)
{
    const int year = ColumnOf("BIRTH_YEAR");
    // A hidden column must be left out of the copied text.
    fView->setColumnHidden(year, true);
    Click(1, fPatient);
    fView->scrollTo(Cell(3, fPatient));
    // A Ctrl-click adds row 3, so rows 1 and 3 are selected but row 2 is not.
    QTest::mouseClick(fView->viewport(), Qt::LeftButton, Qt::ControlModifier,
        fView->visualRect(Cell(3, fPatient)).center());
    Settle();
    ASSERT_EQ(fView->selectionModel()->selectedRows().size(), 2);
    QTest::keyClick(fView, Qt::Key_C, Qt::ControlModifier);

    // The text holds one CRLF line of titles and one line for each selected record, in view order.
    const QStringList lines = QApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << QApplication::clipboard()->text().toStdString();
    QStringList titles, first, second;
    // The expected lines are built over every field except the hidden year, joined by tabs.
    for (int c = 0; c < Query().FieldCount(); ++c) {
        if (c == year)
            continue;
        titles << fView->model()->headerData(c, Qt::Horizontal).toString();
        first << Shown(1, c);
        second << Shown(3, c);
    }
    EXPECT_EQ(lines[0], titles.join('\t'));
    EXPECT_EQ(lines[1], first.join('\t'));
    EXPECT_EQ(lines[2], second.join('\t'));
    // The clipboard also offers an HTML table holding the cells as escaped text.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QString html = QString::fromUtf8(data->data("text/html"));
    EXPECT_TRUE(html.contains("<table")) << data->formats().join(' ').toStdString();
    EXPECT_TRUE(html.contains(Shown(3, fPatient).toHtmlEscaped()));
}

// A window opened over the journal while its file is write-protected. Root may write any
// file, so as root the window opens it with an unprivileged user's rights, as a
// laboratory assistant's session would.
std::unique_ptr<TMainForm> OpenWriteProtected(const QTemporaryDir& dir, QStringList& errors,
    QStringList& questions)
{
    const QByteArray file = QFile::encodeName(dir.filePath("vsk-msk.db"));
    // Mode 0444 lets any non-root user read the journal file but not write it.
    EXPECT_EQ(chmod(file.constData(), 0444), 0);
    const bool root = geteuid() == 0;
    if (root) {
        // The directory must be readable and enterable for the unprivileged uid to open the file
        // inside it.
        EXPECT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        EXPECT_EQ(seteuid(65534), 0);
    }
    auto form = std::make_unique<TMainForm>(dir.path());
    if (root) {
        // Root is restored once the form is built, so the test can chmod the file and clean up
        // afterwards.
        EXPECT_EQ(seteuid(0), 0);
    }
    // The sinks hold references to the caller's lists, which must outlive the returned form.
    form->SetErrorSink([&errors](const QString& m) { errors << m; });
    form->SetInfoSink([](const QString&) {});
    form->SetConfirmSink([&questions](const QString& q) {
        questions << q;
        return true;
    });
    return form;
}

TEST_F(RecordEditTest, AJournalWriteProtectedAtStartIsWrittenOnceItsFileMayBe)
{
    const QString objNum = Shown(0, fObjNum);
    const QByteArray file = QFile::encodeName(fDir.filePath("vsk-msk.db"));
    // Runs twice: once the held edit is written by Refresh, and once by Post.
    for (const bool byRefresh : { false, true }) {
        SCOPED_TRACE(byRefresh ? "«Обновить»" : "«Сохранить»");
        QStringList errors, questions;
        auto form = OpenWriteProtected(fDir, errors, questions);
        ASSERT_TRUE(form->Journal().OpenedReadOnly());
        TDbQuery& q = form->Journal().Query();
        q.SetRecNo(1);
        q.Edit();
        const QString patient = byRefresh ? "После обновления" : "После сохранения";
        q.FieldByName("PATIENT").SetAsWideString(patient);
        // Root may write the file whatever its mode, so only a user sees it refused.
        if (!QFileInfo(fDir.filePath("vsk-msk.db")).isWritable()) {
            form->Post();
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].contains("защищён от записи")) << errors[0].toStdString();
            EXPECT_EQ(q.State(), dsEdit);
            errors.clear();
        }
        // With the file writable again, the form that opened read-only must write on the next Post
        // or Refresh without any error or question.
        ASSERT_EQ(chmod(file.constData(), 0644), 0);
        if (byRefresh)
            form->Navigator()->Button(TNavigatorBar::nbRefresh)->click();
        else
            form->Post();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_FALSE(form->Journal().OpenedReadOnly());
        EXPECT_EQ(q.State(), dsBrowse);
        EXPECT_EQ(StoredPatient(objNum), patient);
        EXPECT_TRUE(form->close());
    }
}

TEST_F(RecordEditTest, TheWindowKeepsPaintingWhileASearchRuns)
{
    // The search reads on a thread of its own; meanwhile the window's own events go on, and
    // the user's input waits for the result.
    struct TKeyCounter : QObject {
        // Counts KeyPress events that reach the view, and returns false so that it never swallows
        // them.
        int Keys = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            Keys += e->type() == QEvent::KeyPress;
            return false;
        }
    } counter;
    fView->installEventFilter(&counter);
    bool ranDuringTheSearch = false;
    int keysDuringTheSearch = -1;
    // The zero timer fires only when events are processed, which during ApplyQuery shows that the
    // loop keeps running while the query is inactive.
    QTimer::singleShot(0, fForm.get(), [&] {
        ranDuringTheSearch = !Query().Active();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(fView, &key);
        // A count of 0 shows that the key sent during the search never reached the view's filter.
        keysDuringTheSearch = counter.Keys;
    });
    fForm->SearchBox()->setText("кровь");
    fForm->ApplyQuery();
    EXPECT_TRUE(ranDuringTheSearch);
    EXPECT_EQ(keysDuringTheSearch, 0);
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join('\n').toStdString();
    // The search must narrow the journal to some, but not all, of its 40 records.
    EXPECT_GT(Query().RecordCount(), 0);
    EXPECT_LT(Query().RecordCount(), 40);
}

} // namespace

namespace {

// A journal on a server that stops while a record is being edited: the window keeps the
// edit, says why nothing can be written, writes it once the server answers, and asks before
// closing without it.
TEST(ServerAwayTest, AnEditWaitsForTheServerAndClosingWithoutItIsAsked)
{
    // Called by hand because this test does not use the MainFormTest fixture.
    MainFormTest::SetUpTestSuite();
    TTestServerDatabase server;
    VESKOR_NEED_SERVER(server);
    QTemporaryDir dir;
    {
        // Scoped, so the setup connection no longer exists when the form connects; the journal
        // gets 5 records.
        TDbConnection setup(dir.path());
        setup.SetConnectionString(server.ConnectionString());
        DemoJournal::CreateOnServer(setup, 5);
    }
    TMainForm form(dir.path(), server.ConnectionString());
    QStringList errors, questions;
    bool closeAnyway = false;
    form.SetErrorSink([&](const QString& m) { errors << m; });
    form.SetInfoSink([](const QString&) {});
    form.SetConfirmSink([&](const QString& q) {
        questions << q;
        return closeAnyway;
    });
    TDbQuery& q = form.Journal().Query();
    q.SetRecNo(2);
    const QString objNum = q.FieldByName("OBJ_NUM").DisplayText();
    q.Edit();
    q.FieldByName("PATIENT").SetAsWideString("Правка без сервера");

    // From here on, the server refuses new connections.
    server.SetAcceptingConnections(false);
    // Post, Refresh and FullTable must each give exactly one error and leave the query active in
    // edit with the typed text.
    for (auto command : { &TMainForm::Post, &TMainForm::Refresh, &TMainForm::FullTable }) {
        (form.*command)();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith("Связь с сервером журнала потеряна")) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains("остались в ней")) << errors[0].toStdString();
        errors.clear();
        ASSERT_TRUE(q.Active());
        EXPECT_EQ(q.State(), dsEdit);
        EXPECT_EQ(q.FieldByName("PATIENT").DisplayText(), "Правка без сервера");
    }
    // The close is refused because the answer is no, and the record stays in edit.
    EXPECT_FALSE(form.close());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("Закрыть журнал без этих изменений"));
    EXPECT_TRUE(questions[0].contains("«Ф.И.О.»: Правка без сервера")) << questions[0].toStdString();
    EXPECT_EQ(q.State(), dsEdit);

    server.SetAcceptingConnections(true);
    // Once the server accepts connections again, Post writes the edit, which is checked on the
    // server by OBJ_NUM.
    form.Post();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(server.Scalar(QStringLiteral("select PATIENT from analysis where OBJ_NUM=%1")
                                .arg(objNum)).toString(),
        "Правка без сервера");
    EXPECT_TRUE(form.close());
    // Closing now asks nothing, since no edit is pending.
    EXPECT_EQ(questions.size(), 1);
}

} // namespace
