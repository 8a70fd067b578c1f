// The colour-space, lens, resampling and paint-bucket kernels on the 24-megapixel
// image through the filter controller, at the thread count of LV_BENCH_THREADS
// (default: the controller's), with the peak memory of each run above the
// source. "bench_colorspace --dump FILE" writes the image for the peer tool
// (colorspace_vs_opencv.sh).
#include "LvBench.h"
#include "BenchKernels.h"
#include "CoBrush.h"
#include "FilterScaleEngine.h"
#include "ImageUtil.h"

#include "../../ProcessMemory.h"

#include <cmath>

using namespace BenchKernels;

namespace {

QVariant pointer(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

// Runs one kernel from src into an image of the given size, cleared first when
// asked; bands over the destination's rows, the source's (bySource), or `items`
// items, as the requesting workers split them. The source goes in as it is (the
// bucket's masks are 8-bit), and the destination is made once and kept between
// runs, as the peer writes into arrays made beforehand: the first touch of fresh
// pages is the allocator's cost, not the kernel's.
struct SizedRun
{
    QString kernel;
    QVariantMap keys;
    QSize size;
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    bool clear = false;
    bool bySource = false;
    int items = -1;
};

class SizedWorker : public FilterWorker
{
public:
    SizedRun run;
    QImage result;
    QImage prepareSourceImage(const QImage &image) override { return image; }
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        if (result.size() != run.size || result.format() != run.format)
            result = ImageUtil::newImage(run.size, run.format);
        if (run.clear)
            result.fill(0);
        FilterThreadWorkerReq req;
        req.name = run.kernel;
        req.setImages(image, result);
        if (run.items >= 0)
            runThreadWorkerN(&req, run.keys, run.items, progressStart, progressEnd);
        else
            runThreadWorkerY(&req, run.keys, run.bySource, progressStart, progressEnd);
        return result;
    }
};

// Times run over src after one untimed warm-up run, as the peer is timed.
void measured(benchmark::State &state, const QImage &src, const SizedRun &run)
{
    SizedWorker worker;
    worker.run = run;
    const auto once = [&] {
        controller().processImage(nullptr, &worker, src, ActionProperty(run.kernel, {}), 0, 0, 100);
        return worker.result;
    };
    once();
    ProcessMemory::peakAboveSource(state, src, once);
    state.counters["threads"] = controller().threadCount();
}

SizedRun sizedRun(const QString &kernel, const QVariantMap &keys, const QSize &size)
{
    SizedRun run;
    run.kernel = kernel;
    run.keys = keys;
    run.size = size;
    return run;
}

template <int vonly>
void BM_Rgb2HSV(benchmark::State &state)
{
    const QImage &src = image24();
    measured(state, src, sizedRun(QStringLiteral("Rgb2HSV"), {{"vonly", bool(vonly)}}, src.size()));
}

void BM_Rgb2YUV(benchmark::State &state)
{
    const QImage &src = image24();
    measured(state, src, sizedRun(QStringLiteral("Rgb2YUV"), {}, src.size()));
}

// The table is the result, made once; the destination is not written.
void BM_Rgb2LAB(benchmark::State &state)
{
    const QImage &src = image24();
    std::vector<float> lab(size_t(src.width()) * src.height() * 3);
    SizedRun run = sizedRun(QStringLiteral("Rgb2LAB"), {{QStringLiteral("labTable"), pointer(lab.data())}}, QSize(1, 1));
    run.bySource = true;
    measured(state, src, run);
    benchmark::DoNotOptimize(lab.data());
}

// k = 1 without crop, into a cleared destination, as the lens worker runs it.
void BM_Distortion(benchmark::State &state)
{
    const QImage &src = image24();
    SizedRun run = sizedRun(QStringLiteral("Distortion"), {{QStringLiteral("amount"), 25}}, src.size());
    run.clear = true;
    measured(state, src, run);
}

// The image scaler's gamma tables.
QVariantMap gammaKeys()
{
    const FilterScaleEngine::GammaTables t = FilterScaleEngine::gammaTables();
    return {{"togamma", pointer(t.toLinear)}, {"fromgamma", pointer(t.fromLinear)}};
}

void BM_ScaleDownSupersample(benchmark::State &state)
{
    const QImage &src = image24();
    measured(state, src, sizedRun(QStringLiteral("ScaleDownSupersample"), gammaKeys(), src.size() / 3));
}

void BM_ScaleUpLanczos(benchmark::State &state)
{
    static const QImage crop = image24().copy(1500, 1000, 3000, 2000);
    measured(state, crop, sizedRun(QStringLiteral("ScaleUpLanczos"), gammaKeys(), crop.size() * 2));
}

// The fill mask of the bucket benchmarks: 0 inside, 255 outside, a ramp between.
const QImage &bucketMask()
{
    static const QImage mask = [] {
        const QImage &src = image24();
        QImage m(src.size(), QImage::Format_Alpha8);
        for (int y = 0; y < m.height(); ++y) {
            uchar *line = m.scanLine(y);
            for (int x = 0; x < m.width(); ++x)
                line[x] = uchar(qBound(0, (x + y) / 8 % 512 - 128, 255));
        }
        return m;
    }();
    return mask;
}

void BM_BucketCompress(benchmark::State &state)
{
    const QImage &mask = bucketMask();
    SizedRun run;
    run.kernel = QStringLiteral("BucketCompress");
    run.size = QSize((mask.width() + 7) / 8, mask.height());
    run.format = QImage::Format_Alpha8;
    run.bySource = true;
    measured(state, mask, run);
}

// An opaque colour in normal mode over the whole image, into a copy of it.
void BM_BucketUpdate(benchmark::State &state)
{
    const QImage &src = image24();
    SizedRun run;
    run.kernel = QStringLiteral("BucketUpdate");
    run.keys = {{"x1", 0}, {"x2", src.width() - 1}, {"y1", 0}, {"mask", bucketMask()},
                {"brush", CoBrush(QColor(255, 140, 0), QString(), 255).save()}, {"blend", 0}};
    run.size = src.size();
    run.items = src.height();
    measured(state, src, run);
}

// "--mask": the 8-bit fill mask as raw bytes into the file LV_BENCH_MASK names,
// for the peer tool.
int dumpMask()
{
    const QImage &m = bucketMask();
    QFile f(QString::fromLocal8Bit(qgetenv("LV_BENCH_MASK")));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    for (int y = 0; y < m.height(); ++y)
        f.write(reinterpret_cast<const char *>(m.constScanLine(y)), m.width());
    return 0;
}

BENCHMARK_TEMPLATE(BM_Rgb2HSV, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Rgb2YUV)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Rgb2LAB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Distortion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ScaleDownSupersample)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ScaleUpLanczos)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_BucketCompress)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_BucketUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv, "--mask", dumpMask);
}
