// Resizing many photos as the resize dialog runs it: one headless BatchProcessor
// with a BatchResizeWorker over a folder of LV_BENCH_FILES (200) generated 24 MP
// JPEGs, rule "longer" 1600 px with the basic resampling, JPEG quality 90, into a
// subfolder (removed before each run, untimed). The filter framework scales on all
// cores. The photos are made once into LV_BENCH_DIR (default: a temporary folder).
// Reports the growth of the peak resident memory during the run ("peakMB") beside
// the bound of one decoded source, one result and one scratch image ("boundMB").
// resize_peers.sh runs it beside ImageMagick's mogrify and vipsthumbnail.
#include "LvBench.h"
#include "../../app/AppBench.h"
#include "BatchBench.h"
#include "BatchResizeWorker.h"

#include <QTemporaryDir>

namespace {

constexpr int kResizeBenchLength = 1600;

QString gResizeBenchDir;
int gResizeBenchCount = 200;

void BM_ResizeLonger1600(benchmark::State &state)
{
    const QStringList files = BatchBench::makeOriginals(gResizeBenchDir, gResizeBenchCount);
    if (files.isEmpty()) {
        state.SkipWithError("cannot make the photos");
        return;
    }
    SaveLocationConfig location;
    location.type = SaveLocationConfig::Subfolder;
    location.subfolder = QStringLiteral("resized");
    SaveOptionConfig option;
    option.jpegQuality = 90;
    const QVariantMap parameters{{QStringLiteral("axis"), QStringLiteral("longer")},
                                 {QStringLiteral("length"), kResizeBenchLength},
                                 {QStringLiteral("enlargement"), false},
                                 {QStringLiteral("interpolation"), QString()}};
    const auto makeWorker = [] { return new BatchResizeWorker; };
    if (!BatchBench::run(state, makeWorker, files, files.size(), parameters, location, SaveNameConfig(), option,
                         gResizeBenchDir + QStringLiteral("/originals/resized")))
        return;
    const double resultBytes = 4.0 * kResizeBenchLength * (kResizeBenchLength * BatchBench::kHeight / BatchBench::kWidth);
    state.counters["boundMB"] = (2.0 * 4.0 * BatchBench::kWidth * BatchBench::kHeight + resultBytes) / (1 << 20);
}
BENCHMARK(BM_ResizeLonger1600)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir data;
    gResizeBenchDir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    gResizeBenchCount =
        qEnvironmentVariableIsEmpty("LV_BENCH_FILES") ? 200 : qMax(1, qEnvironmentVariableIntValue("LV_BENCH_FILES"));
    return runAppBenchmarks(argc, argv);
}
