// The image library: adding 50 photographs of 4000 by 3000 pixels at once,
// each read, brought down to 800 pixels and stored as a JPEG; and showing a
// stored image fitted into the library window's preview box.
//
// Goals: the 50 photographs within 10 s in all; one fitted preview within
// 50 ms.

#include "data/datastate.h"
#include "data/schema/startingfiles.h"
#include "labels/images/imagepreview.h"
#include "labels/images/imagestore.h"
#include "platform/image/picture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pendrel;

namespace {

constexpr int kPhotographs = 50;

// A photograph-like JPEG of 4000 by 3000 pixels: gradients, shapes and fine
// grain, so that it neither compresses nor decodes like a flat picture.
QString writePhotograph(const QString& path)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(29);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(24));
            line[x] = qRgb((x / 16 + grain) & 0xFF, (y / 12 + grain) & 0xFF,
                           ((x + y) / 28 + grain) & 0xFF);
        }
    }
    QPainter painter(&image);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(i * 9, 160, 220));
        painter.drawEllipse(QPoint(100 * i, 75 * i), 300, 200);
    }
    painter.end();
    image.save(path, "JPEG", 90);
    return path;
}

// The photographs, one file under 50 names, made once.
const QStringList& photographs()
{
    static QTemporaryDir folder;
    static const QStringList paths = [] {
        QStringList list;
        const QString first = writePhotograph(folder.filePath(QStringLiteral("photo00.jpg")));
        list.append(first);
        for (int i = 1; i < kPhotographs; ++i) {
            const QString path = folder.filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QFile::copy(first, path);
            list.append(path);
        }
        return list;
    }();
    return paths;
}

// A fresh, empty library beside a main database path in a new folder.
std::unique_ptr<QTemporaryDir> freshLibrary()
{
    auto folder = std::make_unique<QTemporaryDir>();
    MainDatabasePath = folder->filePath(QStringLiteral("qlnpnd.mdb"));
    schema::writeStartingImagesDatabase(folder->filePath(QStringLiteral("Images.mdb")));
    return folder;
}

void BM_AddPhotographs(benchmark::State& state)
{
    const QStringList& files = photographs();
    for (auto _ : state) {
        state.PauseTiming();
        const auto folder = freshLibrary();
        state.ResumeTiming();
        dao::Database db = openImagesDatabase();
        const QString jpeg = folder->filePath(QStringLiteral("prepared.jpg"));
        QString skipped;
        int stored = 0;
        for (const QString& file : files) {
            Picture component;
            if (prepareLibraryPicture(component, file, jpeg)
                && SaveImageToBlob(db, QFileInfo(file).fileName(), jpeg, 0, skipped) > 0)
                ++stored;
        }
        if (stored != kPhotographs)
            state.SkipWithError("not every photograph was stored");
    }
}
BENCHMARK(BM_AddPhotographs)->Unit(benchmark::kSecond)->Iterations(2);

void BM_ShowFittedPreview(benchmark::State& state)
{
    const auto folder = freshLibrary();
    dao::Database db = openImagesDatabase();
    const QString jpeg = folder->filePath(QStringLiteral("prepared.jpg"));
    Picture component;
    QString skipped;
    prepareLibraryPicture(component, photographs().first(), jpeg);
    const int32_t number = SaveImageToBlob(db, QStringLiteral("photo.jpg"), jpeg, 0, skipped);
    db.close();
    QLabel box;
    box.resize(249, 249);
    for (auto _ : state) {
        box.clear();
        LoadImageFromLibrary(&box, number);
        if (box.pixmap().isNull())
            state.SkipWithError("no preview shown");
    }
}
BENCHMARK(BM_ShowFittedPreview)->Unit(benchmark::kMillisecond);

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
