#include "JournalStore.h"
#include "journal/DemoJournal.h"
#include "journal/Journal.h"
#include "journal/JournalArchive.h"
#include "journal/JournalQuery.h"
#include "platform/db/DbError.h"

#include <QSignalSpy>

// The journal as a workstation uses it, over every way of reaching it: the same journal
// gives the same answers on the embedded file, on the server and through ODBC to either.
namespace {

const TJournalSchema kJournal = {
    { "create table analysis (OBJ_NUM integer, AN_DATE date, PATIENT varchar(80), CONC double,"
      " BIRTH_YEAR integer, PRICE currency, NOTE longtext)",
        "create table alias (FNAME varchar(64), FDESC varchar(255), ord integer)" },
    { "create table analysis (OBJ_NUM integer primary key, AN_DATE date, PATIENT varchar(80),"
      " CONC double precision, BIRTH_YEAR integer, PRICE numeric(12,2), NOTE text)",
        "create table alias (FNAME varchar(64), FDESC varchar(255), ord integer)" },
    {
        "insert into analysis values (101, '2024-03-05', 'Фёдоров Юрий', 1.5, 1970, 2.5, null)",
        "insert into analysis values (102, '2024-03-06', null, 0.25, null, null, 'тест\tтаб')",
        "insert into analysis values (150, '2024-04-01', 'ИВАНОВА Ольга', null, 1985, null, "
        "null)",
        "insert into analysis values (160, null, 'Семенов Пётр', 3, 1990, null, 'ёлка')",
    },
};

class JournalBackendTest : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        VESKOR_NEED_STORE(fStore);
        fJournal.Connection().SetConnectionString(fStore.ConnectionString());
    }

    void Aliases(const QStringList& rows)
    {
        QStringList statements = { "delete from alias" };
        for (const QString& r : rows)
            statements << "insert into alias values (" + r + ")";
        fStore.Exec(statements);
    }

    QStringList Labels() const
    {
        QStringList out;
        for (int i = 0; i < fJournal.Query().FieldCount(); ++i)
            out << fJournal.Query().Field(i).DisplayLabel();
        return out;
    }

    // The history numbers of the records the journal shows, in order.
    QStringList Numbers()
    {
        QStringList out;
        TDbQuery& q = fJournal.Query();
        const TDbField& number = q.FieldByName("OBJ_NUM");
        for (int r = 0; r < q.RecordCount(); ++r)
            out << q.DisplayTextAt(r, number);
        return out;
    }

    static TQueryInputs Search(const QString& text)
    {
        TQueryInputs in;
        in.SearchText = text;
        return in;
    }

    TJournalStore fStore { GetParam(), kJournal };
    TJournal fJournal { fStore.DataDir() };
};

TEST_P(JournalBackendTest, AliasPassRelabelsReordersAndFormats)
{
    Aliases({ "'conc', 'Концентрация', 1", "'OBJ_NUM', '№ истории', 2", "'NOWHERE', 'x', 3",
              "'', 'пусто', 4", "'PATIENT', '', 5", "'AN_DATE', 'Дата', -1",
              "'BIRTH_YEAR', 'Год', 6", "'PRICE', 'Цена', 7" });
    QSignalSpy rows(&fJournal, &TJournal::AliasesApplied);
    fJournal.Start();
    EXPECT_EQ(fJournal.AliasedCount(), 5);
    // The server keeps unquoted names in lower case: a field without a label shows so there.
    EXPECT_EQ(Labels().join(',').toUpper(), "КОНЦЕНТРАЦИЯ,№ ИСТОРИИ,PATIENT,ГОД,ЦЕНА,AN_DATE,NOTE");
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.at(0).at(0).toInt(), 5);
    EXPECT_EQ(fJournal.Query().Field(0).DisplayText(), "1,5000");
    EXPECT_EQ(fJournal.Query().FieldByName("BIRTH_YEAR").DisplayText(), "1970");
    EXPECT_EQ(fJournal.Query().FieldByName("AN_DATE").DisplayText(), "05.03.2024");
    EXPECT_EQ(fJournal.Query().FieldByName("PRICE").DisplayFormat(), "")
        << "only double fields get the four-decimal picture";

    QString text;
    EXPECT_TRUE(fJournal.RowLabel(2, text));
    EXPECT_EQ(text, "№ истории");
    EXPECT_TRUE(fJournal.RowValue(2, text));
    EXPECT_EQ(text, "101");
    text = "kept";
    EXPECT_FALSE(fJournal.RowValue(0, text));
    EXPECT_FALSE(fJournal.RowLabel(8, text));
    EXPECT_EQ(text, "kept");
}

