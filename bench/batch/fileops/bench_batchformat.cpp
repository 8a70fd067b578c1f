// Changing the format of many photos and cutting them into tiles as the format and
// split dialogs run them: one headless BatchProcessor over a folder of
// LV_BENCH_FILES (200) generated 24 MP JPEGs, into a subfolder (removed before each
// run, untimed). The photos are made once into LV_BENCH_DIR (default: a temporary
// folder).
//   BM_FormatPng    every photo written as PNG (the encoder's default compression)
//   BM_FormatTiff   every photo written as TIFF
//   BM_Split2x2     every photo cut into 2 x 2 tiles, JPEG quality 90
// Reports the growth of the peak resident memory during a run ("peakMB") beside the
// bound of one decoded source and one encoded output ("boundMB").
// format_peers.sh runs it beside vips and ImageMagick.
#include "LvBench.h"
#include "../../app/AppBench.h"
#include "BatchBench.h"
#include "BatchFormatWorker.h"
#include "BatchSplitWorker.h"

#include <QTemporaryDir>

namespace
{

QString gFormatBenchDir;
int gFormatBenchCount = 200;

QString formatBenchOut()
{
    return gFormatBenchDir + QStringLiteral("/originals/converted");
}

SaveLocationConfig formatBenchLocation()
{
    SaveLocationConfig location;
    location.type = SaveLocationConfig::Subfolder;
    location.subfolder = QStringLiteral("converted");
    return location;
}

// A decoded source and an output no larger than it: the format's bytes at most
// the raw pixels.
void formatBenchBound(benchmark::State &state)
{
    state.counters["boundMB"] = 2.0 * 4.0 * BatchBench::kWidth * BatchBench::kHeight / (1 << 20);
}

void formatBenchConvert(benchmark::State &state, const char *format)
{
    const QStringList files = BatchBench::makeOriginals(gFormatBenchDir, gFormatBenchCount);
    if (files.isEmpty()) {
        state.SkipWithError("cannot make the photos");
        return;
    }
    const QVariantMap parameters { { QStringLiteral("format"), QString::fromLatin1(format) } };
    const auto makeWorker = [] { return new BatchFormatWorker; };
    if (BatchBench::run(state, makeWorker, files, files.size(), parameters, formatBenchLocation(),
            SaveNameConfig(), SaveOptionConfig(), formatBenchOut()))
        formatBenchBound(state);
}

void BM_FormatPng(benchmark::State &state)
{
    formatBenchConvert(state, "png");
}
BENCHMARK(BM_FormatPng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_FormatTiff(benchmark::State &state)
{
    formatBenchConvert(state, "tiff");
}
BENCHMARK(BM_FormatTiff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Split2x2(benchmark::State &state)
{
    const QStringList files = BatchBench::makeOriginals(gFormatBenchDir, gFormatBenchCount);
    if (files.isEmpty()) {
        state.SkipWithError("cannot make the photos");
        return;
    }
    const QVariantMap parameters { { QStringLiteral("mode"), 1 }, { QStringLiteral("rows"), 2 },
        { QStringLiteral("columns"), 2 } };
    // Each photo once per tile, as the split dialog lists them.
    QStringList entries;
    for (const QString &file : files) {
        for (int i = BatchSplitWorker::tileCount(QSize(BatchBench::kWidth, BatchBench::kHeight), parameters);
             i > 0; --i)
            entries << file;
    }
    SaveNameConfig naming;
    naming.mode = SaveNameConfig::Advanced;
    naming.nameFormat = QStringLiteral("NS");
    naming.serialDigit = 3;
    SaveOptionConfig option;
    option.jpegQuality = 90;
    const auto makeWorker = [] { return new BatchSplitWorker; };
    if (BatchBench::run(state, makeWorker, entries, entries.size(), parameters, formatBenchLocation(), naming,
            option, formatBenchOut()))
        formatBenchBound(state);
}
BENCHMARK(BM_Split2x2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir data;
    gFormatBenchDir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    gFormatBenchCount = qEnvironmentVariableIsEmpty("LV_BENCH_FILES")
        ? 200
        : qMax(1, qEnvironmentVariableIntValue("LV_BENCH_FILES"));
    return runAppBenchmarks(argc, argv);
}
