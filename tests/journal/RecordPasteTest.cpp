/*
 * Tests reading a pasted block, from HTML or plain text, into cells and spreading it over the
 * fields of the current journal record. The fixture builds a table with one record and Russian
 * labels taken from the alias table. Each case pastes into the listed fields, across for a row or
 * down for a column, and then checks the values, whether the paste was written, the query's state
 * and the message. A refused value leaves the whole paste out and the query in browse. A write
 * leaves the record in edit, which the test cancels before the next case.
 */
#include "journal/RecordPaste.h"
#include "TestDatabase.h"
#include "journal/Journal.h"

#include <QLocale>

namespace {

const QStringList kJournal = {
    "create table analysis (OBJ_NUM integer, AN_DATE date, PATIENT varchar(80), CONC double,"
    " BIRTH_YEAR integer, NOTE longtext)",
    "create table alias (FNAME varchar(64), FDESC varchar(255), ord integer)",
    "insert into alias values ('OBJ_NUM', '№', 0)",
    "insert into alias values ('AN_DATE', 'Дата анализа', 1)",
    "insert into alias values ('PATIENT', 'Ф.И.О.', 2)",
    "insert into alias values ('CONC', 'Концентрация', 3)",
    "insert into alias values ('BIRTH_YEAR', 'Год рождения', 4)",
    "insert into alias values ('NOTE', 'Примечание', 5)",
    "insert into analysis values (101, '2024-03-05', 'Фёдоров Юрий', 1.5, 1970, 'старое')",
};

// Field indexes in the table's column order, so fConc is 3 and fYear is 4.
enum { fNum, fDate, fPatient, fConc, fYear, fNote };

struct TCase {
    const char* Name;
    QString Text;
    QByteArray Html;
    TPasteDirection Direction;
    std::vector<int> Fields; // as the view shows them from the current one on
    // Field values afterwards (AsString); fields not named keep theirs.
    std::vector<std::pair<int, QString>> Expected;
    QString Message; // a part of the message; empty: none
};

// Two rows of two cells. Pasted across, the first row fills the fields and the second row is left
// over. Pasted down, the first column goes into consecutive fields.
const QString kTwoRows = QStringLiteral("Сидоров И.И.\t1966\nПетров П.П.\t1970\n");

const std::vector<TCase> kCases = {
    { "one spreadsheet cell loses its line break", "Кузнецова К.К.\n", {}, pdAcross,
        { fPatient, fConc, fYear }, { { fPatient, "Кузнецова К.К." } }, {} },
    { "a row fills the table's fields onwards, the second row is reported", kTwoRows, {}, pdAcross,
        { fPatient, fYear, fNote },
        { { fPatient, "Сидоров И.И." }, { fYear, "1966" }, { fNote, "старое" } },
        "1 строка скопированной таблицы" },
    { "a column fills the form's fields downwards", "Кузнецова К.К.\n1980\nпримечание\n", {},
        pdDown, { fPatient, fYear, fNote },
        { { fPatient, "Кузнецова К.К." }, { fYear, "1980" }, { fNote, "примечание" } }, {} },
    { "a refused value leaves the whole paste out and names field and value", kTwoRows, {}, pdDown,
        { fPatient, fYear, fNote },
        { { fPatient, "Фёдоров Юрий" }, { fYear, "1970" }, { fNote, "старое" } },
        "Поле «Год рождения»: «Петров П.П.» не является допустимым значением" },
    { "rows beyond the last field are counted", "а\nб\nв\nг\n", {}, pdDown, { fPatient, fNote },
        { { fPatient, "а" }, { fNote, "б" } }, "2 строки скопированной таблицы" },
    { "columns beyond the form's value column are counted", kTwoRows, {}, pdDown,
        { fPatient, fNote }, { { fPatient, "Сидоров И.И." }, { fNote, "Петров П.П." } },
        "1 столбец скопированной таблицы" },
    { "rows and columns left out of the table", "1\t2\t3\n4\t5\t6\n7\n", {}, pdAcross,
        { fConc, fYear }, { { fConc, "1" }, { fYear, "2" } },
        "2 строки и 1 столбец скопированной таблицы" },
    { "an empty cell leaves its field as it was", "Иванов\t\t1999", {}, pdAcross,
        { fPatient, fConc, fYear }, { { fPatient, "Иванов" }, { fConc, "1.5" }, { fYear, "1999" } },
        {} },
    { "dates are read as typed", "5.6.24\tЗайцев", {}, pdAcross, { fDate, fPatient },
        { { fDate, "05.06.2024" }, { fPatient, "Зайцев" } }, {} },
    { "a date the field refuses", "32.13.2024\tЗайцев", {}, pdAcross, { fDate, fPatient },
        { { fDate, "05.03.2024" }, { fPatient, "Фёдоров Юрий" } },
        "Поле «Дата анализа»: «32.13.2024» не является допустимым значением" },
    { "the HTML table wins over the text", "не то",
        "<table><tr><td>Орлов</td><td>1950</td></tr></table>", pdAcross, { fPatient, fYear },
        { { fPatient, "Орлов" }, { fYear, "1950" } }, {} },
    { "a quoted spreadsheet cell keeps its line break", "\"строка 1\nстрока 2\"\t7\n", {}, pdAcross,
        { fNote, fConc }, { { fNote, "строка 1\nстрока 2" }, { fConc, "7" } }, {} },
};

class RecordPasteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the journal starts, so a pasted day.month date is read day first.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        fJournal.Start();
    }

    TTestDatabase fFile { kJournal };
    TJournal fJournal { fFile.Dir() };
};

