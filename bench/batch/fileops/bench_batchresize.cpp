// Resizing many photos as the resize dialog runs it: one headless BatchProcessor
// with a BatchResizeWorker over a folder of LV_BENCH_FILES (200) generated 24 MP
// JPEGs, rule "longer" 1600 px with the basic resampling, JPEG quality 90, into a
// subfolder (removed before each run, untimed). The filter framework scales on all
// cores. The photos are made once into LV_BENCH_DIR (default: a temporary folder).
// Reports the growth of the peak resident memory during the run ("peakMB") beside
// the bound of one decoded source, one result and one scratch image ("boundMB").
// resize_peers.sh runs it beside ImageMagick's mogrify and vipsthumbnail.
#include "../../ProcessMemory.h"
#include "../../app/AppBench.h"
#include "../../common/image/PhotoFixture.h"
#include "BatchProcessor.h"
#include "BatchResizeWorker.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kResizeBenchWidth = 6000;
constexpr int kResizeBenchHeight = 4000;
constexpr int kResizeBenchLength = 1600;

QString gResizeBenchDir;
int gResizeBenchCount = 200;

QString resizeBenchOriginals()
{
    return gResizeBenchDir + QStringLiteral("/originals");
}

// The originals, made once; the first photo is copied for the others.
QStringList makeResizeBenchOriginals()
{
    QDir().mkpath(resizeBenchOriginals());
    const QString first = resizeBenchOriginals() + QStringLiteral("/photo000.jpg");
    if (!PhotoFixture::makeJpeg(first, 24, QSize(kResizeBenchWidth, kResizeBenchHeight)))
        return {};
    QStringList files{first};
    for (int i = 1; i < gResizeBenchCount; ++i) {
        const QString name = resizeBenchOriginals() + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(name) && !QFile::copy(first, name))
            return {};
        files << name;
    }
    return files;
}

void BM_ResizeLonger1600(benchmark::State &state)
{
    const QStringList files = makeResizeBenchOriginals();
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
    double peakMb = 0;
    int done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(resizeBenchOriginals() + QStringLiteral("/resized")).removeRecursively();
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        done = 0;
        state.ResumeTiming();

        QPointer<BatchProcessor> dialog = new BatchProcessor;
        dialog->setMinimumDuration(1000);
        dialog->setAutoClose(true);
        QObject::connect(dialog.data(), &BatchProcessor::success, [&done] { ++done; });
        dialog->setData(new BatchResizeWorker, files, {}, parameters, location, SaveNameConfig(), option);
        QEventLoop loop;
        QObject::connect(dialog.data(), QOverload<>::of(&BatchProcessor::finished), &loop, &QEventLoop::quit);
        dialog->start();
        loop.exec();
        delete dialog;

        state.PauseTiming();
        const qint64 peakKb = ProcessMemory::statusKb("VmHWM:");
        if (!resettable || before < 0 || peakKb < 0)
            state.SkipWithError("cannot read the memory figures");
        peakMb = qMax(peakMb, double(peakKb - before) / 1024.0);
        state.ResumeTiming();
    }
    if (done != files.size())
        state.SkipWithError("not every file was resized");
    const double resultBytes = 4.0 * kResizeBenchLength * (kResizeBenchLength * kResizeBenchHeight / kResizeBenchWidth);
    state.counters["files"] = files.size();
    state.counters["peakMB"] = peakMb;
    state.counters["boundMB"] = (2.0 * 4.0 * kResizeBenchWidth * kResizeBenchHeight + resultBytes) / (1 << 20);
}
BENCHMARK(BM_ResizeLonger1600)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    gResizeBenchDir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    gResizeBenchCount =
        qEnvironmentVariableIsEmpty("LV_BENCH_FILES") ? 200 : qMax(1, qEnvironmentVariableIntValue("LV_BENCH_FILES"));
    return runAppBenchmarks(argc, argv);
}
