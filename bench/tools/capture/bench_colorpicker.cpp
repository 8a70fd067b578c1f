// Latencies of the colour picker and the screen region recorder on a real X server
// (colorpicker_peers.sh runs it under Xvfb):
//   BM_PickerSample: one sample of the square around a moving pointer at zoom 1 and
//     the texts of its colour (the picker's work per pointer move).
//   BM_RecorderFrames300: 300 recorder frames of 640 x 480 captured and handed to the
//     animated GIF writer, as the recorder's ticks do; reports the mean and the
//     longest frame ("mean_ms", "max_ms") and the growth of the peak resident memory
//     ("peak_mb") beside the writer's workers' share ("bound_mb").
#include "../../ProcessMemory.h"
#include "LvBench.h"

#include "AniGifSaver.h"
#include "CoConfig.h"
#include "ColorPickerDialog.h"
#include "ScreenRecordDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

namespace
{

void settlePicker(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A window of changing colours under what is sampled and recorded.
struct ColourfulWindow {
    QWidget window;
    ColourfulWindow()
    {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(200, 90, 40));
        window.setPalette(palette);
        window.setGeometry(0, 0, 800, 600);
        window.show();
        settlePicker(400);
    }
};

void BM_PickerSample(benchmark::State &state)
{
    ColourfulWindow backdrop;
    CoConfig::setValue(QStringLiteral("ColorPicker/Zoom"), 1);
    ColorPickerDialog dialog(nullptr);
    QPoint pointer(300, 300);
    dialog.setPointerReader([&pointer] { return ColorPickerDialog::PointerState { pointer, false }; });
    dialog.move(900, 100);
    dialog.show();
    settlePicker(300);
    int step = 0;
    for (auto _ : state) {
        pointer = QPoint(200 + step % 300, 200 + (step * 7) % 300);
        ++step;
        dialog.updateImage();
        benchmark::DoNotOptimize(dialog.currentColor());
    }
}
BENCHMARK(BM_PickerSample)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecorderFrames300(benchmark::State &state)
{
    ColourfulWindow backdrop;
    const QRect rect(80, 60, 640, 480);
    QTemporaryDir folder;
    double meanMs = 0, maxMs = 0, peakMb = 0, boundMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        AniGifSaver saver(rect.width(), rect.height());
        saver.setComment(QStringLiteral("Lumivandra"));
        if (!saver.open(folder.filePath(QStringLiteral("record.gif")), 0, 0)) {
            state.SkipWithError("cannot write the GIF");
            break;
        }
        state.ResumeTiming();
        QElapsedTimer clock;
        double total = 0;
        for (int frame = 0; frame < 300; ++frame) {
            clock.start();
            const QImage image = ScreenRecordDialog::captureFrame(rect);
            saver.addFrame(image, 3);
            const double ms = clock.nsecsElapsed() / 1e6;
            total += ms;
            maxMs = qMax(maxMs, ms);
        }
        saver.close();
        state.PauseTiming();
        meanMs = total / 300;
        peakMb = qMax(peakMb, double(ProcessMemory::statusKb("VmHWM:") - before) / 1024.0);
        // Each worker holds a frame, its copy and its palette frame at most, beside
        // the frame being captured.
        const double frameMb = double(rect.width()) * rect.height() * 4 / (1024.0 * 1024.0);
        boundMb = frameMb * (3 * saver.threadCount() + 2);
        state.ResumeTiming();
    }
    state.counters["mean_ms"] = meanMs;
    state.counters["max_ms"] = maxMs;
    state.counters["peak_mb"] = peakMb;
    state.counters["bound_mb"] = boundMb;
}
BENCHMARK(BM_RecorderFrames300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        fprintf(stderr, "bench_colorpicker needs an X server (run it through colorpicker_peers.sh)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
