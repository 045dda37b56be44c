// Formulas on a grid: building a sheet of 100,000 formula cells of the shape a
// laboratory table has (each row's results computed from its measurements)
// with its first calculation, and one change at the head of a 100,000-deep
// chain, recalculating every cell behind it.

#include "BenchGridWindow.h"

#include "formula/FormulaEngine.h"
#include "grid/GridObject.h"

#include <benchmark/benchmark.h>

#include <QLocale>

#include <memory>
#include <vector>

namespace {

constexpr qint32 kRows = 10000;
constexpr qint32 kDepth = 100000;

// Three measurements and ten results a row.
const char* const kRowFormulas[] = { "=A%1*2", "=B%1+A%1", "=SUM(A%1:C%1)", "=AVERAGE(A%1:C%1)",
    "=D%1-$A$1", "=IF(A%1>B%1,A%1,B%1)", "=ROUND(E%1/3,2)", "=MAX(A%1:F%1)", "=MIN(A%1:F%1)",
    "=E%1*F%1" };

// Letters of a column: 1 is A, 27 is AA.
QString ColumnName(qint32 Col)
{
    QString Name;
    for (; Col > 0; Col = (Col - 1) / 26)
        Name.prepend(QChar(u'A' + (Col - 1) % 26));
    return Name;
}

struct TSheet {
    TBenchWindow Window;
    TGridObject Grid { &Window };
    TSheet(qint32 Cols, qint32 Rows)
    {
        InitFormulaEngine(QLocale(QLocale::English, QLocale::UnitedStates));
        Grid.SetUndoEnabled(false);
        Grid.SetColCount(Cols + 1);
        Grid.SetRowCount(Rows + 1);
    }
};

// Writes the texts row by row into a new sheet of Cols x Rows with
// calculation off, then switches it on; the texts are typed before the clock
// starts, as composing them is the benchmark's work, not the grid's. Expected,
// when given, is what the last cell must show.
void BuildAndCalculate(benchmark::State& State, qint32 Cols, qint32 Rows,
    const std::vector<QString>& Texts, const QString* Expected = nullptr)
{
    for (auto _ : State) {
        State.PauseTiming();
        auto Sheet = std::make_unique<TSheet>(Cols, Rows);
        TGridObject& G = Sheet->Grid;
        State.ResumeTiming();
        G.SetEnableCalculation(false);
        auto Text = Texts.cbegin();
        for (qint32 R = 1; R <= Rows; ++R)
            for (qint32 C = 1; C <= Cols; ++C)
                G.SetCellValue(C, R, *Text++);
        G.SetEnableCalculation(true);
        const QString Last = G.GetCellText(Cols, Rows, TCellStates());
        benchmark::DoNotOptimize(Last);
        if (Expected && Last != *Expected)
            State.SkipWithError("the last cell is wrong");
        State.PauseTiming();
        Sheet.reset();
        State.ResumeTiming();
    }
}

void BM_BuildAndCalculateSheet(benchmark::State& State)
{
    std::vector<QString> Texts;
    Texts.reserve(size_t(kRows) * 13);
    for (qint32 R = 1; R <= kRows; ++R) {
        const QString Row = QString::number(R);
        for (qint32 C = 1; C <= 3; ++C)
            Texts.push_back(QString::number(R % 97 + C));
        for (const char* Formula : kRowFormulas)
            Texts.push_back(QString::fromLatin1(Formula).arg(Row));
    }
    BuildAndCalculate(State, 13, kRows, Texts);
}
BENCHMARK(BM_BuildAndCalculateSheet)->Unit(benchmark::kMillisecond);

// A wide sheet: 100 rows of 1,000 cells, each cell adding one to its left
// neighbour, so that every row is a chain across the columns.
void BM_BuildAndCalculateWideSheet(benchmark::State& State)
{
    constexpr qint32 Rows = 100;
    constexpr qint32 Cols = 1000;
    std::vector<QString> Texts;
    Texts.reserve(size_t(Rows) * Cols);
    for (qint32 R = 1; R <= Rows; ++R) {
        Texts.push_back(QString::number(R));
        for (qint32 C = 2; C <= Cols; ++C)
            Texts.push_back(QStringLiteral("=%1%2+1").arg(ColumnName(C - 1)).arg(R));
    }
    const QString Expected = QString::number(Rows + Cols - 1);
    BuildAndCalculate(State, Cols, Rows, Texts, &Expected);
}
BENCHMARK(BM_BuildAndCalculateWideSheet)->Unit(benchmark::kMillisecond);

void BM_BuildAndCalculateChain(benchmark::State& State)
{
    for (auto _ : State) {
        State.PauseTiming();
        auto Sheet = std::make_unique<TSheet>(1, kDepth);
        TGridObject& G = Sheet->Grid;
        State.ResumeTiming();
        G.SetEnableCalculation(false);
        G.SetCellValue(1, 1, QStringLiteral("1"));
        for (qint32 R = 2; R <= kDepth; ++R)
            G.SetCellValue(1, R, QStringLiteral("=A%1+1").arg(R - 1));
        G.SetEnableCalculation(true);
        benchmark::DoNotOptimize(G.GetCellText(1, kDepth, TCellStates()));
        State.PauseTiming();
        Sheet.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_BuildAndCalculateChain)->Unit(benchmark::kMillisecond);

void BM_ChangeChainHead(benchmark::State& State)
{
    TSheet Sheet(1, kDepth);
    TGridObject& G = Sheet.Grid;
    G.SetEnableCalculation(false);
    G.SetCellValue(1, 1, QStringLiteral("1"));
    for (qint32 R = 2; R <= kDepth; ++R)
        G.SetCellValue(1, R, QStringLiteral("=A%1+1").arg(R - 1));
    G.SetEnableCalculation(true);
    qint32 Head = 1;
    for (auto _ : State) {
        G.SetCellValue(1, 1, QString::number(++Head));
        if (G.GetCellText(1, kDepth, TCellStates()) != QString::number(Head + kDepth - 1))
            State.SkipWithError("the chain's tail is stale");
    }
}
BENCHMARK(BM_ChangeChainHead)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
