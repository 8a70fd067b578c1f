// What a user waits on with 3D lookup tables: a 33-point look applied to a
// 24-megapixel photo (6000 x 4000) through the "Lut3D" band kernel on the filter
// controller's threads (LV_BENCH_THREADS overrides the count), beside a copy of the
// same buffer on the same number of threads, and the load of a 65-point cube file.
// "bench_lut3d --dump FILE" writes the photo as raw BGRA bytes for the peer tools.
#include "../../common/image/PhotoFixture.h"
#include "ActionProperty.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"
#include "Lut3D.h"
#include "LvBench.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

int threadCount()
{
    const int n = qEnvironmentVariableIntValue("LV_BENCH_THREADS");
    return n > 0 ? FilterWorkerController::threadCountFor(n) : FilterWorkerController::defaultThreadCount();
}

const QImage &photo()
{
    static const QImage img = PhotoFixture::makeImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return img;
}

// A warm, slightly faded look with a cross-channel twist: a smooth function of
// the colour applied to the identity Hald image, read back and resampled to 33 points.
Lut3D *makeLook()
{
    QImage hald = Lut3D::generateHaldImage();
    for (int y = 0; y < hald.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(hald.scanLine(y));
        for (int x = 0; x < hald.width(); ++x) {
            const double r = qRed(line[x]) / 255.0, g = qGreen(line[x]) / 255.0, b = qBlue(line[x]) / 255.0;
            const double nr = std::pow(r, 0.85) * 0.92 + 0.06 + 0.05 * (g - b);
            const double ng = std::pow(g, 0.95) * 0.9 + 0.05;
            const double nb = std::pow(b, 1.1) * 0.85 + 0.08 + 0.04 * (r - g);
            auto byte = [](double v) { return qBound(0, int(v * 255 + 0.5), 255); };
            line[x] = qRgb(byte(nr), byte(ng), byte(nb));
        }
    }
    auto *lut = new Lut3D;
    lut->loadFromHaldimage(hald);
    lut->resize(33);
    return lut;
}

// Runs the "Lut3D" kernel over an image the way the 3D LUT worker does.
class LookWorker : public FilterWorker
{
public:
    Lut3D *lut = nullptr;
    QImage result;

    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Lut3D");
        req.src = image.constBits();
        req.dst = result.bits();
        req.srcWidth = image.width();
        req.srcHeight = image.height();
        req.srcBytesPerLine = image.bytesPerLine();
        req.dstWidth = result.width();
        req.dstHeight = result.height();
        req.dstBytesPerLine = result.bytesPerLine();
        runThreadWorkerY(&req, {{QStringLiteral("lut"), QVariant::fromValue(static_cast<void *>(lut))}}, true,
                         progressStart, progressEnd);
        return result;
    }
};

void BM_Lut3DLook33_24MP(benchmark::State &state)
{
    const QImage &src = photo();
    std::unique_ptr<Lut3D> lut(makeLook());
    const int threads = threadCount();
    FilterWorkerController controller(threads);
    LookWorker worker;
    worker.lut = lut.get();
    worker.result = QImage(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        controller.processImage(nullptr, &worker, src, ActionProperty(QStringLiteral("Lut3D"), {}), 0, 0, 100);
        benchmark::DoNotOptimize(worker.result.constBits());
    }
    if (worker.result.pixel(3000, 2000) != lut->getValue(src.pixel(3000, 2000)))
        state.SkipWithError("unexpected result");
    state.counters["threads"] = controller.threadCount();
    state.counters["MPix_per_s"] =
        benchmark::Counter(src.width() * double(src.height()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Lut3DLook33_24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same 96 MB copied in row bands on the same number of threads.
void BM_Memcpy_24MP(benchmark::State &state)
{
    const QImage &src = photo();
    QImage dst(src.size(), src.format());
    const int threads = threadCount();
    const int rows = src.height();
    for (auto _ : state) {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                const int first = rows * t / threads, last = rows * (t + 1) / threads;
                std::memcpy(dst.scanLine(first), src.constScanLine(first), size_t(src.bytesPerLine()) * (last - first));
            });
        }
        for (std::thread &th : pool)
            th.join();
        benchmark::DoNotOptimize(dst.constBits());
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_Memcpy_24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadCube65(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/look65.cube");
    std::unique_ptr<Lut3D> look(makeLook());
    if (!look->writeCube(path, 65)) {
        state.SkipWithError("cannot write the cube file");
        return;
    }
    for (auto _ : state) {
        Lut3D lut;
        if (!lut.load(path) || lut.getLutsize() != 65)
            state.SkipWithError("cannot read the cube file");
        benchmark::DoNotOptimize(lut.entry(64, 64, 64));
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_LoadCube65)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0) {
        const QImage &img = photo();
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (!f.open(QIODevice::WriteOnly)
            || f.write(reinterpret_cast<const char *>(img.constBits()), img.sizeInBytes()) != img.sizeInBytes())
            return 1;
        printf("%d %d\n", img.width(), img.height());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
