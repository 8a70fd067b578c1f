// The element dispatch: the canvas of one procedural element sized for the photo,
// the renderer of its "type", the element's own scale and rotation, and the trim
// of the empty border. It is the lens-flare worker's resource loader from the
// moment the library is loaded. Also the photometric light element.
#include "LensflareRenderers.h"

#include "CoParallel.h"
#include "FS.h"
#include "FilterIESLightEngine.h"
#include "ImageUtil.h"
#include "LensflareEngine.h"

#include <QFileInfo>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace LensflareEngine {

namespace {

// The pixel bound is the tighter one: a canvas of 16384 on both sides would have four times the
// pixels allowed. At four bytes a pixel the bound means 256 MiB.
constexpr int kMaxCanvasSide = 16384;
constexpr qint64 kMaxCanvasPixels = qint64(64) * 1024 * 1024;
constexpr qint64 kMaxIesFileBytes = qint64(1) << 20;

using ElementPainter = void (*)(QPainter &, const QVariantMap &, QSize, const QPointF &);

// The type name of an element and the function that paints it. The pointer also serves
// drawResourceImage to recognise the spikeball.
struct DispatchEntry
{
    const char *type;
    ElementPainter draw;
};

// Compared in this order.
const DispatchEntry kDispatchTable[] = {
    {"spikeball", drawSpikeball}, {"glowball", drawGlowball},   {"glow", drawGlow},
    {"glowring", drawGlowring},   {"starfilter", drawStarfilter}, {"stripe", drawStripe},
    {"singlepoly", drawSinglepoly}, {"randomfan", drawRandomfan}, {"disc", drawDisc},
    {"fadering", drawFadering},   {"iris", drawIris},           {"chromafan", drawChromafan},
    {"chromahoop", drawChromahoop}, {"sparkle", drawSparkle},   {"ring", drawRing},
    {"shimmer", drawShimmer},     {"gradient", drawGradient},   {"ies", drawIES},
};

QImage dispatchCanvas(QSize size)
{
    if (size.isEmpty())
        return QImage();
    // A large canvas on a recycled or huge-page buffer: its fill does not fault
    // in a page every 4 KiB.
    QImage canvas = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
    // The fill is needed, as a recycled buffer can hold old pixels. Opaque black is the unlit
    // state that dispatchEmpty looks for.
    if (!canvas.isNull())
        canvas.fill(0xFF000000u);
    return canvas;
}

bool dispatchEmpty(QRgb pixel)
{
    // Unlit means fully transparent or exactly opaque black. Black with a partial alpha counts as
    // lit.
    return pixel < 0x01000000u || pixel == 0xFF000000u;
}

// Each thread has its own count and starts with 1, so a setting does not reach other threads.
thread_local int tElementThreads = 1;

// The lambda returns a value only so that it can initialise a constant, which makes the call run
// during static initialisation. setResourceImageLoader must therefore work before other files'
// globals are set up.
const bool kDispatchLoaderSet = [] {
    setResourceImageLoader(drawResourceImage);
    return true;
}();

} // namespace

// Sets the thread count for a scope and remembers the one before, so scopes can be nested.
ElementThreads::ElementThreads(int threads)
    : mPrevious(tElementThreads)
{
    tElementThreads = std::clamp(threads, 1, 64);
}

// Must run on the thread that made the object, since it writes that thread's count.
ElementThreads::~ElementThreads()
{
    tElementThreads = mPrevious;
}

int ElementThreads::current()
{
    return tElementThreads;
}

// One band for each 65536 pixels: 960 × 960 gives 14, cut to the thread count, and a small element
// gives 1. The constructor's lower bound of 1 keeps the clamp's range valid.
int ElementThreads::bandsFor(qint64 pixels)
{
    return int(std::clamp<qint64>(pixels >> 16, 1, tElementThreads));
}

