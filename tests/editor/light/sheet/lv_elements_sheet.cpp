// Every procedural light element painter at 240 x 240, once with its defaults and
// once with one key varied, on canvases prepared as the element dispatcher
// prepares them, labelled, into <artifacts>/light-elements-sheet.png; then every
// element type through the dispatch (gradient and photometric ones from files of
// a resource folder of its own) and a light effect of those elements drawn by the
// lens-flare worker over a photo, into <artifacts>/light-dispatch-sheet.png.
// Fails when a tile stays black.
#include "CoResource.h"
#include "FilterLensFlareWorker.h"
#include "GradientItem.h"
#include "GrdWriter.h"
#include "LensflareEngine.h"
#include "LensflareRenderers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

using Draw = std::function<void(QPainter &, const QVariantMap &, QSize, const QPointF &)>;

// One painter and the single change that tells its second tile from its first.
struct SheetTile
{
    // Used for the caption only; the painter itself is chosen by draw.
    const char *type;
    Draw draw;
    const char *key;
    // An invalid value means the painter has no key to vary: key is then ignored and main changes
    // the box instead.
    QVariant value;
};

// Paints one element on a fresh opaque black canvas. The canvas stays 240 x 240 and the centre
// 120, 120 whatever box is passed, so a smaller box shows up as a smaller or flatter element in
// the same tile.
QImage sheetElement(const Draw &draw, const QVariantMap &map, QSize box, unsigned seed)
{
    const QSize size(240, 240);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    LensflareEngine::prepareElementPainter(painter);
    // Seeded immediately before drawing, so two calls with the same seed start from the same
    // random sequence and differ only by map and box.
    LensflareEngine::seedRandom(seed);
    draw(painter, map, box, QPointF(120, 120));
    // The painter has to let go of the image before the image leaves the function.
    painter.end();
    return image;
}

// One pixel that is not black is enough. The mask drops alpha, because opaque black is 0xff000000
// and would otherwise count as lit. An image without pixels gives false.
bool sheetLit(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0)
                return true;
    return false;
}

// A resource folder with a sunset gradient, a downlight profile and a light
// effect made of procedural elements.
bool sheetWriteContent(const QString &root)
{
    // The part below root has to match the ":/res/filter/sheet" path that sheetDispatch looks up
    // once root is the resource path.
    const QString folder = root + QStringLiteral("/res/filter/sheet");
    QDir().mkpath(folder);
    QFile ies(folder + QStringLiteral("/downlight.ies"));
    if (!ies.open(QIODevice::WriteOnly))
        return false;
    // The 7 and the 1 after the multiplier count the vertical and horizontal angles, so they must
    // agree with the seven angles 0 to 90, the single 0 and the seven intensities 1000 to 0.
    ies.write("IESNA:LM-63-2002\nTILT=NONE\n1 1000 1 7 1 1 2 0 0 0\n1 1 100\n0 15 30 45 60 75 90\n0\n"
              "1000 950 800 420 120 30 0\nEND\n");
    ies.close();
    // Locations run from 0 to 100, so the middle colour stop at 45 lies just before the halfway
    // point.
    const auto handle = [](float at, const QColor &c) {
        GradientEngine::pvtSliderHandle h;
        h.location = at;
        h.color = c;
        return h;
    };
    GradientItem sunset;
    sunset.name = QStringLiteral("sunset");
    sunset.colorStops = {handle(0, QColor(255, 210, 90)), handle(45, QColor(235, 80, 40)), handle(100, QColor(60, 20, 110))};
    // Only alpha changes here, from 255 down to 40; the colours come from the other list.
    sunset.opacityStops = {handle(0, QColor(255, 255, 255, 255)), handle(100, QColor(255, 255, 255, 40))};
    // The writer receives its gradients as a QList<GradientItem> under the key "save", even when
    // there is just one.
    if (!GradientEngine::GrdWriter(folder + QStringLiteral("/sunset.grd"))
             .save({{QStringLiteral("save"), QVariant::fromValue(QList<GradientItem>{sunset})}}))
        return false;
    QFile len(folder + QStringLiteral("/flare.len"));
    if (!len.open(QIODevice::WriteOnly))
        return false;
    // Objects refer to resources by name with a leading $, so renaming a resource means changing
    // both places.
    len.write(R"({"resources": {
        "core": {"type": "glow", "scaletype": "scale", "color": "255,230,200"},
        "ring": {"type": "ring", "scaletype": "scale", "size": 0.6, "thickness": 0.2},
        "fan": {"type": "chromafan", "scaletype": "scale", "size": 0.8, "density": 0.5},
        "shimmer": {"type": "shimmer", "scaletype": "scale", "size": 0.5, "random": 7},
        "iris": {"type": "iris", "scaletype": "scale", "size": 0.15}},
      "objects": [{"file": "$core"}, {"file": "$shimmer"}, {"file": "$fan"},
                  {"file": "$ring", "pos": 0.6}, {"file": "$iris", "pos": 1.4, "number": 3}]})");
    // len is closed by its destructor on return, so its bytes are written out before the caller
    // reads the file.
    return true;
}

