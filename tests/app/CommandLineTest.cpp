/*
 * Runs the built program (its path comes from VESKOR_PROGRAM) as a child process with given
 * arguments and checks its exit code, what lands on standard output and what on standard error,
 * and the files it leaves in a temporary data folder. RunProgram is the common path: it waits for
 * the run to end and collects both streams apart, so a test can tell the report or list from the
 * notes beside it. The pipe and FIFO test drives QProcess itself, because it must read a FIFO
 * while the program is still writing.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Result of one run; ExitCode stays -1 when the run did not end normally, and no case expects -1,
// so a hang or a crash fails every check on the code.
struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

TRun RunProgram(const QStringList& args)
{
    QProcess program;
    program.start(QStringLiteral(VESKOR_PROGRAM), args);
    TRun run;
    // A run that is still going after 60000 ms, or that crashed, returns with empty text and
    // ExitCode -1.
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.ExitCode = program.exitCode();
    // Both streams are read only after the program has ended.
    run.Out = QString::fromUtf8(program.readAllStandardOutput());
    run.Err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

// A script that calls the program tells a mistake in its own call (2) from a journal that
// could not be read or written (1).
TEST(CommandLineTest, UsageErrorsExitWithTwoAndFailuresWithOne)
{
    QTemporaryDir dir;
    // A path that is never created, so the data folder holds no journal and the run must fail with
    // 1 rather than 2.
    const QString none = dir.filePath("none");
    // Each case gives the arguments, the exit code and a piece of standard error; the empty piece
    // for --help matches any text, so only its exit code 0 is checked.
    const struct {
        QStringList Args;
        int ExitCode;
        const char* ErrorPart;
    } cases[] = {
        { { "--no-such-option" }, 2, "Неизвестный параметр: --no-such-option" },
        { { "--list", "--sort" }, 2, "После --sort нужно значение." },
        { { "--create-demo", "-3" }, 2, "Неверное значение --create-demo: -3" },
        { { "--report", "r.pdf", "--bogus" }, 2, "Неизвестный параметр: --bogus" },
        { { "--data-dir", none, "--list" }, 1, "Файл базы данных не найден" },
        { { "--data-dir", none, "--report", dir.filePath("r.pdf") }, 1, "Файл базы данных не найден" },
        { { "--help" }, 0, "" },
    };
    for (const auto& c : cases) {
        const TRun run = RunProgram(c.Args);
        const std::string call = c.Args.join(' ').toStdString();
        EXPECT_EQ(run.ExitCode, c.ExitCode) << call << ": " << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.ErrorPart))) << call << ": "
                                                                      << run.Err.toStdString();
    }
}

TEST(CommandLineTest, CreateDemoSaysWhatItMadeAndWhere)
{
    QTemporaryDir dir;
    const QString journal = QDir(dir.path()).filePath("vsk-msk.db");
    const QString empty = QDir(dir.path()).filePath("template-msk.db");
    TRun run = RunProgram({ "--data-dir", dir.path(), "--create-demo", "2000" });
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The count is grouped by thousands with a no-break space: 2000 is printed as 2, a no-break
    // space, 000.
    EXPECT_EQ(run.Out,
              QString("Создан демонстрационный журнал: 2\u00a0000 записей, %1; пустой шаблон: %2\n")
                  .arg(journal, empty));
    EXPECT_TRUE(QFileInfo::exists(journal) && QFileInfo::exists(empty));

    // Only the template is removed, so the second run finds the journal, keeps it and ignores the
    // count of 21, and makes just the template again.
    QFile::remove(empty);
    run = RunProgram({ "--data-dir", dir.path(), "--create-demo", "21" });
    EXPECT_EQ(run.Out,
              QString("Журнал уже есть, новый не создан: %1; создан пустой шаблон: %2\n")
                  .arg(journal, empty));

    QTemporaryDir other;
    // With --list in the same call, the note on what was made moves to standard error; 3 takes the
    // word form записи.
    run = RunProgram({ "--data-dir", other.path(), "--create-demo", "3", "--list" });
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.startsWith("Создан демонстрационный журнал: 3 записи, "))
        << run.Err.toStdString();
    EXPECT_TRUE(run.Out.startsWith("-- select")) << "the list alone is on standard output";
}

// A report goes into a pipe or a FIFO as it is written: `--report -` and /dev/stdout in a
// pipeline, and a FIFO another program reads. Nothing waits to read the target first (which
// hung for ever), and the FIFO stays in place. A run that hangs is killed after a minute.
TEST(CommandLineTest, ReportGoesIntoPipesAndFifos)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("report.fifo");
    // Made once in the data folder; the checks at the end of each case prove it is still a FIFO.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char* Name;
        QStringList Args;
    } cases[] = {
        // The note on what was made goes beside the report, which owns standard output.
        { "standard output", { "--create-demo", "30", "--report", "-" } },
        { "/dev/stdout", { "--report", "/dev/stdout" } },
        { "FIFO", { "--report", fifo } },
    };
    for (const auto& c : cases) {
        const bool toFifo = c.Args.last() == fifo;
        // Opened for reading with O_NONBLOCK before the program starts, so this open does not wait
        // for a writer and the program's open for writing finds a reader; in the cases that do not
        // write to the FIFO the reads just find nothing.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        QProcess program;
        program.start(
            QStringLiteral(VESKOR_PROGRAM), QStringList { "--data-dir", dir.path() } + c.Args);
        QByteArray got;
        // Reads until read returns 0 or -1: -1 is also what a non-blocking read gives while the
        // writer has nothing yet, so each call takes what is there without waiting.
        auto drain = [&] {
            char buffer[65536];
            for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
                got.append(buffer, n);
        };
        bool finished = false;
        // Polls every 20 ms for up to 60000 ms, draining the FIFO each time so a writer never
        // stalls on a full buffer while the test waits for it to end.
        for (int waited = 0; !finished && waited < 60000; waited += 20) {
            drain();
            finished = program.waitForFinished(20);
        }
        if (!finished) {
            program.kill();
            program.waitForFinished();
        }
        // One more drain after the end picks up what was written after the last poll.
        drain();
        ::close(reader);
        // In these cases the report went to the program's standard output, which QProcess
        // captured, so got is taken from there.
        if (!toFifo)
            got = program.readAllStandardOutput();
        const QString err = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(finished) << c.Name << ": the command hung";
        EXPECT_EQ(program.exitCode(), 0) << c.Name << ": " << err.toStdString();
        // A whole PDF: the start marker first and, after any trailing newline is trimmed, the end
        // marker last.
        EXPECT_TRUE(got.startsWith("%PDF-") && got.trimmed().endsWith("%%EOF"))
            << c.Name << ": " << got.left(40).toStdString();
        struct stat st;
        // lstat looks at the path itself, so a regular file or a link put in place of the FIFO is
        // caught.
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.Name << ": the FIFO was replaced";
    }
}

// The import prints its summary on standard output and the percentage on standard error;
// a second run refuses with 1 and touches nothing.
TEST(CommandLineTest, ImportMdbSaysWhatItMadeAndRefusesASecondTime)
{
    QTemporaryDir dir;
    const QString mdb = qEnvironmentVariable("VESKOR_SOURCE_DIR") + "/tests/journal/data/mdb/nwind.mdb";
    // Without --data-dir, --list-tables prints one line per table: its name, a tab and its row
    // count.
    TRun run = RunProgram({ "--import-mdb", mdb, "--list-tables" });
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains(QStringLiteral("Umsätze\t830\n"))) << run.Out.toStdString();

    run = RunProgram({ "--data-dir", dir.path(), "--import-mdb", mdb, "--table", "Orders" });
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.startsWith(QStringLiteral("Импорт из %1 (JET3), таблица «Orders»: перенесено 830 "
                                                  "записей из 830, 14 столбцов").arg(mdb)))
        << run.Out.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Импорт: 100%"))) << run.Err.toStdString();
    // Kept to prove that the refused second run does not write the journal at all.
    const QDateTime written = QFileInfo(dir.filePath("vsk-msk.db")).lastModified();

    run = RunProgram({ "--data-dir", dir.path(), "--import-mdb", mdb, "--table", "Orders" });
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Журнал уже есть"))) << run.Err.toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath("vsk-msk.db")).lastModified(), written);

    // --list-tables without --import-mdb is a mistake in the call, so 2.
    run = RunProgram({ "--list-tables" });
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("--list-tables действует только вместе с --import-mdb")));
}

} // namespace
