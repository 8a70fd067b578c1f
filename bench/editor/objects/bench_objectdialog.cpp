// The object dialog over a text object on a 400 x 300 picture: the first showing of
// the text page (made with its style groups: the curve button reading the content's
// curves, the gradient buttons loading their presets), target under 150 ms, and a
// refresh after the selection moves from one text object to another with the page
// made, target under 10 ms. The targets are printed beside the timings; there is
// no peer to run side by side.
#include "CoResource.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectTextItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "LvBench.h"

#include <QApplication>

namespace
{

struct DialogBenchScene {
    DialogBenchScene()
    {
        view.resize(800, 600);
        view.graphicsScene()->setSceneRect(QRectF(-100, -100, 600, 500));
        layer = new EditorObjectControlItem(&view, nullptr);
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(QRectF(0, 0, 400, 300));
        layer->enter();
        for (int i = 0; i < 2; ++i) {
            auto *item = new EditorObjectTextItem(nullptr);
            item->setText(QStringLiteral("Object %1").arg(i));
            item->setCenter(120 + 160 * i, 150);
            layer->addItem(item);
            texts << item;
        }
    }
    GraphicsView view;
    EditorObjectControlItem *layer;
    QList<EditorObjectTextItem *> texts;
};

void BM_FirstShowOfTheTextPage(benchmark::State &state)
{
    DialogBenchScene scene;
    scene.layer->selectItem(scene.texts.first(), true);
    for (auto _ : state) {
        auto *dialog = new EditorObjectPropertyDialog(scene.layer, QString(), nullptr);
        dialog->refresh();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog->isVisible());
        state.PauseTiming();
        delete dialog;
        state.ResumeTiming();
    }
    state.counters["target_ms"] = 150;
}

void BM_RefreshOnSelectionChange(benchmark::State &state)
{
    DialogBenchScene scene;
    EditorObjectPropertyDialog dialog(scene.layer, QString(), nullptr);
    scene.layer->selectItem(scene.texts.first(), true);
    dialog.refresh();
    QApplication::processEvents();
    int next = 1;
    for (auto _ : state) {
        scene.layer->selectItem(scene.texts.at(next), true);
        dialog.refresh();
        QApplication::processEvents();
        next = 1 - next;
    }
    state.counters["target_ms"] = 10;
}

} // namespace

BENCHMARK(BM_FirstShowOfTheTextPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefreshOnSelectionChange)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
