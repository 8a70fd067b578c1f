// Latency of the object guides and the magnifier (no peer tool snaps objects or
// paints magnifiers, so these are targets, not ratios): one move step of the
// alignment guide (adjustPosition, then updateLines) among 200 objects, which must
// stay under 1 ms to keep a drag smooth; and painting a 1000 x 1000 magnifier at
// 200 percent over a generated 6000 x 4000 photo, under a frame's 16 ms for each
// shape kind (ringed circle, soft edge, SVG mask and frame).
#include "CoResource.h"
#include "EditorObjectAlignGuideItem.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectGlassItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "IMGHolder.h"
#include "ObjectBenchPhoto.h"
#include "RectObjectItem.h"
#include "LvBench.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace
{

using ObjectBench::kPhotoHeight;
using ObjectBench::kPhotoWidth;

void BM_AlignMoveStep200(benchmark::State &state)
{
    GraphicsView view;
    view.resize(1200, 800);
    const QRectF picture(-kPhotoWidth / 2, -kPhotoHeight / 2, kPhotoWidth, kPhotoHeight);
    view.graphicsScene()->setSceneRect(picture.adjusted(-500, -500, 500, 500));
    auto *layer = new EditorObjectControlItem(&view, nullptr);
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
    auto *moving = new RectObjectItem(QColor(40, 40, 40));
    moving->setRect(QRectF(-150, -100, 300, 200));
    moving->setPos(0, 0);
    layer->addItem(moving);
    auto *guide = new EditorObjectAlignGuideItem(layer, layer);
    guide->setZoom(0.25);
    guide->start(moving, true);
    int step = 0;
    int snapped = 0;
    for (auto _ : state) {
        // A drag wandering over the grid, a few units per event.
        QPointF pos(-1000 + (step % 400) * 5.3, -600 + (step % 170) * 7.1);
        ++step;
        snapped += guide->adjustPosition(pos) ? 1 : 0;
        moving->setPos(pos);
        guide->updateLines(false);
        benchmark::DoNotOptimize(guide->lineList().size());
    }
    state.counters["snapped_share"] = step ? double(snapped) / step : 0.0;
    state.counters["target_ms"] = 1.0;
}

// Writes a ring frame and its round mask under a resource folder of its own.
bool writeItemsSvg(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void BM_GlassPaint(benchmark::State &state)
{
    static const char *const shapes[] = { "basic-01", "basic-02", ":/res/object/magnifier/bench/ring.svg" };
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/res/object/magnifier/bench/");
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\" "
                            "viewBox=\"0 0 200 200\">";
    if (!writeItemsSvg(folder + QStringLiteral("ring.svg"),
            head + "<circle cx=\"100\" cy=\"100\" r=\"94\" fill=\"none\" stroke=\"#d0a040\" stroke-width=\"12\"/>"
                   "</svg>")
        || !writeItemsSvg(folder + QStringLiteral("ring-m.svg"),
            head + "<circle cx=\"100\" cy=\"100\" r=\"96\" fill=\"#ffffff\"/></svg>")) {
        state.SkipWithError("cannot write the frame files");
        return;
    }
    CoResource::setResourcePath(root.path());

    IMG::Holder holder;
    holder.setImage(ObjectBench::generatedPhoto());
    EditorObjectGlassItem glass(&holder, nullptr);
    glass.setRect(QRectF(-500, -500, 1000, 1000));
    glass.setPos(700, -400);
    glass.setZoom(200);
    glass.setStrokeWidth(20);
    glass.setShapeFile(QLatin1String(shapes[state.range(0)]));
    if (state.range(0) == 2 && (!glass.hasFrame() || !glass.hasMask())) {
        state.SkipWithError("the frame files did not load");
        return;
    }
    // The item's own buffer, as the scene hands it over: transparent, one unit to a pixel.
    QImage buffer(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        buffer.fill(Qt::transparent);
        QPainter painter(&buffer);
        painter.translate(500, 500);
        glass.paint(&painter, glass.boundingRect());
    }
    if (qAlpha(buffer.pixel(500, 500)) != 255)
        state.SkipWithError("nothing was painted");
    state.SetLabel(shapes[state.range(0)]);
    state.counters["target_ms"] = 16.0;
    CoResource::setResourcePath(QString());
}

} // namespace

BENCHMARK(BM_AlignMoveStep200)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GlassPaint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
