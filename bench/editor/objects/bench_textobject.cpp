// Text objects: a 200-character text in five lines of "DejaVu Sans" with an outline
// and an outer shadow, stretched over a quarter of a generated 6000 x 4000 photo,
// flattened through the object layer's toImage(-1, base, false) as saving does;
// textobject_magick.sh has ImageMagick's convert draw the same text with a stroke and
// a blurred shadow over the same photo. Then one typed character: setText with one
// more letter and the repaint of the object at a zoom that fits the photo into a
// 1200 x 800 view, in the fast mode that typing holds (target under 16 ms).
// --write-photo FILE writes the photo as raw RGBA for the script; --print-geometry
// prints the text's rectangle, pen and shadow sizes in photo pixels.
#include "ObjectBenchPhoto.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectTextItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "LvBench.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cstdio>
#include <cstring>

namespace
{

using ObjectBench::generatedPhoto;
using ObjectBench::kPhotoHeight;
using ObjectBench::kPhotoWidth;

// 200 characters in five lines of 39 and four line feeds.
QString benchText()
{
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy");
    QStringList lines;
    for (int i = 0; i < 5; ++i)
        lines << line;
    return lines.join(QLatin1Char('\n')).left(200).leftJustified(200, QLatin1Char('.'));
}

// The quarter of the photo the text covers, centred on its middle.
const QRectF kTextArea(-kPhotoWidth / 4.0, -kPhotoHeight / 4.0, kPhotoWidth / 2.0, kPhotoHeight / 2.0);

EditorObjectTextItem *benchTextObject()
{
    auto *item = new EditorObjectTextItem(nullptr);
    item->setFontFamily(QStringLiteral("DejaVu Sans"));
    item->setText(benchText());
    item->setKeepAspectRatio(false);
    item->setOutlineEnabled(true);
    item->setShadowMode(EditorObjectItem::OuterShadow);
    item->setRect(kTextArea);
    item->setPos(kPhotoWidth / 2.0, kPhotoHeight / 2.0);
    return item;
}

class TextBenchBase : public QGraphicsItem
{
public:
    explicit TextBenchBase(const QImage &image)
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

struct TextFlattenFixture {
    GraphicsView view;
    EditorObjectControlItem *layer;
    EditorObjectTextItem *text;
    QImage photo = generatedPhoto();

    TextFlattenFixture()
    {
        view.graphicsScene()->setSceneRect(0, 0, kPhotoWidth, kPhotoHeight);
        layer = new EditorObjectControlItem(&view, nullptr);
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(QRectF(0, 0, kPhotoWidth, kPhotoHeight));
        text = benchTextObject();
        layer->addItem(text);
    }
};

void BM_FlattenTextQuarter(benchmark::State &state)
{
    TextFlattenFixture fixture;
    for (auto _ : state) {
        // Each save builds the shadow afresh, as the first save of a new text does.
        fixture.text->invalidateShadow();
        const QImage flat = fixture.layer->toImage(-1, new TextBenchBase(fixture.photo), false);
        if (flat.size() != fixture.photo.size())
            state.SkipWithError("the flattened photo has another size");
        benchmark::DoNotOptimize(flat.constBits());
    }
}

void BM_TypeOneCharacter(benchmark::State &state)
{
    GraphicsScene scene;
    EditorObjectTextItem *text = benchTextObject();
    scene.addItem(text);
    text->setFastMode(true);
    const double zoom = std::min(1200.0 / kPhotoWidth, 800.0 / kPhotoHeight);
    QImage screen(1200, 800, QImage::Format_ARGB32_Premultiplied);
    const QString base = benchText();
    int typed = 0;
    for (auto _ : state) {
        text->setText(base + QString(typed++ % 20 + 1, QLatin1Char('x')));
        screen.fill(Qt::transparent);
        QPainter painter(&screen);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        scene.render(&painter, QRectF(0, 0, kPhotoWidth * zoom, kPhotoHeight * zoom),
            QRectF(0, 0, kPhotoWidth, kPhotoHeight));
    }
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

// "x y width height pointsize stroke shadow blur": the text box on the photo, the
// pixel size of its font, the outline pen, the outer shadow's spread and blur radius.
void printGeometry()
{
    EditorObjectTextItem *text = benchTextObject();
    const QRectF r = text->mapRectToScene(text->rect());
    const double scaleY = std::abs(text->rect().height()) / text->layoutSize().height();
    std::printf("%d %d %d %d %d %d %d %d\n", qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height()),
        qRound(EditorObjectTextItem::kLayoutPixelSize * scaleY), qRound(text->outlinePenWidth()),
        qRound(text->shadowLength(EditorObjectItem::OuterShadow)),
        qRound(text->shadowRadius(EditorObjectItem::OuterShadow)));
    delete text;
}

} // namespace

BENCHMARK(BM_FlattenTextQuarter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypeOneCharacter)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-photo") == 0)
        return writePhoto(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 2 && std::strcmp(argv[1], "--print-geometry") == 0) {
        printGeometry();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
