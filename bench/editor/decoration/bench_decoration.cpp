// The decoration services at photo size: the drop shadow of a 6000 x 4000 picture
// at a blur radius of 600 (the border page's default of 50 %), with its peak memory
// beside the shadow image's bytes; the bundled nine-part SVG frame "classic-01"
// made for a 6000 x 4000 photo; and the GUI thread's time of an image item
// restoring that frame decoration on a 24 MP photo. decoration.sh compares the
// first two with OpenCV's Gaussian blur and vips svgload at the same scale.
#include "CoResource.h"
#include "DropShadowGenerator.h"
#include "EditorFrameEngine.h"
#include "EditorImageItem.h"
#include "../../ProcessMemory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRadius = 600;
const QString kFrame = QStringLiteral(":/res/frames/free/classic-01.frt");

QImage opaquePhoto()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(180, 120, 60));
    return image;
}

QRectF shadowRect()
{
    return QRectF(-kWidth / 2.0 - kRadius, -kHeight / 2.0 - kRadius, kWidth + 2 * kRadius, kHeight + 2 * kRadius);
}

QImage shadow(const QImage &photo)
{
    return DropShadowGenerator_Worker::makeShadowImage(shadowRect(), kRadius, QColor(0, 0, 0, 160), photo,
                                                       QPainterPath(), QPainterPath(), QBrush());
}

void BM_Shadow(benchmark::State &state)
{
    const QImage photo = opaquePhoto();
    for (auto _ : state) {
        const QImage s = shadow(photo);
        if (s.isNull())
            state.SkipWithError("no shadow");
        benchmark::DoNotOptimize(s.constBits());
    }
}

void BM_ShadowPeak(benchmark::State &state)
{
    const QImage photo = opaquePhoto();
    const QImage size(shadowRect().toAlignedRect().size(), QImage::Format_ARGB32_Premultiplied);
    ProcessMemory::peakAboveSource(state, size, [&] { return shadow(photo); });
}

void BM_NinePartFrame(benchmark::State &state)
{
    QVariantMap data;
    for (auto _ : state) {
        const QImage frame = EditorFrameEngine::instance()->image(kFrame, QRectF(0, 0, kWidth, kHeight), true, data);
        if (frame.isNull())
            state.SkipWithError("no frame");
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_RestoreFrameDecoration(benchmark::State &state)
{
    const QImage photo = opaquePhoto();
    const QVariantMap frame{{QStringLiteral("mode"), QStringLiteral("frame")},
                            {QStringLiteral("frame"), QVariantMap{{QStringLiteral("file"), kFrame}}}};
    for (auto _ : state) {
        state.PauseTiming();
        auto *item = new EditorImageItem;
        item->setImage(photo);
        state.ResumeTiming();
        item->restoreDecoration(frame, false);
        state.PauseTiming();
        if (item->frameImage().isNull())
            state.SkipWithError("no frame");
        delete item;
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Shadow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadowPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_NinePartFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreFrameDecoration)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath())) {
        std::fprintf(stderr, "bench_decoration: build the resource bundle first\n");
        return 1;
    }
    // The frame is read from files, as the peer reads its drawing: the bundle's
    // template copied into a resource folder of our own.
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/res/frames/free");
    QDir().mkpath(folder);
    for (const char *name : {"classic-01.frt", "classic-01.svg"})
        QFile::copy(QStringLiteral(":/res/frames/free/") + QLatin1String(name), folder + '/' + QLatin1String(name));
    CoResource::setResourcePath(root.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
