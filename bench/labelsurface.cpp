// The label library's drawing surface and viewport on a full sheet view: 30
// labels (3 across, 10 down on a letter sheet), each with its shaded body,
// border, four address lines and a bar code of 52 bars, about 2,000 drawing
// operations in all.
//
// Goals: recording the sheet within 2 ms, replaying it into a 1000 x 1300
// pixel picture within 10 ms, a zoom step of the viewport showing it within
// 30 ms.

#include "labelctl/engine/imagedevice.h"
#include "labelctl/engine/picturebox.h"
#include "labelctl/engine/vumetacls.h"
#include "labelctl/engine/vuport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>

#include <benchmark/benchmark.h>

using namespace vulbl;

namespace {

constexpr int SheetWidth = 12240;
constexpr int SheetHeight = 15840;

// Draws the sheet into a surface in twips, as the sheet view does.
void drawSheet(vuMetaCls& surface)
{
    const int pieceWidth = 3780, pieceHeight = 1440;  // 2 5/8 x 1 inch
    const int left = 270, top = 720, pitchAcross = 3960, pitchDown = 1440;
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int x = left + column * pitchAcross;
            const int y = top + row * pitchDown;
            surface.BorderColor(0x000000);
            surface.BorderStyle(moSolid);
            surface.BorderWidth(1);
            surface.FillColor(0xF0F0F0);
            surface.DrawRect(x, y, pieceWidth, pieceHeight, true);
            surface.BorderColor(0x000000);
            surface.DrawRect(x, y, pieceWidth, pieceHeight);
            surface.FontName(QStringLiteral("Arial"));
            surface.FontSize(9);
            const char* lines[] = {"Ann and John Smith", "1234 Oak Street, Apt 5",
                                   "Springfield, IL 62704-1234", "United States"};
            for (int i = 0; i < 4; ++i)
                surface.DrawText(QString::fromLatin1(lines[i]), x + 144, y + 90 + i * 230, 999999,
                                 999999, 0x000000);
            // A POSTNET bar code: full and half bars.
            surface.BorderStyle(moNone);
            surface.FillColor(0x000000);
            for (int bar = 0; bar < 52; ++bar) {
                const int height = (bar * 7) % 3 ? 72 : 180;
                surface.DrawShape(moSquare, x + 144 + bar * 66, y + 1260 - height, 30, height);
            }
        }
    }
}

void BM_RecordSheet(benchmark::State& state)
{
    ImageDevice reference(QSize(816, 1056));
    size_t operations = 0;
    for (auto _ : state) {
        vuMetaCls surface;
        surface.CreateMetaObject(&reference);
        drawSheet(surface);
        operations = surface.RecordingDC()->records().size();
    }
    state.counters["operations"] = double(operations);
}
BENCHMARK(BM_RecordSheet)->Unit(benchmark::kMillisecond);

void BM_ReplaySheet(benchmark::State& state)
{
    ImageDevice reference(QSize(816, 1056));
    vuMetaCls surface;
    surface.CreateMetaObject(&reference);
    drawSheet(surface);
    // 123 percent of the recorded sheet fills about 1000 x 1300 pixels.
    ImageDevice target(QSize(1000, 1300));
    for (auto _ : state) {
        target.clear();
        surface.PrintMetaObject(&target, 123);
    }
}
BENCHMARK(BM_ReplaySheet)->Unit(benchmark::kMillisecond);

void BM_ViewportZoomStep(benchmark::State& state)
{
    vuPort port;
    port.resize(1000, 1300);
    int32_t height = SheetHeight, width = SheetWidth;
    port.InitPort(height, width);
    drawSheet(*port.PortMetaInstance());
    port.ShowIt();
    port.Zoom(120);
    port.show();
    QApplication::processEvents();
    bool in = true;
    for (auto _ : state) {
        // A step in and a step out in turn, by key, each painted in full.
        QKeyEvent key(QEvent::KeyPress, in ? Qt::Key_PageUp : Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(port.Picture3(), &key);
        benchmark::DoNotOptimize(port.grab());
        in = !in;
    }
}
BENCHMARK(BM_ViewportZoomStep)->Unit(benchmark::kMillisecond);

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
