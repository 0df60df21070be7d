// Redrawing a 30-up sheet view with 30 pieces, offscreen: each piece's
// address and bar code rendered through the template into the viewport.

#include "labeljob.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

namespace {

void redrawSheetView(benchmark::State& state)
{
    pendrel::installPrinters({std::make_shared<pendrel::PdfPrinter>()});
    auto label = bench::thirtyUpLabels(30);
    label->show();
    label->McAppearance->setCurrentIndex(1);
    emit label->McAppearance->activated(1);
    label->setCurrentPiece(1);
    for (auto _ : state)
        label->RedrawViews();
    label.reset();
    pendrel::installPrinters({});
}
BENCHMARK(redrawSheetView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
