// The film worker's picture modes on the generated 6000 x 4000 photo through the
// filter controller: "LightLeak" filled and screened, "Overlay" in overlay mode
// cut to the photo's shape, and "Dirt" with its shadow pass, each with its peak
// memory above the photo; each on a new worker that reads its picture, and the
// overlay and dirt again on a worker that keeps the picture it decoded. The pictures are drawn here into a resource folder of
// the benchmark's own; "--dump-pictures DIR" writes them for the peer.
#include "LvBench.h"
#include "BenchKernels.h"
#include "../../ProcessMemory.h"

#include "CoResource.h"
#include "FilterFilmWorker.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <cmath>

namespace {

// A soft orange leak on black, twice as wide as high.
QImage benchLeak()
{
    QImage image(1600, 800, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    QRadialGradient glow(QPointF(300, 400), 700);
    glow.setColorAt(0, QColor(255, 170, 60));
    glow.setColorAt(1, Qt::black);
    painter.fillRect(image.rect(), glow);
    return image;
}

// A square grain texture with darker specks: the overlay and the dirt.
QImage benchOverlay()
{
    QImage image(3000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int v = 128 + int(60 * std::sin(x * 0.013) * std::cos(y * 0.021)) + ((x * 7 + y * 13) % 17) - 8;
            row[x] = qRgb(v, v, v - 10);
        }
    }
    QPainter painter(&image);
    painter.setPen(QPen(QColor(30, 30, 30), 3));
    for (int i = 0; i < 400; ++i)
        painter.drawPoint((i * 7919) % 3000, (i * 104729) % 3000);
    return image;
}

bool benchWritePictures(const QString &folder)
{
    return QDir().mkpath(folder) && benchLeak().save(folder + QStringLiteral("/leak.png"))
           && benchOverlay().save(folder + QStringLiteral("/overlay.png"));
}

// The resource root of this run, holding res/bench/ with the two pictures.
const QString &benchRoot()
{
    static QTemporaryDir dir;
    static const bool written = dir.isValid() && benchWritePictures(dir.path() + QStringLiteral("/res/bench"));
    static const QString root = written ? dir.path() : QString();
    return root;
}

// kept false: a new worker each run, which reads its picture as the peer does;
// true: one worker whose first run, untimed, has decoded the picture it keeps (a
// slider moved in a tab).
void runMode(benchmark::State &state, const QVariantMap &parameters, bool kept = false)
{
    if (benchRoot().isEmpty()) {
        state.SkipWithError("the pictures could not be written");
        return;
    }
    CoResource::setResourcePath(benchRoot());
    FilterFilmWorker keptWorker;
    const ActionProperty property(QString(), parameters);
    const QImage &photo = BenchKernels::image24();
    const auto once = [&] {
        FilterFilmWorker fresh;
        BenchKernels::Runner runner(kept ? &keptWorker : &fresh);
        BenchKernels::controller().processImage(nullptr, &runner, photo, property, 0, 0, 100);
        return runner.result;
    };
    if (kept)
        once();
    ProcessMemory::peakAboveSource(state, photo, once);
    state.counters["threads"] = BenchKernels::controller().threadCount();
}

void BM_LightLeakFill(benchmark::State &state)
{
    runMode(state, {{QStringLiteral("mode"), QStringLiteral("LightLeak")},
                    {QStringLiteral("path"), QStringLiteral(":/res/bench/leak.png")},
                    {QStringLiteral("type"), QStringLiteral("fill")},
                    {QStringLiteral("opacity"), 90},
                    {QStringLiteral("compositionMode"), int(QPainter::CompositionMode_Screen)}});
}
BENCHMARK(BM_LightLeakFill)->Unit(benchmark::kMillisecond)->UseRealTime();



const QVariantMap kBenchOverlayCut{{QStringLiteral("mode"), QStringLiteral("Overlay")},
                                   {QStringLiteral("path"), QStringLiteral(":/res/bench/overlay.png")},
                                   {QStringLiteral("stretch"), false},
                                   {QStringLiteral("opacity"), 80},
                                   {QStringLiteral("blend"), QStringLiteral("overlay")}};
const QVariantMap kBenchDirtShadow{{QStringLiteral("mode"), QStringLiteral("Dirt")},
                                   {QStringLiteral("path"), QStringLiteral(":/res/bench/overlay.png")},
                                   {QStringLiteral("stretch"), false},
                                   {QStringLiteral("shadow"), true},
                                   {QStringLiteral("opacity"), 80},
                                   {QStringLiteral("blendlight"), QStringLiteral("screen")},
                                   {QStringLiteral("blenddark"), QStringLiteral("multiply")}};

void BM_OverlayCut(benchmark::State &state)
{
    runMode(state, kBenchOverlayCut);
}
BENCHMARK(BM_OverlayCut)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirtShadow(benchmark::State &state)
{
    runMode(state, kBenchDirtShadow);
}
BENCHMARK(BM_DirtShadow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same again on a worker that keeps its decoded picture.
void BM_OverlayCutKept(benchmark::State &state)
{
    runMode(state, kBenchOverlayCut, true);
}
BENCHMARK(BM_OverlayCutKept)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirtShadowKept(benchmark::State &state)
{
    runMode(state, kBenchDirtShadow, true);
}
BENCHMARK(BM_DirtShadowKept)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// "--dump FILE" writes the photo for the peer, "--dump-pictures DIR" the pictures.
LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return BenchKernels::dumpImage24(argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--dump-pictures") == 0)
        return benchWritePictures(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
