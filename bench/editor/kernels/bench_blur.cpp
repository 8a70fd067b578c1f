// The blur and colour-matrix kernels on a 24-megapixel image through the filter
// controller, at the thread count of LV_BENCH_THREADS (default: the controller's).
// "bench_blur --dump FILE" writes the image as raw BGRA bytes for the peer tools;
// "bench_blur --peak" prints the extra memory of one blur beyond its source.
#include "ColorMatrix.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr float kRadius = 10.0f; // peers use sigma = radius / 3 and a box of 2r + 1

// 6000 x 4000 premultiplied photo-like gradients with noise, fading to
// transparent over a 200-pixel border.
const QImage &image24()
{
    static const QImage img = [] {
        QImage image(6000, 4000, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator rng(24);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            const int dy = qMin(y, image.height() - 1 - y);
            for (int x = 0; x < image.width(); ++x) {
                const int dx = qMin(x, image.width() - 1 - x);
                const int a = qMin(255, qMin(dx, dy) * 255 / 200);
                const int n = int(rng.bounded(24));
                line[x] = qPremultiply(qRgba(qBound(0, x / 24 + n, 255), qBound(0, y / 16 + n, 255),
                                             qBound(0, (x + y) / 40 + n + 32, 255), a));
            }
        }
        return image;
    }();
    return img;
}

int threads()
{
    const int n = qEnvironmentVariableIntValue("LV_BENCH_THREADS");
    return n > 0 ? FilterWorkerController::threadCountFor(n) : FilterWorkerController::defaultThreadCount();
}

FilterWorkerController &controller()
{
    static FilterWorkerController c(threads());
    return c;
}

// Runs one kernel over the image the way its worker does.
class KernelWorker : public FilterWorker
{
public:
    QString kernel;
    QVariantMap common;
    bool twoPass = false;
    QImage result;
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        // The result and the box blur's buffer are made once: the first touch of
        // fresh pages is the allocator's cost, not the kernel's.
        static std::vector<uchar> keep;
        keep.resize(size_t(image.sizeInBytes()));
        QImage dst(keep.data(), image.width(), image.height(), image.bytesPerLine(), image.format());
        QImage buf;
        QVariantMap keys = common;
        static std::vector<uchar> keepBuf;
        if (kernel == QLatin1String("BoxBlur")) {
            keepBuf.resize(size_t(image.sizeInBytes()));
            buf = QImage(keepBuf.data(), image.width(), image.height(), image.bytesPerLine(), image.format());
            keys.insert(QStringLiteral("buf"), QVariant::fromValue(static_cast<void *>(buf.bits())));
        }
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, dst);
        if (twoPass)
            runThreadWorkerYX(&req, keys, true, progressStart, progressEnd);
        else
            runThreadWorkerY(&req, keys, true, progressStart, progressEnd);
        result = dst;
        return dst;
    }
};

QImage runKernel(const QImage &src, const QString &kernel, const QVariantMap &common, bool twoPass)
{
    KernelWorker worker;
    worker.kernel = kernel;
    worker.common = common;
    worker.twoPass = twoPass;
    // Without a processor the controller runs the request here and posts nothing.
    controller().processImage(nullptr, &worker, src, ActionProperty(kernel, {}), 0, 0, 100);
    return worker.result;
}

void blurBench(benchmark::State &state, const char *kernel, const QVariant &radius)
{
    const QImage &src = image24();
    for (auto _ : state)
        benchmark::DoNotOptimize(runKernel(src, QString::fromLatin1(kernel), {{QStringLiteral("radius"), radius}}, true));
    state.counters["threads"] = controller().threadCount();
}

void BM_GaussianBlur(benchmark::State &state)
{
    blurBench(state, "GaussianBlur", kRadius);
}
void BM_Blur(benchmark::State &state)
{
    blurBench(state, "Blur", kRadius);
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

// The floor for a pass over the image: one thread copying its 96 MB.
void BM_Memcpy96MB(benchmark::State &state)
{
    const QImage &src = image24();
    std::unique_ptr<uchar[]> dst(new uchar[size_t(src.sizeInBytes())]);
    std::memset(dst.get(), 0, size_t(src.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(dst.get(), src.constBits(), size_t(src.sizeInBytes()));
        benchmark::ClobberMemory();
    }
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
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond)->UseRealTime();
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
    return hwm - base <= 2 * image ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0) {
        const QImage &img = image24();
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char *>(img.constBits()), img.sizeInBytes()) != img.sizeInBytes())
            return 1;
        printf("%d %d\n", img.width(), img.height());
        return 0;
    }
    if (argc == 2 && qstrcmp(argv[1], "--peak") == 0)
        return peak();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