// The searches as the user would type them.
TEST_P(JournalBackendTest, SearchFindsWhatTheTableShows)
{
    fJournal.Start();
    const struct {
        const char* Search;
        QStringList Expected;
    } cases[] = {
        { "федоров", { "101" } }, // "ё" found by "е", case ignored
        { "ФЁДОРОВ", { "101" } },
        { "пётр", { "160" } },
        { "елка", { "160" } },
        { "иванова", { "150" } },
        { "06.03.2024", { "102" } }, // the date as shown, not as stored
        { "тест", { "102" } }, // the record with an empty patient is still searched
        { "2024-03", {} },
        { "0,25", { "102" } }, // a number with the decimal separator it is shown with
        { "", { "101", "102", "150", "160" } },
        { "1_1", { "101" } }, // "_" typed by the user is a wildcard
        { "ЮРИЙ%1970", { "101" } }, // "%" spans fields
        { "ов_ю", { "101" } },
        { "тест\tтаб", { "102" } },
        // Characters that are operators to the server's matcher are only themselves.
        { "1.5", {} },
        { "1,5", { "101" } },
        { ".*", {} },
        { "юрий)", {} },
        { "[ф]", {} },
        { "^ф", {} },
        { "ий$", {} },
        { "\\%", {} }, // no escape character: a backslash is itself
        { "ё|е", {} },
        // Long searches, which the server narrows by a piece of them first.
        { "фёдоров юрий 1,5 1970 2", { "101" } },
        { "ЮРИЙ 1,5 1970 2%_", { "101" } },
        { "05.03.2024 фёдоров юрий x", {} },
        { "%%%%%%%%%%%%%%%%%%%%_", { "101", "102", "150", "160" } },
    };
    TJournalQueryBuilder b;
    b.SetSortItem(1, false);
    for (const auto& c : cases) {
        b.ApplyQuery(fJournal, Search(QString::fromUtf8(c.Search)));
        EXPECT_EQ(Numbers(), c.Expected) << c.Search;
    }
}

// A search costs the server time linear in its length: long texts and many wildcards find
// what the embedded journal finds, and a text too long for the server is refused in words
// the user can act on, never with the server's own message.
TEST_P(JournalBackendTest, LongAndIntricateSearchesFindTheRecordsOrSayWhy)
{
    const QString note = QStringLiteral("Фёдоров Юрий Петрович ").repeated(1000);
    fStore.Exec({ QStringLiteral("update analysis set NOTE='%1' where OBJ_NUM=102").arg(note) });
    fJournal.Start();
    TJournalQueryBuilder b;
    b.SetSortItem(1, false);
    const QString wildcards = QStringLiteral("%_").repeated(16383);
    const struct {
        const char* Name;
        QString Search;
        QStringList Expected;
    } cases[] = {
        { "long, another case and е for ё",
            QStringLiteral("федоров юрий ПЕТРОВИЧ ").repeated(800).trimmed(), { "102" } },
        { "long, absent", QStringLiteral("федоров юрий петрович ").repeated(800) + "x", {} },
        { "long with wildcards",
            QStringLiteral("Фёдоров%ЮРИЙ_петрович ").repeated(700) + QStringLiteral("%%_"),
            { "102" } },
        { "many wildcards", wildcards, { "102" } },
        { "more wildcards than any record has characters",
            wildcards + QStringLiteral("_").repeated(note.size() + 100 - 16383), {} },
        { "medium, beside the short ones", QStringLiteral("ф").repeated(1200), {} },
    };
    for (const auto& c : cases) {
        try {
            b.ApplyQuery(fJournal, Search(c.Search));
            EXPECT_EQ(Numbers(), c.Expected) << c.Name;
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << c.Name << ": " << e.Message().left(300).toStdString();
        }
    }

    const QString tooLong = QStringLiteral("а").repeated(100001);
    try {
        b.ApplyQuery(fJournal, Search(tooLong));
        const QStringList found = Numbers();
        EXPECT_FALSE(fStore.OnServer()) << "the server was sent a text it takes too long for";
        EXPECT_TRUE(found.isEmpty());
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(fStore.OnServer()) << e.Message().left(300).toStdString();
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Текст поиска длиннее %1 знаков").arg(QLocale().toString(100000))))
            << e.Message().left(300).toStdString();
    }
}

