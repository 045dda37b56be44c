/*
 * Runs the journal against a small test database of an analysis table and an alias table whose
 * rows (FNAME, FDESC, ord) rename and reorder the fields shown. The fixture fills the alias table
 * per test, starts the journal and reads field labels back through its query. Further tests run
 * the list command through temporary files and check its output and error exits, and build a demo
 * journal and template and open both.
 */
#include "TestDatabase.h"
#include "journal/CommandLine.h"
#include "journal/DemoJournal.h"
#include "journal/Journal.h"
#include "journal/JournalQuery.h"
#include "journal/ListCommand.h"
#include "platform/db/DbError.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <cstdio>

namespace {

// The rows hold nulls, Cyrillic text and a tab inside NOTE, which the list output must render.
const QStringList kJournal = {
    "create table analysis (OBJ_NUM integer, AN_DATE date, PATIENT varchar(80), CONC double,"
    " BIRTH_YEAR integer, PRICE currency, NOTE longtext)",
    "create table alias (FNAME varchar(64), FDESC varchar(255), ord integer)",
    "insert into analysis values (101, '2024-03-05', 'Фёдоров Юрий', 1.5, 1970, 2.5, null)",
    "insert into analysis values (102, '2024-03-06', null, 0.25, null, null, 'тест\tтаб')",
    "insert into analysis values (150, '2024-04-01', 'ИВАНОВА Ольга', null, 1985, null, null)",
};

class JournalTest : public ::testing::Test {
protected:
    // The Russian locale is what makes CONC show as "1,5" and dates as 06.03.2024.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Every alias row is deleted first, so each call replaces the whole set rather than adding to
    // it.
    void Aliases(const QStringList& rows)
    {
        QStringList statements = { "delete from alias" };
        for (const QString& r : rows)
            statements << "insert into alias values (" + r + ")";
        fFile.Exec(statements);
    }

    QStringList Labels() const
    {
        QStringList out;
        for (int i = 0; i < fJournal.Query().FieldCount(); ++i)
            out << fJournal.Query().Field(i).DisplayLabel();
        return out;
    }

    // Declared before fJournal, so the database exists when the journal is built from its Dir().
    TTestDatabase fFile { kJournal };
    TJournal fJournal { fFile.Dir() };
};

TEST_F(JournalTest, EmptyAliasTableLeavesTheFieldsAndOneGridRow)
{
    // A row whose ord is -5 aliases nothing, so the count stays 0 and the label stays OBJ_NUM.
    // GridRowCount gives 2 for no aliased fields and 17 for sixteen.
    Aliases({ "'OBJ_NUM', 'Номер', -5" });
    fJournal.Start();
    EXPECT_EQ(fJournal.AliasedCount(), 0);
    EXPECT_EQ(Labels().first(), "OBJ_NUM");
    EXPECT_EQ(TJournal::GridRowCount(1, fJournal.AliasedCount()), 2);
    EXPECT_EQ(TJournal::GridRowCount(1, 16), 17);
    EXPECT_EQ(fJournal.Query().FieldByName("CONC").DisplayText(), "1,5")
        << "a double without an alias keeps the default rendering";
}

TEST_F(JournalTest, AFieldNamedTwiceMovesAgain)
{
    // The three rows are all counted; the second PATIENT row moves it again and relabels it, so
    // the first three labels end as К, OBJ_NUM, П2.
    Aliases({ "'PATIENT', 'П', 1", "'CONC', 'К', 2", "'PATIENT', 'П2', 3" });
    fJournal.Start();
    EXPECT_EQ(fJournal.AliasedCount(), 3);
    EXPECT_EQ(Labels().mid(0, 3), QStringList({ "К", "OBJ_NUM", "П2" }));
}

TEST_F(JournalTest, ReopeningRereadsTheAliasTable)
{
    Aliases({ "'PATIENT', 'Пациент', 1" });
    fJournal.Start();
    EXPECT_EQ(Labels().first(), "Пациент");
    Aliases({ "'PATIENT', 'Ф.И.О.', 1" });
    // A full-table apply reruns the alias pass, so the changed label appears without a new Start.
    TJournalQueryBuilder().ApplyFullTable(fJournal);
    EXPECT_EQ(Labels().first(), "Ф.И.О.");
}

TEST_F(JournalTest, AFailingAliasPassStillSetsTheRowCounts)
{
    // The alias table has no FDESC column, so the alias pass fails, yet AliasesApplied is still
    // emitted once.
    fFile.Exec({ "drop table alias", "create table alias (FNAME text, ord integer)",
                 "insert into alias values ('PATIENT', 1)" });
    QSignalSpy rows(&fJournal, &TJournal::AliasesApplied);
    EXPECT_THROW(fJournal.Start(), EDatabaseError);
    EXPECT_EQ(rows.count(), 1);
}

// "veskor" is prepended as the program name; the result is stdout on exit code 0 and stderr
// otherwise.
QString RunList(const QStringList& args, int* code)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    *code = RunListCommand(TCommandLine::Parse(QStringList("veskor") + args), out, err);
    auto read = [](std::FILE* f) {
        // The command leaves the file position at the end, so it is rewound before reading.
        std::rewind(f);
        QByteArray all;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            all.append(buf, qsizetype(n));
        std::fclose(f);
        return QString::fromUtf8(all);
    };
    const QString o = read(out), e = read(err);
    return *code == 0 ? o : e;
}