TEST_F(RecordPasteTest, SpreadsABlockOverTheRecordAllOrNothing)
{
    TDbQuery& query = fJournal.Query();
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        // Every case starts in browse, because the Cancel at the end of the loop brings the query
        // back there after a write.
        ASSERT_EQ(query.State(), dsBrowse);
        const TRecordPasteResult result
            = PasteIntoRecord(query, c.Fields, ReadPasteBlock(c.Html, c.Text), c.Direction);
        // Only a refused value gives a message that begins with a field label. Counts of rows or
        // columns left out come with a write: 1,2,3 / 4,5,6 / 7 pasted across two fields writes 1
        // and 2 and reports two rows and one column.
        const bool refused = c.Message.startsWith("Поле «");
        EXPECT_EQ(result.Written, !refused);
        EXPECT_EQ(result.Message.startsWith("Вставка не выполнена."), refused);
        EXPECT_EQ(query.State(), refused ? dsBrowse : dsEdit);
        for (const auto& [field, value] : c.Expected) {
            QString stored = query.Field(field).AsString();
            // The date is compared as displayed, the day.month.year form the cases list.
            if (field == fDate)
                stored = query.Field(field).DisplayText();
            EXPECT_EQ(stored, value) << query.Field(field).DisplayLabel().toStdString();
        }
        if (c.Message.isEmpty()) {
            EXPECT_EQ(result.Message, "");
        } else {
            EXPECT_TRUE(result.Message.contains(c.Message)) << result.Message.toStdString();
        }
        query.Cancel();
    }
}

TEST_F(RecordPasteTest, ABlockIsATableOnlyWithMoreThanOneCellPosition)
{
    // A trailing line break, with or without a carriage return, still leaves one cell. A tab or a
    // second line gives two cell positions, even when the cells before them are empty.
    EXPECT_FALSE(ReadPasteBlock({}, "Кузнецова К.К.\r\n").IsTable());
    EXPECT_FALSE(ReadPasteBlock({}, "").IsTable());
    EXPECT_TRUE(ReadPasteBlock({}, "a\tb").IsTable());
    EXPECT_TRUE(ReadPasteBlock({}, "a\nb\n").IsTable());
    EXPECT_TRUE(ReadPasteBlock({}, "\t\tc").IsTable());
}

} // namespace