TEST_P(JournalBackendTest, RangeFiltersAndSorts)
{
    Aliases({ "'CONC', 'К', 1", "'OBJ_NUM', 'Н', 2", "'AN_DATE', 'Д', 3" });
    fJournal.Start();
    const struct {
        const char* Name;
        int SortItem;
        bool Reverse;
        const char* TitleSort; // replaces the sort item when set
        std::map<int, QString> Filters;
        QStringList Expected;
    } cases[] = {
        { "range, reversed number", 1, true, nullptr, { { 2, "100..149,5" } }, { "102", "101" } },
        { "lower bound of a double", 1, false, nullptr, { { 1, "1,5.." } }, { "101", "160" } },
        { "upper bound", 1, false, nullptr, { { 1, "..1" } }, { "102" } },
        { "date as shown", 1, false, nullptr, { { 3, "03.2024" } }, { "101", "102" } },
        { "date range", 1, false, nullptr, { { 3, "05.03.2024..06.03.2024" } },
            { "101", "102" } },
        { "one day", 1, false, nullptr, { { 3, "06.03.2024..06.03.2024" } }, { "102" } },
        { "dates from, as the form reads them", 1, false, nullptr, { { 3, "6.3.24.." } },
            { "102", "150" } },
        { "dates until", 1, false, nullptr, { { 3, "..31.03.2024" } }, { "101", "102" } },
        { "date sort, empty first", 2, false, nullptr, {}, { "160", "101", "102", "150" } },
        { "date sort reversed, empty last", 2, true, nullptr, {}, { "150", "102", "101", "160" } },
        { "title sort, empty first", 0, false, "PATIENT", {}, { "102", "150", "160", "101" } },
        { "title sort reversed", 0, true, "PATIENT", {}, { "101", "160", "150", "102" } },
        { "title sort of a number", 0, true, "CONC", { { 2, "100..155" } },
            { "101", "102", "150" } },
    };
    for (const auto& c : cases) {
        TJournalQueryBuilder b;
        b.SetSortItem(c.SortItem, c.Reverse);
        if (c.TitleSort)
            b.SetTitleSort(c.TitleSort, c.Reverse);
        TQueryInputs in = Search(TJournalQueryBuilder::SearchPlaceholder());
        in.FilterRowCount = 3;
        in.FilterValue = [&c](int r) {
            const auto it = c.Filters.find(r);
            return it == c.Filters.end() ? QString() : it->second;
        };
        b.ApplyQuery(fJournal, in);
        EXPECT_EQ(Numbers(), c.Expected) << c.Name;
    }
}

TEST_P(JournalBackendTest, ADateRangeThatCannotBeReadIsSaidSo)
{
    Aliases({ "'CONC', 'К', 1", "'OBJ_NUM', 'Н', 2", "'AN_DATE', 'Дата анализа', 3" });
    fJournal.Start();
    const struct {
        const char* Range;
        const char* Message;
    } cases[] = {
        { "06.03.2024..05.03.2024", "вторая дата раньше первой" },
        { "32.01.2024..", "«32.01.2024» в поле «Дата анализа» не является датой" },
        { "..", "не понят" },
        { "1.1.2024..2.1.2024..3.1.2024", "не понят" },
    };
    for (const auto& c : cases) {
        TJournalQueryBuilder b;
        TQueryInputs in = Search(TJournalQueryBuilder::SearchPlaceholder());
        in.FilterRowCount = 3;
        in.FilterValue = [&c](int r) { return r == 3 ? QString(c.Range) : QString(); };
        try {
            b.ApplyQuery(fJournal, in);
            ADD_FAILURE() << c.Range << " found " << Numbers().join(' ').toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << e.Message().toStdString();
        }
    }
}