TEST_F(JournalTest, ListCommandOutput)
{
    // Only row 102 has "таб" in its note. The header puts the aliased columns first and leaves
    // NOTE's tab escaped as "\t", nulls as empty cells; the sixth line is the empty piece after
    // the last newline.
    Aliases({ "'OBJ_NUM', 'Номер', 1", "'NOTE', 'Примечание', 2" });
    int code = 0;
    const QString out = RunList({ "--data-dir", fFile.Dir(), "--list", "--search", "таб",
                                  "--filter", "1=10" }, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    const QStringList lines = out.split('\n');
    EXPECT_TRUE(lines[0].startsWith("-- select * from analysis where vsk_joinlike(:par1,")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "-- :par1 = %таб%");
    EXPECT_EQ(lines[2], "-- :par_1 = %10%");
    EXPECT_EQ(lines[3], "Номер\tПримечание\tAN_DATE\tPATIENT\tCONC\tBIRTH_YEAR\tPRICE");
    EXPECT_EQ(lines[4], "102\tтест\\tтаб\t06.03.2024\t\t0,25\t\t");
    EXPECT_EQ(lines.size(), 6);
}

TEST_F(JournalTest, ListCommandErrors)
{
    int code = 0;
    // An unknown title-sort field, a directory with no journal (where no file may be created) and
    // a missing analysis table each end with code 1 and a message naming the problem.
    QString err = RunList({ "--data-dir", fFile.Dir(), "--list", "--title-sort", "NOPE" }, &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(err.contains("NOPE")) << err.toStdString();

    QTemporaryDir empty;
    err = RunList({ "--data-dir", empty.path(), "--list" }, &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(err.contains("не найден")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(empty.filePath("vsk-msk.db")));

    fFile.Exec({ "drop table analysis" });
    err = RunList({ "--data-dir", fFile.Dir(), "--list" }, &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(err.contains("analysis")) << err.toStdString();
}

TEST(DemoJournal, CreatesAJournalAndTemplateThatOpen)
{
    QTemporaryDir dir;
    // 200 demo records; the template opened next has none, but both carry the same 16 aliased
    // fields.
    DemoJournal::EnsureFiles(dir.path(), 200);
    TJournal journal(dir.path());
    journal.Start();
    EXPECT_EQ(journal.RecordCount(), 200);
    EXPECT_EQ(journal.AliasedCount(), 16);
    TJournal empty(dir.path());
    empty.Connection().SetConnectionString(dir.filePath(DemoJournal::TemplateFileName()));
    empty.Start();
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_EQ(empty.AliasedCount(), 16);
    EXPECT_THROW(DemoJournal::Create(dir.filePath("vsk-msk.db"), 1), EDatabaseError)
        << "an existing journal is never overwritten";
}

} // namespace