// Fits a size into the side and pixel bounds while keeping it at least as large as the minimum, as
// far as the minimum fits itself.
QSize boundedCanvasSize(QSize size, QSize minimum)
{
    const auto sides = [](QSize s) {
        return QSize(std::clamp(s.width(), 0, kMaxCanvasSide), std::clamp(s.height(), 0, kMaxCanvasSide));
    };
    // Multiplied as doubles, because the product of two int sides could overflow.
    const auto pixels = [](double w, double h) { return w * h; };
    // The minimum itself shrinks evenly to the pixel bound.
    QSize low = sides(minimum);
    if (pixels(low.width(), low.height()) > double(kMaxCanvasPixels)) {
        // The root spreads the cut over both sides: 16384 × 16384 gives f = 0.5 and 8192 × 8192,
        // exactly the bound.
        const double f = std::sqrt(double(kMaxCanvasPixels) / pixels(low.width(), low.height()));
        low = QSize(int(low.width() * f), int(low.height() * f));
    }
    const QSize want = sides(size).expandedTo(low);
    if (pixels(want.width(), want.height()) <= double(kMaxCanvasPixels))
        return want;
    // The part above the minimum shrinks evenly until the pixels fit.
    double lo = 0, hi = 1;
    // Halves the interval 40 times. lo always stands for a size that fits, starting from the
    // minimum itself, and hi for one that does not.
    for (int i = 0; i < 40; ++i) {
        const double f = (lo + hi) / 2;
        const double w = std::floor(low.width() + (want.width() - low.width()) * f);
        const double h = std::floor(low.height() + (want.height() - low.height()) * f);
        (pixels(w, h) <= double(kMaxCanvasPixels) ? lo : hi) = f;
    }
    // Built from lo and not from hi, so that the result is within the bound.
    return QSize(int(low.width() + (want.width() - low.width()) * lo),
                 int(low.height() + (want.height() - low.height()) * lo));
}

// Scales with the shorter side: 1920 × 1080 gives 1.125. Other elements keep their pixel size
// whatever the photo.
double getResourceScale(const QVariantMap &element, const QSize &pictureSize)
{
    if (element.value(QStringLiteral("scaletype")).toString() == QLatin1String("scale"))
        return std::min(pictureSize.width(), pictureSize.height()) / 960.0;
    return 1.0;
}

// The size of the element's own box: a gradient takes the photo's shape with a longer side of
// 2048, so 4000 × 3000 gives 2048 × 1536. The others are square. An empty photo gives an empty
// size, and then no canvas is made.
QSize getResourceSize(const QVariantMap &element, const QSize &pictureSize)
{
    const QString type = element.value(QStringLiteral("type")).toString();
    double w = 0, h = 0;
    if (type == QLatin1String("gradient")) {
        const int longer = std::max(pictureSize.width(), pictureSize.height());
        if (longer > 0) {
            const double f = 2048.0 / longer;
            w = std::trunc(pictureSize.width() * f);
            h = std::trunc(pictureSize.height() * f);
        }
    } else {
        w = h = std::trunc(getResourceScale(element, pictureSize) * (type == QLatin1String("singlepoly") ? 320.0 : 960.0));
    }
    if (element.contains(QStringLiteral("size"))) {
        double s = getDrawDouble(QStringLiteral("size"), element, 0);
        // Written so that a NaN falls to 0.1 as well; the factor stays within 0.1 … 3.
        s = s >= 0.1 ? std::min(s, 3.0) : 0.1;
        w = std::trunc(w * s);
        h = std::trunc(h * s);
    }
    return QSize(std::max(0, truncatedInt(w)), std::max(0, truncatedInt(h)));
}