TEST_P(JournalBackendTest, EditsInsertsAndDeletesReachTheDatabase)
{
    Aliases({ "'CONC', 'К', 1", "'PATIENT', 'П', 2", "'AN_DATE', 'Д', 3", "'OBJ_NUM', 'Н', 4" });
    fJournal.Start();
    TJournalQueryBuilder b;
    b.SetSortItem(1, false);
    b.ApplyQuery(fJournal, Search(TJournalQueryBuilder::SearchPlaceholder()));

    EXPECT_TRUE(fJournal.StoreRow(2, "Петров"));
    EXPECT_EQ(fJournal.Query().State(), dsEdit);
    EXPECT_THROW(fJournal.StoreRow(1, "abc"), EDatabaseError);
    EXPECT_EQ(fJournal.Query().State(), dsEdit) << "bad text keeps the record in edit mode";
    EXPECT_TRUE(fJournal.StoreRow(1, "2,125"));
    EXPECT_TRUE(fJournal.StoreRow(3, "07.03.2024"));
    fJournal.Post();
    EXPECT_EQ(fStore.Scalar("select PATIENT from analysis where OBJ_NUM=101").toString(),
              "Петров");
    EXPECT_EQ(fStore.Scalar("select CONC from analysis where OBJ_NUM=101").toDouble(), 2.125);
    EXPECT_EQ(fStore.Scalar("select count(*) from analysis where AN_DATE='2024-03-07'").toInt(),
              1);

    TDbQuery& q = fJournal.Query();
    q.Append();
    q.FieldByName("OBJ_NUM").SetAsWideString("170");
    q.FieldByName("PATIENT").SetAsWideString("Новая Запись");
    q.FieldByName("AN_DATE").SetAsWideString("01.05.2024");
    q.Post();
    EXPECT_EQ(fStore.Scalar("select PATIENT from analysis where OBJ_NUM=170").toString(),
              "Новая Запись");
    EXPECT_EQ(q.FieldByName("AN_DATE").DisplayText(), "01.05.2024")
        << "the new record reads back by the key the database gave it";
    q.Edit();
    q.FieldByName("NOTE").SetAsWideString("дописано");
    q.Post();
    EXPECT_EQ(fStore.Scalar("select NOTE from analysis where OBJ_NUM=170").toString(), "дописано");

    q.SetRecNo(2);
    ASSERT_EQ(q.FieldByName("OBJ_NUM").DisplayText(), "102");
    q.Delete();
    EXPECT_EQ(fStore.Scalar("select count(*) from analysis where OBJ_NUM=102").toInt(), 0);
    fJournal.Refresh();
    EXPECT_EQ(Numbers(), QStringList({ "101", "150", "160", "170" }));
}

// The server lowers a name written bare and keeps the letters of a quoted one: every
// statement writes the table as the query's text names it, or the records are read from
// one table and written to another that is not there.
TEST_P(JournalBackendTest, ATableNamedInCapitalsIsWrittenUnderTheSameName)
{
    TDbQuery q(fJournal.Connection());
    q.SetSQL("select * from ANALYSIS where OBJ_NUM=101");
    q.Open();
    // The server's own driver finds no key for a table named so: the query is then read
    // whole, and read-only.
    if (GetParam() == bkServer) {
        EXPECT_FALSE(q.CanModify());
        return;
    }
    ASSERT_TRUE(q.CanModify());
    q.Edit();
    q.FieldByName("PATIENT").SetAsWideString("Петров");
    q.Post();
    EXPECT_EQ(fStore.Scalar("select PATIENT from analysis where OBJ_NUM=101").toString(),
              "Петров");
    q.Append();
    q.FieldByName("OBJ_NUM").SetAsWideString("171");
    q.Post();
    EXPECT_EQ(fStore.Scalar("select count(*) from analysis where OBJ_NUM=171").toInt(), 1);
    q.Delete();
    EXPECT_EQ(fStore.Scalar("select count(*) from analysis where OBJ_NUM=171").toInt(), 0);
}

