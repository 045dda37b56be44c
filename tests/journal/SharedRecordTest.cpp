/*
 * Opens two journals, here and there, on one store for each backend and checks conflicts on record
 * 101. A post or delete is refused with ERecordConflict or EDeleteConflict when the other journal
 * changed or deleted the record after this one read it. The typed edit stays in edit state, and
 * Refresh lays it over the current row, or over an insert when the row is gone. On the server
 * backends ReconnectKeepingEdit takes up a lost connection again; while the server refuses, it
 * fails with EDatabaseError without dropping the edit.
 */
#include "JournalStore.h"
#include "journal/Journal.h"
#include "platform/db/DbError.h"

#include <QLocale>

// Two workstations on one journal, a file or a server: an edit never overwrites another's
// unseen, and nothing typed is lost when a post is refused for it.
namespace {

// Two sets of create statements that differ in column types, the second making OBJ_NUM the primary
// key, followed by inserts both share. NOTE gets no alias row.
const TJournalSchema kJournal = {
    { "create table analysis (OBJ_NUM integer, PATIENT varchar(80), CONC double, NOTE longtext)",
        "create table alias (FNAME varchar(64), FDESC varchar(255), ord integer)" },
    { "create table analysis (OBJ_NUM integer primary key, PATIENT varchar(80),"
      " CONC double precision, NOTE text)",
        "create table alias (FNAME varchar(64), FDESC varchar(255), ord integer)" },
    { "insert into alias values ('OBJ_NUM', '№ истории', 1)",
    "insert into alias values ('PATIENT', 'Ф.И.О.', 2)",
    "insert into analysis values (101, 'Фёдоров Юрий', 1.5, null)",
    "insert into analysis values (102, 'Иванова Ольга', 0.25, 'кровь')" },
};

class SharedRecordTest : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        VESKOR_NEED_STORE(fStore);
        fHere.Connection().SetConnectionString(fStore.ConnectionString());
        fThere.Connection().SetConnectionString(fStore.ConnectionString());
        // Both journals start only after pointing at the store, so each reads the same two records
        // before any change.
        fHere.Start();
        fThere.Start();
    }

    // Goes to the first record, 101, and sets one field without posting, so each test decides
    // when, and in which order, the two sides post.
    static void Edit(TJournal& j, const char* field, const QString& text)
    {
        TDbQuery& q = j.Query();
        q.SetRecNo(1);
        q.Edit();
        q.FieldByName(field).SetAsWideString(text);
    }
    QString Stored(const char* field) const
    {
        return fStore.Scalar(QStringLiteral("select %1 from analysis where OBJ_NUM=101").arg(field))
            .toString();
    }

    TJournalStore fStore { GetParam(), kJournal };
    TJournal fHere { fStore.DataDir() };
    TJournal fThere { fStore.DataDir() };
};

TEST_P(SharedRecordTest, ASecondPostOfARecordChangedElsewhereIsRefusedAndKeepsTheEdit)
{
    Edit(fHere, "PATIENT", "Фёдоров Юрий Петрович");
    // Both sides now edit the same record. There posts first, so the later post from here must be
    // refused.
    Edit(fThere, "CONC", "2,75");
    fThere.Post();
    try {
        fHere.Post();
        FAIL() << "the other workstation's change was overwritten";
    } catch (const ERecordConflict& e) {
        EXPECT_FALSE(e.Gone());
        EXPECT_TRUE(e.Message().contains("«№ истории» 101")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("изменили на другом рабочем месте"));
    }
    TDbQuery& q = fHere.Query();
    // The refused post keeps the query in edit with the typed name, while the store still holds
    // the old one.
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(q.FieldByName("PATIENT").DisplayText(), "Фёдоров Юрий Петрович");
    EXPECT_EQ(Stored("PATIENT"), "Фёдоров Юрий");
    EXPECT_EQ(Stored("CONC"), "2.75");

    // Reading again shows the other's change with this edit on top; now it can be written.
    fHere.Refresh();
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(q.FieldByName("OBJ_NUM").DisplayText(), "101");
    EXPECT_EQ(q.FieldByName("CONC").DisplayText(), "2,75");
    EXPECT_EQ(q.FieldByName("PATIENT").DisplayText(), "Фёдоров Юрий Петрович");
    fHere.Post();
    EXPECT_EQ(Stored("PATIENT"), "Фёдоров Юрий Петрович");
    EXPECT_EQ(Stored("CONC"), "2.75");
}

