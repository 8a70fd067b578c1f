// Flattening an object layer into the photo as saving does: a generated 6000 x 4000
// photo with 20 objects of a bench kind (each a 1000 x 1000 image with a star path
// over it) rendered through toImage(-1, base, false), with the memory it takes
// beside the result's size; flatten_magick.sh composites the same objects, written
// out pre-rendered as RGBA layers by this program (--write-layers DIR), with
// ImageMagick. The same with 20 text objects in their place (a line each, outlined,
// with a drop shadow), and with 20 image objects of those pictures (clipped to a
// rounded rectangle or a circle, turned, with a drop shadow). Then the worst case of isAllItemsInRect (every object's bounds cross
// the photo's edge, so the pixels decide; target under 50 ms) and saveState of 200
// objects (target under 5 ms).
#include "../../ProcessMemory.h"
#include "ObjectBenchPhoto.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectTextItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "LvBench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

using ObjectBench::generatedPhoto;
using ObjectBench::kPhotoHeight;
using ObjectBench::kPhotoWidth;
constexpr int kObjectCount = 20;
constexpr int kObjectSide = 1000;

// A 1 MP picture with transparent corners, one per object.
QImage objectPicture(int index)
{
    QImage image(kObjectSide, kObjectSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient fill(kObjectSide / 2.0, kObjectSide / 2.0, kObjectSide / 2.0);
    fill.setColorAt(0, QColor::fromHsv(index * 37 % 360, 180, 240));
    fill.setColorAt(1, QColor::fromHsv(index * 37 % 360, 230, 120, 200));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, kObjectSide, kObjectSide), 160, 160);
    return image;
}

// The bench kind: its picture drawn into its rectangle and a star path over it.
class FlattenBenchObject : public EditorObjectItem
{
public:
    explicit FlattenBenchObject(const QImage &picture)
        : mPicture(picture)
    {
    }
    QString itemName() const override { return QStringLiteral("bench"); }
    QString titleText() const override { return itemName(); }
    QImage titleImage(const QSize &) const override { return QImage(); }
    int type() const override { return ImageItemType; }
    EditorObjectItem *clone() const override
    {
        auto *copy = new FlattenBenchObject(mPicture);
        copy->restoreState(state(StateType::Full), StateType::Full);
        return copy;
    }

protected:
    QRectF onBoundingRect(const QRectF &content) const override { return content; }
    void onPaint(QPainter *painter, const QRectF &content, const QRectF &) override
    {
        painter->drawImage(content, mPicture);
        QPainterPath star;
        const QPointF c = content.center();
        const double outer = std::min(content.width(), content.height()) * 0.45;
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? outer * 0.45 : outer;
            const double a = M_PI / 5 * i - M_PI / 2;
            const QPointF p = c + QPointF(std::cos(a) * r, std::sin(a) * r);
            if (i == 0)
                star.moveTo(p);
            else
                star.lineTo(p);
        }
        star.closeSubpath();
        painter->setPen(QPen(QColor(255, 255, 255, 230), 12));
        painter->setBrush(QColor(250, 210, 40, 220));
        painter->drawPath(star);
    }
    void onState(QVariantMap &, StateType) const override { }
    void onRestoreState(const QVariantMap &, StateType) override { }

private:
    QImage mPicture;
};

// The photo under the objects, drawn as the editor's picture item draws it.
class FlattenBaseItem : public QGraphicsItem
{
public:
    explicit FlattenBaseItem(const QImage &image)
        : mImage(image)
    {
    }
    QRectF boundingRect() const override { return QRectF(mImage.rect()); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->drawImage(QPointF(0, 0), mImage);
    }

private:
    QImage mImage;
};

// Where object i lies: a grid of 5 x 4 cells over the photo, shifted a little.
QPointF objectCentre(int i)
{
    return QPointF(600 + (i % 5) * 1200 + (i % 3) * 37, 500 + (i / 5) * 1000 + (i % 2) * 41);
}

struct FlattenFixture {
    GraphicsView view;
    EditorObjectControlItem *layer;
    QImage photo = generatedPhoto();

    explicit FlattenFixture(int count = kObjectCount, bool crossing = false)
    {
        view.graphicsScene()->setSceneRect(0, 0, kPhotoWidth, kPhotoHeight);
        layer = new EditorObjectControlItem(&view, nullptr);
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(QRectF(0, 0, kPhotoWidth, kPhotoHeight));
        for (int i = 0; i < count; ++i) {
            auto *item = new FlattenBenchObject(objectPicture(i % kObjectCount));
            item->setRect(QRectF(-kObjectSide / 2.0, -kObjectSide / 2.0, kObjectSide, kObjectSide));
            QPointF centre = objectCentre(i % kObjectCount);
            // Every object reaches over the photo's left or right edge, so its bounds
            // cannot decide and the pixels must.
            if (crossing)
                centre = QPointF(i % 2 ? kPhotoWidth - 300 : 300, 500 + (i % 4) * 1000);
            item->setPos(centre);
            layer->addItem(item);
        }
    }
};

