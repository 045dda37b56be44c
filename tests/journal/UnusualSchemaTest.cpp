#include "JournalStore.h"
#include "journal/Journal.h"
#include "journal/JournalQuery.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QLocale>
#include <map>

// Journals whose tables were made by hand, with names a query text must take care of: a column
// named after the embedded database's row key and columns named after words of SQL. Every
// backend gives the same answers.
namespace {

const TJournalSchema kJournal = {
    { "create table analysis (OBJ_NUM integer, \"order\" INTEGER PRIMARY KEY, rowid integer,"
      " \"select\" varchar(40), \"group\" varchar(40), NOTE longtext)",
        "create table alias (FNAME varchar(64), FDESC varchar(255), ord integer)" },
    { "create table analysis (OBJ_NUM integer, \"order\" integer primary key, rowid integer,"
      " \"select\" varchar(40), \"group\" varchar(40), NOTE text)",
        "create table alias (FNAME varchar(64), FDESC varchar(255), ord integer)" },
    {
        "insert into alias values ('OBJ_NUM', '№ истории', 1)",
        "insert into alias values ('order', 'Порядок', 2)",
        "insert into alias values ('select', 'Выбор', 3)",
        "insert into alias values ('group', 'Группа', 4)",
        "insert into alias values ('NOTE', 'Примечание', 5)",
        // Every record has the same value in the column named "rowid".
        "insert into analysis values (101, 1, 7, 'альфа', 'первая', null)",
        "insert into analysis values (102, 2, 7, 'бета', 'вторая', null)",
        "insert into analysis values (103, 3, 7, 'гамма', 'первая', null)",
    },
};

class UnusualSchemaTest : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        VESKOR_NEED_STORE(fStore);
        fJournal.Connection().SetConnectionString(fStore.ConnectionString());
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

    QString Stored(const char* column, int number) const
    {
        return fStore
            .Scalar(QStringLiteral("select %1 from analysis where OBJ_NUM=%2")
                        .arg(QLatin1String(column))
                        .arg(number))
            .toString();
    }

    TJournalStore fStore { GetParam(), kJournal };
    TJournal fJournal { fStore.DataDir() };
};

// The column named "rowid" holds the same number in every record: read as the key, it made
// every record show as the first and every save look like another workstation's change.
TEST_P(UnusualSchemaTest, RecordsAreReadAndWrittenByTheirKeyWhateverTheColumnsAreNamed)
{
    // The keys are read on the worker the window uses, which waits in an event loop.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "app_journal_tests";
        static char* argv[] = { name, nullptr };
        new QCoreApplication(argc, argv);
    }
    fJournal.ReadKeysInBackground();
    fJournal.Start();
    TJournalQueryBuilder b;
    b.SetSortItem(1, false);
    b.ApplyQuery(fJournal, TQueryInputs { TJournalQueryBuilder::SearchPlaceholder(), {}, 0 });
    ASSERT_EQ(Numbers(), QStringList({ "101", "102", "103" }));
    TDbQuery& q = fJournal.Query();
    EXPECT_EQ(q.DisplayTextAt(1, q.FieldByName("select")), "бета");

    q.SetRecNo(2);
    q.Edit();
    q.FieldByName("select").SetAsWideString("бета исправленная");
    q.FieldByName("group").SetAsWideString("третья");
    fJournal.Post();
    EXPECT_EQ(Stored("\"select\"", 102), "бета исправленная");
    EXPECT_EQ(Stored("\"group\"", 102), "третья");
    EXPECT_EQ(Stored("\"select\"", 101), "альфа");

    q.SetRecNo(3);
    q.Delete();
    EXPECT_EQ(fStore.Scalar("select count(*) from analysis").toInt(), 2);
    EXPECT_EQ(Stored("OBJ_NUM", 101), "101");
    EXPECT_EQ(Stored("OBJ_NUM", 102), "102");

    q.Append();
    q.FieldByName("OBJ_NUM").SetAsWideString("104");
    q.FieldByName("order").SetAsWideString("4");
    q.FieldByName("select").SetAsWideString("дельта");
    fJournal.Post();
    fJournal.Refresh();
    EXPECT_EQ(Numbers(), QStringList({ "101", "102", "104" }));
    EXPECT_EQ(q.DisplayTextAt(2, q.FieldByName("select")), "дельта");
}

// Search, title sort and filters write the column names into the query text.
TEST_P(UnusualSchemaTest, ColumnsNamedAfterWordsOfSqlAreSearchedSortedAndFiltered)
{
    fJournal.Start();
    const struct {
        const char* Name;
        const char* Search; // nullptr: the placeholder shows
        const char* TitleSort;
        bool Reverse;
        std::map<int, QString> Filters; // rows: 1 OBJ_NUM, 2 order, 3 select, 4 group, 5 NOTE
        QStringList Expected;
    } cases[] = {
        { "search", "бета", nullptr, false, {}, { "102" } },
        { "title sort", nullptr, "select", true, {}, { "103", "102", "101" } },
        { "title sort of the key", nullptr, "order", true, {}, { "103", "102", "101" } },
        { "filter", nullptr, "group", false, { { 4, "перв" } }, { "101", "103" } },
        { "range", nullptr, "order", false, { { 2, "2..3" } }, { "102", "103" } },
        { "all at once", "а", "select", false, { { 4, "перв" }, { 2, "1.." } }, { "101", "103" } },
    };
    for (const auto& c : cases) {
        TJournalQueryBuilder b;
        if (c.TitleSort)
            b.SetTitleSort(c.TitleSort, c.Reverse);
        TQueryInputs in;
        in.SearchText
            = c.Search ? QString::fromUtf8(c.Search) : TJournalQueryBuilder::SearchPlaceholder();
        in.FilterRowCount = 5;
        in.FilterValue = [&c](int r) {
            const auto it = c.Filters.find(r);
            return it == c.Filters.end() ? QString() : it->second;
        };
        try {
            b.ApplyQuery(fJournal, in);
            EXPECT_EQ(Numbers(), c.Expected) << c.Name;
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << c.Name << ": " << e.Message().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Every, UnusualSchemaTest, ::testing::ValuesIn(kEveryBackend),
    [](const ::testing::TestParamInfo<TBackend>& info) { return BackendName(info.param); });

} // namespace
