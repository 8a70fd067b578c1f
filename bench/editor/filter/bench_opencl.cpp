// The OpenCL dispatch on the machine's driver (pocl, a CPU device, admitted in
// developer testing mode): Open of "colormatrix.cl" with nothing kept (context,
// queue and a build from source, with pocl's own kernel cache off) and with the
// device and program kept from the call before; then a 24-megapixel colour matrix
// through OpenCL against the CPU path at the same thread count. pocl computes on the
// CPU, so the ratio measures the dispatch (uploads, pieces, read-back), not a GPU.
#include "CoResource.h"
#include "CoSettings.h"
#include "ColorMatrix.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"
#include "OpenCL.h"
#include "OpenCLDispatch.h"
#include "LvBench.h"

#include <QCoreApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <map>

namespace {

int gThreads = 1;

void BM_OpenColorMatrixCold(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        OpenCL::releaseCache();
        state.ResumeTiming();
        OpenCL::Dispatch dispatch;
        if (!dispatch.Open(QStringLiteral("colormatrix.cl"), 6000, 4000, 4))
            state.SkipWithError("Open failed");
    }
}
BENCHMARK(BM_OpenColorMatrixCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_OpenColorMatrixCached(benchmark::State &state)
{
    {
        OpenCL::Dispatch warm;
        if (!warm.Open(QStringLiteral("colormatrix.cl"), 6000, 4000, 4))
            state.SkipWithError("Open failed");
    }
    for (auto _ : state) {
        OpenCL::Dispatch dispatch;
        if (!dispatch.Open(QStringLiteral("colormatrix.cl"), 6000, 4000, 4))
            state.SkipWithError("Open failed");
    }
}
BENCHMARK(BM_OpenColorMatrixCached)->Unit(benchmark::kMicrosecond)->UseRealTime();

class ColorMatrixWorker : public FilterWorker
{
public:
    QImage dst;
    ColorMatrix matrix;

    QImage prepareSourceImage(const QImage &image) override { return image; }
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("ColorMatrix");
        req.src = image.constBits();
        req.dst = dst.bits();
        req.srcWidth = req.dstWidth = image.width();
        req.srcHeight = req.dstHeight = image.height();
        req.srcBytesPerLine = req.dstBytesPerLine = image.bytesPerLine();
        runThreadWorkerY(&req, {{QStringLiteral("matrix"), QVariant::fromValue(matrix)}}, true, progressStart,
                         progressEnd);
        return dst;
    }
};

QImage photo()
{
    QImage image(6000, 4000, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | quint32((x * 7 + y) & 255) << 16 | quint32((x + y * 3) & 255) << 8
                      | quint32((x ^ y) & 255);
    }
    return image;
}

void colorMatrix24Mp(benchmark::State &state, bool openCl)
{
    static const QImage src = photo();
    FilterWorkerController controller(gThreads);
    controller.setOpenClEnabled(openCl);
    controller.setOpenClFallbackEnabled(false);
    ColorMatrixWorker worker;
    worker.dst = QImage(src.size(), src.format());
    worker.matrix.setHue(40);
    // The first run builds the program (or warms the threads).
    controller.processImage(nullptr, &worker, src, ActionProperty(QStringLiteral("bench"), {}), 0, 0, 100);
    for (auto _ : state) {
        const quint64 before = OpenCL::Dispatch::completedPiecesForTesting();
        controller.processImage(nullptr, &worker, src, ActionProperty(QStringLiteral("bench"), {}), 0, 0, 100);
        if (openCl && (controller.isAborted() || OpenCL::Dispatch::completedPiecesForTesting() == before))
            state.SkipWithError("the OpenCL path did not run");
    }
    state.counters["threads"] = gThreads;
}

void BM_ColorMatrix24MpOpenCL(benchmark::State &state)
{
    colorMatrix24Mp(state, true);
}
BENCHMARK(BM_ColorMatrix24MpOpenCL)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorMatrix24MpCpu(benchmark::State &state)
{
    colorMatrix24Mp(state, false);
}
BENCHMARK(BM_ColorMatrix24MpCpu)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the mean real time of every run beside the console output.
class Reporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    gThreads = FilterWorkerController::defaultThreadCount();
    // pocl: as many threads as the CPU path, and no kernel cache of its own, so that
    // a cold Open builds from source.
    qputenv("POCL_MAX_PTHREAD_COUNT", QByteArray::number(gThreads));
    qputenv("POCL_KERNEL_CACHE", "0");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    CoSettings::setTesting(true);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath())) {
        fprintf(stderr, "no resource bundle at %s\n", qPrintable(CoResource::defaultBundlePath()));
        return 1;
    }
    if (!OpenCL::existOpenCL()) {
        fprintf(stderr, "no OpenCL device (install pocl: scripts/deps)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto gpu = reporter.seconds.find("BM_ColorMatrix24MpOpenCL");
    const auto cpu = reporter.seconds.find("BM_ColorMatrix24MpCpu");
    if (gpu != reporter.seconds.end() && cpu != reporter.seconds.end())
        printf("24 MP colour matrix, %d threads: OpenCL (pocl) / CPU path time ratio: %.2f  (below 1 means "
               "OpenCL is faster)\n",
               gThreads, gpu->second / cpu->second);
    OpenCL::releaseCache();
    return 0;
}
