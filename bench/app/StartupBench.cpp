// From the program's start to its first painted main window, on a generated journal
// (VESKOR_BENCH_RECORDS, default 100,000 records): once as a whole process, and once for the
// window alone inside a running application.
#include "app/Application.h"
#include "journal/DemoJournal.h"
#include "app/MainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Only the first entry of the comma-separated list is used: "10000,100000" gives 10000, and an
// unset variable gives 100000. Text that is not a number gives 0.
int Records()
{
    const QByteArray text = qgetenv("VESKOR_BENCH_RECORDS");
    return text.isEmpty() ? 100000 : text.split(',').first().toInt();
}

const QString& JournalDir()
{
    static QTemporaryDir root;
    // The journal is generated on the first call and then reused by both benchmarks. It is called
    // before each timing loop, so the generation is never timed, and the static temporary
    // directory keeps the files until the process exits.
    static const QString dir = [] {
        const QString d = root.filePath(QStringLiteral("journal"));
        DemoJournal::EnsureFiles(d, Records());
        return d;
    }();
    return dir;
}

QString ProgramPath()
{
    return QStringLiteral(VESKOR_PROGRAM);
}

void BM_ProcessToFirstPaint(benchmark::State& state)
{
    const QString dir = JournalDir();
    for (auto _ : state) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This makes the child exit after its first paint, so its whole lifetime is the measured
        // span.
        env.insert(QStringLiteral("VESKOR_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        // The offscreen platform is used only when the caller has not chosen one, so the run needs
        // no display.
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(ProgramPath(), { QStringLiteral("--data-dir"), dir });
        // A launch that runs past 30 seconds or exits with a nonzero code ends the benchmark with
        // an error rather than recording a bad time.
        if (!program.waitForFinished(30000) || program.exitCode() != 0) {
            state.SkipWithError("the program did not paint and end");
            return;
        }
    }
    state.counters["records"] = Records();
}
BENCHMARK(BM_ProcessToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WindowToFirstPaint(benchmark::State& state)
{
    const QString dir = JournalDir();
    for (auto _ : state) {
        TMainForm window(dir);
        // The queued quit makes exec() return after the first paint. The window is then destroyed
        // at the end of each iteration, so every run starts fresh.
        TApplication::QuitAfterFirstPaint(&window);
        window.show();
        QApplication::exec();
    }
    state.counters["records"] = Records();
}
BENCHMARK(BM_WindowToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // This must be set before TApplication is constructed, because that is when the platform
    // plugin is chosen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
