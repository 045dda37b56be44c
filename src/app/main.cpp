#include "app/Application.h"
#include "journal/CommandLine.h"
#include "journal/DataFolder.h"
#include "journal/DemoJournal.h"
#include "journal/import/AccessImport.h"
#include "journal/ListCommand.h"
#include "app/MainForm.h"
#include "journal/ProgramLocale.h"
#include "app/ReportCommand.h"
#include "formula/FormulaEngine.h"
#include "grid/model/GridTrace.h"
#include "messages/Trace.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <cstdio>

namespace {

QStringList Arguments(int argc, char* argv[])
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

// A journal kept elsewhere than in a file of the data folder: a server or an ODBC source
// (the default one only when it is configured, as it falls back to the file otherwise).
bool IsSharedSource(const QString& connection)
{
    const QString cs = connection.trimmed();
    auto starts = [&](const char* p) { return cs.startsWith(QLatin1String(p), Qt::CaseInsensitive); };
    if (cs.isEmpty())
        return false;
    if (cs.compare(TDbConnection::DefaultConnectionString(), Qt::CaseInsensitive) == 0)
        return OdbcDataSourceExists(cs.mid(4));
    return starts("postgresql://") || starts("postgres://") || starts("DSN=")
        || cs.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
        || cs.contains(QLatin1String("dbname="), Qt::CaseInsensitive);
}

void NameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("veskor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ormelin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VESKOR_VERSION));
}

int RunWindow(int argc, char* argv[], TCommandLine options)
{
    TApplication app(argc, argv);
    NameApplication();
    // Lets a Wayland desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.ormelin.veskor"));
    app.InstallTranslations();
    const TDataFolder folder = ChooseDataFolder(CurrentDataFolderFacts(options.DataDir));
    options.DataDir = folder.Path;
    // A journal on a server needs no file; otherwise the window opens on an empty journal
    // rather than on an error, and the archive finds its template.
    if (options.Database.isEmpty())
        if (const QString why = PrepareDataFolder(folder); !why.isEmpty())
            TraceText(why);
    TMainForm window(options.DataDir, options.Database);
    if (qEnvironmentVariableIsSet("VESKOR_QUIT_AFTER_FIRST_PAINT"))
        TApplication::QuitAfterFirstPaint(&window);
    window.show();
    return app.exec();
}

// Builds the journal from an Access database, or lists the database's tables. The summary
// goes to standard output; the percentage done goes to standard error, rewritten in place.
int RunImportCommand(const TCommandLine& options)
{
    int shown = -1;
    try {
        if (options.ListTables) {
            std::fputs(AccessImport::TablesText(*options.ImportMdb).toUtf8().constData(), stdout);
            return 0;
        }
        const auto progress = [&](qint64 done, qint64 total) {
            const int percent = total > 0 ? int(done * 100 / total) : 100;
            if (percent != shown) {
                shown = percent;
                std::fprintf(stderr, "\rИмпорт: %d%%", percent);
                std::fflush(stderr);
            }
            return true;
        };
        const TImportSummary summary = AccessImport::Import(
            *options.ImportMdb, options.DataDir, options.ImportTable, progress);
        if (shown >= 0)
            std::fputc('\n', stderr);
        std::printf("%s\n", summary.Text().toUtf8().constData());
        return 0;
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "%s%s\n", shown >= 0 ? "\n" : "", e.Message().toUtf8().constData());
        return 1;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    ChooseProgramLocale();
    // The formula separators follow the locale the program has just chosen.
    InitFormulaEngine(QLocale());
    if (TCommandLine::AsksForReport(Arguments(argc, argv)))
        return RunReportProgram(argc, argv);
    TCommandLine options = TCommandLine::Parse(Arguments(argc, argv));
    if (!options.Error.isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", options.Error.toUtf8().constData(),
            TCommandLine::Usage().toUtf8().constData());
        return 2;
    }
    if (options.Help) {
        std::fputs(TCommandLine::Usage().toUtf8().constData(), stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("veskor %s\n", VESKOR_VERSION);
        return 0;
    }
    if (!options.LogFile.isEmpty() && !OpenTraceLog(options.LogFile))
        std::fprintf(stderr, "cannot open the log file %s\n", options.LogFile.toUtf8().constData());
    // What the grids report goes to the program's log with everything else.
    SetGridTraceSink(
        [](const QString& text, int level) { TraceText(text, level); }, TRACE_THRESHOLD);

    if (!options.CreateDemo && !options.List && !options.ImportMdb)
        return RunWindow(argc, argv, options);

    QCoreApplication app(argc, argv);
    NameApplication();
    if (options.DataDir.isEmpty())
        options.DataDir = ChooseDataFolder(CurrentDataFolderFacts()).Path;
    if (options.ImportMdb)
        return RunImportCommand(options);
    if (options.CreateDemo) {
        try {
            QString text;
            if (IsSharedSource(options.Database)) {
                TDbConnection db(options.DataDir);
                db.SetConnectionString(options.Database);
                DemoJournal::CreateOnServer(db, *options.CreateDemo);
                text = DemoJournal::ServerMadeText(*options.CreateDemo);
            } else {
                const auto made = DemoJournal::EnsureFiles(options.DataDir, *options.CreateDemo);
                text = DemoJournal::MadeFilesText(made, options.DataDir, *options.CreateDemo);
            }
            // The list that follows owns standard output, so the note goes beside it.
            std::fprintf(options.List ? stderr : stdout, "%s\n", text.toUtf8().constData());
        } catch (const EDatabaseError& e) {
            std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
            return 1;
        }
        if (!options.List)
            return 0;
    }
    return RunListCommand(options, stdout, stderr);
}
