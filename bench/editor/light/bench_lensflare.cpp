// The lens-flare worker on the generated 6000 x 4000 photo with a generated
// 30-element description of our own (picture elements, each recoloured, one with
// a soft clip): a first render (pictures read and recoloured) and a render after
// the light moved (placement and compositing only), also on a 2560 x 1440
// working copy, with the peak memory above the photo. The worker runs on the
// controller's filter threads (LV_BENCH_THREADS), as in the editor. lensflare_opencv.sh
// composites the same recoloured pictures with the same transforms in OpenCV
// ("--dump FOLDER" writes them out) and prints ours / peer.
#include "LvBench.h"
#include "BenchKernels.h"
#include "CoResource.h"
#include "FilterLensFlareWorker.h"
#include "ProcessMemory.h"

#include <QDir>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTransform>

namespace {

constexpr int kLensflareBenchElements = 30;

// The resource root with the element pictures and the description.
struct LensflareBenchRoot {
    QTemporaryDir dir;
    QString path;
    LensflareBenchRoot()
    {
        const QString folder = dir.path() + QStringLiteral("/res/filter/bench");
        QDir().mkpath(folder);
        QString objects;
        for (int i = 0; i < kLensflareBenchElements; ++i) {
            const int side = 160 + (i % 4) * 48;
            QImage picture(side, side, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
            {
                QPainter p(&picture);
                QRadialGradient g(QPointF(side / 2.0, side / 2.0), side / 2.0);
                g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 140 + (i % 3) * 40, 250));
                g.setColorAt(0.6, QColor::fromHsv((i * 37 + 20) % 360, 200, 120, 160));
                g.setColorAt(1, Qt::transparent);
                p.fillRect(picture.rect(), g);
            }
            picture.save(folder + QStringLiteral("/e%1.png").arg(i));
            QString element = QStringLiteral(R"({"file": "e%1.png", "pos": "%2", "hue": %3, "scale": "%4")")
                                  .arg(i)
                                  .arg(-1.2 + 2.6 * i / (kLensflareBenchElements - 1))
                                  .arg((i * 17) % 120 - 60)
                                  .arg(0.4 + (i % 5) * 0.3);
            if (i % 6 == 5)
                element += QStringLiteral(R"(, "blend": "screen")");
            if (i == 11)
                element += QStringLiteral(R"(, "clip": "0.9,0.9,0.3")");
            objects += (i ? QStringLiteral(",\n") : QString()) + element + QLatin1Char('}');
        }
        path = folder + QStringLiteral("/bench.len");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("{\"objects\": [\n%1\n]}\n").arg(objects).toUtf8());
        CoResource::setResourcePath(dir.path());
    }
};

LensflareBenchRoot &lensflareBenchRoot()
{
    static LensflareBenchRoot root;
    return root;
}

QVariantMap lensflareBenchParams(bool moved)
{
    return {{QStringLiteral("path"), lensflareBenchRoot().path},
            {QStringLiteral("seed"), 11u},
            {QStringLiteral("brightness"), 0},
            {QStringLiteral("edgeglare"), 100},
            {QStringLiteral("tint"), false},
            {QStringLiteral("tintcolor"), 0u},
            {QStringLiteral("pointparameters"),
             QVariantMap{{QStringLiteral("headerpos"), moved ? QPointF(0.3, 0.25) : QPointF(0.28, 0.22)},
                         {QStringLiteral("centerpos"), QPointF(0.5, 0.5)}}},
            {QStringLiteral("scale"), 100},
            {QStringLiteral("aspectratio"), 100},
            {QStringLiteral("angle"), 0}};
}

const QImage &lensflareWorkingCopy()
{
    static const QImage copy = BenchKernels::image24().scaled(2560, 1440, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return copy;
}

void BM_FirstRender(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    for (auto _ : state) {
        FilterLensFlareWorker worker;
        worker.setController(&BenchKernels::controller());
        benchmark::DoNotOptimize(worker.processImage(photo, lensflareBenchParams(false), 0, 100).constBits());
    }
}

// Renders alternately with the light at two places; the first, unmeasured, reads
// and recolours the pictures.
void runMovedLight(benchmark::State &state, const QImage &photo)
{
    FilterLensFlareWorker worker;
    worker.setController(&BenchKernels::controller());
    worker.processImage(photo, lensflareBenchParams(false), 0, 100);
    bool moved = true;
    ProcessMemory::peakAboveSource(state, photo, [&] {
        const QImage out = worker.processImage(photo, lensflareBenchParams(moved), 0, 100);
        moved = !moved;
        return out;
    });
}

void BM_MovedLight(benchmark::State &state)
{
    runMovedLight(state, BenchKernels::image24());
}

void BM_MovedLightWorkingCopy(benchmark::State &state)
{
    runMovedLight(state, lensflareWorkingCopy());
}

// Records every instance laid straight onto the photo: its recoloured picture,
// the transform with the draw offset, and the opacity. The soft-clipped element
// goes through a layer and is not recorded.
class LensflareDumpWorker : public FilterLensFlareWorker
{
public:
    QString folder;
    QStringList lines;
    void instanceDrawn(const QImage &instance, const QTransform &m, double opacity) override
    {
        const QString name = QStringLiteral("i%1.bgra").arg(lines.size());
        const QImage pixels = instance.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char *>(pixels.constBits()), pixels.sizeInBytes());
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                     .arg(name)
                     .arg(pixels.width())
                     .arg(pixels.height())
                     .arg(m.m11(), 0, 'g', 17)
                     .arg(m.m12(), 0, 'g', 17)
                     .arg(m.m21(), 0, 'g', 17)
                     .arg(m.m22(), 0, 'g', 17)
                     .arg(m.dx(), 0, 'g', 17)
                     .arg(m.dy(), 0, 'g', 17)
                     .arg(opacity, 0, 'g', 17);
    }
};

// "--dump FOLDER": the photo (image.bgra, its size printed) and the instances of
// the moved-light render (instances.txt: picture file, width, height, the affine
// matrix m11 m12 m21 m22 dx dy, opacity).
int lensflareDump(const char *target)
{
    const QString folder = QString::fromLocal8Bit(target);
    const QImage &photo = BenchKernels::image24();
    QFile raw(folder + QStringLiteral("/image.bgra"));
    if (!raw.open(QIODevice::WriteOnly)
        || raw.write(reinterpret_cast<const char *>(photo.constBits()), photo.sizeInBytes()) != photo.sizeInBytes())
        return 1;
    LensflareDumpWorker worker;
    worker.folder = folder;
    worker.processImage(photo, lensflareBenchParams(false), 0, 100);
    worker.lines.clear();
    worker.processImage(photo, lensflareBenchParams(true), 0, 100);
    QFile list(folder + QStringLiteral("/instances.txt"));
    if (!list.open(QIODevice::WriteOnly))
        return 1;
    list.write(worker.lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    printf("%d %d\n", photo.width(), photo.height());
    return 0;
}

} // namespace

BENCHMARK(BM_FirstRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MovedLight)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MovedLightWorkingCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return lensflareDump(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
