/*
 * Lays a text out as vector paths at a fixed size, fits the block to the picture and lets a kernel
 * combine photo, background and letters. processImage drives it: makePath has to come first, since
 * it returns the block size that the placement needs and stores the line count that
 * makeDropShadowImage reads. Mask and shadow use the same placement and the same banded painter,
 * so they line up apart from the shadow's shift and blur. The layers then go by address, in a
 * parameter map, to the "TypeMask" kernel.
 */
#include "FilterTypemaskWorker.h"

#include "CoBrush.h"
#include "CoFix.h"
#include "CoParallel.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QStringList>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The layout's pixel size; the block is scaled to the image afterwards.
constexpr int kTypemaskPixelSize = 100;

// An absent key, NaN and infinity read as 0, so none of them gets into the transforms. The
// defaults of parameterSpec play no part here: without a "size" the block is scaled to nothing.
double typemaskNumber(const QVariantMap &parameters, const char *key)
{
    const double value = parameters.value(QLatin1String(key)).toDouble();
    return std::isfinite(value) ? value : 0.0;
}

bool typemaskFlag(const QVariantMap &parameters, const char *key)
{
    return parameters.value(QLatin1String(key)).toBool();
}

// The scale factors that fit the block onto the image: by width and by height, or
// the smaller of both for both when the aspect ratio is kept.
void typemaskFactors(const QSize &imageSize, const QSizeF &blockSize, const QVariantMap &parameters, double *sx,
                     double *sy)
{
    *sx = blockSize.width() > 0 ? imageSize.width() / blockSize.width() : 0.0;
    *sy = blockSize.height() > 0 ? imageSize.height() / blockSize.height() : 0.0;
    // For a block of 400 x 100 on an image of 1200 x 800 the factors are 3 and 8; unless
    // stretched, both become 3, so that the letters keep their proportions.
    if (!typemaskFlag(parameters, "stretch"))
        *sx = *sy = std::min(*sx, *sy);
}

// Block to image: the block's centre to the origin, turned by "angle" (clockwise
// on screen), scaled by the fit times "size" percent, then to the image centre
// moved by "xpos" and "ypos" percent of the image and by shift.
QTransform typemaskPlacement(const QSize &imageSize, const QSizeF &blockSize, const QVariantMap &parameters,
                             const QPointF &shift = QPointF())
{
    double sx = 0;
    double sy = 0;
    typemaskFactors(imageSize, blockSize, parameters, &sx, &sy);
    const double size = typemaskNumber(parameters, "size") / 100.0;
    const double w = imageSize.width();
    const double h = imageSize.height();
    // QTransform puts each new step in front of the earlier ones, so the calls stand in reverse: a
    // point is centred first, then turned, scaled and moved. Because turning precedes scaling,
    // unequal factors from "stretch" slant a turned text. An "xpos" of 50 on a width of 1000 puts
    // the centre at 500 + 500, the right edge.
    QTransform t;
    t.translate(w / 2 + typemaskNumber(parameters, "xpos") / 100.0 * w + shift.x(),
                h / 2 + typemaskNumber(parameters, "ypos") / 100.0 * h + shift.y());
    t.scale(sx * size, sy * size);
    t.rotate(typemaskNumber(parameters, "angle"));
    t.translate(-blockSize.width() / 2, -blockSize.height() / 2);
    return t;
}

// The placed paths filled into target, cleared first when asked, in bands of rows
// over up to threads threads. Each band paints the whole picture through a
// painter of its own clipped to its rows, so that the paths are placed and
// rasterised as by one painter.
void typemaskPaint(QImage &target, const QPainterPath &textPath, const QPainterPath &decorationPath,
                   const QTransform &placement, const QColor &colour, bool replace, bool clear, int threads)
{
    if (target.isNull())
        return;
    // Taken once, before the bands start: bits() may detach the image, and the bands need one
    // common buffer to write into.
    uchar *bits = target.bits();
    const int w = target.width();
    const int h = target.height();
    const qsizetype bytesPerLine = target.bytesPerLine();
    const QImage::Format format = target.format();
    CoParallel::inBands(h, threads, [&](int first, int end) {
        if (clear)
            std::memset(bits + first * bytesPerLine, 0, size_t((end - first) * bytesPerLine));
        QImage whole(bits, w, h, int(bytesPerLine), format);
        QPainter painter(&whole);
        painter.setClipRect(QRect(0, first, w, end - first));
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Source mode stores the colour instead of blending it, so a bar that crosses a letter
        // does not thicken a translucent shadow: alpha 128 stays 128 there, where blending twice
        // would give about 192.
        if (replace)
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.setTransform(placement);
        for (const QPainterPath *path : {&textPath, &decorationPath}) {
            if (path->isEmpty())
                continue;
            // A path of its own: painting fills caches inside a shared path.
            QPainterPath own;
            own.addPath(*path);
            // A new path fills by the odd-even rule, which would leave holes where contours
            // overlap; the winding rule set in makePath has to be carried over.
            own.setFillRule(path->fillRule());
            painter.drawPath(own);
        }
    });
}

} // namespace