// Some types paint beyond their box, so the canvas grows by d while the element keeps its size. A
// d of 1 or less leaves the canvas as it is.
QSize getResourceImageSize(const QVariantMap &element, const QSize &elementSize)
{
    const QString type = element.value(QStringLiteral("type")).toString();
    const auto has = [&](const char *key) { return element.contains(QLatin1String(key)); };
    const auto number = [&](const char *key) { return getDrawDouble(QLatin1String(key), element, 0); };
    double d = 0;
    if (type == QLatin1String("glowball")) {
        const double ramp = number("rampscale");
        // The larger of the two scales counts, but never less than 1.
        d = std::max(ramp > 1 ? ramp : 1.0, number("glowscale"));
    } else if (type == QLatin1String("disc")) {
        // The parts add up: an offset of 21 gives 0.2, and with ramps of 0.5 and 0.3 and an
        // outside of 0.4 d is 1.4, so 960 becomes 1344.
        d = has("centeroffset") ? (getDrawInt(QStringLiteral("centeroffset"), element, 0) - 1) / 100.0 : 0.0;
        for (const char *key : {"insideramp", "middleramp", "outside"})
            if (has(key))
                d += number(key);
    } else if (type == QLatin1String("chromafan")) {
        if (has("offset"))
            d = number("offset") + 1;
    } else if (type == QLatin1String("sparkle")) {
        // Without a length the canvas grows by a fifth, from 960 to 1152.
        d = has("length") ? 0.2 * number("length") + 1 : 1.2;
    } else if (type == QLatin1String("ring")) {
        if (has("outside"))
            d = number("outside") * 0.5 + 1;
    }
    QSize canvas = elementSize;
    if (d > 1) {
        const auto side = [d](int v) {
            const double grown = std::trunc(v * d + 0.5);
            // Compared before the cast, as a huge double does not fit an int.
            return grown < kMaxCanvasSide ? int(grown) : kMaxCanvasSide;
        };
        canvas = QSize(side(elementSize.width()), side(elementSize.height()));
    }
    return boundedCanvasSize(canvas);
}

