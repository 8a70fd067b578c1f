// Shape objects: 500 shapes of mixed types (lines, arrows, boxes, rounded boxes and
// ellipses, stroked and filled, every other one with an outline, all with a drop
// shadow) in a grid over a generated 6000 x 4000 photo, flattened through the object
// layer's toImage(-1, base, false) as saving does, each shadow made afresh;
// shape_magick.sh has ImageMagick's convert draw the same primitives (shadows first,
// then outlines, then the shapes) onto the same photo. Then the same shapes repainted
// unchanged at a zoom that fits the photo into a 1200 x 800 view (target under 16 ms).
// --write-photo FILE writes the photo as raw RGBA for the script; --print-mvg writes
// the drawing of the shapes as ImageMagick draw primitives, in photo pixels.
#include "ObjectBenchPhoto.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectShapeItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "LvBench.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

using ObjectBench::generatedPhoto;
using ObjectBench::kPhotoHeight;
using ObjectBench::kPhotoWidth;

constexpr int kShapeColumns = 25;
constexpr int kShapeRows = 20;
const char *const kBenchShapeTypes[] = { "rect", "rect-fill", "roundedrect", "roundedrect-fill", "ellipse",
    "ellipse-fill", "line", "arrow" };
const QColor kBenchShapeColours[] = { QColor(255, 214, 60), QColor(40, 160, 220), QColor(220, 40, 110),
    QColor(90, 200, 120), QColor(255, 255, 255) };

// Shape i of the grid: its type, colour, place and whether it has an outline.
EditorObjectShapeItem *benchShape(int i)
{
    const int n = int(sizeof(kBenchShapeTypes) / sizeof(kBenchShapeTypes[0]));
    auto *item = new EditorObjectShapeItem(QLatin1String(kBenchShapeTypes[i % n]));
    item->setReferenceSize(QSizeF(kPhotoWidth, kPhotoHeight));
    item->setBrush(CoBrush(kBenchShapeColours[i % 5], QString(), 255));
    item->setStrokeWidth(20);
    item->setOutlineEnabled(i % 2 == 0);
    item->setOutlineWidth(item->isStroke() ? 50 : 10);
    item->setShadowMode(EditorObjectItem::DropShadow);
    item->setDropShadowLength(20);
    const double cw = double(kPhotoWidth) / kShapeColumns;
    const double ch = double(kPhotoHeight) / kShapeRows;
    item->setRect(QRectF(-0.35 * cw, -0.3 * ch, 0.7 * cw, 0.6 * ch));
    item->setPos((i % kShapeColumns + 0.5) * cw, (i / kShapeColumns + 0.5) * ch);
    return item;
}

class ShapeBenchBase : public QGraphicsItem
{
public:
    explicit ShapeBenchBase(const QImage &image)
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

struct ShapeFlattenFixture {
    GraphicsView view;
    EditorObjectControlItem *layer;
    QVector<EditorObjectShapeItem *> shapes;
    QImage photo = generatedPhoto();

