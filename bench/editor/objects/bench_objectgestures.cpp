// Latency of one drag step of the selection frame among 200 objects over a
// 6000 x 4000 picture, as the canvas hands the scene's mouse moves to the layer:
// moving one object (with the alignment guide) and resizing it by its corner (the
// size guide, then the alignment guide). There is no pixel work and no peer tool
// drags objects, so these are targets: a step must stay under 2 ms.
#include "CoResource.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectRubberBand.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "ObjectBenchPhoto.h"
#include "RectObjectItem.h"
#include "LvBench.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>

#include <memory>

namespace
{

using ObjectBench::kPhotoHeight;
using ObjectBench::kPhotoWidth;

// 200 objects in a grid over the picture, every third turned, and the dragged one.
struct GestureBenchLayer {
    GestureBenchLayer()
    {
        view.resize(1200, 800);
        const QRectF picture(-kPhotoWidth / 2, -kPhotoHeight / 2, kPhotoWidth, kPhotoHeight);
        view.graphicsScene()->setSceneRect(picture.adjusted(-500, -500, 500, 500));
        view.setZoomRange(0.01, 32);
        view.setZoom(0.25);
        layer = new EditorObjectControlItem(&view, nullptr);
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(picture);
        layer->enter();
        for (int i = 0; i < 200; ++i) {
            auto *item = new RectObjectItem(QColor::fromHsv(i * 7 % 360, 200, 220));
            item->setRect(QRectF(-100, -60, 200, 120));
            item->setPos(picture.left() + 200 + (i % 20) * 280, picture.top() + 200 + (i / 20) * 360);
            item->setRotation(i % 3 == 0 ? 15 : 0);
            layer->addItem(item);
        }
        moving = new RectObjectItem(QColor(40, 40, 40));
        moving->setRect(QRectF(-150, -100, 300, 200));
        moving->setPos(0, 0);
        layer->addItem(moving);
    }
    bool send(QEvent::Type type, const QPointF &p)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(p);
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        return layer->mouseEvent(&event);
    }

    GraphicsView view;
    EditorObjectControlItem *layer;
    RectObjectItem *moving;
};

void runDragSteps(benchmark::State &state, const QPointF &press)
{
    GestureBenchLayer bench;
    bench.send(QEvent::GraphicsSceneMousePress, press);
    const int handle = bench.layer->rubberBand()->activeHandle();
    int step = 0;
    for (auto _ : state) {
        // A drag wandering over the grid, a few units per event.
        const QPointF p = press + QPointF((step % 400) * 5.3, (step % 170) * 7.1);
        ++step;
        bench.send(QEvent::GraphicsSceneMouseMove, p);
        benchmark::DoNotOptimize(bench.moving->rect());
    }
    bench.send(QEvent::GraphicsSceneMouseRelease, press);
    state.counters["handle"] = handle;
    state.counters["target_ms"] = 2.0;
}

void BM_MoveStep200(benchmark::State &state)
{
    runDragSteps(state, QPointF(10, 10));
}

void BM_ResizeStep200(benchmark::State &state)
{
    // The bottom-right corner.
    runDragSteps(state, QPointF(150, 100));
}

} // namespace

BENCHMARK(BM_MoveStep200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeStep200)->Unit(benchmark::kMicrosecond);

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
