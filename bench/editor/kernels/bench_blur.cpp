// The blur and colour-matrix kernels on a 24-megapixel image through the filter
// controller, at the thread count of LV_BENCH_THREADS (default: the controller's).
// "bench_blur --dump FILE" writes the image as raw BGRA bytes for the peer tools;
// "bench_blur --peak" prints the extra memory of one blur beyond its source.
#include "LvBench.h"
#include "BenchKernels.h"
#include "ColorMatrix.h"

using namespace BenchKernels;

namespace {

constexpr float kRadius = 10.0f; // peers use sigma = radius / 3 and a box of 2r + 1

// The box blur's buffer is made once, as its result is.
void boxBuffer(const QImage &image, QVariantMap &keys)
{
    static std::vector<uchar> keepBuf;
    keepBuf.resize(size_t(image.sizeInBytes()));
    keys.insert(QStringLiteral("buf"), QVariant::fromValue(static_cast<void *>(keepBuf.data())));
}

void blurBench(benchmark::State &state, const char *kernel, const QVariant &radius)
{
    const QImage &src = image24();
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QString::fromLatin1(kernel), {{QStringLiteral("radius"), radius}}, true,
                                           qstrcmp(kernel, "BoxBlur") == 0 ? boxBuffer : nullptr));
    state.counters["threads"] = controller().threadCount();
}

void BM_GaussianBlur(benchmark::State &state)
{
    blurBench(state, "GaussianBlur", kRadius);
}
// The Gaussian across radii (its reach is about the radius).
void BM_GaussianRadius(benchmark::State &state)
{
    blurBench(state, "GaussianBlur", float(state.range(0)));
}
void BM_Blur(benchmark::State &state)
{
    blurBench(state, "Blur", kRadius);
}
// The tent across radii: whole ones (rounded in integers) and the same less a
// half (single precision); the short path ends at 12.
void BM_BlurRadius(benchmark::State &state)
{
    blurBench(state, "Blur", float(state.range(0)));
}
void BM_BlurRadiusLessHalf(benchmark::State &state)
{
    blurBench(state, "Blur", float(state.range(0)) - 0.5f);
}
void BM_BoxBlur(benchmark::State &state)
{
    blurBench(state, "BoxBlur", int(kRadius));
}

ColorMatrix fullMatrix()
{
    ColorMatrix m;
    m.setHue(40);
    ColorMatrix t;
    t.setTemperature(4000);
    m.postConcat(t);
    return m;
}

void matrixBench(benchmark::State &state, const ColorMatrix &m, const QImage &src)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            runKernel(src, QStringLiteral("ColorMatrix"), {{QStringLiteral("matrix"), QVariant::fromValue(m)}}, false));
}

void BM_ColorMatrixGrey(benchmark::State &state)
{
    ColorMatrix m;
    m.setGrayscale();
    matrixBench(state, m, image24());
}
void BM_ColorMatrixFull(benchmark::State &state)
{
    matrixBench(state, fullMatrix(), image24());
}

void BM_Memcpy96MB(benchmark::State &state)
{
    memcpyImage(state);
}

// The fixed cost of one request: a colour matrix on 256 x 256.
void BM_Dispatch256(benchmark::State &state)
{
    const QImage src = image24().copy(2000, 2000, 256, 256);
    ColorMatrix m;
    m.setGrayscale();
    matrixBench(state, m, src);
}

BENCHMARK(BM_GaussianBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianRadius)->Arg(2)->Arg(5)->Arg(30)->Arg(60)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlurRadius)->Arg(2)->Arg(5)->Arg(10)->Arg(11)->Arg(12)->Arg(13)->Arg(14)->Arg(15)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlurRadiusLessHalf)->Arg(2)->Arg(5)->Arg(10)->Arg(11)->Arg(12)->Arg(13)->Arg(14)->Arg(15)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoxBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorMatrixGrey)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorMatrixFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy96MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dispatch256)->Unit(benchmark::kMicrosecond)->UseRealTime();

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resets the peak resident size, runs one blur and prints what it added.
int peak()
{
    const QImage &src = image24();
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 1;
    clear.close();
    const qint64 base = statusKb("VmRSS:");
    const QImage out = runKernel(src, QStringLiteral("Blur"), {{QStringLiteral("radius"), kRadius}}, true);
    const qint64 hwm = statusKb("VmHWM:");
    const double image = double(src.sizeInBytes()) / 1024.0;
    printf("peak %.1f MB above the source; one image is %.1f MB; limit (result + one image) %.1f MB\n",
           (hwm - base) / 1024.0, image / 1024.0, 2 * image / 1024.0);
    LvBench::boundRow("peak memory of a blur", (hwm - base) / 1024.0, "MB", 2 * image / 1024.0);

    return hwm - base <= 2 * image ? 0 : 2;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv, "--peak", peak);
}
