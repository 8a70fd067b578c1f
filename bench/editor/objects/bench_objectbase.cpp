// The object base's shadow at photo size and its cache: a 3000 x 2000 object with a
// drop shadow of radius 20 painted over a generated 6000 x 4000 photo, once with its
// shadow rebuilt (silhouette at half resolution, blur, drawn scaled up) and once
// reusing the cached bitmap, so that the difference is the rebuild alone;
// objectshadow_opencv.sh compares that with OpenCV blurring the same half-resolution
// bitmap. Then 200 shadowed objects repainted unchanged through a scene (a frame's
// budget is 16 ms), with the memory they hold beside one shadow bitmap each.
#include "../../ProcessMemory.h"
#include "ObjectBenchPhoto.h"
#include "GraphicsScene.h"
#include "RectObjectItem.h"
#include "LvBench.h"

#include <QApplication>
#include <QLinearGradient>

#include <memory>
#include <vector>

namespace
{

using ObjectBench::generatedPhoto;
using ObjectBench::kPhotoHeight;
using ObjectBench::kPhotoWidth;

// The object as the shadow benchmark and its peer define it: 3000 x 2000, drop
// shadow radius 20 and offset (20, 20).
std::unique_ptr<RectObjectItem> photoObject()
{
    auto item = std::make_unique<RectObjectItem>();
    item->setRect(QRectF(-1500, -1000, 3000, 2000));
    item->setShadowRadius(EditorObjectItem::DropShadow, 20);
    item->setShadowOffset(EditorObjectItem::DropShadow, QPointF(20, 20));
    item->setShadowMode(EditorObjectItem::DropShadow);
    return item;
}

void paintOnPhoto(QImage &photo, EditorObjectItem *item)
{
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(kPhotoWidth / 2, kPhotoHeight / 2);
    item->paint(&painter, item->boundingRect());
}

void BM_ShadowRebuild(benchmark::State &state)
{
    QImage photo = generatedPhoto();
    auto item = photoObject();
    for (auto _ : state) {
        item->invalidateShadow();
        paintOnPhoto(photo, item.get());
        if (item->shadowImage().isNull())
            state.SkipWithError("no shadow");
    }
    state.counters["bitmap_width"] = item->shadowImage().width();
    state.counters["bitmap_height"] = item->shadowImage().height();
}

void BM_ShadowCached(benchmark::State &state)
{
    QImage photo = generatedPhoto();
    auto item = photoObject();
    paintOnPhoto(photo, item.get());
    const qint64 key = item->shadowImage().cacheKey();
    for (auto _ : state)
        paintOnPhoto(photo, item.get());
    if (item->shadowImage().cacheKey() != key)
        state.SkipWithError("the cached shadow was rebuilt");
}

// 200 objects of 160 x 100 with drop and outer shadows over a 1920 x 1200 view,
// their shadows built by a first render; each iteration renders them unchanged.
void BM_Repaint200Unchanged(benchmark::State &state)
{
    GraphicsScene scene;
    std::vector<RectObjectItem *> items;
    for (int i = 0; i < 200; ++i) {
        auto *item = new RectObjectItem(QColor::fromHsv(i * 7 % 360, 200, 220));
        scene.addItem(item);
        item->setPos(100 + (i % 20) * 90, 100 + (i / 20) * 100);
        item->setRect(QRectF(-80, -50, 160, 100));
        const bool drop = i % 2 == 0;
        item->setShadowRadius(drop ? EditorObjectItem::DropShadow : EditorObjectItem::OuterShadow, 6);
        item->setShadowOffset(EditorObjectItem::DropShadow, QPointF(8, 8));
        item->setShadowLength(EditorObjectItem::OuterShadow, 4);
        item->setShadowMode(drop ? EditorObjectItem::DropShadow : EditorObjectItem::OuterShadow);
        items.push_back(item);
    }
    QImage view(1920, 1200, QImage::Format_ARGB32_Premultiplied);
    view.fill(Qt::white);
    const QRectF area(0, 0, 1920, 1200);
    auto render = [&] {
        QPainter painter(&view);
        scene.render(&painter, area, area);
    };
    ProcessMemory::resetPeak();
    const qint64 before = ProcessMemory::statusKb("VmRSS:");
    render();
    const qint64 after = ProcessMemory::statusKb("VmRSS:");
    std::vector<qint64> keys;
    double bitmapBytes = 0;
    for (RectObjectItem *item : items) {
        keys.push_back(item->shadowImage().cacheKey());
        bitmapBytes += double(item->shadowImage().sizeInBytes());
    }
    for (auto _ : state)
        render();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->shadowImage().cacheKey() != keys[i])
            state.SkipWithError("a shadow was rebuilt");
    }
    state.counters["held_mb"] = double(after - before) / 1024.0;
    state.counters["bitmaps_mb"] = bitmapBytes / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_ShadowRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadowCached)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Repaint200Unchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