TEST_P(SharedRecordTest, ARecordDeletedElsewhereComesBackAsANewRecordWithTheEdit)
{
    Edit(fHere, "NOTE", "повторно");
    fThere.Query().SetRecNo(1);
    fThere.Query().Delete();
    try {
        fHere.Post();
        FAIL() << "a post of a deleted record passed as written";
    } catch (const ERecordConflict& e) {
        // Gone tells a deleted record apart from a changed one.
        EXPECT_TRUE(e.Gone());
        EXPECT_TRUE(e.Message().contains("её уже нет в базе данных")) << e.Message().toStdString();
    }
    EXPECT_EQ(fHere.Query().State(), dsEdit);
    fHere.Refresh();
    TDbQuery& q = fHere.Query();
    // Refresh turns the edit into an insert that carries key 101 and the typed note. The other
    // fields come back as read, so PATIENT is written with its old value.
    EXPECT_EQ(q.State(), dsInsert);
    EXPECT_EQ(q.FieldByName("OBJ_NUM").DisplayText(), "101");
    EXPECT_EQ(q.FieldByName("NOTE").DisplayText(), "повторно");
    fHere.Post();
    EXPECT_EQ(Stored("NOTE"), "повторно");
    EXPECT_EQ(Stored("PATIENT"), "Фёдоров Юрий");
}

// Each post from here updates what here counts as read, so its second edit passes. There still
// holds the record as it was before both posts.
TEST_P(SharedRecordTest, EditsOfOneWorkstationInTurnPassTheCheck)
{
    fThere.Query().SetRecNo(1);
    ASSERT_EQ(fThere.Query().FieldByName("PATIENT").DisplayText(), "Фёдоров Юрий");
    Edit(fHere, "PATIENT", "Первая правка");
    fHere.Post();
    Edit(fHere, "PATIENT", "Вторая правка");
    fHere.Post();
    // The other workstation showed the record before both: its post is refused.
    Edit(fThere, "NOTE", "поздно");
    EXPECT_THROW(fThere.Post(), ERecordConflict);
    EXPECT_EQ(Stored("PATIENT"), "Вторая правка");
}

TEST_P(SharedRecordTest, ADeleteOfARecordChangedElsewhereAsksWithTheNewValues)
{
    fHere.Query().SetRecNo(1);
    ASSERT_EQ(fHere.Query().FieldByName("NOTE").DisplayText(), ""); // as the view shows it
    Edit(fThere, "NOTE", "новое заключение");
    fThere.Post();
    try {
        fHere.Query().Delete();
        FAIL() << "the other workstation's change went with the record unseen";
    } catch (const EDeleteConflict& e) {
        EXPECT_TRUE(e.Message().contains("«№ истории» 101")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("изменена на другом рабочем месте"));
        // NOTE has no alias row, so the message names it by its column and gives its new value.
        // The unchanged PATIENT stays out of the message.
        EXPECT_TRUE(e.Message().contains("«NOTE»: новое заключение", Qt::CaseInsensitive))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains("PATIENT", Qt::CaseInsensitive)) << "only what changed";
    }
    EXPECT_EQ(Stored("NOTE"), "новое заключение");
    // The record now shows what it holds, and a second delete takes it as it now stands.
    TDbQuery& q = fHere.Query();
    // The refused delete reloads the view: both records remain and the new note shows, so the
    // second delete passes.
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("NOTE").DisplayText(), "новое заключение");
    q.Delete();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(fStore.Scalar("select count(*) from analysis where OBJ_NUM=101").toInt(), 0);

    // Changed again after it was shown: asked again.
    fHere.Query().SetRecNo(1);
    ASSERT_EQ(fHere.Query().FieldByName("NOTE").DisplayText(), "кровь");
    // There still shows the deleted 101 first. Refresh makes 102 its first record, the one Edit
    // goes to.
    fThere.Refresh();
    Edit(fThere, "NOTE", "первая");
    fThere.Post();
    EXPECT_THROW(fHere.Query().Delete(), EDeleteConflict);
    Edit(fThere, "NOTE", "вторая");
    fThere.Post();
    // The first refusal reloaded the view here, but the second change came after that and is asked
    // about again; 102 stays in the store.
    EXPECT_THROW(fHere.Query().Delete(), EDeleteConflict);
    EXPECT_EQ(fStore.Scalar("select count(*) from analysis").toInt(), 1);
}