// Works in two passes, because a line's place depends on the widest line: the first measures each
// line with its pen at the origin, the second moves the lines into a block whose top is at 0.
QSizeF FilterTypemaskWorker::makePath(const QVariantMap &parameters, QPainterPath &textPath,
                                      QPainterPath &decorationPath)
{
    const QStringList lines = parameters.value(QStringLiteral("text")).toString().split(QLatin1Char('\n'));
    const int n = std::max(1, int(lines.size()));
    mLineCount = n;

    QFont font = CoFix::fixFontStretch(QFont(parameters.value(QStringLiteral("fontname")).toString()));
    font.setWeight(typemaskFlag(parameters, "bold") ? 75 : 50);
    font.setItalic(typemaskFlag(parameters, "italic"));
    font.setPixelSize(kTypemaskPixelSize);
    font.setLetterSpacing(QFont::PercentageSpacing, 100 + typemaskNumber(parameters, "letterspacing"));
    const QFontMetricsF metrics(font);
    const double step = metrics.height() * (1 + typemaskNumber(parameters, "linespacing") / 100.0);
    const bool underline = typemaskFlag(parameters, "underline");
    const bool strikethrough = typemaskFlag(parameters, "strikethrough");

    const int alignment = parameters.value(QStringLiteral("alignment")).toInt();
    const bool centred = alignment & Qt::AlignHCenter;
    const bool right = !centred && (alignment & Qt::AlignRight);

    struct Line
    {
        QPainterPath glyphs;
        QPainterPath bars;
        QRectF box;
        double left = 0;
        double width = 0;
    };
    std::vector<Line> laid(static_cast<size_t>(n));
    double minL = 0;
    double minR = 0;
    double maxW = 0;
    for (int i = 0; i < n; ++i) {
        Line &line = laid[size_t(i)];
        const QString text = i < lines.size() ? lines.at(i) : QString();
        const bool blank = text.trimmed().isEmpty();
        // A blank line is measured as an "A", so that it keeps a line's height.
        QPainterPath measured;
        double advance = 0;
        if (blank) {
            measured.addText(0, 0, font, QStringLiteral("A"));
            advance = metrics.horizontalAdvance(QStringLiteral("A"));
        } else {
            line.glyphs.addText(0, 0, font, text);
            measured = line.glyphs;
            advance = metrics.horizontalAdvance(text);
        }
        if (!blank && underline)
            line.bars.addRect(QRectF(0, metrics.underlinePos() + 0.5, advance, metrics.lineWidth()));
        if (!blank && strikethrough)
            line.bars.addRect(QRectF(0, -metrics.strikeOutPos(), advance, metrics.lineWidth()));
        line.box = measured.boundingRect();
        if (!line.bars.isEmpty())
            line.box = line.box.united(line.bars.boundingRect());
        line.left = line.box.left();
        const double rightBearing = advance - line.box.right();
        // With ink from 8 to 60 and an advance of 65, left is 8 and rightBearing 5. Centred, the
        // width is the ink's 52; right-aligned it is 57, from the ink's left to the end of the
        // advance; left-aligned it is 60, from the pen's start to the ink's right.
        line.width = centred ? line.box.width()
                     : right ? line.box.width() + rightBearing
                             : line.box.width() + line.left;
        minL = i == 0 ? line.left : std::min(minL, line.left);
        minR = i == 0 ? rightBearing : std::min(minR, rightBearing);
        maxW = i == 0 ? line.width : std::max(maxW, line.width);
    }

    // The margin that all lines have in common is cut off: a single line with the numbers above
    // gives 52 in each alignment, as 57 - 5 or 60 - 8.
    const double blockWidth = centred ? maxW : right ? maxW - minR : maxW - minL;
    // The first baseline lies just low enough for the first line's ink to start at 0. With a box
    // top of -70, three lines, a step of 116 and a last bottom of 20 the height is 70 + 232 + 20 =
    // 322.
    const double top = -laid.front().box.top();
    const double blockHeight = top + (n - 1) * step + laid.back().box.bottom();
    textPath = QPainterPath();
    decorationPath = QPainterPath();
    textPath.setFillRule(Qt::WindingFill);
    decorationPath.setFillRule(Qt::WindingFill);
    for (int i = 0; i < n; ++i) {
        const Line &line = laid[size_t(i)];
        const double placedLeft = std::trunc(line.left);
        // Centred lines split the free width: 52 in a block of 100 with a left of 8 gives x = 24 -
        // 8 = 16, so ink from 24 to 76. Right-aligned lines end their advances together,
        // left-aligned ones share the pen's start. Only the whole part of left is taken off, which
        // can leave a fraction of a layout unit.
        const double x = centred ? (blockWidth - line.width) / 2 - placedLeft
                         : right ? maxW - line.width - placedLeft
                                 : -minL;
        const double y = top + i * step;
        if (!line.glyphs.isEmpty())
            textPath.addPath(line.glyphs.translated(x, y));
        if (!line.bars.isEmpty())
            decorationPath.addPath(line.bars.translated(x, y));
    }
    return QSizeF(blockWidth, blockHeight);
}