QRect trimRect(const QImage &source)
{
    // The rows are read as QRgb below, so other depths are converted first.
    const QImage image = source.depth() == 32 ? source : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    const auto rowAt = [&](int y) { return reinterpret_cast<const QRgb *>(image.constScanLine(y)); };
    const auto rowLit = [&](int y) {
        const QRgb *row = rowAt(y);
        for (int x = 0; x < w; ++x)
            if (!dispatchEmpty(row[x]))
                return true;
        return false;
    };
    int top = 0;
    while (top < h && !rowLit(top))
        ++top;
    // An image without a lit pixel is not trimmed: the whole area goes back.
    if (top == h)
        return image.rect();
    // Stops at top at the latest, which is known to be lit.
    int bottom = h - 1;
    while (bottom > top && !rowLit(bottom))
        --bottom;
    // Each row is searched only beyond the best sides found so far; a side never
    // improved on holds the lit pixels at the image's edge.
    int left = w - 1, right = 0;
    for (int y = top; y <= bottom && (left > 0 || right < w - 1); ++y) {
        const QRgb *row = rowAt(y);
        for (int x = 0; x < left; ++x)
            if (!dispatchEmpty(row[x])) {
                left = x;
                break;
            }
        for (int x = w - 1; x > right; --x)
            if (!dispatchEmpty(row[x])) {
                right = x;
                break;
            }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Cuts the same margin from opposite sides, so the element's centre stays the image's centre: with
// 10 empty columns on the left and 30 on the right, 10 go from each.
QImage trimResourceCanvas(const QImage &canvas, bool sidesOnly)
{
    const QRect box = trimRect(canvas);
    const int w = canvas.width(), h = canvas.height();
    const int X = std::min(std::min(box.left(), w - 1 - box.right()), w / 2);
    const int Y = sidesOnly ? 0 : std::min(std::min(box.top(), h - 1 - box.bottom()), h / 2);
    if (X == 0 && Y == 0)
        return canvas;
    // The second corner is included in the rectangle, hence the − 1.
    return canvas.copy(QRect(QPoint(X, Y), QPoint(w - 1 - X, h - 1 - Y)));
}

// The canvas can grow but not shrink: a scale of 2 takes 960 to 1920, while 0.5 keeps 960 and
// draws smaller inside it.
QImage transformResourceCanvas(const QImage &canvas, double sx, double sy, double degrees)
{
    const int cw = canvas.width(), ch = canvas.height();
    const auto side = [](int v, double s) {
        const double grown = std::trunc(v * s);
        // An infinite or NaN size counts 0 and a negative one is clamped to it, so the original
        // side is used.
        return std::isfinite(grown) ? int(std::clamp(grown, 0.0, double(kMaxCanvasSide))) : 0;
    };
    const QSize size = boundedCanvasSize(QSize(std::max(cw, side(cw, sx)), std::max(ch, side(ch, sy))), canvas.size());
    QImage out = dispatchCanvas(size);
    if (out.isNull())
        return out;
    const double W = out.width(), H = out.height();
    QPainter painter(&out);
    prepareElementPainter(painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Takes effect from the last call to the first: move the centre to the origin, rotate, scale,
    // move back. The stretch therefore follows the canvas axes and not the turned element.
    QTransform t;
    t.translate(W / 2, H / 2);
    t.scale(sx, sy);
    t.rotate(degrees);
    t.translate(-W / 2, -H / 2);
    painter.setTransform(t);
    // Centred at whole pixels, so the offset alone does not blur the image.
    painter.drawImage(QPointF(std::trunc((W - cw) * 0.5), std::trunc((H - ch) * 0.5)), canvas);
    painter.end();
    return out;
}

// Paints the element on its canvas, then scales and rotates, then trims. Trimming comes last
// because the transform can grow the canvas.
QImage drawResourceImage(const QVariantMap &element, const QSize &pictureSize)
{
    const QString type = element.value(QStringLiteral("type")).toString();
    const double scale = getResourceScale(element, pictureSize);
    const QSize elementSize = getResourceSize(element, pictureSize);
    QImage canvas = dispatchCanvas(getResourceImageSize(element, elementSize));
    if (canvas.isNull())
        return QImage();
    // A hidden element gives a black canvas, which is not the null image of a failure.
    if (element.contains(QStringLiteral("view")) && !getDrawBool(QStringLiteral("view"), element, true))
        return canvas;

    {
        // The inner scope ends this painter before the canvas is replaced or copied below.
        QPainter painter(&canvas);
        prepareElementPainter(painter);
        const QPointF centre(canvas.width() * 0.5, canvas.height() * 0.5);
        QVariantMap map = element;
        map.insert(QStringLiteral("imageScale"), scale);
        map.insert(QStringLiteral("imageSize"), pictureSize);
        const bool anamorphic = getDrawBool(QStringLiteral("anamorphic"), element, false);
        // Scales around the canvas centre and multiplies onto the transform already set, so two
        // calls add up.
        const auto squeeze = [&](double x, double y) {
            QTransform t;
            t.translate(centre.x(), centre.y());
            t.scale(x, y);
            t.translate(-centre.x(), -centre.y());
            painter.setTransform(t, true);
        };
        if (anamorphic)
            squeeze(1.0, 0.5);
        for (const DispatchEntry &entry : kDispatchTable) {
            if (type != QLatin1String(entry.type))
                continue;
            // Together with the first squeeze a spikeball is drawn at 0.75 of its width and 0.375
            // of its height.
            if (anamorphic && entry.draw == drawSpikeball)
                squeeze(0.75, 0.75);
            entry.draw(painter, map, elementSize, centre);
            // A type found in no entry paints nothing and leaves the canvas black.
            break;
        }
    }
    // Leaves before the scale and rotation, so those keys have no effect on it here.
    if (type == QLatin1String("singlepoly"))
        return canvas;

    const double sx = getDrawDouble(QStringLiteral("scalex"), element, 1);
    const double sy = getDrawDouble(QStringLiteral("scaley"), element, 1);
    const double a = getDrawDouble(QStringLiteral("rotate"), element, 0);
    // The neutral values skip the resampling and the second canvas.
    if (sx != 1 || sy != 1 || a != 0) {
        canvas = transformResourceCanvas(canvas, sx, sy, a);
        if (canvas.isNull())
            return QImage();
    }
    // Keeps its full area, which has the photo's proportions; a trim would change them.
    if (type == QLatin1String("gradient"))
        return canvas;
    return trimResourceCanvas(canvas, type == QLatin1String("ies"));
}

// Paints the light of a photometric file in one colour. When the box is empty or too large, or the
// file is missing or cannot be read or parsed, the canvas is left as it was.
void drawIES(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &)
{
    if (elementBoxEmpty(size) || qint64(size.width()) * size.height() > kMaxCanvasPixels)
        return;
    QColor colour(Qt::white);
    if (map.contains(QStringLiteral("color")))
        colour = map.value(QStringLiteral("color")).value<QColor>();
    // A missing key reads as 0 for these four values.
    const int brightness = map.value(QStringLiteral("brightness")).toInt();
    const int zoom = map.value(QStringLiteral("zoom")).toInt();
    const int distance = map.value(QStringLiteral("distance")).toInt();
    const double offset = map.value(QStringLiteral("offset")).toDouble();

    QString path;
    for (const QString &candidate : elementFileCandidates(map.value(QStringLiteral("file")).toString(),
                                                          map.value(QStringLiteral("rootPath")).toString())) {
        // The first candidate that exists as a file is taken; if it then fails to load, the others
        // are not tried.
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty())
        return;
    bool ok = false;
    const QByteArray text = FS::readRegularFile(path, kMaxIesFileBytes, &ok);
    if (!ok)
        return;
    FilterIESLightEngine::IESFileInfo info;
    FilterIESLightEngine::IESLoadHelper helper;
    if (!helper.load(text.constData(), size_t(text.size()), info))
        return;
    // Must come before saveAsPreview, which makes the brightness values from them.
    helper.setFactor(brightness, zoom, distance);
    helper.setOffset(float(offset));
    const int w = size.width(), h = size.height();
    std::vector<unsigned char> preview(size_t(w) * size_t(h));
    const int bands = ElementThreads::bandsFor(qint64(w) * h);
    if (!helper.saveAsPreview(info, preview.data(), unsigned(w), unsigned(h), 1, bands))
        return;
    // One entry for each possible preview byte, so the pixel loop only looks up. For the colour
    // 255, 128, 0 the value 100 gives 100, 50, 0.
    QRgb shades[256];
    for (int v = 0; v < 256; ++v)
        shades[v] = qRgb(qRound(colour.red() * v / 255.0), qRound(colour.green() * v / 255.0),
                         qRound(colour.blue() * v / 255.0));
    // Fills rows first to end − 1 of the element; top is the element row held in the image's first
    // row.
    const auto shade = [&](QImage &light, int top, int first, int end) {
        // The image must not share its data with another one: bits() would then detach, and bands
        // on several threads could write to different copies.
        uchar *bits = light.bits();
        const qsizetype bpl = light.bytesPerLine();
        for (int y = first; y < end; ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(bits + (y - top) * bpl);
            // Widened before multiplying, to keep the index out of int range limits.
            const unsigned char *values = preview.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                row[x] = shades[values[x]];
        }
    };
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (painter.transform().type() == QTransform::TxNone) {
        // Untransformed, the opaque light replaces the canvas pixel for pixel: it
        // is drawn a strip of rows at a time, and no image of the element's size
        // is made.
        constexpr int kStripRows = 32;
        QImage strip(w, std::min(h, kStripRows), QImage::Format_ARGB32_Premultiplied);
        // With h = 100 the strips start at 0, 32, 64 and 96, and the last has 4 rows. Only those
        // rows are drawn, so what the strip still holds from before does not show.
        for (int top = 0; top < h && !strip.isNull(); top += kStripRows) {
            const int rows = std::min(kStripRows, h - top);
            shade(strip, top, top, top + rows);
            painter.drawImage(QRectF(0, top, w, rows), strip, QRectF(0, 0, w, rows));
        }
    } else {
        // Under a transform the light is drawn as one image, since separately resampled strips
        // could show seams.
        QImage light(size, QImage::Format_ARGB32_Premultiplied);
        if (!light.isNull()) {
            // The bands write separate rows, so they need no lock.
            CoParallel::inBands(h, bands, [&](int first, int end) { shade(light, 0, first, end); });
            painter.drawImage(QPointF(0, 0), light);
        }
    }
    // Restored for the caller, whose painter this is.
    painter.setCompositionMode(mode);
}

} // namespace LensflareEngine