TEST_P(SharedRecordTest, ADeleteOfARecordDeletedElsewhereTakesItOutOfTheView)
{
    fHere.Query().SetRecNo(1);
    fThere.Query().SetRecNo(1);
    fThere.Query().Delete();
    // The row is already gone, so the delete raises nothing and just drops the record from this
    // view.
    fHere.Query().Delete();
    EXPECT_EQ(fHere.Query().RecordCount(), 1);
    EXPECT_EQ(fStore.Scalar("select count(*) from analysis").toInt(), 1);
}

// Runs every test of the suite once per backend, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Every, SharedRecordTest, ::testing::ValuesIn(kEveryBackend),
    [](const auto& info) { return std::string(BackendName(info.param)); });

TEST_P(SharedRecordTest, ALostConnectionIsTakenUpAgainWithTheEditKept)
{
    if (GetParam() != bkServer && GetParam() != bkServerDsn)
        GTEST_SKIP() << "a file has no connection to lose";
    Edit(fHere, "PATIENT", "После обрыва");
    EXPECT_FALSE(fHere.ConnectionLost());
    // As a server restart would: every other connection to the journal's database ends.
    fStore.Exec({ "select pg_terminate_backend(pid) from pg_stat_activity where datname = "
                  "current_database() and pid <> pg_backend_pid()" });
    // The cut connection gives EDatabaseError rather than a conflict, and the edit is kept.
    EXPECT_THROW(fHere.Post(), EDatabaseError);
    EXPECT_EQ(fHere.Query().State(), dsEdit);
    ASSERT_TRUE(fHere.ConnectionLost());
    // Reconnects with the query still in edit, so the next post writes the typed name.
    fHere.ReconnectKeepingEdit();
    EXPECT_FALSE(fHere.ConnectionLost());
    EXPECT_EQ(fHere.Query().State(), dsEdit);
    EXPECT_EQ(fHere.Query().FieldByName("PATIENT").DisplayText(), "После обрыва");
    fHere.Post();
    EXPECT_EQ(Stored("PATIENT"), "После обрыва");
}

TEST_P(SharedRecordTest, AnEditWaitsWhileTheServerIsAwayAndIsWrittenWhenItAnswers)
{
    if (GetParam() != bkServer && GetParam() != bkServerDsn)
        GTEST_SKIP() << "a file has no server to lose";
    Edit(fHere, "PATIENT", "Пока сервер недоступен");
    // While the server refuses connections, ConnectionLost is expected to report true at once,
    // before any post.
    fStore.Server()->SetAcceptingConnections(false);
    ASSERT_TRUE(fHere.ConnectionLost());
    // Two failed attempts in a row. Each must leave the query active and in edit, with the text
    // and the unsaved flag, so the later attempt still has something to write.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(fHere.ReconnectKeepingEdit(), EDatabaseError);
        TDbQuery& q = fHere.Query();
        ASSERT_TRUE(q.Active()) << "the window would go empty";
        EXPECT_EQ(q.State(), dsEdit);
        EXPECT_EQ(q.FieldByName("PATIENT").DisplayText(), "Пока сервер недоступен");
        EXPECT_TRUE(fHere.HasUnsavedEdit());
        EXPECT_TRUE(fHere.ConnectionLost());
    }

    fStore.Server()->SetAcceptingConnections(true);
    fHere.ReconnectKeepingEdit();
    EXPECT_FALSE(fHere.ConnectionLost());
    EXPECT_EQ(fHere.Query().State(), dsEdit);
    fHere.Post();
    EXPECT_EQ(Stored("PATIENT"), "Пока сервер недоступен");
}

} // namespace
