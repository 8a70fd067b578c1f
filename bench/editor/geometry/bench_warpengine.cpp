// The whole twelve-handle mesh warp (edge lists, displacement field, offsets, order
// map, the five splat passes and apply, through the "Warp" kernel on every filter
// thread) on a 2560 x 1440 working copy and on the generated 24-megapixel photo,
// with all handles moved; the peak memory above the source beside what the engine's
// buffers and the result take. "--field FOLDER" writes both images and the
// sampling positions of their displacement fields for the peer (warp_opencv.sh).
#include "LvBench.h"
#include "BenchKernels.h"
#include "../../ProcessMemory.h"
#include "WarpPasses.h"

#include <QDir>
#include <QFile>

namespace {

using FilterTransformWarpEngine::TransformWarp;

const QImage &image1440()
{
    static const QImage img = BenchKernels::image24().copy(1720, 1280, 2560, 1440);
    return img;
}

// Megabytes of the engine's buffers and the result for a source and its result.
double buffersMb(const QSize &source, const QSize &result)
{
    const double grid = double(source.width()) * source.height();
    const double out = double(result.width()) * result.height();
    // Field, order map; planes, pass ids; result pixels.
    return (grid * (2 * 8 + 1) + out * (5 * 4 + 1 + 4)) / (1024.0 * 1024.0);
}

void warpBench(benchmark::State &state, const QImage &src)
{
    const WarpPasses::Handles handles = WarpPasses::allMoved(src.size());
    QSize resultSize;
    ProcessMemory::peakAboveSource(state, src, [&] {
        const QImage out = WarpPasses::run(BenchKernels::controller(), src, handles);
        resultSize = out.size();
        return out;
    });
    state.counters["buffers_mb"] = buffersMb(src.size(), resultSize);
    state.counters["megapixels"] = src.width() * double(src.height()) / 1e6;
}

void BM_Warp1440(benchmark::State &state)
{
    warpBench(state, image1440());
}
BENCHMARK(BM_Warp1440)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Warp24(benchmark::State &state)
{
    warpBench(state, BenchKernels::image24());
}
BENCHMARK(BM_Warp24)->Unit(benchmark::kMillisecond)->UseRealTime();

bool writeBytes(const QString &path, const char *data, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data, size) == size;
}

// The image as raw BGRA bytes at FOLDER/NAME.bgra, and the positions x + dx and
// y + dy of its displacement field as float32 planes beside it (.x, .y); prints
// the name and size.
bool writeField(const QString &folder, const QString &name, const QImage &src)
{
    TransformWarp engine;
    WarpPasses::Worker worker(engine);
    worker.handles = WarpPasses::allMoved(src.size());
    BenchKernels::controller().processImage(nullptr, &worker, src, ActionProperty(QStringLiteral("Warp"), {}), 0,
                                            0, 100);
    if (worker.result.isNull())
        return false;
    const int w = src.width(), h = src.height();
    std::vector<float> xs(size_t(w) * h), ys(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            xs[i] = float(x + engine.warpMapX[i]);
            ys[i] = float(y + engine.warpMapY[i]);
        }
    }
    const QString base = folder + QLatin1Char('/') + name + QStringLiteral(".bgra");
    const qint64 planeBytes = qint64(xs.size() * sizeof(float));
    if (!writeBytes(base, reinterpret_cast<const char *>(src.constBits()), src.sizeInBytes())
        || !writeBytes(base + QStringLiteral(".x"), reinterpret_cast<const char *>(xs.data()), planeBytes)
        || !writeBytes(base + QStringLiteral(".y"), reinterpret_cast<const char *>(ys.data()), planeBytes))
        return false;
    printf("%s %d %d\n", qPrintable(name), w, h);
    return true;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--field") == 0) {
        QCoreApplication app(argc, argv);
        const QString folder = QString::fromLocal8Bit(argv[2]);
        return QDir().mkpath(folder) && writeField(folder, QStringLiteral("image1440"), image1440())
                       && writeField(folder, QStringLiteral("image24"), BenchKernels::image24())
                   ? 0
                   : 1;
    }
    return BenchKernels::main(argc, argv);
}
