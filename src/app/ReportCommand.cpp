#include "app/ReportCommand.h"

#include "journal/CommandLine.h"
#include "journal/DemoJournal.h"
#include "journal/Journal.h"
#include "journal/JournalArchive.h"
#include "journal/ListCommand.h"
#include "platform/db/DbError.h"
#include "report/JournalReport.h"
#include "report/QuerySnapshot.h"
#include "report/ReportPrinter.h"
#include "report/ReportSource.h"
#include "report/ReportTarget.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <unistd.h>

namespace {

// The name that stands for standard output, as in most programs that write files.
QString StandardOutputName() { return QStringLiteral("-"); }

void Fail(std::FILE* err, const QString& message)
{
    std::fprintf(err, "%s\n", message.toUtf8().constData());
}

// The files of the data folder a report must never replace: the journal, the template, every
// archive, and the files SQLite keeps beside each of them.
QStringList JournalFiles(TJournal& journal)
{
    const QDir dir(journal.Connection().DataDir());
    QStringList databases { journal.Connection().FilePath(),
                            dir.absoluteFilePath(TDbConnection::JournalFileName()),
                            dir.absoluteFilePath(TJournalArchive::TemplateFileName()) };
    for (const QString& name : dir.entryList({ QStringLiteral("vsk*") }, QDir::Files)) {
        const QDateTime moment = QDateTime::fromString(name.mid(3, 6), QStringLiteral("MMyyyy"));
        if (moment.isValid() && TJournalArchive::ArchiveFileName(moment) == name)
            databases << dir.absoluteFilePath(name);
    }
    QStringList files;
    for (const QString& db : databases)
        if (!db.isEmpty())
            files << db << DatabaseCompanionFiles(db);
    return files;
}

} // namespace

int RunReportCommand(const TCommandLine& options, std::FILE* err)
{
    if ((options.ReportPdf && options.ReportPdf->isEmpty())
        || (options.ReportEmf && options.ReportEmf->isEmpty())) {
        Fail(err, QStringLiteral("Не задано имя файла отчёта."));
        return 1;
    }
    try {
        TJournal journal(options.DataDir);
        OpenJournalForOptions(options, journal);
        TDbQuery& query = journal.Query();
        auto source = TakeReportSource(query, DefaultViewColumns(query));

        // Without a window there is no printer to ask: the pages are A4.
        TReportPrinter printer(TPrinterGeometry::A4());
        printer.SetProtectedFiles(JournalFiles(journal));
        TJournalReport report(std::move(source));
        report.DoReport(printer);

        // Every name is checked before the first file is written, so a refused page leaves
        // no PDF or earlier pages behind either.
        QString error;
        const bool toOutput = options.ReportPdf && *options.ReportPdf == StandardOutputName();
        if (toOutput && ::isatty(STDOUT_FILENO)) {
            Fail(err,
                QStringLiteral("Отчёт не записан: стандартный вывод — терминал. "
                               "Направьте его в файл или в другую программу."));
            return 1;
        }
        if ((options.ReportPdf && !toOutput && !printer.MayWrite(*options.ReportPdf, &error))
            || (options.ReportEmf && !printer.MayWritePages(*options.ReportEmf, &error))) {
            Fail(err, error);
            return 1;
        }
        if (toOutput) {
            QFile output;
            QString why;
            if (!output.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
                why = output.errorString();
            else if ((why = printer.WritePdf(output)).isEmpty() && !output.flush())
                why = output.errorString();
            if (!why.isEmpty()) {
                Fail(err,
                    QStringLiteral("Не удалось записать отчёт в стандартный вывод: %1").arg(why));
                return 1;
            }
        } else if (options.ReportPdf && !printer.SaveToPdf(*options.ReportPdf, &error)) {
            Fail(err, error);
            return 1;
        }
        if (options.ReportEmf && !printer.SaveToFile(*options.ReportEmf, &error)) {
            Fail(err, error);
            return 1;
        }
        // Told, not failed: the pages hold the columns that fitted.
        if (!report.LeftOutColumns().isEmpty())
            std::fprintf(err, "%s\n",
                TJournalReport::LeftOutText(report.LeftOutColumns()).toUtf8().constData());
        return 0;
    } catch (const EDatabaseError& e) {
        Fail(err, e.Message());
        return 1;
    }
}

int RunReportProgram(int argc, char* argv[])
{
    // A report never opens a window, so it must not need a display either.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veskor"));
    const TCommandLine options = TCommandLine::Parse(QCoreApplication::arguments());
    if (!options.Error.isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", options.Error.toUtf8().constData(),
                     TCommandLine::Usage().toUtf8().constData());
        return 2;
    }
    if (options.CreateDemo) {
        try {
            const auto made = DemoJournal::EnsureFiles(options.DataDir, *options.CreateDemo);
            // A report written to standard output owns it, so the note goes beside it.
            const bool toOutput = options.ReportPdf && *options.ReportPdf == StandardOutputName();
            std::fprintf(toOutput ? stderr : stdout, "%s\n",
                DemoJournal::MadeFilesText(made, options.DataDir, *options.CreateDemo)
                    .toUtf8()
                    .constData());
        } catch (const EDatabaseError& e) {
            Fail(stderr, e.Message());
            return 1;
        }
    }
    return RunReportCommand(options, stderr);
}
