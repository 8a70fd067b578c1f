// The free-transform worker: a perspective shape (the top corners pulled in by a
// tenth of the width) applied to the generated 6000 x 4000 photo with keep-original;
// on a 2560 x 1440 working copy, a commit rendered with the whole shape and shown on
// the transform canvas (repainted), the twelve-offset mesh warp, and the peak memory
// of a whole-shape preview. "--dump FILE" writes the photo for the peer
// (freetransform_opencv.sh).
#include "LvBench.h"
#include "BenchKernels.h"
#include "../../ProcessMemory.h"
#include "WarpPasses.h"

#include "EditorTransformPreviewWidget.h"
#include "FilterTransformWorker.h"

#include <QApplication>

namespace {

const QImage &image1440()
{
    static const QImage img = BenchKernels::image24().copy(1720, 1280, 2560, 1440);
    return img;
}

// The action for an image of size with the top corners pulled in by pull of the
// width (the peer's "perspective" shape), and the twelve warp offsets of moved.
QVariantMap keystone(const QSize &size, double pull, bool keepOriginal, bool fullSize,
                     const WarpPasses::Handles *moved = nullptr)
{
    const double w = size.width();
    const double h = size.height();
    const QPointF half(w / 2, h / 2);
    QVariantMap band{{QStringLiteral("center"), half},
                     {QStringLiteral("topLeft"), QPointF(pull * w, 0) - half},
                     {QStringLiteral("topRight"), QPointF((1 - pull) * w, 0) - half},
                     {QStringLiteral("bottomRight"), QPointF(w, h) - half},
                     {QStringLiteral("bottomLeft"), QPointF(0, h) - half},
                     {QStringLiteral("canTransform"), true}};
    if (moved) {
        const char *const corners[] = {"warptopleft", "warptopright", "warpbottomright", "warpbottomleft"};
        const char *const controls[] = {"warpleft1", "warpleft2", "warpright1", "warpright2",
                                        "warptop1",  "warptop2",  "warpbottom1", "warpbottom2"};
        for (int i = 0; i < 4; ++i)
            band.insert(QString::fromLatin1(corners[i]), moved->corners[i]);
        for (int i = 0; i < 8; ++i)
            band.insert(QString::fromLatin1(controls[i]), moved->controls[i]);
    }
    return {{QStringLiteral("orgRect"), QRect(QPoint(), size)},
            {QStringLiteral("transformParameters"), band},
            {QStringLiteral("keepOriginal"), keepOriginal},
            {QStringLiteral("fullSize"), fullSize},
            {QStringLiteral("backgroundBrush"), QString()}};
}

QImage transformed(const QImage &image, const QVariantMap &parameters)
{
    FilterTransformWorker worker;
    worker.setController(&BenchKernels::controller());
    return worker.processImage(image, parameters, 0, 100);
}

void BM_ApplyPerspective24(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    const QVariantMap parameters = keystone(photo.size(), 0.1, true, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(transformed(photo, parameters).constBits());
    state.counters["threads"] = BenchKernels::controller().threadCount();
}
BENCHMARK(BM_ApplyPerspective24)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CommitToPreview1440(benchmark::State &state)
{
    const QImage &copy = image1440();
    EditorTransformPreviewWidget preview;
    preview.resize(1600, 1000);
    preview.show();
    preview.orgSize = copy.size();
    preview.setImage(copy);
    const QVariantMap parameters = keystone(copy.size(), 0.1, true, true);
    for (auto _ : state) {
        preview.setImage(transformed(copy, parameters));
        benchmark::DoNotOptimize(preview.grab().cacheKey());
    }
}
BENCHMARK(BM_CommitToPreview1440)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WarpPreview1440(benchmark::State &state)
{
    const QImage &copy = image1440();
    const WarpPasses::Handles moved = WarpPasses::allMoved(copy.size());
    const QVariantMap parameters = keystone(copy.size(), 0, true, true, &moved);
    QSize size;
    for (auto _ : state) {
        const QImage out = transformed(copy, parameters);
        size = out.size();
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["out_width"] = size.width();
    state.counters["out_height"] = size.height();
}
BENCHMARK(BM_WarpPreview1440)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeakFullSizePreview1440(benchmark::State &state)
{
    const QImage &copy = image1440();
    const QVariantMap parameters = keystone(copy.size(), 0.1, true, true);
    ProcessMemory::peakAboveSource(state, copy, [&] { return transformed(copy, parameters); });
}
BENCHMARK(BM_PeakFullSizePreview1440)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return BenchKernels::dumpImage24(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
