/*
 * Reads the program's arguments into a TCommandLine and supplies the usage text. TakesValue names
 * the options that consume the next argument. Parse and AsksForReport both rely on it, so they
 * skip option values the same way. Parse stops at the first bad argument with Error set. After all
 * arguments are read, it checks which options may be combined and fills in the data folder.
 */
#include "journal/CommandLine.h"

#include "journal/DataFolder.h"

#include <QCoreApplication>
#include <QDir>

QString TCommandLine::Usage()
{
    // The usage text is returned as written, one block listing each command form and option.
    return QStringLiteral(
        "Журнал регистрации результатов токсикологической лаборатории\n"
        "\n"
        "veskor [--data-dir DIR] [--database CONN] [--log FILE]\n"
        "    открыть журнал в окне программы\n"
        "veskor [--data-dir DIR] [--database CONN] --list [--search TEXT] [--filter ROW=VALUE]...\n"
        "       [--sort INDEX] [--reverse] [--title-sort FIELD] [--full]\n"
        "    вывести записи журнала (UTF-8, поля через табуляцию)\n"
        "veskor [--data-dir DIR] [--database CONN] [параметры запроса, как у --list]\n"
        "       [--report FILE.pdf] [--report-emf PREFIX]\n"
        "    напечатать отчёт по записям запроса в PDF или в файлы EMF по страницам\n"
        "    (PREFIX01.emf, PREFIX02.emf, ...)\n"
        "veskor [--data-dir DIR] --create-demo N\n"
        "    создать демонстрационный журнал из N записей и пустой шаблон, если их нет\n"
        "veskor [--data-dir DIR] --import-mdb FILE.mdb [--table NAME]\n"
        "    создать журнал из таблицы analysis (или NAME) базы Access (.mdb, .accdb);\n"
        "    подписи полей берутся из её таблицы alias, если она есть\n"
        "veskor --import-mdb FILE.mdb --list-tables\n"
        "    вывести таблицы базы Access и число записей в каждой\n"
        "\n"
        "  --data-dir DIR      папка файлов данных (по умолчанию папка программы, если в неё\n"
        "                      можно писать, иначе ~/.local/share/veskor)\n"
        "  --database CONN     файл SQLite, строка подключения ODBC (DSN=... или DRIVER=...)\n"
        "                      или PostgreSQL (postgresql://... или host=... dbname=...)\n"
        "  --search TEXT       текст поля поиска\n"
        "  --filter ROW=VALUE  условие в строке ROW фильтра (например 3=100..200)\n"
        "  --sort INDEX        пункт списка сортировки (0-4)\n"
        "  --reverse           «в обратном порядке»\n"
        "  --title-sort FIELD  щелчок по заголовку столбца FIELD\n"
        "  --full              «Полная таблица»\n"
        "  --report FILE.pdf   записать отчёт в файл PDF (страницы A4); - — в стандартный вывод\n"
        "  --report-emf PREFIX записать каждую страницу отчёта в файл EMF\n"
        "  --import-mdb FILE   база Access, из которой создаётся журнал в папке данных;\n"
        "                      уже существующий журнал не заменяется\n"
        "  --table NAME        таблица записей в базе Access (по умолчанию analysis)\n"
        "  --list-tables       вывести таблицы базы Access вместо импорта\n"
        "  --log FILE          писать диагностику в FILE\n");
}

bool TCommandLine::TakesValue(const QString& a)
{
    return a == u"--data-dir" || a == u"--database" || a == u"--log" || a == u"--search"
        || a == u"--filter" || a == u"--sort" || a == u"--title-sort" || a == u"--create-demo"
        || a == u"--report" || a == u"--report-emf" || a == u"--import-mdb" || a == u"--table";
}