    ShapeFlattenFixture()
    {
        view.graphicsScene()->setSceneRect(0, 0, kPhotoWidth, kPhotoHeight);
        layer = new EditorObjectControlItem(&view, nullptr);
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(QRectF(0, 0, kPhotoWidth, kPhotoHeight));
        for (int i = 0; i < kShapeColumns * kShapeRows; ++i) {
            shapes << benchShape(i);
            layer->addItem(shapes.last());
        }
    }
};

void BM_FlattenShapes(benchmark::State &state)
{
    ShapeFlattenFixture fixture;
    for (auto _ : state) {
        // Each save makes the shadows afresh, as the first save of new shapes does.
        for (EditorObjectShapeItem *shape : qAsConst(fixture.shapes))
            shape->invalidateShadow();
        const QImage flat = fixture.layer->toImage(-1, new ShapeBenchBase(fixture.photo), false);
        if (flat.size() != fixture.photo.size())
            state.SkipWithError("the flattened photo has another size");
        benchmark::DoNotOptimize(flat.constBits());
    }
}

void BM_RepaintShapes(benchmark::State &state)
{
    GraphicsScene scene;
    QVector<EditorObjectShapeItem *> shapes;
    for (int i = 0; i < kShapeColumns * kShapeRows; ++i) {
        shapes << benchShape(i);
        scene.addItem(shapes.last());
    }
    const double zoom = std::min(1200.0 / kPhotoWidth, 800.0 / kPhotoHeight);
    QImage screen(1200, 800, QImage::Format_ARGB32_Premultiplied);
    auto repaint = [&] {
        screen.fill(Qt::transparent);
        QPainter painter(&screen);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        scene.render(&painter, QRectF(0, 0, kPhotoWidth * zoom, kPhotoHeight * zoom),
            QRectF(0, 0, kPhotoWidth, kPhotoHeight));
    };
    repaint();
    int builds = 0;
    for (EditorObjectShapeItem *shape : qAsConst(shapes))
        builds += shape->pathBuildCount();
    for (auto _ : state)
        repaint();
    for (EditorObjectShapeItem *shape : qAsConst(shapes))
        builds -= shape->pathBuildCount();
    if (builds != 0)
        state.SkipWithError("an unchanged repaint built outlines again");
}

bool writePhoto(const QString &path)
{
    const QImage straight = generatedPhoto().convertToFormat(QImage::Format_RGBA8888);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(reinterpret_cast<const char *>(straight.constBits()), straight.sizeInBytes())
        == straight.sizeInBytes();
}

// One shape as draw primitives with the current fill, stroke and stroke width:
// its figure through the item's placement on the photo, offset by (dx, dy).
void printPrimitive(QTextStream &out, EditorObjectShapeItem *shape, double dx, double dy)
{
    const QRectF r = shape->rect().normalized().translated(shape->pos() + QPointF(dx, dy));
    const QString type = shape->shapeType();
    auto n = [](double v) { return QString::number(v, 'f', 1); };
    if (type.startsWith(QLatin1String("rect")))
        out << "rectangle " << n(r.left()) << ',' << n(r.top()) << ' ' << n(r.right()) << ',' << n(r.bottom()) << '\n';
    else if (type.startsWith(QLatin1String("roundedrect"))) {
        const double radius = std::trunc(shape->round() * std::min(r.width(), r.height()) / 200);
        out << "roundrectangle " << n(r.left()) << ',' << n(r.top()) << ' ' << n(r.right()) << ',' << n(r.bottom())
            << ' ' << n(radius) << ',' << n(radius) << '\n';
    } else if (type.startsWith(QLatin1String("ellipse")))
        out << "ellipse " << n(r.center().x()) << ',' << n(r.center().y()) << ' ' << n(r.width() / 2) << ','
            << n(r.height() / 2) << " 0,360\n";
    else if (type == QLatin1String("line"))
        out << "line " << n(r.left()) << ',' << n(r.top()) << ' ' << n(r.right()) << ',' << n(r.bottom()) << '\n';
    else if (type == QLatin1String("arrow")) {
        // The stem to the notch and a head of the plain type.
        const double w = shape->pen().widthF();
        const double L = std::hypot(r.width(), r.height());
        const QPointF u = QPointF(r.width(), r.height()) / L;
        const QPointF v(-u.y(), u.x());
        const QPointF tip = r.bottomRight();
        const QPointF notch = tip - 3.5 * w * u;
        const QPointF barb = tip - 4.5 * w * u;
        out << "line " << n(r.left()) << ',' << n(r.top()) << ' ' << n(notch.x()) << ',' << n(notch.y()) << '\n';
        const QPointF a = barb + 2 * w * v;
        const QPointF b = barb - 2 * w * v;
        out << "polygon " << n(notch.x()) << ',' << n(notch.y()) << ' ' << n(a.x()) << ',' << n(a.y()) << ' '
            << n(tip.x()) << ',' << n(tip.y()) << ' ' << n(b.x()) << ',' << n(b.y()) << '\n';
    }
}

// The shapes as ImageMagick draw primitives: all shadows, then each shape's outline
// and the shape itself, in the layer's order.
void printMvg()
{
    QTextStream out(stdout);
    QVector<EditorObjectShapeItem *> shapes;
    for (int i = 0; i < kShapeColumns * kShapeRows; ++i)
        shapes << benchShape(i);
    out << "stroke-linecap round\nstroke-linejoin round\n";
    for (EditorObjectShapeItem *shape : qAsConst(shapes)) {
        const QPointF offset = shape->shadowOffset(EditorObjectItem::DropShadow);
        const double width = shape->isStroke() ? shape->pen().widthF() : 0;
        const double outline = shape->paintCache().outlineStrokeWidth;
        out << "fill " << (shape->isStroke() && !shape->isDiagonalShape() ? "none" : "black") << "\nstroke black\n"
            << "stroke-width " << QString::number(width + outline, 'f', 2) << '\n';
        printPrimitive(out, shape, offset.x(), offset.y());
    }
    for (EditorObjectShapeItem *shape : qAsConst(shapes)) {
        const QColor c = shape->brush().color();
        const QString colour = QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
        const double width = shape->isStroke() ? shape->pen().widthF() : 0;
        const double outline = shape->paintCache().outlineStrokeWidth;
        const bool hollow = shape->isStroke() && !shape->isDiagonalShape();
        if (outline > 0) {
            out << "fill " << (hollow ? "none" : "black") << "\nstroke black\nstroke-width "
                << QString::number(width + outline, 'f', 2) << '\n';
            printPrimitive(out, shape, 0, 0);
        }
        out << "fill " << (hollow ? QStringLiteral("none") : colour) << "\nstroke "
            << (width > 0 ? colour : QStringLiteral("none")) << "\nstroke-width " << QString::number(width, 'f', 2)
            << '\n';
        printPrimitive(out, shape, 0, 0);
    }
    qDeleteAll(shapes);
}

} // namespace

BENCHMARK(BM_FlattenShapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepaintShapes)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-photo") == 0)
        return writePhoto(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 2 && std::strcmp(argv[1], "--print-mvg") == 0) {
        printMvg();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
