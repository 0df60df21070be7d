// 30-up address labels printed with PrintRange on a print queue: 1000 pages
// of 30,000 pieces drawn by our PDF writer and handed to a queue of a CUPS
// scheduler started for the benchmark, which keeps the job as it received
// it (the queue takes jobs but prints none).
//
// Goal: pages_per_s at least 600 by wall clock, from the first page until
// the queue has taken the document. peak_MiB reports how far the process's
// peak resident memory rose and job_KiB the size of the document the queue
// received; its page count is checked with pdfinfo after the timing.

#include "labeljob.h"
#include "platform/printer/cupsprinter.h"
#include "platform/printer/printer.h"
#include "tests/support/privatescheduler.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

const QString kQueue = QStringLiteral("LaserJet");

// The pages of a PDF file, as pdfinfo counts them; -1 when it cannot tell.
int pdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(60000))
        return -1;
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

double peakMiB()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void printThousandPagesOnAQueue(benchmark::State& state)
{
    const int pages = int(state.range(0));
    pendrel::test::PrivateScheduler scheduler;
    if (!scheduler.failure().isEmpty() || !scheduler.addQueue(kQueue, QStringLiteral("laserjet.ppd"))) {
        state.SkipWithError(scheduler.failure().toStdString().c_str());
        return;
    }
    pendrel::installPrinters({std::make_shared<pendrel::CupsPrinter>(kQueue)});
    auto label = bench::thirtyUpLabels(pages * 30);
    const double before = peakMiB();
    for (auto _ : state)
        label->PrintRange(1, 0);
    state.SetItemsProcessed(state.iterations() * pages);
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = peakMiB() - before;
    const QString document = scheduler.lastDocument(kQueue);
    state.counters["job_KiB"] = double(QFileInfo(document).size()) / 1024.0;
    if (const int printed = pdfPages(document); printed != pages)
        state.SkipWithError(QStringLiteral("pdfinfo counts %1 pages in the queue's job")
                                .arg(printed)
                                .toStdString()
                                .c_str());
    label.reset();
    pendrel::installPrinters({});
}
BENCHMARK(printThousandPagesOnAQueue)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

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
