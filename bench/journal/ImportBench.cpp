// Importing every table of the Access test files against the format library's own
// mdb-export writing the same tables as text, side by side: the reading is the same library,
// so the difference is what writing a journal costs over writing text. Both run as programs,
// one per table, the way a user runs them; the import is also timed inside one process.
#include "journal/import/AccessImport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct TTable {
    const char* File;
    const char* Table;
};

const TTable kTables[] = {
    { "nwind.mdb", "Order Details" },
    { "nwind.mdb", "Orders" },
    { "nwind.mdb", "Products" },
    { "nwind.mdb", "Shippers" },
    { "nwind.mdb", "Categories" },
    { "nwind.mdb", "Customers" },
    { "nwind.mdb", "Employees" },
    { "nwind.mdb", "Suppliers" },
    { "nwind.mdb", "Umsätze" },
    { "DateTestDatabase.mdb", "DateTest" },
    { "ASampleDatabase.accdb", "Asset Items" },
};

QString DataFile(const char* name)
{
    return QStringLiteral(VESKOR_MDB_DATA "/") + QString::fromUtf8(name);
}

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BM_MdbExportEveryTable(benchmark::State& state)
{
    const QString exporter = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (exporter.isEmpty()) {
        state.SkipWithError("mdb-export is not installed (Debian package mdbtools)");
        return;
    }
    for (auto _ : state)
        for (const TTable& t : kTables)
            if (!Run(exporter, { DataFile(t.File), QString::fromUtf8(t.Table) }))
                state.SkipWithError("mdb-export failed");
}
BENCHMARK(BM_MdbExportEveryTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportEveryTableProgram(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString journal = QDir(dir.path()).filePath(QStringLiteral("vsk-msk.db"));
    for (auto _ : state)
        for (const TTable& t : kTables) {
            if (!Run(QStringLiteral(VESKOR_PROGRAM),
                    { QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--import-mdb"),
                        DataFile(t.File), QStringLiteral("--table"), QString::fromUtf8(t.Table) }))
                state.SkipWithError("the import failed");
            QFile::remove(journal);
        }
}
BENCHMARK(BM_ImportEveryTableProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportEveryTableInProcess(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString journal = QDir(dir.path()).filePath(QStringLiteral("vsk-msk.db"));
    for (auto _ : state)
        for (const TTable& t : kTables) {
            AccessImport::Import(DataFile(t.File), dir.path(), QString::fromUtf8(t.Table));
            QFile::remove(journal);
        }
}
BENCHMARK(BM_ImportEveryTableInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
