// Filling a label control with 100,000 addresses and reading them all back
// in order, as printing them does. The labels' texts live in a file: memory
// stays flat (peak_MiB reports how far the process's peak resident memory
// rose).

#include "labelctl/control/piecedatafile.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace vulbl;

namespace {

constexpr int LabelCount = 100000;

double peakMiB()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QString label(int i)
{
    return QStringLiteral("thedata^Household %1\r\n%1 Oak Street\r\nDayton, OH   45402").arg(i);
}

void addLabels(benchmark::State& state)
{
    const double before = peakMiB();
    for (auto _ : state) {
        PieceDataFile file;
        for (int i = 1; i <= LabelCount; ++i)
            file.AddPiece(label(i), QStringLiteral("45402"));
        benchmark::DoNotOptimize(file.PieceCount());
    }
    state.SetItemsProcessed(state.iterations() * LabelCount);
    state.counters["peak_MiB"] = peakMiB() - before;
}
BENCHMARK(addLabels)->Unit(benchmark::kMillisecond);

void readLabelsForward(benchmark::State& state)
{
    PieceDataFile file;
    for (int i = 1; i <= LabelCount; ++i)
        file.AddPiece(label(i), QStringLiteral("45402"));
    const double before = peakMiB();
    QString substitution, barCode, route;
    for (auto _ : state) {
        for (int i = 1; i <= LabelCount; ++i)
            benchmark::DoNotOptimize(file.ReadPieceData(i, substitution, barCode, route));
    }
    state.SetItemsProcessed(state.iterations() * LabelCount);
    state.counters["peak_MiB"] = peakMiB() - before;
}
BENCHMARK(readLabelsForward)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
