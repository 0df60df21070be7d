// The label preview over the real label library, offscreen: filling it with
// 10,000 label texts up to the first sheet shown, with and without a label
// picture beside the addresses, and changing the sheet.

#include "bench/freshdatabases.h"
#include "data/datastate.h"
#include "data/schema/startingfiles.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "labels/images/imagestore.h"
#include "labels/labelcontrol/labellibrary.h"
#include "labels/labeltexts/labelrun.h"
#include "labels/preview/frmenvix.h"
#include "platform/forms/forms.h"
#include "platform/image/picture.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/shellfolders/shellfolders.h"
#include "foundation/options/options.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>

#include <benchmark/benchmark.h>

namespace {

using namespace pendrel;

struct PreviewSetUp
{
    PreviewSetUp()
    {
        StartupInProgress = false;
        bench::openFreshDatabases(dir.path(), false);
        setShellFolderPath(CSIDL_SYSTEMX86, QStringLiteral(PENDREL_STOCK_SOURCE));
        setLabelLibraryPath(QStringLiteral(PENDREL_LABEL_LIBRARY));
        auto pdf = std::make_shared<PdfPrinter>();
        pdf->setOutputFile(dir.filePath(QStringLiteral("labels.pdf")));
        installPrinters({pdf});
        SetSOption(1, QStringLiteral("5160 - Address"));
        LabelRun& run = labelRun();
        run.LabelMode = QStringLiteral("Labels");
        run.LabelTextArray = QStringList{QString()};
        for (int i = 1; i <= 10000; ++i)
            run.LabelTextArray << QStringLiteral("Household %1\r%1 Oak Street\rDayton, OH 45402\r")
                                      .arg(i);
    }
    // A picture in the image library, chosen as the label image.
    void choosePicture()
    {
        MainDatabasePath = dir.filePath(QStringLiteral("qlnpnd.mdb"));
        schema::writeStartingImagesDatabase(dir.filePath(QStringLiteral("Images.mdb")));
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 160));
        const QString file = dir.filePath(QStringLiteral("logo.png"));
        image.save(file);
        dao::Database images = openImagesDatabase();
        Picture component;
        const QString jpeg = dir.filePath(QStringLiteral("prepared.jpg"));
        prepareLibraryPicture(component, file, jpeg);
        QString skipped;
        SetNOption(800, SaveImageToBlob(images, QStringLiteral("logo.png"), jpeg, 0, skipped));
    }
    ~PreviewSetUp()
    {
        for (Form* form : Forms::loaded())
            Forms::unload(form);
        DoEvents();
        MainDatabase.close();
        OptionsDatabase.close();
        MainDatabasePath.clear();
        installPrinters({});
    }
    QTemporaryDir dir;
};

// Fills the preview again and again, with the label picture chosen or none.
void fillPreview(benchmark::State& state, bool pictured)
{
    PreviewSetUp setUp;
    if (pictured)
        setUp.choosePicture();
    frmEnvix* preview = frmEnvix::instance();
    for (auto _ : state) {
        preview->LoadEnvix();
        QApplication::processEvents();
    }
    state.counters["sheets"] = preview->vuLabel1 ? preview->vuLabel1->NumberOfSheets() : 0;
}

void loadEnvix10000(benchmark::State& state)
{
    fillPreview(state, false);
}
BENCHMARK(loadEnvix10000)->Unit(benchmark::kMillisecond);

// The picture's room checked against every address of the run.
void loadEnvix10000Pictured(benchmark::State& state)
{
    fillPreview(state, true);
}
BENCHMARK(loadEnvix10000Pictured)->Unit(benchmark::kMillisecond);

// The fill with a picture against the fill without one, in one run: each
// iteration fills the preview once without the picture and once with it,
// and the counters give the least time of each and their ratio. The first
// argument 1 makes every tenth address too long for its label even without
// the picture (more lines than it holds, one word wider than a line), 2 one
// that fits the label only without the picture; the second is the number
// of labels.
void pictureCost(benchmark::State& state)
{
    PreviewSetUp setUp;
    QStringList& run = labelRun().LabelTextArray;
    for (qsizetype i = run.size(); i <= state.range(1); ++i)
        run << QStringLiteral("Household %1\r%1 Oak Street\rDayton, OH 45402\r").arg(i);
    const QString longer =
        state.range(0) == 1
            ? QStringLiteral("Household %1\rAttn: Accounts Payable Department\rSuite 1200, "
                             "Building C\rSecond Floor, East Wing\rMail Stop 4400\r%1 Oak Street\r"
                             "Dayton, OH 45402\rNorthwesternunitedstatesofamericaandcanada\r")
            : QStringLiteral("Household %1\rAttn: Accounts Payable Department\rSuite 1200, "
                             "Building C\r%1 Oak Street\rDayton, OH 45402\r"
                             "Northwesternunitedstatesofamerica\r");
    if (state.range(0) > 0) {
        QStringList& texts = labelRun().LabelTextArray;
        for (qsizetype i = 10; i < texts.size(); i += 10)
            texts[i] = longer.arg(i);
    }
    setUp.choosePicture();
    const int32_t picture = int32_t(GetNOption(800, 0));
    frmEnvix* preview = frmEnvix::instance();
    auto fill = [&](int32_t image) {
        SetNOption(800, image);
        const auto start = std::chrono::steady_clock::now();
        preview->LoadEnvix();
        QApplication::processEvents();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    fill(picture);  // the fonts and the picture's file come in once
    // The least time of each: what the fill costs when nothing else on the
    // machine gets in its way.
    double plain = 1e9, pictured = 1e9;
    for (auto _ : state) {
        const double without = fill(0);
        const double with = fill(picture);
        plain = std::min(plain, without);
        pictured = std::min(pictured, with);
        state.SetIterationTime(without + with);
    }
    state.counters["plain_ms"] = plain * 1000;
    state.counters["pictured_ms"] = pictured * 1000;
    state.counters["ratio"] = pictured / plain;
}
BENCHMARK(pictureCost)
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Args({2, 10000})
    ->Args({0, 20000})
    ->Args({1, 20000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void changeSheet(benchmark::State& state)
{
    PreviewSetUp setUp;
    frmEnvix* preview = frmEnvix::instance();
    preview->LoadEnvix();
    QApplication::processEvents();
    for (auto _ : state) {
        if (preview->vuLabel1->CurrentPiece() >= preview->vuLabel1->NumberOfPieces() - 30)
            preview->CommandFirstPage_Click();
        else
            preview->CommandNextPage_Click();
        QApplication::processEvents();
    }
}
BENCHMARK(changeSheet)->Unit(benchmark::kMillisecond);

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
