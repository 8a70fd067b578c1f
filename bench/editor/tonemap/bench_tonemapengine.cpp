// The tone-mapping engine's adaptive logarithmic operator on the generated
// 6000 x 4000 photo (made opaque, so that the peers, which know no alpha, read
// the same colours): the statistics pass on the photo and the mapping of the photo
// itself with them (bias 0.85, gamma 0.7), on the controller's filter threads
// (LV_BENCH_THREADS), with the peak memory above the photo.
// "bench_tonemapengine --dump FOLDER" writes the photo as photo.ppm and
// photo.bgra and our result as ours.bgra for tonemapengine_peers.sh, and prints
// the width and height.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterTonemappingEngine.h"
#include "ProcessMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstring>

namespace {

const QImage &tonemapBenchPhoto()
{
    static const QImage photo = [] {
        QImage image = BenchKernels::image24().copy();
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xff000000u;
        }
        return image;
    }();
    return photo;
}

// The two passes as the tone-mapping worker makes them: a statistics engine over
// the first third of the range, the operator's engine over the rest.
class DragoBenchWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        const int split = progressStart + (progressEnd - progressStart) / 3;
        QVariantMap stats;
        {
            FilterTonemappingEngine measure(this);
            measure.setProgress(progressStart, split);
            stats = measure.run_hdr_drago_param(image);
        }
        FilterTonemappingEngine engine(this);
        engine.setProgress(split, progressEnd);
        QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
        engine.run_hdr_drago(image, out, 0.7f, 0.85f, stats);
        return out;
    }
};

QImage tonemapBenchRun()
{
    DragoBenchWorker worker;
    BenchKernels::Runner runner(&worker);
    BenchKernels::controller().processImage(nullptr, &runner, tonemapBenchPhoto(),
                                            ActionProperty(QStringLiteral("tonemap"), {}), 0, 0, 100);
    return runner.result;
}

void BM_DragoEngine(benchmark::State &state)
{
    tonemapBenchPhoto();
    for (auto _ : state) {
        const QImage out = tonemapBenchRun();
        if (out.isNull())
            state.SkipWithError("no result");
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["threads"] = BenchKernels::controller().threadCount();
}
BENCHMARK(BM_DragoEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DragoEnginePeak(benchmark::State &state)
{
    const QImage &photo = tonemapBenchPhoto();
    ProcessMemory::peakAboveSource(state, photo, [] { return tonemapBenchRun(); });
    // The four planes, the level plane and the result.
    state.counters["bound_mb"] = 6.0 * double(photo.width()) * photo.height() * 4.0 / (1024.0 * 1024.0);
}
BENCHMARK(BM_DragoEnginePeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

bool tonemapWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The photo as PPM and raw BGRA, and our result as raw BGRA.
int tonemapDump(const QString &folder)
{
    const QImage &photo = tonemapBenchPhoto();
    const int w = photo.width(), h = photo.height();
    QByteArray ppm = QStringLiteral("P6\n%1 %2\n255\n").arg(w).arg(h).toLatin1();
    const int header = ppm.size();
    ppm.resize(header + w * h * 3);
    char *rgb = ppm.data() + header;
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(photo.constScanLine(y));
        for (int x = 0; x < w; ++x, rgb += 3) {
            rgb[0] = char(qRed(line[x]));
            rgb[1] = char(qGreen(line[x]));
            rgb[2] = char(qBlue(line[x]));
        }
    }
    const QImage ours = tonemapBenchRun();
    const auto raw = [](const QImage &image) {
        return QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
    };
    if (ours.isNull() || !tonemapWrite(folder + QStringLiteral("/photo.ppm"), ppm)
        || !tonemapWrite(folder + QStringLiteral("/photo.bgra"), raw(photo))
        || !tonemapWrite(folder + QStringLiteral("/ours.bgra"), raw(ours)))
        return 1;
    std::printf("%d %d\n", w, h);
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0)
        return tonemapDump(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