// An opaque, dark gradient: red follows x, green and blue follow y. At 1200 x 540 integer division
// takes red from 20 to 59, green from 30 to 79 and blue from 70 to 129, which leaves room for
// added light. An empty size skips the loops and so never divides by zero.
QImage sheetPhoto(QSize size)
{
    QImage photo(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            photo.setPixel(x, y, qRgb(20 + x * 40 / size.width(), 30 + y * 50 / size.height(), 70 + y * 60 / size.height()));
    return photo;
}

// The dispatch sheet: 18 types in tiles of 200, then the worker's light effect.
int sheetDispatch(const QString &out)
{
    // Holds the content files and deletes them when the function returns, so all drawing from them
    // has to happen before that.
    QTemporaryDir dir;
    if (!dir.isValid() || !sheetWriteContent(dir.path()))
        return 1;
    // Must come before the first lookup of a ":/res" path below.
    CoResource::setResourcePath(dir.path());
    using namespace LensflareEngine;
    const QString root = QStringLiteral(":/res/filter/sheet");
    // The gradient and ies entries carry rootPath because they name files; the others are
    // described by their keys alone.
    const QVariantMap types[] = {
        {{"type", "spikeball"}, {"count", 4}}, {{"type", "glowball"}}, {{"type", "glow"}}, {{"type", "glowring"}},
        {{"type", "starfilter"}, {"count", 6}}, {{"type", "stripe"}}, {{"type", "singlepoly"}}, {{"type", "randomfan"}},
        {{"type", "disc"}}, {{"type", "fadering"}}, {{"type", "iris"}}, {{"type", "chromafan"}, {"density", 0.3}},
        {{"type", "chromahoop"}, {"density", 1}, {"softness", 1.6}}, {{"type", "sparkle"}}, {{"type", "ring"}, {"arc", 0.25}, {"padding", 0.5}},
        {{"type", "shimmer"}, {"random", 3}},
        {{"type", "gradient"}, {"rootPath", root}, {"gradient", "sunset.grd"},
         {"list", QVariantList{QVariantMap{{"type", "radial"}}, QVariantMap{{"type", "conical"}, {"angle", 30}, {"blend", "multiply"}}}}},
        {{"type", "ies"}, {"rootPath", root}, {"file", "downlight.ies"}, {"color", QColor(255, 220, 170)}}};
    const int tile = 200, label = 22, columns = 6, count = int(sizeof(types) / sizeof(types[0]));
    // Rounds up: (18 + 5) / 6 gives 3 rows.
    const int rows = (count + columns - 1) / columns;
    const QSize flareSize(columns * tile, 540);
    // Three rows of 222, one label strip of 22 and the 540 of the light effect make a height of
    // 1228.
    QImage sheet(columns * tile, rows * (tile + label) + label + flareSize.height(), QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        QVariantMap element = types[i];
        element.insert(QStringLiteral("scaletype"), QStringLiteral("scale"));
        // Reseeded for each element, so a tile does not depend on the ones drawn before it or on
        // their order.
        seedRandom(20261229u);
        const QImage image = drawResourceImage(element, QSize(1920, 1080));
        const QString caption = QStringLiteral("%1  %2 x %3").arg(element.value("type").toString()).arg(image.width()).arg(image.height());
        // A failing tile is counted but still placed with its caption, so the gap can be seen on
        // the sheet. Drawing a null image paints nothing.
        if (image.isNull() || !sheetLit(image)) {
            std::fprintf(stderr, "lv_elements_sheet: dispatched %s stays black\n", qPrintable(caption));
            ++failures;
        }
        // Tile 7, for example, lands in column 1 of row 1, at x 200 and y 222.
        const int x = (i % columns) * tile, y = (i / columns) * (tile + label);
        // The aspect ratio is kept, so a 240 x 160 image becomes 200 x 133 and is centred 33
        // pixels down; the black fill covers what remains of the tile.
        const QImage shown = image.scaled(tile, tile, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.fillRect(x, y + label, tile, tile, Qt::black);
        painter.drawImage(x + (tile - shown.width()) / 2, y + label + (tile - shown.height()) / 2, shown);
        painter.drawText(QRect(x + 4, y, tile - 8, label), Qt::AlignVCenter | Qt::AlignLeft, caption);
    }
    FilterLensFlareWorker worker;
    const QImage photo = sheetPhoto(flareSize);
    const QVariantMap params{{QStringLiteral("path"), root + QStringLiteral("/flare.len")},
                             {QStringLiteral("seed"), 11u}, {QStringLiteral("brightness"), 0},
                             {QStringLiteral("edgeglare"), 100}, {QStringLiteral("scale"), 100},
                             {QStringLiteral("aspectratio"), 100}, {QStringLiteral("angle"), 0},
                             {QStringLiteral("pointparameters"),
                              QVariantMap{{QStringLiteral("headerpos"), QPointF(0.3, 0.3)},
                                          {QStringLiteral("centerpos"), QPointF(0.5, 0.5)}}}};
    const QImage flare = worker.processImage(photo, params, 0, 100);
    // The test for black would prove nothing here, since the photo is not black itself; the result
    // has to differ from the input instead.
    if (flare == photo) {
        std::fprintf(stderr, "lv_elements_sheet: the light effect left the photo unchanged\n");
        ++failures;
    }
    const int top = rows * (tile + label);
    painter.drawText(QRect(4, top, sheet.width() - 8, label), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("light effect of glow, shimmer, chromafan, ring and iris elements through the lens-flare worker"));
    painter.drawImage(0, top + label, flare);
    painter.end();
    // Reset before dir goes out of scope, so the resource path does not keep pointing at a deleted
    // folder.
    CoResource::setResourcePath(QString());
    const QString path = out + QStringLiteral("/light-dispatch-sheet.png");
    if (!sheet.save(path)) {
        std::fprintf(stderr, "lv_elements_sheet: cannot write %s\n", qPrintable(path));
        return failures + 1;
    }
    std::printf("%s\n", qPrintable(path));
    return failures;
}

} // namespace

// The exit code is the number of failures, 0 when all is well. At most 32 tiles, 18 dispatched
// elements, the light effect and one failed save add up to 52, which still fits an 8-bit exit
// status.
int main(int argc, char **argv)
{
    // Drawing text with QPainter needs the application object to exist first.
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    using namespace LensflareEngine;
    const SheetTile tiles[] = {
        {"glowball", drawGlowball, "outercolor", QStringLiteral("255,120,40")},
        {"glow", drawGlow, "curve", -0.5},
        {"glowring", drawGlowring, "ringcolor", 2.5},
        {"disc", drawDisc, "centeroffset", 40},
        {"fadering", drawFadering, "", QVariant()},
        {"spikeball", drawSpikeball, "count", 3},
        {"starfilter", drawStarfilter, "count", 6},
        {"stripe", drawStripe, "softness", 120},
        {"randomfan", drawRandomfan, "density", 1},
        {"sparkle", drawSparkle, "count", 4},
        {"singlepoly", drawSinglepoly, "softness", 50},
        {"iris", drawIris, "roundness", 60},
        {"chromafan", drawChromafan, "cycles", 3},
        {"chromahoop", drawChromahoop, "apogee", 0.4},
        {"ring", drawRing, "arc", 0.25},
        {"shimmer", drawShimmer, "complexity", 0},
    };
    const int columns = 6, tile = 240, label = 22;
    const int count = int(sizeof(tiles) / sizeof(tiles[0]));
    // Each of the 16 painters takes two tiles: (32 + 5) / 6 gives 6 rows.
    const int rows = (count * 2 + columns - 1) / columns;
    QImage sheet(columns * tile, rows * (tile + label), QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    int failures = 0;
    for (int i = 0; i < count * 2; ++i) {
        // Tiles come in pairs: i = 8 and i = 9 both use tiles[4], the even one with defaults and
        // the odd one varied.
        const SheetTile &t = tiles[i / 2];
        const bool varied = i % 2 == 1;
        // The line painters draw with the pen width of a 960-pixel element.
        QVariantMap map{{QStringLiteral("imageScale"), 1.0}};
        QString caption = QString::fromLatin1(t.type);
        QSize box(240, 240);
        if (varied && !t.value.isValid()) {
            // A painter without keys varies by its box.
            box = QSize(240, 160);
            caption += QStringLiteral("  box 240 x 160");
        } else if (varied) {
            map.insert(QString::fromLatin1(t.key), t.value);
            caption += QStringLiteral("  %1 %2").arg(QString::fromLatin1(t.key), t.value.toString());
        } else {
            caption += QStringLiteral("  defaults");
        }
        // Both tiles of a pair get the same seed, so what differs between them comes from the key
        // or the box and not from chance.
        const QImage image = sheetElement(t.draw, map, box, 20261229u);
        if (!sheetLit(image)) {
            std::fprintf(stderr, "lv_elements_sheet: %s stays black\n", qPrintable(caption));
            ++failures;
        }
        const int x = (i % columns) * tile, y = (i / columns) * (tile + label);
        painter.drawImage(x, y + label, image);
        painter.drawText(QRect(x + 4, y, tile - 8, label), Qt::AlignVCenter | Qt::AlignLeft, caption);
    }
    painter.end();
    const QString path = out + QStringLiteral("/light-elements-sheet.png");
    // If this sheet cannot be written the program stops here with 1, and the dispatch sheet is not
    // attempted.
    if (!sheet.save(path)) {
        std::fprintf(stderr, "lv_elements_sheet: cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    // Black tiles in the first sheet do not keep the second from being drawn; both counts are
    // added.
    return failures + sheetDispatch(out);
}
