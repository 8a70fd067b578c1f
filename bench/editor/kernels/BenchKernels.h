#pragma once

// Shared by the kernel benchmarks: the generated 24-megapixel image and the size
// of the cut of it that a peer script may ask for, the filter controller at the
// thread count of LV_BENCH_THREADS (default: the controller's), one kernel run the
// way its worker runs it, the time and peak memory of a worker's runs, and the
// single-thread copy of the image that every pass over it is measured against.

#include "../../ProcessMemory.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"
#include "ImageUtil.h"
#include "LvBench.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QSize>
#include <QStringList>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace BenchKernels {

// 6000 x 4000 premultiplied photo-like gradients with noise, fading to
// transparent over a 200-pixel border.
inline const QImage &image24()
{
    static const QImage img = [] {
        QImage image = ImageUtil::newImage(QSize(6000, 4000), QImage::Format_ARGB32_Premultiplied);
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

// The size of the top left cut of a picture of size whole that LV_BENCH_CUT asks
// for ("WIDTHxHEIGHT", which peer scripts set to keep their slowest peers short),
// within whole; whole when it is unset or not a size.
inline QSize cutSize(const QSize &whole)
{
    const QStringList sides = qEnvironmentVariable("LV_BENCH_CUT").split(QLatin1Char('x'));
    bool wide = false, high = false;
    const int w = sides.size() == 2 ? sides.at(0).toInt(&wide) : 0;
    const int h = sides.size() == 2 ? sides.at(1).toInt(&high) : 0;
    if (!wide || !high || w <= 0 || h <= 0)
        return whole;
    return QSize(qMin(w, whole.width()), qMin(h, whole.height()));
}

inline int threads()
{
    const int n = qEnvironmentVariableIntValue("LV_BENCH_THREADS");
    return n > 0 ? FilterWorkerController::threadCountFor(n) : FilterWorkerController::defaultThreadCount();
}

inline FilterWorkerController &controller()
{
    static FilterWorkerController c(threads());
    return c;
}

// Runs one kernel over the image the way its worker does. extraKeys adds keys that
// depend on the image (buffers).
class KernelWorker : public FilterWorker
{
public:
    QString kernel;
    QVariantMap common;
    bool twoPass = false;
    std::function<void(const QImage &, QVariantMap &)> extraKeys;
    QImage result;
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        // The result is made once: the first touch of fresh pages is the
        // allocator's cost, not the kernel's. It comes from ImageUtil::newImage,
        // as the workers' results do (in huge pages where the system gives them).
        // A smaller image than the last reuses its pages.
        static QImage keep;
        if (keep.sizeInBytes() < image.sizeInBytes())
            keep = ImageUtil::newImage(image.size(), image.format());
        QImage dst(keep.bits(), image.width(), image.height(), image.bytesPerLine(), image.format());
        QVariantMap keys = common;
        if (extraKeys)
            extraKeys(image, keys);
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

// Runs a worker as the controller runs it, keeping the result.
class Runner : public FilterWorker
{
public:
    explicit Runner(FilterWorker *worker)
        : mWorker(worker)
    {
    }
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override
    {
        mWorker->setController(controller());
        result = mWorker->processImage(image, parameters, progressStart, progressEnd);
        return result;
    }
    QImage result;

private:
    FilterWorker *mWorker;
};

// Times runs of a worker on the photo as the controller runs them; a run that
// gives no picture stops the benchmark with an error.
inline void timeWorker(benchmark::State &state, FilterWorker *worker, const ActionProperty &action)
{
    // The photo is made before the timing: a run of one iteration would count it.
    const QImage &src = image24();
    for (auto _ : state) {
        Runner runner(worker);
        controller().processImage(nullptr, &runner, src, action, 0, 0, 100);
        if (runner.result.isNull())
            state.SkipWithError("no result");
    }
    state.counters["threads"] = controller().threadCount();
}

// The peak memory above the photo of one run of a fresh worker from make().
inline void peakWorker(benchmark::State &state, const std::function<FilterWorker *()> &make,
                       const QVariantMap &parameters)
{
    const QImage &src = image24();
    ProcessMemory::peakAboveSource(state, src, [&] {
        std::unique_ptr<FilterWorker> worker(make());
        worker->setController(&controller());
        return worker->processImage(src, parameters, 0, 100);
    });
}

inline QImage runKernel(const QImage &src, const QString &kernel, const QVariantMap &common, bool twoPass = false,
                        const std::function<void(const QImage &, QVariantMap &)> &extraKeys = {})
{
    KernelWorker worker;
    worker.kernel = kernel;
    worker.common = common;
    worker.twoPass = twoPass;
    worker.extraKeys = extraKeys;
    // Without a processor the controller runs the request here and posts nothing.
    controller().processImage(nullptr, &worker, src, ActionProperty(kernel, {}), 0, 0, 100);
    return worker.result;
}

// The floor for a pass over the image: one thread copying its 96 MB.
inline void memcpyImage(benchmark::State &state)
{
    const QImage &src = image24();
    std::unique_ptr<uchar[]> dst(new uchar[size_t(src.sizeInBytes())]);
    std::memset(dst.get(), 0, size_t(src.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(dst.get(), src.constBits(), size_t(src.sizeInBytes()));
        benchmark::ClobberMemory();
    }
}

// "--dump FILE": writes an image as raw BGRA bytes for the peer tools and prints
// its size; the program's exit code.
inline int dumpImage(const QImage &img, const char *path)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::WriteOnly)
        || f.write(reinterpret_cast<const char *>(img.constBits()), img.sizeInBytes()) != img.sizeInBytes())
        return 1;
    printf("%d %d\n", img.width(), img.height());
    return 0;
}

inline int dumpImage24(const char *path)
{
    return dumpImage(image24(), path);
}

// The program: "--dump FILE" as dumpImage24; option, when given, runs its own
// function; anything else runs the benchmarks.
inline int main(int argc, char **argv, const char *option = nullptr, int (*optionMain)() = nullptr)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return dumpImage24(argv[2]);
    if (option && optionMain && argc == 2 && qstrcmp(argv[1], option) == 0)
        return optionMain();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The program of a benchmark that paints or makes GUI objects: the same, on an
// off-screen GUI application.
inline int guiMain(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return dumpImage24(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchKernels
