// Resizing, flipping and turning the 24-megapixel image: the "Scale" (bilinear)
// and "ScaleQt" (area) kernels into results made once, as the peers' are, at the
// thread count of LV_BENCH_THREADS (default: the controller's); the Lanczos path of
// the resize worker, which runs on the calling thread; "Rotate" by 7 degrees about
// the centre, "Flip" left to right and "Rotate90x" clockwise; the resize worker as
// clients run it (a new result each time) and the peak memory of one resize.
// "bench_resize --dump FILE" writes the image as raw BGRA bytes for the peer tools
// (resize_vs_peers.sh).
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "BenchKernels.h"
#include "FilterScaleEngine.h"
#include "FilterScaleWorker.h"

#include <cmath>

using namespace BenchKernels;

namespace {

QSize scaled(double factor)
{
    const QImage &src = image24();
    return QSize(int(src.width() * factor), int(src.height() * factor));
}

// One kernel from the image into a result of its own size, kept between runs.
class IntoWorker : public FilterWorker
{
public:
    QString kernel;
    QVariantMap keys;
    QImage *dst = nullptr;
    bool areaTables = false;
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        QVariantMap band = keys;
        FilterScaleEngine::ScaleInfo *info = nullptr;
        if (areaTables) {
            // The tables are part of the scaler's work, made per run as the worker does.
            info = FilterScaleEngine::calcScaleInfo(image, image.width(), image.height(), dst->width(),
                                                    dst->height(), true);
            band.insert(QStringLiteral("scaleInfo"), QVariant::fromValue(static_cast<void *>(info)));
        }
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, *dst);
        runThreadWorkerY(&req, band, false, progressStart, progressEnd);
        FilterScaleEngine::freeScaleInfo(info);
        return *dst;
    }
};

QImage &kept(const QSize &size)
{
    static QImage image;
    if (image.size() != size) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
    }
    return image;
}

void runInto(benchmark::State &state, const QString &kernel, const QSize &size, const QVariantMap &keys,
             bool areaTables = false)
{
    const QImage &src = image24();
    IntoWorker worker;
    worker.kernel = kernel;
    worker.keys = keys;
    worker.dst = &kept(size);
    worker.areaTables = areaTables;
    for (auto _ : state)
        controller().processImage(nullptr, &worker, src, ActionProperty(kernel, {}), 0, 0, 100);
    state.counters["threads"] = controller().threadCount();
}

void BM_ScaleBilinear50(benchmark::State &state)
{
    runInto(state, QStringLiteral("Scale"), scaled(0.5), {});
}
void BM_ScaleBilinear75(benchmark::State &state)
{
    runInto(state, QStringLiteral("Scale"), scaled(0.75), {});
}
void BM_ScaleQt50(benchmark::State &state)
{
    runInto(state, QStringLiteral("ScaleQt"), scaled(0.5), {}, true);
}
void BM_ScaleQt75(benchmark::State &state)
{
    runInto(state, QStringLiteral("ScaleQt"), scaled(0.75), {}, true);
}

// The Lanczos path: one thread whatever LV_BENCH_THREADS says.
void lanczos(benchmark::State &state, double factor)
{
    const QImage &src = image24();
    FilterScaleWorker worker;
    for (auto _ : state)
        benchmark::DoNotOptimize(worker.resizeImage(src, scaled(factor)));
}
void BM_Lanczos50(benchmark::State &state)
{
    lanczos(state, 0.5);
}
void BM_Lanczos75(benchmark::State &state)
{
    lanczos(state, 0.75);
}

// 7 degrees about the image's centre, as cv2.getRotationMatrix2D turns it.
void BM_Rotate7(benchmark::State &state)
{
    const QImage &src = image24();
    const double a = 7.0 * M_PI / 180.0;
    const double cx = src.width() / 2.0, cy = src.height() / 2.0;
    const double c = std::cos(a), s = std::sin(a);
    runInto(state, QStringLiteral("Rotate"), src.size(),
            {{QStringLiteral("cosAngle"), c},
             {QStringLiteral("sinAngle"), -s},
             {QStringLiteral("centerOffsetX"), cx - c * cx + s * cy},
             {QStringLiteral("centerOffsetY"), cy - c * cy - s * cx}});
}

void BM_Flip(benchmark::State &state)
{
    runInto(state, QStringLiteral("Flip"), image24().size(), {{QStringLiteral("direction"), QStringLiteral("x")}});
}

void BM_Rotate90x(benchmark::State &state)
{
    const QImage &src = image24();
    runInto(state, QStringLiteral("Rotate90x"), QSize(src.height(), src.width()), {{QStringLiteral("angle"), 90}});
}

// The worker as clients run it: a new result each time.
void worker(benchmark::State &state, const QString &interpolation, double factor)
{
    const QImage &src = image24();
    FilterScaleWorker w;
    const ActionProperty action(QStringLiteral("Resize"), {{QStringLiteral("size"), scaled(factor)},
                                                           {QStringLiteral("interpolation"), interpolation}});
    for (auto _ : state)
        controller().processImage(nullptr, &w, src, action, 0, 0, 100);
}
void BM_WorkerArea50(benchmark::State &state)
{
    worker(state, QString(), 0.5);
}
void BM_WorkerSharper50(benchmark::State &state)
{
    worker(state, QStringLiteral("sharper"), 0.5);
}

// Memory above what the process held with the source loaded, for one resize whose
// result is kept until the peak is read; the result's own size beside it.
void peak(benchmark::State &state, const QString &interpolation, double factor)
{
    const QImage &src = image24();
    const QSize size = scaled(factor);
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        state.ResumeTiming();
        FilterScaleWorker w;
        w.setController(&controller());
        const QImage result = w.processImage(src, {{QStringLiteral("size"), size},
                                                   {QStringLiteral("interpolation"), interpolation}},
                                             0, 100);
        state.PauseTiming();
        const qint64 peakKb = ProcessMemory::statusKb("VmHWM:");
        if (!resettable || before < 0 || peakKb < 0 || result.isNull())
            state.SkipWithError("cannot read the memory figures");
        peakMb = qMax(peakMb, double(peakKb - before) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_mb_above_source"] = peakMb;
    state.counters["result_mb"] = double(size.width()) * size.height() * 4 / (1024.0 * 1024.0);
}
void BM_PeakArea75(benchmark::State &state)
{
    peak(state, QString(), 0.75);
}
void BM_PeakLanczos75(benchmark::State &state)
{
    peak(state, QStringLiteral("lanczos"), 0.75);
}
void BM_PeakBilinear75(benchmark::State &state)
{
    peak(state, QStringLiteral("bilinear"), 0.75);
}

void BM_Memcpy96MB(benchmark::State &state)
{
    memcpyImage(state);
}

} // namespace

BENCHMARK(BM_ScaleBilinear50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleBilinear75)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleQt50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleQt75)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lanczos50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lanczos75)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Flip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate90x)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerArea50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerSharper50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakArea75)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PeakLanczos75)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PeakBilinear75)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Memcpy96MB)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}