bool TCommandLine::AsksForReport(const QStringList& arguments)
{
    // Index 0 is the program itself.
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"--report" || arguments[i] == u"--report-emf")
            return true;
        // A value is skipped unread, so in "--search --report" the word --report is search text
        // and no report is asked for.
        if (TakesValue(arguments[i]))
            ++i;
    }
    return false;
}

TCommandLine TCommandLine::Parse(const QStringList& arguments)
{
    TCommandLine c;
    // The returned copy carries the fields parsed so far besides Error.
    auto fail = [&](const QString& message) {
        c.Error = message;
        return c;
    };
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Moves i past the value it takes; fails when the option is the last argument.
        auto value = [&](QString* out) {
            if (i + 1 >= arguments.size())
                return false;
            *out = arguments[++i];
            return true;
        };
        QString v;
        // Flags may repeat harmlessly; a repeated value option overwrites its earlier value,
        // except --filter, which adds one more condition.
        if (a == u"--help" || a == u"-h") {
            c.Help = true;
        } else if (a == u"--version") {
            c.Version = true;
        } else if (a == u"--list") {
            c.List = true;
        } else if (a == u"--reverse") {
            c.Reverse = true;
        } else if (a == u"--full") {
            c.Full = true;
        } else if (a == u"--list-tables") {
            c.ListTables = true;
        } else if (TakesValue(a)) {
            if (!value(&v))
                return fail(QStringLiteral("После %1 нужно значение.").arg(a));
            bool ok = true;
            if (a == u"--data-dir")
                c.DataDir = QDir(v).absolutePath();
            else if (a == u"--database")
                c.Database = v;
            else if (a == u"--log")
                c.LogFile = v;
            else if (a == u"--search")
                c.Search = v;
            else if (a == u"--title-sort")
                c.TitleSort = v;
            else if (a == u"--report")
                c.ReportPdf = v;
            else if (a == u"--report-emf")
                c.ReportEmf = v;
            else if (a == u"--import-mdb")
                c.ImportMdb = v;
            else if (a == u"--table")
                c.ImportTable = v;
            else if (a == u"--sort")
                c.Sort = v.toInt(&ok);
            else if (a == u"--create-demo") {
                // A value that is not a number makes toInt report failure, and a negative count is
                // rejected too.
                c.CreateDemo = v.toInt(&ok);
                ok = ok && *c.CreateDemo >= 0;
            } else {
                // "3=100..200" gives eq 1, row 3 and value "100..200"; the value is everything
                // after the first '=', so it may hold further '=' signs or be empty.
                const int eq = v.indexOf(u'=');
                const int row = eq > 0 ? v.left(eq).toInt(&ok) : 0;
                // "=5" (no row) and "0=x" (row below 1) are both rejected.
                ok = ok && eq > 0 && row >= 1;
                if (ok)
                    c.Filters.emplace_back(row, v.mid(eq + 1));
            }
            if (!ok)
                return fail(QStringLiteral("Неверное значение %1: %2").arg(a, v));
        } else {
            // Any argument that is not a known option, a bare word included, ends the parse.
            return fail(QStringLiteral("Неизвестный параметр: %1").arg(a));
        }
    }
    // Both options are only meaningful for an Access import, so without --import-mdb they are an
    // error.
    if ((c.ListTables || !c.ImportTable.isEmpty()) && !c.ImportMdb)
        return fail(QStringLiteral("%1 действует только вместе с --import-mdb.")
                        .arg(c.ListTables ? QStringLiteral("--list-tables") : QStringLiteral("--table")));
    // A --create-demo of 0 still counts as given, since only whether the option is set is checked.
    if (c.ImportMdb && (c.List || c.CreateDemo || c.Report()))
        return fail(QStringLiteral("--import-mdb не сочетается с --list, --create-demo и отчётом."));
    // Without an application object yet, the caller fills the folder in once it has one.
    if (c.DataDir.isEmpty() && QCoreApplication::instance())
        c.DataDir = ChooseDataFolder(CurrentDataFolderFacts()).Path;
    return c;
}
