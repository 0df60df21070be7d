// 10,000 lookups of random stocks in the shipped catalogue, as the control
// makes them when it loads a stock (the catalogue's path, then the stock's
// geometry) and as printing asks a stock's category. Goal: 50 ms in all.

#include "labelctl/records/vusheetcls.h"
#include "labelctl/stock/cfglib.h"
#include "labelctl/support/misc.h"
#include "platform/shellfolders/shellfolders.h"

#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace vulbl;

namespace {

constexpr int LookupCount = 10000;

const QStringList& stocks()
{
    static const QStringList names = {
        QStringLiteral("5160 - Address"),     QStringLiteral("8160 - Address"),
        QStringLiteral("5264 - Shipping"),    QStringLiteral("5163 - Shipping"),
        QStringLiteral("5167 - Return Address"), QStringLiteral("5395 - Name Badge"),
        QStringLiteral("8387 - Post Card"),   QStringLiteral("8315 - Note Card"),
        QStringLiteral("Size 10 - Envelope"), QStringLiteral("Monarch - Envelope"),
        QStringLiteral("DL - Envelope"),      QStringLiteral("Custom Envelope"),
        QStringLiteral("4013 - Continuous Address"), QStringLiteral("Not In The Catalogue"),
    };
    return names;
}

// The shipped catalogue where the library looks, and an empty data folder.
struct Catalogue
{
    Catalogue()
    {
        pendrel::setShellFolderPath(pendrel::CSIDL_SYSTEMX86,
                                    QStringLiteral(PENDREL_STOCK_SOURCE));
        pendrel::setShellFolderPath(pendrel::CSIDL_APPDATA, data.path());
    }
    QTemporaryDir data;
};

void stockLayoutLookups(benchmark::State& state)
{
    Catalogue catalogue;
    std::mt19937 random(28);
    std::uniform_int_distribution<qsizetype> pick(0, stocks().size() - 1);
    vuSheetCls sheet;
    for (auto _ : state) {
        for (int i = 0; i < LookupCount; ++i) {
            sheet.setPieceName(stocks().at(pick(random)));
            cfg__GetPieceLayout(GetCatalogPath(), sheet);
            benchmark::DoNotOptimize(sheet.NumAcross());
        }
    }
    state.SetItemsProcessed(state.iterations() * LookupCount);
}
BENCHMARK(stockLayoutLookups)->Unit(benchmark::kMillisecond);

void stockCategoryLookups(benchmark::State& state)
{
    Catalogue catalogue;
    std::mt19937 random(28);
    std::uniform_int_distribution<qsizetype> pick(0, stocks().size() - 1);
    for (auto _ : state) {
        for (int i = 0; i < LookupCount; ++i)
            benchmark::DoNotOptimize(GetPieceCatalogField(stocks().at(pick(random))));
    }
    state.SetItemsProcessed(state.iterations() * LookupCount);
}
BENCHMARK(stockCategoryLookups)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
