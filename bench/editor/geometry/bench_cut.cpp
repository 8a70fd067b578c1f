// The scissor cut on the generated 6000 x 4000 photo: the band of rows 1333 to 2667
// taken out with straight edges, and with the bundle's tiled zigzag edge and a gap
// of 10 %; the peak memory of the shaped cut beside the photo and its result. And
// the warp panel's work for one committed drag: the "Transform" worker on a
// 2560 x 1440 working copy with the top edge bent at its first third, shown on the
// transform canvas (repainted). "--dump FILE" writes the photo for the peer
// (cut_vips.sh).
#include "BenchKernels.h"
#include "../../ProcessMemory.h"
#include "LvBench.h"

#include "CoBrush.h"
#include "CoResource.h"
#include "EditorTransformPreviewWidget.h"
#include "FilterCutWorker.h"
#include "FilterTransformWorker.h"

#include <QApplication>

#include <algorithm>

namespace {

constexpr int kCutFirstRow = 1333;
constexpr int kCutLastRow = 2667;

QVariantMap cutRows(const QSize &size, const QString &path, double distance)
{
    const QPointF center(size.width() / 2.0, size.height() / 2.0);
    const QVariantMap band{{QStringLiteral("center"), center},
                           {QStringLiteral("bottomPoint"), center.y() - kCutFirstRow},
                           {QStringLiteral("topPoint"), center.y() - kCutLastRow}};
    return {{QStringLiteral("type"), 1},
            {QStringLiteral("path"), path},
            {QStringLiteral("baseline"), 100},
            {QStringLiteral("distance"), distance},
            {QStringLiteral("scale"), 100},
            {QStringLiteral("orgRect"), QRect(QPoint(), size)},
            {QStringLiteral("parameters"), band},
            {QStringLiteral("backgroundBrush"), CoBrush(Qt::white, QString(), 255).save()}};
}

const QString kCutZigzag = QStringLiteral(":/res/filter/cut/free/zigzag-01.svg");

void cutRun(benchmark::State &state, const QVariantMap &parameters)
{
    const QImage &photo = BenchKernels::image24();
    FilterCutWorker worker;
    QSize size;
    for (auto _ : state) {
        const QImage out = worker.processImage(photo, parameters, 0, 100);
        size = out.size();
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["out_width"] = size.width();
    state.counters["out_height"] = size.height();
}

void BM_StraightCut24(benchmark::State &state)
{
    cutRun(state, cutRows(BenchKernels::image24().size(), QString(), 0));
}
BENCHMARK(BM_StraightCut24)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShapedCut24(benchmark::State &state)
{
    cutRun(state, cutRows(BenchKernels::image24().size(), kCutZigzag, 10));
}
BENCHMARK(BM_ShapedCut24)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeakShapedCut24(benchmark::State &state)
{
    const QImage &photo = BenchKernels::image24();
    const QVariantMap parameters = cutRows(photo.size(), kCutZigzag, 10);
    FilterCutWorker worker;
    QImage kept;
    ProcessMemory::peakAboveSource(state, photo, [&] {
        kept = worker.processImage(photo, parameters, 0, 100);
        return kept;
    });
    state.counters["result_mb"] = double(kept.sizeInBytes()) / (1024.0 * 1024.0);
    // The whole shape picture at this size, which the cut never holds at once.
    const double k = std::min(photo.width(), photo.height()) / 720.0;
    state.counters["shape_mb"] = 1600 * k * 1000 * k * 4 / (1024.0 * 1024.0);
}
BENCHMARK(BM_PeakShapedCut24)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The warp panel's action for a copy of size with the handle at the first third of
// the top edge pulled down by a tenth of the height.
QVariantMap warpCommit(const QSize &size)
{
    const double w = size.width();
    const double h = size.height();
    const QPointF half(w / 2, h / 2);
    QVariantMap band{{QStringLiteral("center"), half},
                     {QStringLiteral("topLeft"), -half},
                     {QStringLiteral("topRight"), QPointF(w, 0) - half},
                     {QStringLiteral("bottomRight"), QPointF(w, h) - half},
                     {QStringLiteral("bottomLeft"), QPointF(0, h) - half},
                     {QStringLiteral("canTransform"), true}};
    for (const char *key : {"warptopleft", "warptopright", "warpbottomright", "warpbottomleft", "warpleft1",
                            "warpleft2", "warpright1", "warpright2", "warptop1", "warptop2", "warpbottom1",
                            "warpbottom2"})
        band.insert(QString::fromLatin1(key), QPointF());
    band.insert(QStringLiteral("warptop1"), QPointF(0, h / 10));
    return {{QStringLiteral("mode"), QStringLiteral("Transfrom")},
            {QStringLiteral("angle"), 0},
            {QStringLiteral("orgRect"), QRect(QPoint(), size)},
            {QStringLiteral("keepOriginal"), true},
            {QStringLiteral("backgroundBrush"), CoBrush(Qt::white, QString(), 255).save()},
            {QStringLiteral("transformParameters"), band},
            {QStringLiteral("fullSize"), true}};
}

void BM_WarpCommitToPreview1440(benchmark::State &state)
{
    static const QImage copy = BenchKernels::image24().copy(1720, 1280, 2560, 1440);
    EditorTransformPreviewWidget preview;
    preview.resize(1600, 1000);
    preview.show();
    preview.orgSize = copy.size();
    preview.setImage(copy);
    preview.setMode(3);
    FilterTransformWorker worker;
    worker.setController(&BenchKernels::controller());
    // As the panel's worker between its previews.
    worker.setKeepsWarpEngine(true);
    const QVariantMap parameters = warpCommit(copy.size());
    for (auto _ : state) {
        preview.setImage(worker.processImage(copy, parameters, 0, 100));
        benchmark::DoNotOptimize(preview.grab().cacheKey());
    }
    state.counters["threads"] = BenchKernels::controller().threadCount();
}
BENCHMARK(BM_WarpCommitToPreview1440)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0)
        return BenchKernels::dumpImage24(argv[2]);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
