// 30-up address labels printed with PrintRange to a PDF: 1000 pages of
// 30,000 pieces, each with a three-line address and a POSTNET bar code.
// pages_per_s is by wall clock; peak_MiB reports how far the process's peak
// resident memory rose and pdf_KiB the size of the file; the page count is
// checked with pdfinfo after the timing.
//
// The same job printed on a print queue: drawn by our PDF writer and handed
// to a queue of a CUPS scheduler started for the benchmark, which keeps the
// job as it received it (the queue takes jobs but prints none). Goal:
// pages_per_s at least 600 by wall clock, from the first page until the
// queue has taken the document, and at least 0.8 times pages_per_s of the
// same job to PDF; pdf_KiB is then the size of the document the queue
// received.

#include "labeljob.h"
#include "platform/printer/cupsprinter.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "tests/support/privatescheduler.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

#include <sys/resource.h>

namespace {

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

// Prints the pieces of one job on the current printer and reports on the
// document `file` that it made.
void printPieces(benchmark::State& state, const std::function<QString()>& file)
{
    const int pages = int(state.range(0));
    auto label = bench::thirtyUpLabels(pages * 30);
    const double before = peakMiB();
    for (auto _ : state)
        label->PrintRange(1, 0);
    state.SetItemsProcessed(state.iterations() * pages);
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = peakMiB() - before;
    const QString document = file();
    state.counters["pdf_KiB"] = double(QFileInfo(document).size()) / 1024.0;
    if (const int printed = pdfPages(document); printed != pages)
        state.SkipWithError(QStringLiteral("pdfinfo counts %1 pages").arg(printed).toStdString().c_str());
    label.reset();
    pendrel::installPrinters({});
}

void printThousandPages(benchmark::State& state)
{
    QTemporaryDir dir;
    auto pdf = std::make_shared<pendrel::PdfPrinter>();
    const QString file = dir.filePath(QStringLiteral("labels.pdf"));
    pdf->setOutputFile(file);
    pendrel::installPrinters({pdf});
    printPieces(state, [&file] { return file; });
}
BENCHMARK(printThousandPages)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void printThousandPagesOnAQueue(benchmark::State& state)
{
    pendrel::test::SchedulerQueue queue;
    if (!queue.failure().isEmpty()) {
        state.SkipWithError(queue.failure().toStdString().c_str());
        return;
    }
    pendrel::installPrinters({queue.device()});
    printPieces(state, [&queue] { return queue.scheduler().lastDocument(queue.name()); });
}
BENCHMARK(printThousandPagesOnAQueue)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The same 30-up labels with and without a picture beside each address (a
// photograph of 640 x 480 pixels): pages_per_s by wall clock and
// bytes_per_page of the file. A picture used on every label is stored once,
// so a file with it is bigger by about one copy of it, whatever the pages.
void printLabelsWithAndWithoutAPicture(benchmark::State& state)
{
    const int pages = int(state.range(0));
    const bool pictured = state.range(1) != 0;
    QImage photograph;
    if (pictured) {
        photograph = QImage(640, 480, QImage::Format_RGB32);
        QRandomGenerator noise(11);
        for (int y = 0; y < photograph.height(); ++y)
            for (int x = 0; x < photograph.width(); ++x)
                photograph.setPixel(x, y, qRgb(x * 255 / 640, y * 255 / 480,
                                               int(noise.bounded(256))));
    }
    QTemporaryDir dir;
    auto pdf = std::make_shared<pendrel::PdfPrinter>();
    const QString file = dir.filePath(QStringLiteral("labels.pdf"));
    pdf->setOutputFile(file);
    pendrel::installPrinters({pdf});
    auto label = bench::thirtyUpLabels(pages * 30, photograph);
    for (auto _ : state)
        label->PrintRange(1, 0);
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes_per_page"] = double(QFileInfo(file).size()) / pages;
    if (const int printed = pdfPages(file); printed != pages)
        state.SkipWithError(QStringLiteral("pdfinfo counts %1 pages").arg(printed).toStdString().c_str());
    label.reset();
    pendrel::installPrinters({});
}
BENCHMARK(printLabelsWithAndWithoutAPicture)
    ->ArgNames({"pages", "picture"})
    ->ArgsProduct({{34, 1000}, {0, 1}})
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
