/*
 * Checks how the journal query builder turns a search text and filter rows into a select over the
 * analysis table in the Access, SQLite, SQLite ODBC and Postgres dialects, down to the exact text
 * of the where and order clauses. TInputs hands the builder a TQueryInputs whose filter values
 * come from a callback over a row map, and TDefaultLocale sets the program's locale for one test
 * and puts the old one back. A builder keeps its sort and dialect between Build calls, so several
 * tests switch the dialect on one builder and expect only the dialect-specific parts to change.
 */
#include "journal/JournalQuery.h"
#include "platform/db/DbError.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <map>

namespace {

// The fields of the worked example: A (text), B, and OBJ_NUM (numeric).
const std::vector<TQueryField> kExample = { { "A", false, false },
                                            { "B", false, false },
                                            { "OBJ_NUM", true, false } };

// Row r stands for the r-th field in these tests: row 1 gives A and row 3 gives OBJ_NUM in the
// worked example. A Search left at the placeholder adds no search condition, while an empty string
// still does.
struct TInputs {
    QString Search = TJournalQueryBuilder::SearchPlaceholder();
    std::map<int, QString> Filters;

    // The lambda captures this, so the returned inputs must not outlive the TInputs; every test
    // passes in.Get() straight to the builder.
    TQueryInputs Get() const
    {
        TQueryInputs in;
        in.SearchText = Search;
        // Fixed at three rows, matching kExample; with fewer fields than rows a filled row has no
        // field and Build throws.
        in.FilterRowCount = 3;
        in.FilterValue = [this](int r) {
            auto it = Filters.find(r);
            // A row missing from the map reads as an empty string, which adds no filter.
            return it == Filters.end() ? QString() : it->second;
        };
        return in;
    }
};

// The program's locale for one test, which the builder reads for dates and numbers.
class TDefaultLocale {
public:
    // fSaved is built before this body runs, so it holds the previous default locale that the
    // destructor restores.
    explicit TDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TDefaultLocale() { QLocale::setDefault(fSaved); }

private:
    QLocale fSaved;
};

TEST(JournalQuery, WorkedExampleInBothDialects)
{
    // The C locale makes range bounds print with a point, as in 100.00.
    const TDefaultLocale locale(QLocale::c());
    TJournalQueryBuilder b;
    b.SetSortItem(1, true);
    TInputs in;
    in.Search = "иванов";
    // The text row becomes a like on A, and "100..200" on the numeric OBJ_NUM becomes a pair of
    // bounds with two decimals.
    in.Filters = { { 1, "пет" }, { 3, "100..200" } };
    b.SetDialect(sdAccess);
    EXPECT_EQ(b.Build(in.Get(), kExample).toStdString(),
              "select * from analysis where (A&' '&B&' '&OBJ_NUM) like :par1 and "
              "(A like :par_1) and ((OBJ_NUM>=100.00) and (OBJ_NUM<=200.00)) order by "
              "OBJ_NUM DESC");
    b.SetDialect(sdSqlite);
    EXPECT_EQ(b.Build(in.Get(), kExample).toStdString(),
              "select * from analysis where vsk_joinlike(:par1,'...',A,B,OBJ_NUM) and "
              "(A like :par_1) and ((OBJ_NUM>=100.00) and (OBJ_NUM<=200.00)) order by "
              "OBJ_NUM DESC");
    b.SetDialect(sdSqliteOdbc);
    EXPECT_EQ(b.Build(in.Get(), kExample).toStdString(),
              "select * from analysis where (coalesce(A,'')||' '||coalesce(B,'')||' '||"
              "coalesce(OBJ_NUM,'')) like :par1 and (A like :par_1) and ((OBJ_NUM>=100.00) "
              "and (OBJ_NUM<=200.00)) order by OBJ_NUM DESC");

    // par1 holds the search and par_N the filter of row N, each wrapped in "%"; an unknown name
    // returns false.
    QString value;
    ASSERT_TRUE(TJournalQueryBuilder::ParamValue("par1", in.Get(), &value));
    EXPECT_EQ(value, "%иванов%");
    ASSERT_TRUE(TJournalQueryBuilder::ParamValue("par_1", in.Get(), &value));
    EXPECT_EQ(value, "%пет%");
    EXPECT_FALSE(TJournalQueryBuilder::ParamValue("par_x", in.Get(), &value));
}

TEST(JournalQuery, SearchAndFilterForms)
{
    // A null Sqlite skips that dialect. The cases show the range rules: one side may be open, a
    // third part is dropped, a decimal comma reads like a point (12,5 gives 12.50), bounds are
    // kept even when the low one is greater, a plain number is matched as text, an unreadable
    // range adds nothing, and dots in a text field stay text.
    struct {
        const char* Name;
        const char* Search; // nullptr: the placeholder shows
        std::map<int, QString> Filters;
        const char* Access;
        const char* Sqlite;
    } cases[] = {
        { "nothing", nullptr, {}, "select * from analysis", "select * from analysis" },
        { "empty focused search", "", {}, "select * from analysis where (A&' '&B&' '&OBJ_NUM) like :par1",
          nullptr },
        { "one filter row", nullptr, { { 2, "x" } }, "select * from analysis where (B like :par_2)",
          "select * from analysis where (B like :par_2)" },
        { "search then two rows", "s", { { 1, "a" }, { 2, "b" } },
          "select * from analysis where (A&' '&B&' '&OBJ_NUM) like :par1 and (A like :par_1) and "
          "(B like :par_2)",
          nullptr },
        { "upper bound", nullptr, { { 3, "..5" } }, "select * from analysis where (OBJ_NUM<=5.00)",
          "select * from analysis where (OBJ_NUM<=5.00)" },
        { "lower bound", nullptr, { { 3, "5.." } }, "select * from analysis where (OBJ_NUM>=5.00)",
          nullptr },
        { "third part ignored", nullptr, { { 3, "1..2..3" } },
          "select * from analysis where ((OBJ_NUM>=1.00) and (OBJ_NUM<=2.00))", nullptr },
        { "decimal comma and point", nullptr, { { 3, "12,5..7.25" } },
          "select * from analysis where ((OBJ_NUM>=12.50) and (OBJ_NUM<=7.25))", nullptr },
        { "plain number matches as text", nullptr, { { 3, "5" } },
          "select * from analysis where (OBJ_NUM like :par_3)", nullptr },
        { "unreadable range adds nothing", nullptr, { { 3, "a..b" } }, "select * from analysis",
          nullptr },
        { "dots in a text field", nullptr, { { 1, "1..2" } },
          "select * from analysis where (A like :par_1)", nullptr },
    };
    // A fresh builder for each case, so no sort carries over and no order clause appears.
    for (const auto& c : cases) {
        TInputs in;
        if (c.Search)
            in.Search = QString::fromUtf8(c.Search);
        in.Filters = c.Filters;
        TJournalQueryBuilder b;
        b.SetDialect(sdAccess);
        EXPECT_EQ(b.Build(in.Get(), kExample).toStdString(), c.Access) << c.Name;
        // The same builder is reused, so only the dialect differs between the two checks.
        if (c.Sqlite) {
            b.SetDialect(sdSqlite);
            EXPECT_EQ(b.Build(in.Get(), kExample).toStdString(), c.Sqlite) << c.Name;
        }
    }
}

// The third flag of AN_DATE marks a date, which is matched through its shown text: vsk_datetext in
// SQLite and to_char in Postgres. A name with blanks is put in double quotes, and Postgres matches
// with "~" instead of like.
TEST(JournalQuery, DatesMatchAsShownAndNamesAreQuoted)
{
    const std::vector<TQueryField> fields = { { "AN_DATE", false, true },
                                              { "Концентрация в крови", true, false } };
    TInputs in;
    in.Search = "05.03";
    in.Filters = { { 1, "03.2024" }, { 2, "1..2" } };
    TJournalQueryBuilder b;
    b.SetDialect(sdSqlite);
    EXPECT_EQ(b.Build(in.Get(), fields).toStdString(),
              "select * from analysis where vsk_joinlike(:par1,'d.',AN_DATE,"
              "\"Концентрация в крови\") and (vsk_datetext(AN_DATE) like "
              ":par_1) and ((\"Концентрация в крови\">=1.00) and (\"Концентрация в крови\"<=2.00))");
    b.SetDialect(sdPostgres);
    const QString pg = b.Build(in.Get(), fields);
    EXPECT_TRUE(pg.contains(") ~ :par1")) << pg.toStdString();
    EXPECT_TRUE(pg.contains("to_char(AN_DATE,")) << pg.toStdString();
}

// A name that is a word of SQL would end the clause it stands in; it is quoted, as a name
// with characters beyond letters, digits and "_" is, and every other name stays as it is.
TEST(JournalQuery, NamesThatAreWordsOfSqlAreQuotedInEveryDialect)
{
    // Access quotes with brackets and the other dialects with double quotes. The title sort's
    // clause begins with a blank, which gives the double blank before "order by" in three
    // dialects; Postgres has one blank, adds "nulls last" and casts text matches to text.
    const TDefaultLocale locale(QLocale::c());
    const std::vector<TQueryField> fields = { { "order", true, false }, { "Select", false, false },
                                              { "group_name", false, false } };
    TInputs in;
    in.Search = "x";
    in.Filters = { { 1, "1..2" }, { 2, "y" } };
    const struct {
        TSqlDialect Dialect;
        const char* Expected;
    } cases[] = {
        { sdAccess,
            "select * from analysis where ([order]&' '&[Select]&' '&group_name) like :par1 and "
            "(([order]>=1.00) and ([order]<=2.00)) and ([Select] like :par_2)  order by [Select] DESC" },
        { sdSqlite,
            "select * from analysis where vsk_joinlike(:par1,'...',\"order\",\"Select\",group_name) "
            "and ((\"order\">=1.00) and (\"order\"<=2.00)) and (\"Select\" like :par_2)  order by "
            "\"Select\" DESC" },
        { sdSqliteOdbc,
            "select * from analysis where (coalesce(\"order\",'')||' '||coalesce(\"Select\",'')||' '||"
            "coalesce(group_name,'')) like :par1 and ((\"order\">=1.00) and (\"order\"<=2.00)) and "
            "(\"Select\" like :par_2)  order by \"Select\" DESC" },
        { sdPostgres,
            "select * from analysis where concat_ws(' ',coalesce(\"order\"::text,''),"
            "coalesce(\"Select\"::text,''),coalesce(group_name::text,'')) ~ :par1 and "
            "((\"order\">=1.00) and (\"order\"<=2.00)) and (\"Select\"::text ~ :par_2) order by "
            "\"Select\" DESC nulls last" },
    };
    for (const auto& c : cases) {
        TJournalQueryBuilder b;
        b.SetDialect(c.Dialect);
        b.SetTitleSort("Select", true);
        EXPECT_EQ(b.Build(in.Get(), fields).toStdString(), c.Expected) << c.Dialect;
    }
}

// Under the Russian locale the numeric X is joined into the search with its point replaced by a
// comma, so "0,25" can match; the filter on X itself stays unreplaced, and the C locale adds no
// replace.
TEST(JournalQuery, SearchFindsNumbersWithTheLocaleDecimalSeparator)
{
    const std::vector<TQueryField> fields = { { "A", false, false }, { "X", true, false } };
    TInputs in;
    in.Search = "0,25";
    in.Filters = { { 2, "0,25" } };
    const struct {
        QLocale Locale;
        TSqlDialect Dialect;
        const char* Expected;
    } cases[] = {
        { QLocale(QLocale::Russian, QLocale::Russia), sdPostgres,
          "select * from analysis where concat_ws(' ',coalesce(A::text,''),"
          "coalesce(replace(X::text,'.',','),'')) ~ :par1 and (X::text ~ :par_2)" },
        { QLocale(QLocale::Russian, QLocale::Russia), sdSqliteOdbc,
          "select * from analysis where (coalesce(A,'')||' '||coalesce(replace(X,'.',','),'')) "
          "like :par1 and (X like :par_2)" },
        { QLocale::c(), sdPostgres,
          "select * from analysis where concat_ws(' ',coalesce(A::text,''),coalesce(X::text,'')) "
          "~ :par1 and (X::text ~ :par_2)" },
    };
    for (const auto& c : cases) {
        // Set and restored within each iteration, so each case sees only its own locale.
        const TDefaultLocale locale(c.Locale);
        TJournalQueryBuilder b;
        b.SetDialect(c.Dialect);
        EXPECT_EQ(b.Build(in.Get(), fields).toStdString(), c.Expected)
            << c.Locale.name().toStdString() << " " << c.Dialect;
    }
}

// The server's concat_ws takes at most 100 arguments.
TEST(JournalQuery, AWideTableIsJoinedOnTheServerInGroups)
{
    // 150 fields force the search join past a single concat_ws call.
    std::vector<TQueryField> fields;
    for (int i = 0; i < 150; ++i)
        fields.push_back({ QStringLiteral("F%1").arg(i), false, false });
    TInputs in;
    in.Search = "x";
    TJournalQueryBuilder b;
    b.SetDialect(sdPostgres);
    const QString text = b.Build(in.Get(), fields);
    EXPECT_TRUE(text.startsWith("select * from analysis where concat_ws(' ',concat_ws(' ',"
                                "coalesce(F0::text,''),"))
        << text.toStdString();
    // Groups hold 99 fields, as the separator takes the hundredth argument: F0 to F98, then F99 to
    // F149 in a second group, both joined by an outer concat_ws.
    EXPECT_TRUE(text.contains("coalesce(F98::text,'')),concat_ws(' ',coalesce(F99::text,'')"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("coalesce(F149::text,''))) ~ :par1")) << text.toStdString();
}

// A long search is narrowed on the server by a piece of its longest run between wildcards.
TEST(JournalQuery, TheServerNarrowsALongSearchByAPieceOfIt)
{
    // Sixteen characters give a plain match and seventeen add a narrowing :par1piece condition;
    // the run of "%" with one "_" has no run outside wildcards and gets no piece. In both
    // translate cases the length bound equals the search's length, 1001 and 17.
    const std::vector<TQueryField> fields = { { "A", false, false } };
    const QString text = "concat_ws(' ',coalesce(A::text,''))";
    const struct {
        const char* Search;
        QString Condition;
    } cases[] = {
        { "sixteen chars ok", text + " ~ :par1" },
        { "seventeen chars!!", "(" + text + " ~ :par1piece and " + text + " ~ :par1)" },
        { "%%%%%%%%%%%%%%%%%%%%%%%%_", text + " ~ :par1" },
        // Beyond a thousand characters the text is translated to the pattern's letters and
        // matched by like, which the server reads in time linear in the pattern.
        { nullptr,
            "(" + text + " ~ :par1piece and char_length(" + text + ")>=1001 and translate("
                + text + ",:par1from,:par1to) like :par1 escape '')" },
        // So does a short one of many "%", each of which costs the matcher a pass.
        { "a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a",
            "(" + text + " ~ :par1piece and char_length(" + text + ")>=17 and translate("
                + text + ",:par1from,:par1to) like :par1 escape '')" },
    };
    TJournalQueryBuilder b;
    b.SetDialect(sdPostgres);
    for (const auto& c : cases) {
        TInputs in;
        // A null search stands for 1001 letters "a", one more than a thousand.
        in.Search = c.Search ? QString::fromUtf8(c.Search) : QString(1001, u'a');
        EXPECT_EQ(b.Build(in.Get(), fields), "select * from analysis where " + c.Condition)
            << in.Search.left(30).toStdString();
    }
}

TEST(JournalQuery, OrderClauses)
{
    TJournalQueryBuilder b;
    // Items 0 and 9 give no clause; items 2 to 4 sort by a date field and then by OBJ_NUM, and
    // item 1 ends in a blank.
    const std::vector<std::pair<int, const char*>> items = {
        { 0, "" }, { 1, "order by OBJ_NUM " }, { 2, "order by AN_DATE ,OBJ_NUM" },
        { 3, "order by OBJ_DELIVD ,OBJ_NUM" }, { 4, "order by OBJ_GETD ,OBJ_NUM" }, { 9, "" },
    };
    for (const auto& [index, clause] : items) {
        b.SetSortItem(index, false);
        EXPECT_EQ(b.OrderClause().toStdString(), clause) << index;
    }
    b.SetSortItem(2, true);
    EXPECT_EQ(b.OrderClause(), "order by AN_DATE DESC,OBJ_NUM");

    // The title sort replaces the sort item; its clause's leading blank joins the command's
    // trailing one, hence two blanks.
    b.SetTitleSort("PATIENT", false);
    EXPECT_EQ(b.Build(TInputs().Get(), kExample), "select * from analysis  order by PATIENT");
    EXPECT_EQ(b.FullTable(), "select * from analysis  order by PATIENT")
        << "the command's trailing blank and the clause's leading one";
    // Choosing a sort item again replaces the title sort, and the reverse holds too.
    b.SetSortItem(1, false);
    EXPECT_EQ(b.FullTable(), "select * from analysis order by OBJ_NUM ");
    b.SetTitleSort("PATIENT", true);
    EXPECT_EQ(b.OrderClause(), " order by PATIENT DESC") << "the last one used wins";
}

TEST(JournalQuery, AFilterRowWithoutAFieldFails)
{
    TInputs in;
    // Row 3 is filled while only one field exists, so Build throws EDatabaseError.
    in.Filters = { { 3, "x" } };
    EXPECT_THROW(TJournalQueryBuilder().Build(in.Get(), { { "A", false, false } }),
                 EDatabaseError);
    in.Search = "x";
    in.Filters.clear();
    EXPECT_EQ(TJournalQueryBuilder().Build(in.Get(), {}), "select * from analysis where () like :par1")
        << "a closed journal gives an empty chain, which the database then rejects";
}

} // namespace
