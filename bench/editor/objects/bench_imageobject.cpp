// Image objects on screen: a 6000 x 4000 picture as an object of its own size in a
// view zoomed to 25 %, painted the first time (its quarter-size copy is made on all
// cores, then drawn) with the memory that takes beside the picture, and painted again
// from the kept copy (target: under 16 ms); and a sticker rasterised at 2000 x 2000.
// imageobject_peers.sh sets the first paint beside libvips resizing the same picture
// to the same size and the sticker beside rsvg-convert drawing the same file at that
// size; `bench_imageobject --write-files DIR` writes them there ("photo.png",
// "sticker.svg").
#include "../../ProcessMemory.h"
#include "ObjectBenchPhoto.h"
#include "LvBench.h"

#include "CoResource.h"
#include "EditorObjectImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "ScaledImageHolder.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

using ObjectBench::kPhotoHeight;
using ObjectBench::kPhotoWidth;
constexpr double kZoom = 0.25;
constexpr int kStickerSide = 2000;

// The photo with something in it to average: stripes and discs over the sky.
QImage benchPicture()
{
    QImage photo = ObjectBench::generatedPhoto();
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(i * 29 % 360, 160, 230, 200));
        painter.drawEllipse(QPointF((i * 977) % kPhotoWidth, (i * 613) % kPhotoHeight), 90 + i * 7, 60 + i * 5);
    }
    for (int x = 0; x < kPhotoWidth; x += 24)
        painter.fillRect(x, 3400, 8, 600, QColor(30, 40, 30, 120));
    return photo;
}

// A sticker of rays, rings and gradient discs: 200 x 200 units.
QByteArray benchSticker()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\" viewBox=\"0 0 200 200\">"
                     "<defs><radialGradient id=\"g\"><stop offset=\"0\" stop-color=\"#fff4a0\"/>"
                     "<stop offset=\"1\" stop-color=\"#ff7a00\"/></radialGradient></defs>";
    for (int i = 0; i < 48; ++i) {
        const double a = 2 * M_PI * i / 48;
        svg += QStringLiteral("<path d=\"M%1 %2 L%3 %4 L%5 %6 Z\" fill=\"#ffb000\" stroke=\"#a04000\"/>")
                   .arg(100 + 60 * std::cos(a - 0.05))
                   .arg(100 + 60 * std::sin(a - 0.05))
                   .arg(100 + 98 * std::cos(a))
                   .arg(100 + 98 * std::sin(a))
                   .arg(100 + 60 * std::cos(a + 0.05))
                   .arg(100 + 60 * std::sin(a + 0.05))
                   .toUtf8();
    }
    for (int r = 58; r > 8; r -= 6)
        svg += QStringLiteral("<circle cx=\"100\" cy=\"100\" r=\"%1\" fill=\"url(#g)\" stroke=\"#c05000\" "
                              "stroke-width=\"1.5\" opacity=\"0.85\"/>")
                   .arg(r)
                   .toUtf8();
    return svg + "</svg>\n";
}

struct PictureFixture {
    GraphicsView view;
    QImage picture = benchPicture();
    EditorObjectImageItem *item = new EditorObjectImageItem(nullptr);
    QImage canvas { int(kPhotoWidth * kZoom), int(kPhotoHeight * kZoom), QImage::Format_ARGB32_Premultiplied };

    PictureFixture()
    {
        view.setZoomRange(0.01, 32);
        view.setZoom(kZoom);
        item->loadImage(picture);
        item->setRect(QRectF(-kPhotoWidth / 2.0, -kPhotoHeight / 2.0, kPhotoWidth, kPhotoHeight));
        item->setPos(kPhotoWidth / 2.0, kPhotoHeight / 2.0);
        view.graphicsScene()->addItem(item);
    }

    // The object as the zoomed view shows it.
    QImage paint()
    {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        view.graphicsScene()->render(&painter, QRectF(canvas.rect()), QRectF(0, 0, kPhotoWidth, kPhotoHeight));
        return canvas;
    }
};

void BM_FirstZoomedOutPaint(benchmark::State &state)
{
    PictureFixture fixture;
    ProcessMemory::peakAboveSource(state, fixture.picture, [&fixture] {
        fixture.item->resetPaintParameters();
        return fixture.paint();
    });
    if (fixture.item->scaledImageHolder().level() != 2)
        state.SkipWithError("the paint made no quarter-size copy");
    const QSize copy = ScaledImageHolder::reducedSize(fixture.picture.size(), 2);
    state.counters["copies_mb"] = double(copy.width()) * copy.height() * 4 / (1024.0 * 1024.0);
    state.counters["canvas_mb"] = double(fixture.canvas.sizeInBytes()) / (1024.0 * 1024.0);
}

void BM_LaterZoomedOutPaint(benchmark::State &state)
{
    PictureFixture fixture;
    fixture.paint();
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.paint().constBits());
}

void BM_StickerRaster2000(benchmark::State &state)
{
    EditorObjectImageItem item;
    if (item.loadSticker(QStringLiteral(":/res/stickers/bench.svg")).isEmpty()) {
        state.SkipWithError("the sticker did not load");
        return;
    }
    item.setRect(QRectF(-kStickerSide / 2.0, -kStickerSide / 2.0, kStickerSide, kStickerSide));
    // One paint at 100 % gives the raster its size; each run then makes it anew.
    GraphicsScene scene;
    scene.addItem(&item);
    QImage probe(16, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&probe);
    scene.render(&painter, QRectF(0, 0, 16, 16), QRectF(0, 0, 16, 16));
    painter.end();
    for (auto _ : state) {
        item.makeVectorImage(true);
        benchmark::DoNotOptimize(item.vectorRaster().constBits());
    }
    if (item.vectorRaster().size() != QSize(kStickerSide, kStickerSide))
        state.SkipWithError("the raster is not 2000 x 2000");
    scene.removeItem(&item);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

BENCHMARK(BM_FirstZoomedOutPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaterZoomedOutPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StickerRaster2000)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-files") == 0) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        QDir().mkpath(folder);
        const bool ok = benchPicture().save(folder + QStringLiteral("/photo.png"), "PNG", 0)
            && writeFile(folder + QStringLiteral("/sticker.svg"), benchSticker());
        return ok ? 0 : 1;
    }
    QTemporaryDir root;
    CoResource::setResourcePath(root.path());
    if (!QDir().mkpath(root.path() + QStringLiteral("/res/stickers"))
        || !writeFile(root.path() + QStringLiteral("/res/stickers/bench.svg"), benchSticker())) {
        std::fprintf(stderr, "bench_imageobject: cannot write the sticker\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
