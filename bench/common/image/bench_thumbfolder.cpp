// Thumbnail-size reads of a folder of 24-megapixel JPEGs on all cores: every file
// read through IMG::Image into a 256-pixel box, the files shared out to one worker
// per core. The folder (LV_BENCH_FOLDER, made on first use with LV_BENCH_COUNT
// distinct photos) is kept so that bench/common/image/thumbfolder.sh can time its
// peer tool on the same files. LV_BENCH_THREADS overrides the worker count.
#include "CoParallel.h"
#include "IMGImage.h"
#include "PhotoFixture.h"
#include "LvBench.h"

#include <QDir>
#include <QGuiApplication>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QString folderPath()
{
    const QString given = qEnvironmentVariable("LV_BENCH_FOLDER");
    return given.isEmpty() ? QDir::tempPath() + QStringLiteral("/lv-bench-jpeg24mp") : given;
}

int threadCount()
{
    const int given = qEnvironmentVariableIntValue("LV_BENCH_THREADS");
    return given > 0 ? given : CoParallel::usableCores();
}

// Runs job(i) for i in [0, count) on the workers.
template <typename Job>
void shareOut(int count, int threads, const Job &job)
{
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                job(i);
        });
    }
    for (std::thread &w : workers)
        w.join();
}

QStringList makeFolder(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("%1/photo-%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
    std::atomic<bool> ok{true};
    shareOut(count, threadCount(), [&](int i) {
        if (!PhotoFixture::makeJpeg(paths.at(i), quint32(1000 + i)))
            ok = false;
    });
    return ok ? paths : QStringList();
}

QStringList gFiles;

void BM_Folder256Box(benchmark::State &state)
{
    const int threads = threadCount();
    for (auto _ : state) {
        std::atomic<int> wrong{0};
        shareOut(gFiles.size(), threads, [&](int i) {
            IMG::Image image;
            image.readFile(gFiles.at(i), QSize(256, 256), 0);
            if (image.size().width() != 256 || image.size().height() > 171)
                ++wrong;
        });
        if (wrong)
            state.SkipWithError("unexpected size");
    }
    state.counters["files"] = gFiles.size();
    state.counters["threads"] = threads;
    state.counters["files_per_s"] =
        benchmark::Counter(double(gFiles.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Folder256Box)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = qEnvironmentVariableIsSet("LV_BENCH_COUNT") ? qEnvironmentVariableIntValue("LV_BENCH_COUNT") : 200;
    gFiles = makeFolder(folderPath(), count);
    if (gFiles.isEmpty()) {
        fprintf(stderr, "cannot write the photos into %s\n", qPrintable(folderPath()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
