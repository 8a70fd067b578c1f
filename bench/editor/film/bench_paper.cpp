// The paper worker and a three-picture overlay list on the generated 6000 x 4000
// photo through the filter controller, each with its peak memory above the photo:
// the paper read, resized to the photo and applied to the lightness; the overlay
// list's pictures read, resized and blended one after another (overlay 100 %,
// multiply 80 %, screen 60 %). The pictures are drawn here into a resource folder
// of the benchmark's own; "--dump-pictures DIR" writes them for the peer.
#include "BenchKernels.h"
#include "../../ProcessMemory.h"
#include "LvBench.h"

#include "CoResource.h"
#include "FilterOverlayTestWorker.h"
#include "FilterPaperWorker.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>

namespace {

// A grey relief about level, size w x h; seed varies its pattern.
QImage benchRelief(int w, int h, int level, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int v = qBound(0,
                                 level + int(40 * std::sin(x * 0.011 * seed) * std::cos(y * 0.017 + seed))
                                     + ((x * 7 + y * 13 + seed) % 23) - 11,
                                 255);
            row[x] = qRgb(v, qBound(0, v + seed * 9 - 20, 255), qBound(0, v - seed * 7, 255));
        }
    }
    return image;
}

bool benchPaperPictures(const QString &folder)
{
    return QDir().mkpath(folder) && benchRelief(1500, 1000, 128, 1).save(folder + QStringLiteral("/paper-120.png"))
           && benchRelief(1500, 1000, 128, 2).save(folder + QStringLiteral("/a.png"))
           && benchRelief(1200, 900, 160, 3).save(folder + QStringLiteral("/b.png"))
           && benchRelief(1800, 1200, 90, 4).save(folder + QStringLiteral("/c.png"));
}

// The resource root of this run; its paper folder holds the pictures.
const QString &benchPaperRoot()
{
    static QTemporaryDir dir;
    static const bool written = dir.isValid() && benchPaperPictures(dir.path() + QStringLiteral("/res/overlay/paper"));
    static const QString root = written ? dir.path() : QString();
    return root;
}

template <class Worker>
void runWorker(benchmark::State &state, const QVariantMap &parameters)
{
    if (benchPaperRoot().isEmpty()) {
        state.SkipWithError("the pictures could not be written");
        return;
    }
    CoResource::setResourcePath(benchPaperRoot());
    const ActionProperty property(QString(), parameters);
    const QImage &photo = BenchKernels::image24();
    const auto once = [&] {
        Worker worker;
        BenchKernels::Runner runner(&worker);
        BenchKernels::controller().processImage(nullptr, &runner, photo, property, 0, 0, 100);
        return runner.result;
    };
    ProcessMemory::peakAboveSource(state, photo, once);
    state.counters["threads"] = BenchKernels::controller().threadCount();
}

void BM_Paper(benchmark::State &state)
{
    runWorker<FilterPaperWorker>(state, {{QStringLiteral("path"), benchPaperRoot() + "/res/overlay/paper/paper-120.png"},
                                         {QStringLiteral("amount"), 20},
                                         {QStringLiteral("base"), 120}});
}
BENCHMARK(BM_Paper)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OverlayList(benchmark::State &state)
{
    FilterOverlayTestWorker::registerListType();
    const QString folder = benchPaperRoot() + "/res/overlay/paper/";
    const QVector<QVariantMap> list{
        {{"path", folder + "a.png"}, {"blend", "overlay"}, {"opacity", 100}, {"stretch", true}},
        {{"path", folder + "b.png"}, {"blend", "multiply"}, {"opacity", 80}, {"stretch", true}},
        {{"path", folder + "c.png"}, {"blend", "screen"}, {"opacity", 60}, {"stretch", true}}};
    runWorker<FilterOverlayTestWorker>(state, {{QStringLiteral("overlayList"), QVariant::fromValue(list)},
                                               {QStringLiteral("reverse"), false}});
}
BENCHMARK(BM_OverlayList)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// "--dump FILE" writes the photo for the peer, "--dump-pictures DIR" the pictures.
LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return BenchKernels::dumpImage24(argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--dump-pictures") == 0)
        return benchPaperPictures(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
