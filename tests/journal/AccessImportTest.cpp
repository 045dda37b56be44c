/*
 * Imports tables of Access files into a journal, an SQLite file named vsk-msk.db in a data folder,
 * and checks the result through a separate read-only Qt SQLite connection. AccessImport::Import
 * takes a source file, a folder and a table name and returns a TImportSummary. The tests compare
 * its counts with the journal's rows, declared column types, alias table and file mode, and check
 * that failures, a stop by the progress callback and a killed process leave no journal behind.
 * TAccessFile's date and currency conversions are checked directly, and the list command and
 * command-line parser are run too.
 */
#include "journal/DemoJournal.h"
#include "journal/import/AccessImport.h"
#include "journal/CommandLine.h"
#include "journal/ListCommand.h"
#include "journal/import/AccessFile.h"
#include "platform/db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The Access files are public test files of the three formats (see data/mdb/README.md).
namespace {

// Builds the path of a test file below the source tree named by VESKOR_SOURCE_DIR.
QString DataFile(const char* name)
{
    return qEnvironmentVariable("VESKOR_SOURCE_DIR") + QStringLiteral("/tests/journal/data/mdb/")
        + QString::fromUtf8(name);
}

// Rows of a query on a journal file, each as its values joined by "|" (null as "<null>",
// bytes as their length).
QStringList Rows(const QString& file, const QString& sql)
{
    // A fresh connection name for each call keeps calls from sharing or replacing one another's
    // connection.
    const QString name = QUuid::createUuid().toString();
    QStringList out;
    {
        // The database and query objects live in this block, so they are gone before
        // removeDatabase drops the connection by name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Opened read-only, so checking a journal cannot change it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Example: a null becomes <null>, a 10746-byte picture becomes 10746, and any
                // other value becomes its text.
                values << (v.isNull() ? QStringLiteral("<null>")
                        : v.typeId() == QMetaType::QByteArray
                        ? QString::number(v.toByteArray().size())
                        : v.toString());
            }
            out << values.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

QStringList DirEntries(const QString& dir)
{
    // Hidden files are listed too, so that no leftover file in the folder goes unseen.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

class AccessImportTest : public ::testing::Test {
protected:
    // Each test runs with the Russian locale as the default; the list tests expect dates written
    // as 04.08.1994.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // The journal path inside the fixture's temporary folder, which is removed with its contents
    // when the fixture ends.
    QString Journal() const { return fDir.filePath(QStringLiteral("vsk-msk.db")); }
    TImportSummary Import(const char* file, const QString& table)
    {
        return AccessImport::Import(DataFile(file), fDir.path(), table);
    }

    QTemporaryDir fDir;
};

// One table of a test file, with its record count and its columns as "name TYPE" joined by "|".
struct TTableCase {
    const char* File;
    const char* Table;
    qint64 Records;
    // The columns as the journal declares them, in the table's order.
    const char* Columns;
};

// Covers every table of nwind.mdb, the date test file and the .accdb file. Currency columns are
// expected to be declared CURRENCY TEXT.
const TTableCase kTables[] = {
    { "nwind.mdb", "Order Details", 2155,
        "OrderID INTEGER|ProductID INTEGER|UnitPrice CURRENCY TEXT|Quantity SMALLINT|Discount "
        "FLOAT" },
    { "nwind.mdb", "Orders", 830,
        "OrderID INTEGER|CustomerID VARCHAR(5)|EmployeeID INTEGER|OrderDate DATETIME|"
        "RequiredDate DATETIME|ShippedDate DATETIME|ShipVia INTEGER|Freight CURRENCY TEXT|"
        "ShipName VARCHAR(40)|ShipAddress VARCHAR(60)|ShipCity VARCHAR(15)|ShipRegion VARCHAR(15)|"
        "ShipPostalCode VARCHAR(10)|ShipCountry VARCHAR(15)" },
    { "nwind.mdb", "Products", 77,
        "ProductID INTEGER|ProductName VARCHAR(40)|SupplierID INTEGER|CategoryID INTEGER|"
        "QuantityPerUnit VARCHAR(20)|UnitPrice CURRENCY TEXT|UnitsInStock SMALLINT|"
        "UnitsOnOrder SMALLINT|ReorderLevel SMALLINT|Discontinued BOOLEAN" },
    { "nwind.mdb", "Shippers", 3, "ShipperID INTEGER|CompanyName VARCHAR(40)|Phone VARCHAR(24)" },
    { "nwind.mdb", "Categories", 8,
        "CategoryID INTEGER|CategoryName VARCHAR(15)|Description LONGTEXT|Picture BLOB" },
    { "nwind.mdb", "Customers", 91,
        "CustomerID VARCHAR(5)|CompanyName VARCHAR(40)|ContactName VARCHAR(30)|"
        "ContactTitle VARCHAR(30)|Address VARCHAR(60)|City VARCHAR(15)|Region VARCHAR(15)|"
        "PostalCode VARCHAR(10)|Country VARCHAR(15)|Phone VARCHAR(24)|Fax VARCHAR(24)" },
    { "nwind.mdb", "Employees", 9,
        "EmployeeID INTEGER|LastName VARCHAR(20)|FirstName VARCHAR(10)|Title VARCHAR(30)|"
        "TitleOfCourtesy VARCHAR(25)|BirthDate DATETIME|HireDate DATETIME|Address VARCHAR(60)|"
        "City VARCHAR(15)|Region VARCHAR(15)|PostalCode VARCHAR(10)|Country VARCHAR(15)|"
        "HomePhone VARCHAR(24)|Extension VARCHAR(4)|Photo BLOB|Notes LONGTEXT|ReportsTo INTEGER" },
    { "nwind.mdb", "Suppliers", 29,
        "SupplierID INTEGER|CompanyName VARCHAR(40)|ContactName VARCHAR(30)|"
        "ContactTitle VARCHAR(30)|Address VARCHAR(60)|City VARCHAR(15)|Region VARCHAR(15)|"
        "PostalCode VARCHAR(10)|Country VARCHAR(15)|Phone VARCHAR(24)|Fax VARCHAR(24)|"
        "HomePage LONGTEXT" },
    { "nwind.mdb", "Umsätze", 830,
        "OrderID INTEGER|CustomerID VARCHAR(5)|EmployeeID INTEGER|OrderDate DATETIME|"
        "RequiredDate DATETIME|ShippedDate DATETIME|ShipVia INTEGER|Freight CURRENCY TEXT|"
        "ShipName VARCHAR(40)|ShipAddress VARCHAR(60)|ShipCity VARCHAR(15)|ShipRegion VARCHAR(15)|"
        "ShipPostalCode VARCHAR(10)|ShipCountry VARCHAR(15)" },
    { "DateTestDatabase.mdb", "DateTest", 6,
        "IDCol INTEGER|DateTimeCol DATETIME|DateCol DATETIME|TimeCol DATETIME|"
        "LongTextCol LONGTEXT|ShortTextCol VARCHAR(255)" },
    { "ASampleDatabase.accdb", "Asset Items", 65,
        "Asset No VARCHAR(5)|Asset Category VARCHAR(20)|Make VARCHAR(25)|Model VARCHAR(25)|"
        "Description VARCHAR(40)|Owner VARCHAR(20)|Serial No VARCHAR(15)|Acquired DATETIME|"
        "Cost CURRENCY TEXT|Warranty INTEGER|Tax Scale VARCHAR(1)|Supplier No VARCHAR(5)|"
        "Comments LONGTEXT" },
};

TEST_F(AccessImportTest, EveryTableOfEveryFormatImportsWithItsCountsAndTypes)
{
    // Each case imports into its own temporary folder, since a folder that already holds a journal
    // refuses a second import.
    for (const TTableCase& c : kTables) {
        SCOPED_TRACE(std::string(c.File) + " / " + c.Table);
        QTemporaryDir dir;
        const TImportSummary s
            = AccessImport::Import(DataFile(c.File), dir.path(), QString::fromUtf8(c.Table));
        const QString journal = dir.filePath(QStringLiteral("vsk-msk.db"));
        // The records read from the source and those written must both equal the table's count,
        // with nothing skipped.
        EXPECT_EQ(s.Records, c.Records);
        EXPECT_EQ(s.SourceRecords, c.Records);
        EXPECT_TRUE(s.Skipped.isEmpty()) << s.Skipped.join('\n').toStdString();
        EXPECT_EQ(Rows(journal, QStringLiteral("select count(*) from analysis")),
            QStringList(QString::number(c.Records)));
        const QStringList columns
            = Rows(journal, QStringLiteral("select name, type from pragma_table_info('analysis')"));
        QStringList declared;
        for (const QString& col : columns)
            declared << col.section(u'|', 0, 0) + u' ' + col.section(u'|', 1);
        EXPECT_EQ(declared.join(u'|'), QString::fromUtf8(c.Columns));
        EXPECT_EQ(s.Columns, int(columns.size()));
        // Without an alias table of the file the labels are the column names in their order.
        QStringList names;
        for (const QString& col : columns)
            names << col.section(u'|', 0, 0);
        // Example: for Orders the first row is OrderID|OrderID|1 and the second is
        // CustomerID|CustomerID|2.
        QStringList expectedAliases;
        for (int i = 0; i < names.size(); ++i)
            expectedAliases << names[i] + u'|' + names[i] + u'|' + QString::number(i + 1);
        EXPECT_EQ(Rows(journal, QStringLiteral("select FNAME, FDESC, ord from alias order by ord")),
            expectedAliases);
        // Only the journal is left; no partial or side file stays in the folder.
        EXPECT_EQ(DirEntries(dir.path()), QStringList(QStringLiteral("vsk-msk.db")));
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(journal).constData(), &st), 0);
        // Only the permission bits are compared, and they must allow reading and writing by the
        // owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(AccessImportTest, ListsTheTablesWithTheirCounts)
{
    // Tables are listed in the file's order, each as its name, a tab, its record count and a
    // newline.
    EXPECT_EQ(AccessImport::TablesText(DataFile("nwind.mdb")),
        QStringLiteral(
            "Order Details\t2155\nOrders\t830\nProducts\t77\nShippers\t3\nCategories\t8\n"
            "Customers\t91\nEmployees\t9\nSuppliers\t29\nUmsätze\t830\n"));
    EXPECT_EQ(AccessImport::TablesText(DataFile("ASampleDatabase.accdb")),
        QStringLiteral("Asset Items\t65\n"));
}

TEST_F(AccessImportTest, DatesOfEveryAgeAndLineBreaksSurviveExactly)
{
    Import("DateTestDatabase.mdb", QStringLiteral("DateTest"));
    // Dates from before 1900 and before year 1000 come out with four-digit years. Row 6 keeps a
    // real CR LF, while row 5 keeps the literal backslash letters.
    EXPECT_EQ(Rows(Journal(), QStringLiteral("select * from analysis order by IDCol")),
        QStringList({
            "1|2021-12-02|2021-12-02|2021-12-02|Hello|Hello",
            "2|9999-01-01|9999-01-01|9999-01-01|Year 9999|Year 1999",
            "3|1898-01-01|1899-01-01|1900-01-01|Pre-1900 years|Pre-1900 years",
            "4|0632-01-01|0633-01-01|0634-01-01|Pre-1000 years|Pre-1000 years",
            "5|2021-12-02|2021-12-02|2021-12-02|Escaped new line \\r\\n in field|"
            "Escaped new line \\r\\n in field",
            "6|2021-12-02|2021-12-02|2021-12-02|New line\r\nin field|No new line",
        }));
}

TEST(AccessFileText, DatesAndCurrencyAsStored)
{
    // Days since 1899-12-30; before it the whole days count back and the fraction still
    // counts forward from midnight.
    const std::pair<double, const char*> dates[] = {
        { 0.0, "1899-12-30" },
        { 2.5, "1900-01-01 12:00:00" },
        { -1.25, "1899-12-29 06:00:00" },
        { 44532.0, "2021-12-02" },
        { 2958465.999988426, "9999-12-31 23:59:59" },
        { 0.5 / 86400000.0 + 1.0 - 1e-12, "1899-12-31" }, // rounds up to the next midnight
        { 1.0 / 86400.0 * 1.5, "1899-12-30 00:00:01.500" },
        { -657434.0, "0100-01-01" },
        { -657435.0, "" }, // year 99
        { 2958466.0, "" }, // year 10000
        { std::numeric_limits<double>::quiet_NaN(), "" },
    };
    // Worked: −1.25 is one day back, 1899-12-29, plus a quarter day forward, 06:00. 2.5 is two
    // days on, 1900-01-01, plus half a day, 12:00. Whole days show the date alone and a fraction
    // of a second shows milliseconds. Years outside 100 to 9999, and NaN, give an empty text.
    for (const auto& [stored, text] : dates)
        EXPECT_EQ(TAccessFile::DateText(stored), QString::fromUtf8(text)) << stored;
    // Currency is stored as an integer count of ten-thousandths: 424000 / 10000 = 42.4, with
    // trailing zeros dropped. Even the lowest qint64, whose negation overflows, must come out
    // exactly.
    const std::pair<qint64, const char*> money[] = {
        { 424000, "42.4" },
        { 10000, "1" },
        { 1, "0.0001" },
        { -1, "-0.0001" },
        { 0, "0" },
        { std::numeric_limits<qint64>::max(), "922337203685477.5807" },
        { std::numeric_limits<qint64>::min(), "-922337203685477.5808" },
    };
    for (const auto& [stored, text] : money)
        EXPECT_EQ(TAccessFile::CurrencyText(stored), QString::fromUtf8(text)) << stored;
}

TEST_F(AccessImportTest, CurrencyStaysExactAndNamesKeepTheirLetters)
{
    Import("nwind.mdb", QStringLiteral("Order Details"));
    // Currency is decimal text; a single is the decimal it shows, not its binary expansion.
    EXPECT_EQ(Rows(Journal(),
                  QStringLiteral("select UnitPrice, typeof(UnitPrice), Discount, typeof(Discount)"
                                 " from analysis where OrderID=10250 order by ProductID")),
        QStringList({ "7.7|text|0|real", "42.4|text|0.15|real", "16.8|text|0.15|real" }));
    // Each import below needs the journal removed first, because a folder with a journal refuses
    // another import.
    QFile::remove(Journal());

    // The table name is matched without regard to case, and the summary reports the name as the
    // file spells it.
    const TImportSummary s = Import("nwind.mdb", QStringLiteral("umsätze"));
    EXPECT_EQ(s.Table, QStringLiteral("Umsätze"));
    EXPECT_EQ(Rows(Journal(),
                  QStringLiteral("select Freight, ShipName, ShipCity from analysis "
                                 "where OrderID=10254")),
        QStringList("22.98|Chop-suey Chinese|Bern"));
    QFile::remove(Journal());

    // Swedish letters and the double space in the address come through unchanged.
    Import("nwind.mdb", QStringLiteral("Customers"));
    EXPECT_EQ(Rows(Journal(),
                  QStringLiteral("select CompanyName, Address, City from analysis"
                                 " where CustomerID in ('BERGS','FOLKO') order by 1")),
        QStringList(
            { "Berglunds snabbköp|Berguvsvägen  8|Luleå", "Folk och fä HB|Åkergatan 24|Bräcke" }));
    QFile::remove(Journal());

    Import("nwind.mdb", QStringLiteral("Categories"));
    // The picture is stored as bytes; its length and first eight bytes are compared with what the
    // file holds.
    EXPECT_EQ(Rows(Journal(),
                  QStringLiteral("select CategoryName, length(Picture),"
                                 " hex(substr(Picture,1,8)) from analysis where CategoryID=1")),
        QStringList("Beverages|10746|151C2F0002000000"));
    QFile::remove(Journal());

    Import("nwind.mdb", QStringLiteral("Products"));
    // The boolean column comes out as 1 or 0.
    EXPECT_EQ(Rows(Journal(),
                  QStringLiteral("select ProductName, UnitPrice, Discontinued from "
                                 "analysis where ProductID in (5, 38) order by 1")),
        QStringList({ "Chef Anton's Gumbo Mix|21.35|1", "Côte de Blaye|263.5|0" }));
}

TEST_F(AccessImportTest, ASecondImportRefusesAndLeavesTheJournalAlone)
{
    Import("DateTestDatabase.mdb", QStringLiteral("DateTest"));
    QFile f(Journal());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The journal's bytes are kept to show that the refused import leaves them unchanged.
    const QByteArray before = f.readAll();
    f.close();
    try {
        Import("nwind.mdb", QStringLiteral("Orders"));
        FAIL() << "a second import went through";
    } catch (const EDatabaseError& e) {
        // The refusal comes as an EDatabaseError whose message says the journal already exists.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Журнал уже есть"))) << e.what();
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(DirEntries(fDir.path()), QStringList(QStringLiteral("vsk-msk.db")));
}

TEST_F(AccessImportTest, TheEmptyJournalOfAFirstStartIsReplaced)
{
    // What the program makes on its first start in a user's folder: a journal, no records.
    DemoJournal::Create(Journal(), 0);
    // The journal with no records does not block the import; it is replaced, and only the journal
    // remains.
    const TImportSummary summary = Import("DateTestDatabase.mdb", QStringLiteral("DateTest"));
    EXPECT_GT(summary.Records, 0);
    EXPECT_EQ(DirEntries(fDir.path()), QStringList(QStringLiteral("vsk-msk.db")));
    // A file that is no journal is not taken for an empty one.
    QFile::remove(Journal());
    QFile other(Journal());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a database");
    other.close();
    // Here the import must fail rather than overwrite the file.
    EXPECT_THROW(Import("DateTestDatabase.mdb", QStringLiteral("DateTest")), EDatabaseError);
}

TEST_F(AccessImportTest, ABadFileGivesAMessageAndLeavesNothing)
{
    QFile source(DataFile("nwind.mdb"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    QTemporaryDir inputs;
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(inputs.filePath(QString::fromUtf8(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    // Text, empty, cut and missing files and wrong table names must each be refused with a message
    // containing the given part. An empty table name looks for a table named analysis. Example of
    // the page cut: a 1,000,000-byte file keeps 500,000 / 2048 = 244 pages, 499,712 bytes.
    const struct {
        QString File;
        const char* Table;
        const char* Message;
    } cases[] = {
        { write("text.mdb", "OBJ_NUM;PATIENT\n1;Иванов\n"), "", "не является базой данных Access" },
        { write("empty.mdb", QByteArray()), "", "не является базой данных Access" },
        { write("odd.mdb", whole.left(whole.size() / 2 + 100)), "Orders", "повреждён или обрезан" },
        // Cut at a page boundary, the header and the table list are there and the records
        // are not.
        { write("cut.mdb", whole.left(whole.size() / 2 / 2048 * 2048)), "Orders",
            "повреждён или обрезан" },
        { inputs.filePath("missing.mdb"), "", "Не удалось открыть" },
        { DataFile("nwind.mdb"), "", "нет таблицы «analysis»" },
        { DataFile("nwind.mdb"), "Nope", "нет таблицы «Nope»" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.toStdString() + " " + c.Table);
        try {
            AccessImport::Import(c.File, fDir.path(), QString::fromUtf8(c.Table));
            ADD_FAILURE() << "imported";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << e.what();
        }
        // After every refusal the data folder stays empty.
        EXPECT_EQ(DirEntries(fDir.path()), QStringList());
    }
}

TEST_F(AccessImportTest, AKillDuringTheImportLeavesNoJournalAndTheNextTryCleansUp)
{
    // The import runs in a child process, so it can be killed while the test process lives on.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process dies as a killed one does: no handler, no unwinding.
        AccessImport::Import(DataFile("nwind.mdb"), fDir.path(), QStringLiteral("Order Details"),
            [](qint64 done, qint64) {
                // The progress callback kills the child once 1024 records are done, partway
                // through the table's 2155.
                if (done >= 1024)
                    ::raise(SIGKILL);
                return true;
            });
        ::_exit(0);
    }
    int status = 0;
    // The parent waits for the child and requires that it died by a signal.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The kill leaves only the partial file vsk-msk.db.part; no file named as the journal appears.
    EXPECT_EQ(DirEntries(fDir.path()), QStringList(QStringLiteral("vsk-msk.db.part")));

    // A new import into the same folder completes and leaves just the journal, with the partial
    // file gone.
    const TImportSummary s = Import("nwind.mdb", QStringLiteral("Order Details"));
    EXPECT_EQ(s.Records, 2155);
    EXPECT_EQ(DirEntries(fDir.path()), QStringList(QStringLiteral("vsk-msk.db")));
}

TEST_F(AccessImportTest, AStoppedImportLeavesNothing)
{
    try {
        // Returning false stops the import; if total is 830, the callback returns false once done
        // reaches 415.
        AccessImport::Import(DataFile("nwind.mdb"), fDir.path(), QStringLiteral("Orders"),
            [](qint64 done, qint64 total) { return done < total / 2; });
        FAIL() << "the import did not stop";
    } catch (const EDatabaseError& e) {
        // The stop comes as an EDatabaseError whose message reports the import as interrupted.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("прерван"))) << e.what();
    }
    EXPECT_EQ(DirEntries(fDir.path()), QStringList());
}

QString RunList(const QStringList& args)
{
    // Output and errors go to temporary files, so the command's text can be read back after it
    // returns.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The program name comes before the arguments, as in a real command line.
    const int code = RunListCommand(TCommandLine::Parse(QStringList("veskor") + args), out, err);
    auto read = [](std::FILE* f) {
        // Each file is rewound, read to its end and closed.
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
    // A failure returns the error text behind a marker, so a failed count check shows why.
    return code == 0 ? o : QStringLiteral("error: ") + e;
}

// The records of a list, without the query lines and the labels.
QStringList Records(const QString& listed)
{
    QStringList out;
    for (const QString& line : listed.split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(QLatin1String("-- ")))
            out << line;
    return out.mid(1);
}

TEST_F(AccessImportTest, TheImportedJournalListsSearchesAndFilters)
{
    Import("nwind.mdb", QStringLiteral("Orders"));
    const QString dir = fDir.path();
    // Every one of the 830 imported orders is listed.
    EXPECT_EQ(Records(RunList({ "--data-dir", dir, "--list" })).size(), 830);
    // The search finds what the table shows, across the fields.
    const QStringList bern
        = Records(RunList({ "--data-dir", dir, "--list", "--search", "Chop-suey" }));
    EXPECT_EQ(bern.size(), 8);
    // Field 1 is OrderID, 4 OrderDate, 8 Freight.
    EXPECT_EQ(
        Records(RunList({ "--data-dir", dir, "--list", "--filter", "1=10250..10259" })).size(), 10);
    // The OrderID filter above includes both ends, 10250 to 10259, which gives 10 orders. Dates
    // are given as day.month.year; two orders fall on 4 or 5 August 1994, and the first is 10248.
    const QStringList day
        = Records(RunList({ "--data-dir", dir, "--list", "--filter", "4=04.08.1994..05.08.1994" }));
    ASSERT_EQ(day.size(), 2);
    EXPECT_TRUE(day[0].startsWith(QStringLiteral("10248\tVINET\t5\t04.08.1994\t")))
        << day[0].toStdString();
    // The exact currency, kept as decimal text, still compares as a number: 1007.64 is no
    // freight between 100 and 101, though its text sorts there.
    const QStringList freight
        = Records(RunList({ "--data-dir", dir, "--list", "--filter", "8=100..101" }));
    // Only orders 10789 and 10854 have a freight from 100 to 101.
    ASSERT_EQ(freight.size(), 2);
    EXPECT_TRUE(freight[0].startsWith(QStringLiteral("10789\t"))) << freight[0].toStdString();
    EXPECT_TRUE(freight[1].startsWith(QStringLiteral("10854\t"))) << freight[1].toStdString();
}

TEST_F(AccessImportTest, TheCommandLineNamesTheFileAndTheTable)
{
    // The file and table names are kept as given, non-ASCII letters included.
    const TCommandLine c = TCommandLine::Parse(
        { "veskor", "--import-mdb", "old.mdb", "--table", "Umsätze", "--data-dir", "/tmp/x" });
    EXPECT_TRUE(c.Error.isEmpty()) << c.Error.toStdString();
    EXPECT_EQ(c.ImportMdb, QStringLiteral("old.mdb"));
    EXPECT_EQ(c.ImportTable, QStringLiteral("Umsätze"));
    EXPECT_FALSE(c.ListTables);
    EXPECT_TRUE(
        TCommandLine::Parse({ "veskor", "--import-mdb", "old.mdb", "--list-tables" }).ListTables);
    // Listing tables without a file, naming a table without a file, and naming a file together
    // with --list each give an error text.
    EXPECT_FALSE(TCommandLine::Parse({ "veskor", "--list-tables" }).Error.isEmpty());
    EXPECT_FALSE(TCommandLine::Parse({ "veskor", "--table", "x" }).Error.isEmpty());
    EXPECT_FALSE(
        TCommandLine::Parse({ "veskor", "--import-mdb", "a.mdb", "--list" }).Error.isEmpty());
}

} // namespace
