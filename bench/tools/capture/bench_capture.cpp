// The screen capture tool's grabs on a real X server (capture_peers.sh runs it under
// Xvfb):
//   BM_CaptureFullScreen: captureRect of the whole primary screen, to premultiplied
//     ARGB32 pixels in memory; reports the growth of the peak resident memory of a
//     run ("peak_mb_above_source") beside one screen image ("image_mb").
//   BM_CaptureWindow: the window under a point found in the server's window list and
//     its picture through Composite (an 800 x 600 window of our own).
#include "../../ProcessMemory.h"
#include "LvBench.h"

#include "ScreenCaptureFullScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWidget>

namespace
{

void settleCapture(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void BM_CaptureFullScreen(benchmark::State &state)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QImage one(screen.size(), QImage::Format_ARGB32_Premultiplied);
    ProcessMemory::peakAboveSource(state, one, [&] { return ScreenCaptureFullScreen::captureRect(screen); });
    state.counters["width"] = screen.width();
    state.counters["height"] = screen.height();
}
BENCHMARK(BM_CaptureFullScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CaptureWindow(benchmark::State &state)
{
    QWidget window;
    // Not override-redirect: such windows never count for a window capture.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(30, 140, 200));
    window.setPalette(palette);
    window.setGeometry(100, 100, 800, 600);
    window.show();
    settleCapture(500);
    for (auto _ : state) {
        QRect rect;
        const QImage image = ScreenCaptureFullScreen::captureWindow(QPoint(500, 400), rect);
        if (image.isNull() || rect != QRect(100, 100, 800, 600)) {
            state.SkipWithError("the window was not captured");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CaptureWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        fprintf(stderr, "bench_capture needs an X server (run it through capture_peers.sh)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
