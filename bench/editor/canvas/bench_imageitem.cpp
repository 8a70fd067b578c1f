// Flattening the edited picture for saving (a copy with its shadow, rendered at full
// size) with margins and a stroke, plain and with rounded corners, for generated
// 24, 60 and 100 megapixel pictures; and one paint at fit zoom once the reduced copy
// exists. Each flatten reports its peak memory as a multiple of the picture's bytes.
// bench/editor/canvas/imageitem.sh times vips embed adding the same margins.
#include "CanvasBench.h"
#include "CoBrush.h"
#include "EditorImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "LvBench.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cstdio>

namespace {

using CanvasBench::statusKb;

QImage picture(int megapixels)
{
    return CanvasBench::photo(megapixels, QImage::Format_RGB32);
}

// Margins of 2 % of the shorter side on every side and a black stroke of 10 % of a
// quarter of it, on a white background: what imageitem.sh asks of vips.
void decorate(EditorImageItem &item, bool rounded)
{
    item.setDecorationMode(1);
    item.setMargins(QMargins(2, 2, 2, 2), QStringLiteral("%"));
    item.setBackgroundBrush(CoBrush(Qt::white, QString(), 255));
    item.setStroke(0, 10);
    item.setStrokeColor(Qt::black);
    if (rounded)
        item.setRound(0, 20, 15);
}

// Peak resident memory reached while running job, above the memory held before
// baseline was taken, in kilobytes; -1 when the kernel keeps no resettable peak.
template <typename Job>
qint64 peakAbove(qint64 baselineKb, const Job &job)
{
    if (!CanvasBench::resetPeak())
        return -1;
    job();
    return statusKb("VmHWM:") - baselineKb;
}

void flatten(benchmark::State &state, bool rounded)
{
    const int megapixels = int(state.range(0));
    const qint64 baseline = statusKb("VmRSS:");
    const QImage image = picture(megapixels);
    EditorImageItem item;
    item.setImage(image);
    decorate(item, rounded);
    const qint64 peak = peakAbove(baseline, [&] {
        EditorImageItem *copy = item.clone(true);
        const QImage out = copy->renderImage();
        benchmark::DoNotOptimize(out.constBits());
        delete copy;
    });
    for (auto _ : state) {
        EditorImageItem *copy = item.clone(true);
        const QImage out = copy->renderImage();
        if (out.isNull())
            state.SkipWithError("render refused");
        benchmark::DoNotOptimize(out.constBits());
        delete copy;
    }
    const QRect extent = item.boundingRect().toAlignedRect();
    state.counters["out_w"] = extent.width();
    state.counters["out_h"] = extent.height();
    state.counters["peak_x_picture"] = peak < 0 ? -1.0 : double(peak) * 1024 / double(image.sizeInBytes());
}

void BM_Flatten(benchmark::State &state)
{
    flatten(state, false);
}
BENCHMARK(BM_Flatten)->Arg(24)->Arg(60)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlattenRounded(benchmark::State &state)
{
    flatten(state, true);
}
BENCHMARK(BM_FlattenRounded)->Arg(24)->Arg(60)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// One paint of the decorated picture into a 1600 x 1000 view at fit zoom, the
// reduced copy made by an earlier paint.
void BM_PaintFit(benchmark::State &state)
{
    const int megapixels = int(state.range(0));
    GraphicsView view;
    view.resize(1600, 1000);
    view.setZoomRange(0.001, 8);
    auto *item = new EditorImageItem;
    view.graphicsScene()->addItem(item);
    item->setImage(picture(megapixels));
    decorate(*item, true);
    const QRectF bounds = item->boundingRect();
    const double zoom = 0.95 * qMin(1600 / bounds.width(), 1000 / bounds.height());
    view.setZoom(zoom);
    QImage canvas(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionGraphicsItem option;
    option.exposedRect = bounds;
    auto paintOnce = [&] {
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(800, 500);
        painter.scale(zoom, zoom);
        item->paint(&painter, &option, nullptr);
    };
    paintOnce();
    double scale = 0;
    if (item->scaledImage(&scale).isNull())
        state.SkipWithError("no reduced copy at fit zoom");
    for (auto _ : state) {
        paintOnce();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["zoom"] = zoom;
    state.counters["copy_scale"] = scale;
}
BENCHMARK(BM_PaintFit)->Arg(24)->Arg(60)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