void BM_Flatten20Objects(benchmark::State &state)
{
    FlattenFixture fixture;
    ProcessMemory::peakAboveSource(state, fixture.photo,
        [&] { return fixture.layer->toImage(-1, new FlattenBaseItem(fixture.photo), false); });
    state.counters["objects_mb"] = kObjectCount * double(kObjectSide) * kObjectSide * 4 / (1024.0 * 1024.0);
}

void BM_Flatten20Texts(benchmark::State &state)
{
    FlattenFixture fixture(0);
    for (int i = 0; i < kObjectCount; ++i) {
        auto *text = new EditorObjectTextItem(nullptr);
        text->setFontFamily(QStringLiteral("DejaVu Sans"));
        text->setText(QStringLiteral("Text object %1").arg(i + 1));
        text->setTextHeight(160);
        text->setOutlineEnabled(true);
        text->setShadowMode(EditorObjectItem::DropShadow);
        text->setDropShadowRadius(20);
        text->setPos(objectCentre(i));
        fixture.layer->addItem(text);
    }
    ProcessMemory::peakAboveSource(state, fixture.photo,
        [&] { return fixture.layer->toImage(-1, new FlattenBaseItem(fixture.photo), false); });
}

void BM_Flatten20Images(benchmark::State &state)
{
    FlattenFixture fixture(0);
    for (int i = 0; i < kObjectCount; ++i) {
        auto *image = new EditorObjectImageItem(nullptr);
        image->loadImage(objectPicture(i));
        image->setRect(QRectF(-kObjectSide / 2.0, -kObjectSide / 2.0, kObjectSide, kObjectSide));
        image->setClipType(i % 2 ? EditorObjectImageItem::CircleClip : EditorObjectImageItem::RoundClip);
        image->setRoundAmount(30);
        image->setShadowMode(EditorObjectItem::DropShadow);
        image->setDropShadowRadius(20);
        image->setAngle(i * 7 % 30 - 15);
        image->setPos(objectCentre(i));
        fixture.layer->addItem(image);
    }
    ProcessMemory::peakAboveSource(state, fixture.photo,
        [&] { return fixture.layer->toImage(-1, new FlattenBaseItem(fixture.photo), false); });
}

void BM_AllItemsInRectWorstCase(benchmark::State &state)
{
    FlattenFixture fixture(kObjectCount, true);
    const QRectF photo(0, 0, kPhotoWidth, kPhotoHeight);
    for (auto _ : state) {
        if (fixture.layer->isAllItemsInRect(photo))
            state.SkipWithError("objects over the edge were taken as inside");
    }
}

void BM_SaveState200(benchmark::State &state)
{
    FlattenFixture fixture(200);
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.layer->saveState());
}

// Writes the photo and each object as rendered over transparency (raw RGBA, straight
// alpha, as ImageMagick reads "rgba:") with "layers.txt" listing "file width height x y".
int writeLayers(const QString &folder)
{
    FlattenFixture fixture;
    QDir().mkpath(folder);
    auto writeRaw = [](const QString &path, const QImage &image) {
        const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        for (int y = 0; y < straight.height(); ++y) {
            const char *line = reinterpret_cast<const char *>(straight.constScanLine(y));
            if (file.write(line, straight.width() * 4) != straight.width() * 4)
                return false;
        }
        return true;
    };
    if (!writeRaw(folder + QStringLiteral("/photo.rgba"), fixture.photo))
        return 1;
    QFile list(folder + QStringLiteral("/layers.txt"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    int index = 0;
    for (EditorObjectItem *item : fixture.layer->activeItemList(true)) {
        const QRect bounds = item->mapRectToScene(item->boundingRect()).toAlignedRect();
        QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(0);
        {
            QPainter painter(&layer);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.translate(-bounds.topLeft());
            painter.setTransform(item->sceneTransform(), true);
            QStyleOptionGraphicsItem option;
            option.exposedRect = item->boundingRect();
            static_cast<QGraphicsItem *>(item)->paint(&painter, &option, nullptr);
        }
        const QString name = QStringLiteral("object%1.rgba").arg(index++);
        if (!writeRaw(folder + QLatin1Char('/') + name, layer))
            return 1;
        list.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(name)
                       .arg(bounds.width())
                       .arg(bounds.height())
                       .arg(bounds.x())
                       .arg(bounds.y())
                       .toUtf8());
    }
    return 0;
}

} // namespace

BENCHMARK(BM_Flatten20Objects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Flatten20Texts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Flatten20Images)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllItemsInRectWorstCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveState200)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-layers") == 0)
        return writeLayers(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