QImage FilterTypemaskWorker::makeTextImageMask(const QPainterPath &textPath, const QPainterPath &decorationPath,
                                               const QSize &imageSize, const QSizeF &blockSize,
                                               const QVariantMap &parameters) const
{
    QImage mask = ImageUtil::newImage(imageSize, QImage::Format_Alpha8);
    typemaskPaint(mask, textPath, decorationPath, typemaskPlacement(imageSize, blockSize, parameters), Qt::white,
                  false, true, threadCount());
    return mask;
}

QImage FilterTypemaskWorker::makeDropShadowImage(const QPainterPath &textPath, const QPainterPath &decorationPath,
                                                 const QSize &imageSize, const QSizeF &blockSize,
                                                 const QVariantMap &parameters) const
{
    double sx = 0;
    double sy = 0;
    typemaskFactors(imageSize, blockSize, parameters, &sx, &sy);
    // The shadow unit: about four tenths of one rendered line.
    const int k = std::max(1, mLineCount);
    const double rendered = float(sy * blockSize.height() * typemaskNumber(parameters, "size") / 100.0);
    // Line heights in the block, counting the extra spacing: three lines at a "linespacing" of 50
    // make 4. A rendered height of 800 then gives a unit of 0.4 * 800 / 4 = 80 pixels, and a
    // "dropshadowlength" of 25 a distance of 20.
    const double lines = k + (k - 1) * typemaskNumber(parameters, "linespacing") / 100.0;
    const double unit = lines > 0 ? 0.4 * rendered / lines : 0.0;
    const double distance = typemaskNumber(parameters, "dropshadowlength") * unit / 100.0;
    // The angle runs from straight down towards the right, as y grows downwards: 0 shifts the
    // shadow down, 90 to the right, 45 to the lower right.
    const double theta = qDegreesToRadians(90.0 - typemaskNumber(parameters, "dropshadowangle"));
    const QPointF shift(distance * std::cos(theta), distance * std::sin(theta));

    QImage shadow = ImageUtil::newTransparentImage(imageSize, QImage::Format_ARGB32_Premultiplied);
    const QColor colour = parameters.value(QStringLiteral("dropshadowcolor")).value<QColor>();
    typemaskPaint(shadow, textPath, decorationPath, typemaskPlacement(imageSize, blockSize, parameters, shift),
                  colour, true, false, threadCount());
    const double radius = unit * typemaskNumber(parameters, "dropshadowradius") / 100.0;
    if (radius > 0)
        ImageUtil::blurShadowImage(shadow, float(radius), threadCount());
    return shadow;
}

