// Every procedural light element painter at 240 x 240, once with its defaults and
// once with one key varied, on canvases prepared as the element dispatcher
// prepares them, labelled, into <artifacts>/light-elements-sheet.png. Fails when
// a tile stays black.
#include "LensflareEngine.h"
#include "LensflareRenderers.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <functional>

namespace {

using Draw = std::function<void(QPainter &, const QVariantMap &, QSize, const QPointF &)>;

struct SheetTile
{
    const char *type;
    Draw draw;
    const char *key;
    QVariant value;
};

QImage sheetElement(const Draw &draw, const QVariantMap &map, QSize box, unsigned seed)
{
    const QSize size(240, 240);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    LensflareEngine::prepareElementPainter(painter);
    LensflareEngine::seedRandom(seed);
    draw(painter, map, box, QPointF(120, 120));
    painter.end();
    return image;
}

bool sheetLit(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0)
                return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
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
    const int rows = (count * 2 + columns - 1) / columns;
    QImage sheet(columns * tile, rows * (tile + label), QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    int failures = 0;
    for (int i = 0; i < count * 2; ++i) {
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
    if (!sheet.save(path)) {
        std::fprintf(stderr, "lv_elements_sheet: cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return failures;
}
