// The canvas's two costs a user waits on: the area reduction that makes the reduced
// copy of a 24-megapixel picture (level 3, 6000 x 4000 to 750 x 500, on all cores;
// LV_BENCH_THREADS overrides the count), and the paint of a 1920 x 1080 view at zoom
// 0.15 once that copy exists. With LV_BENCH_RAW set, the picture is also written there
// as raw BGRA bytes and our copy beside it (".out"), so that scaledimage.sh can time
// its peer on the same pixels and compare the results.
#include "../image/PhotoFixture.h"
#include "CoParallel.h"
#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "ScaledImageHolder.h"
#include "LvBench.h"

#include <QApplication>
#include <QFile>
#include <QThread>

namespace {

int threadCount()
{
    const int given = qEnvironmentVariableIntValue("LV_BENCH_THREADS");
    return given > 0 ? given : CoParallel::usableCores();
}

const QImage &picture()
{
    static const QImage img = PhotoFixture::makeImage();
    return img;
}

bool writeRaw(const QString &path, const QImage &img)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int y = 0; y < img.height(); ++y) {
        const qint64 bytes = qint64(img.width()) * 4;
        if (file.write(reinterpret_cast<const char *>(img.constScanLine(y)), bytes) != bytes)
            return false;
    }
    return true;
}

void BM_ReduceLevel3_24MP(benchmark::State &state)
{
    const QImage &full = picture();
    const QSize size = ScaledImageHolder::reducedSize(full.size(), 3);
    const int threads = threadCount();
    QImage copy;
    for (auto _ : state) {
        copy = ScaledImageHolder::reduce(full, size, threads);
        benchmark::DoNotOptimize(copy.constBits());
    }
    if (copy.size() != QSize(750, 500))
        state.SkipWithError("unexpected size");
    state.counters["threads"] = threads;
    state.counters["MPix_per_s"] =
        benchmark::Counter(full.width() * double(full.height()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    const QString raw = qEnvironmentVariable("LV_BENCH_RAW");
    if (!raw.isEmpty() && !(writeRaw(raw, full) && writeRaw(raw + QStringLiteral(".out"), copy)))
        state.SkipWithError("cannot write the raw picture");
}
BENCHMARK(BM_ReduceLevel3_24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// The copy of level for the picture, on the benchmark's threads.
void reduceLevel(benchmark::State &state, int level)
{
    const QImage &full = picture();
    const QSize size = ScaledImageHolder::reducedSize(full.size(), level);
    const int threads = threadCount();
    for (auto _ : state) {
        const QImage copy = ScaledImageHolder::reduce(full, size, threads);
        benchmark::DoNotOptimize(copy.constBits());
    }
    state.counters["threads"] = threads;
}

// Level 1 (3000 x 2000): the copy an editor tab of 1920 x 1200 paints of the photo,
// made again for every new preview.
void BM_ReduceLevel1_24MP(benchmark::State &state)
{
    reduceLevel(state, 1);
}
BENCHMARK(BM_ReduceLevel1_24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// Level 5 does not divide 6000 x 4000 evenly (187.5 x 125): the weighted path.
void BM_ReduceLevel5Uneven_24MP(benchmark::State &state)
{
    reduceLevel(state, 5);
}
BENCHMARK(BM_ReduceLevel5Uneven_24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintView1920x1080_Zoom015(benchmark::State &state)
{
    GraphicsView view;
    view.setFrameShape(QFrame::NoFrame);
    view.resize(1920, 1080);
    auto *item = new GraphicsImageItem;
    item->setBaseSize(picture().size());
    item->setImage(picture());
    view.scene()->addItem(item);
    view.setSceneRectWithMargin(item->boundingRect());
    view.setZoomRange(0.01, 2);
    view.setZoom(0.15);
    view.show();
    QCoreApplication::processEvents();
    view.centerOn(0, 0);
    view.leaveFastMode();
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // The first paint makes the copy; the frames after it are what scrolling and
    // repainting cost.
    view.viewport()->render(&frame);
    if (frame.size() != QSize(1920, 1080) || frame.pixel(10, 10) == frame.pixel(960, 540))
        state.SkipWithError("the view does not show the picture");
    for (auto _ : state) {
        view.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["frames_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PaintView1920x1080_Zoom015)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