QImage FilterTypemaskWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                          int progressEnd)
{
    const bool transparent = typemaskFlag(parameters, "transparent");
    const bool dropShadow = typemaskFlag(parameters, "dropshadow");
    auto *maskTarget = static_cast<QImage *>(parameters.value(QStringLiteral("mask")).value<void *>());
    if (image.isNull())
        return QImage();
    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    const QSize size = source.size();

    CoBrush fill;
    fill.restore(parameters.value(QStringLiteral("backgroundBrush")).toString());
    const int alpha = std::clamp(fill.opacity(), 0, 255);
    if (transparent) {
        fill.setType(CoBrush::Color);
        fill.setColor(QColor(0, 0, 0, 0));
    }

    QPainterPath textPath;
    QPainterPath decorationPath;
    const QSizeF block = makePath(parameters, textPath, decorationPath);
    const QImage mask = makeTextImageMask(textPath, decorationPath, size, block, parameters);
    QImage result = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull() || result.isNull())
        return QImage();
    // The caller's image is replaced only once mask and result exist. If the shadow or the pattern
    // fails after this, the caller has the new mask although a null image is returned.
    if (maskTarget)
        *maskTarget = mask;

    QImage shadow;
    if (dropShadow) {
        shadow = makeDropShadowImage(textPath, decorationPath, size, block, parameters);
        if (shadow.isNull())
            return QImage();
    }

    // A plain colour needs no canvas: the kernel fills with "color" where the
    // pattern image is null, the same pixels a solid canvas would give.
    const QColor colour = fill.color();
    QImage pattern;
    // Opaque red and the all-zero colour that "transparent" sets go without a canvas; red at alpha
    // 128 or another type of brush gets one.
    if (fill.type() != CoBrush::Color || (colour.alpha() != 255 && colour.rgba() != 0)) {
        pattern = ImageUtil::newTransparentImage(size, QImage::Format_ARGB32_Premultiplied);
        if (pattern.isNull())
            return QImage();
        QPainter painter(&pattern);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        QBrush brush = fill.qBrush(QSizeF(size), QSizeF(-1, -1));
        // The brush's own transform is applied first and the move second, so that the brush's
        // origin ends up in the middle of the image.
        brush.setTransform(brush.transform() * QTransform::fromTranslate(size.width() / 2, size.height() / 2));
        painter.fillRect(pattern.rect(), brush);
    }

    QVariantMap band;
    // The map carries addresses of local images, which must stay alive until runThreadWorkerY has
    // returned. "shadowImage" is left out without a shadow, while a null pattern is passed on, as
    // the kernel then uses "color".
    band.insert(QStringLiteral("patternImage"), bandAddress(&pattern));
    if (dropShadow)
        band.insert(QStringLiteral("shadowImage"), bandAddress(&shadow));
    band.insert(QStringLiteral("mask"), bandAddress(&mask));
    band.insert(QStringLiteral("alpha"), alpha);
    band.insert(QStringLiteral("color"), colour);
    band.insert(QStringLiteral("transparent"), transparent);
    band.insert(QStringLiteral("invert"), parameters.value(QStringLiteral("invert")));
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("TypeMask");
    req.setImages(source, result);
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterTypemaskWorker::parameterSpec() const
{
    FilterParamSpec spec;
    for (const char *key : {"bold", "italic", "underline", "strikethrough", "stretch", "transparent", "invert",
                            "dropshadow"})
        spec.addBool(QLatin1String(key), false);
    // The ranges keep the layout usable: at the lowest spacings of -50 the letter spacing is still
    // 50 percent and the line step half a font height, and "size" cannot shrink the text to
    // nothing. Alignment 1 is Qt::AlignLeft.
    return spec.addText(QStringLiteral("text"), QString(), kMaxTextLength)
        .addText(QStringLiteral("fontname"), QString())
        .addInt(QStringLiteral("alignment"), 1, 0, 0xffff)
        .addReal(QStringLiteral("letterspacing"), 0, -50, 50)
        .addReal(QStringLiteral("linespacing"), 0, -50, 50)
        .addReal(QStringLiteral("size"), 100, 50, 150)
        .addReal(QStringLiteral("xpos"), 0, -90, 90)
        .addReal(QStringLiteral("ypos"), 0, -90, 90)
        .addReal(QStringLiteral("angle"), 0, -180, 180)
        .addText(QStringLiteral("backgroundBrush"), QString())
        .addValue(QStringLiteral("dropshadowcolor"), QMetaType::QColor, QColor())
        .addInt(QStringLiteral("dropshadowlength"), 25, 1, 100)
        .addInt(QStringLiteral("dropshadowradius"), 50, 0, 100)
        .addInt(QStringLiteral("dropshadowangle"), 45, 0, 360)
        .addPointer(QStringLiteral("mask"), false);
}

LV_FILTER_WORKER(FilterTypemaskWorker);