TEST_P(JournalBackendTest, EveryPathGetsItsDialectAndTheArchiveAnswer)
{
    fJournal.Start();
    // A data source of the SQLite driver is read by the embedded engine, one of the
    // PostgreSQL driver in the server's dialect.
    EXPECT_EQ(fJournal.Connection().Dialect(), fStore.OnServer() ? sdPostgres : sdSqlite);
    const TArchiveOutcome outcome
        = TJournalArchive(fJournal.Connection(), QDateTime(QDate(2026, 1, 15), QTime(10, 30)))
              .Check();
    if (fStore.OnServer()) {
        EXPECT_EQ(outcome.Result, arServerSource);
        EXPECT_TRUE(outcome.Message.contains("выполняется на сервере"))
            << outcome.Message.toStdString();
    } else {
        EXPECT_NE(outcome.Result, arServerSource) << outcome.Message.toStdString();
    }
}

TEST(DemoJournalOnServer, CreatesAJournalThatOpensAndEditsAndNeverTwice)
{
    TTestServerDatabase server;
    VESKOR_NEED_SERVER(server);
    QTemporaryDir dir;
    TDbConnection db(dir.path());
    db.SetConnectionString(server.ConnectionString());
    DemoJournal::CreateOnServer(db, 200);

    TJournal journal(dir.path());
    journal.Connection().SetConnectionString(server.ConnectionString());
    journal.Start();
    EXPECT_EQ(journal.RecordCount(), 200);
    EXPECT_EQ(journal.AliasedCount(), 16);
    ASSERT_TRUE(journal.Query().CanModify()) << "the server's journal has a key to edit by";
    EXPECT_TRUE(journal.StoreRow(5, "Проверка Записи"));
    journal.Post();
    EXPECT_EQ(server.Scalar("select count(*) from analysis where PATIENT='Проверка Записи'").toInt(),
              1);

    try {
        DemoJournal::CreateOnServer(db, 10);
        FAIL() << "a second demo journal was written over the first";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("уже есть журнал")) << e.Message().toStdString();
    }
    EXPECT_EQ(server.Scalar("select count(*) from analysis").toInt(), 200);
}

// The demonstration journals of the file and of the server hold the same records; the server's
// has one column more, its own key, since a case history number may repeat and the server has
// no row number to edit a record by. Every search that cannot meet that key's digits finds the
// same records in both: texts, dates and numbers as shown, case and "ё" folded.
TEST(DemoJournalOnServer, AnswersSearchesAsTheFileDemo)
{
    TTestServerDatabase server;
    VESKOR_NEED_SERVER(server);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTemporaryDir fileDir, serverDir;
    DemoJournal::EnsureFiles(fileDir.path(), 300);
    TDbConnection db(serverDir.path());
    db.SetConnectionString(server.ConnectionString());
    DemoJournal::CreateOnServer(db, 300);

    TJournal file(fileDir.path());
    file.Start();
    TJournal onServer(serverDir.path());
    onServer.Connection().SetConnectionString(server.ConnectionString());
    onServer.Start();
    auto names = [](const TJournal& j) {
        QStringList out;
        for (int i = 0; i < j.Query().FieldCount(); ++i)
            out << j.Query().Field(i).FieldName().toUpper();
        return out;
    };
    ASSERT_EQ(names(onServer), names(file) + QStringList { QStringLiteral("ID") });

    auto numbers = [](TJournal& j) {
        QStringList out;
        const TDbField& number = j.Query().FieldByName("OBJ_NUM");
        for (int r = 0; r < j.Query().RecordCount(); ++r)
            out << j.Query().DisplayTextAt(r, number);
        return out;
    };
    const char* const searches[] = { "кровь", "ГХ-МС", "1,2", ".03.", "о%о%о%_.", "ё",
                                      "не обнаружен", "ПАВЛОВ" };
    TJournalQueryBuilder b;
    b.SetSortItem(1, false);
    for (const char* s : searches) {
        TQueryInputs in;
        in.SearchText = QString::fromUtf8(s);
        b.ApplyQuery(file, in);
        b.ApplyQuery(onServer, in);
        const QStringList expected = numbers(file);
        EXPECT_FALSE(expected.isEmpty()) << s << ": the search should find something";
        EXPECT_EQ(numbers(onServer), expected) << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Every, JournalBackendTest, ::testing::ValuesIn(kEveryBackend),
    [](const auto& info) { return std::string(BackendName(info.param)); });

} // namespace
