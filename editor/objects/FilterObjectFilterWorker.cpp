/*
 * Cuts the area under a rotated, possibly mirrored rectangle out of the base image into an upright
 * tile, runs one effect over it and, on request, clears what lies outside the inscribed ellipse.
 * processImage drives the steps: tileSize fixes the tile, effectParameters turns the strength into
 * the effect's one size, and _effectWorker finds the worker for each type but the mosaic, which is
 * computed here. The tile enters the effect as premultiplied ARGB32 and is converted back if the
 * effect returned another format.
 */
#include "FilterObjectFilterWorker.h"

#include "FilterBlurWorker.h"
#include "FilterSimpleWorker.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

const QString kObjectBlur = QStringLiteral("blur");
const QString kObjectMosaic = QStringLiteral("mosaic");
const QString kObjectCrystallize = QStringLiteral("crystallize");
const QString kObjectJitter = QStringLiteral("jitter");
const QString kObjectNewsprint = QStringLiteral("newsprint");

// The effect's size is measured on the whole base image, with 720 pixels as the
// reference picture for the sizes given in pixels.
constexpr double kObjectReferenceSide = 720.0;

// Square cells of the average (premultiplied) colour, from the top-left corner;
// the last row and column of cells are clipped to the tile.
void filterObjectMosaic(QImage &tile, int cell)
{
    // Needs a cell of at least 1, which effectParameters guarantees. A strip of cells is summed
    // completely before its averages are written, so the tile can be source and target at once.
    const int w = tile.width();
    const int h = tile.height();
    const int bpl = tile.bytesPerLine();
    uchar *bits = tile.bits();
    // Four sums (alpha, red, green, blue) per column of cells, reused for each strip. A width of
    // 10 with cells of 4 gives (10 + 3) / 4 = 3 columns, the last one 2 pixels wide. They are
    // 64-bit because about 16.8 million opaque pixels in a cell would overflow 32 bits.
    std::vector<quint64> sums(size_t((w + cell - 1) / cell) * 4);
    for (int y0 = 0; y0 < h; y0 += cell) {
        const int y1 = std::min(h, y0 + cell);
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(bits + qsizetype(y) * bpl);
            for (int x = 0; x < w; ++x) {
                const QRgb p = row[x];
                quint64 *s = &sums[size_t(x / cell) * 4];
                s[0] += qAlpha(p);
                s[1] += qRed(p);
                s[2] += qGreen(p);
                s[3] += qBlue(p);
            }
        }
        for (int x0 = 0, c = 0; x0 < w; x0 += cell, ++c) {
            const int x1 = std::min(w, x0 + cell);
            // Counts the pixels really in the cell; dividing a clipped edge cell by cell * cell
            // would make it darker and more transparent.
            const quint64 n = quint64(x1 - x0) * quint64(y1 - y0);
            const quint64 *s = &sums[size_t(c) * 4];
            const int a = int(s[0] / n);
            // Premultiplied pixels must not have a colour above their alpha; the minimum keeps
            // that even where the input breaks it.
            const QRgb colour = qRgba(std::min(a, int(s[1] / n)), std::min(a, int(s[2] / n)),
                                      std::min(a, int(s[3] / n)), a);
            for (int y = y0; y < y1; ++y) {
                QRgb *row = reinterpret_cast<QRgb *>(bits + qsizetype(y) * bpl);
                std::fill(row + x0, row + x1, colour);
            }
        }
    }
}

} // namespace

FilterObjectFilterWorker::FilterObjectFilterWorker()
    : FilterObjectFilterWorker(new FilterSimpleWorker(QStringLiteral("Jitter")), new FilterBlurWorker,
                               FilterWorkerRegistry::create(QStringLiteral("FilterCrystallizeWorker")),
                               FilterWorkerRegistry::create(QStringLiteral("FilterNewsprintWorker")))
{
}

// Takes ownership: the destructor deletes each pointer, so the same worker must not be passed
// twice.
FilterObjectFilterWorker::FilterObjectFilterWorker(FilterWorker *jitter, FilterWorker *blur,
                                                   FilterWorker *crystallize, FilterWorker *newsprint)
    : mJitterWorker(jitter), mBlurWorker(blur), mCrystallizeWorker(crystallize), mNewsprintWorker(newsprint)
{
}

FilterObjectFilterWorker::~FilterObjectFilterWorker()
{
    delete mJitterWorker;
    delete mBlurWorker;
    delete mCrystallizeWorker;
    delete mNewsprintWorker;
}

QStringList FilterObjectFilterWorker::typeIds()
{
    return { kObjectBlur, kObjectMosaic, kObjectCrystallize, kObjectJitter, kObjectNewsprint };
}

QStringList FilterObjectFilterWorker::availableTypeIds()
{
    // Asks the registry by name only, without creating a worker.
    QStringList ids = typeIds();
    if (!FilterWorkerRegistry::contains(QStringLiteral("FilterCrystallizeWorker")))
        ids.removeOne(kObjectCrystallize);
    if (!FilterWorkerRegistry::contains(QStringLiteral("FilterNewsprintWorker")))
        ids.removeOne(kObjectNewsprint);
    return ids;
}

FilterWorker *FilterObjectFilterWorker::_effectWorker(const QString &type) const
{
    if (type == kObjectJitter)
        return mJitterWorker;
    if (type == kObjectBlur)
        return mBlurWorker;
    if (type == kObjectCrystallize)
        return mCrystallizeWorker;
    if (type == kObjectNewsprint)
        return mNewsprintWorker;
    return nullptr;
}

bool FilterObjectFilterWorker::supportsType(const QString &type) const
{
    // A type whose worker is null is refused here, which is why processImage can use the worker
    // without testing it.
    return type == kObjectMosaic || _effectWorker(type);
}

QVariantMap FilterObjectFilterWorker::effectParameters(const QString &type, int strength, int shorterSide)
{
    const double s = std::clamp(strength, 1, 100);
    const int m = std::max(0, shorterSide);
    // (m + 25) / 50 is an integer division that rounds m / 50 to the nearest whole number. With m
    // = 720 and strength 50 that is 14 * 2 = 28 pixels; below m = 25 it is 0, and the lower bound
    // of 1 keeps the mosaic from dividing by zero.
    if (type == kObjectMosaic)
        return { { QStringLiteral("cellSize"), int(std::max(1.0, ((m + 25) / 50) * (s * 4 / 100))) } };
    // In proportion to the image: m = 720 and strength 50 give a radius of 12, m = 1440 gives 24.
    if (type == kObjectJitter)
        return { { QStringLiteral("radius"), m * (s * 24 / 100) / kObjectReferenceSide } };
    if (type == kObjectBlur)
        return { { QStringLiteral("radius"), std::clamp((m + 25) / 50 * (s * 2 / 100), 1.0, 250.0) } };
    if (type == kObjectCrystallize)
        return { { QStringLiteral("cellSize"), m * (s * 30 / 100) / kObjectReferenceSide } };
    // The added 2 keeps the cells from shrinking towards nothing at low strengths: m = 720 gives
    // 2.1 at strength 1 and 12 at 100.
    if (type == kObjectNewsprint)
        return { { QStringLiteral("cellWidth"), m * (s * 10 / 100 + 2) / kObjectReferenceSide } };
    return {};
}

QSize FilterObjectFilterWorker::tileSize(const QRectF &rect)
{
    const double w = std::trunc(std::abs(rect.width()));
    const double h = std::trunc(std::abs(rect.height()));
    // The finite test has to be explicit, since a NaN side would pass the comparison with 1.
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(w) || !std::isfinite(h) || w < 1
        || h < 1)
        return QSize();
    // The tightest limit wins. For 20000 x 10000 the side limit gives 0.819 but the pixel limit
    // 0.579, so the tile is 11585 x 5792. A very thin object keeps at least one pixel across.
    const double k = std::min({ 1.0, kMaxTileSide / w, kMaxTileSide / h, std::sqrt(double(kMaxTilePixels) / w / h) });
    return QSize(std::max(1, int(w * k)), std::max(1, int(h * k)));
}

QImage FilterObjectFilterWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                              int progressEnd)
{
    const QRectF n = parameters.value(QStringLiteral("rect")).toRectF().normalized();
    // The rectangle as given keeps the signs of its sides, which normalized() removes; a negative
    // side means mirrored.
    const QRectF given = parameters.value(QStringLiteral("rect")).toRectF();
    const double angle = parameters.value(QStringLiteral("angle")).toDouble();
    const QString type = parameters.value(QStringLiteral("filter")).toString().toLower();
    const int strength = parameters.value(QStringLiteral("strength")).toInt();
    const QString shape = parameters.value(QStringLiteral("shape")).toString();

    const QSize tile = tileSize(n);
    if (tile.isEmpty() || !std::isfinite(angle) || !supportsType(type))
        return QImage();

    QImage result = ImageUtil::newTransparentImage(tile, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();

    // The object's rectangle in whole pixels; a reduced tile scales it by k.
    const double w = std::trunc(n.width());
    const double h = std::trunc(n.height());
    const double k = tile.width() / w;
    const double theta = angle * M_PI / 180.0;
    const double c = std::abs(std::cos(theta));
    const double s = std::abs(std::sin(theta));
    // The upright box around the turned rectangle, with one pixel to spare for smoothing. At 200 x
    // 100 and 90 degrees it is 101 x 201, so dx is -49.5 and dy 50.5: the box can be narrower than
    // the object.
    const double bw = w * c + h * s + 1;
    const double bh = w * s + h * c + 1;
    const double dx = (bw - w) / 2;
    const double dy = (bh - h) / 2;
    {
        QPainter painter(&result);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QTransform transform;
        // Points go through these steps from the last to the first: object centre to the origin,
        // turn back, scale and mirror, then to the tile's centre. Both centres are rounded down,
        // so an unturned, unscaled object with odd sides is not shifted by half a pixel.
        transform.translate(tile.width() / 2, tile.height() / 2);
        transform.scale(given.width() < 0 ? -k : k, given.height() < 0 ? -k : k);
        transform.rotate(-angle);
        transform.translate(-std::floor(w / 2), -std::floor(h / 2));
        painter.setTransform(transform);
        painter.drawImage(QRectF(-dx, -dy, bw, bh), image, QRectF(n.x() - dx, n.y() - dy, bw, bh));
    }

    // The image's side is reduced with the tile, so the effect looks equally strong once the tile
    // is stretched again.
    const int m = int(std::min(image.width(), image.height()) * k);
    if (type == kObjectMosaic) {
        filterObjectMosaic(result, effectParameters(type, strength, m).value(QStringLiteral("cellSize")).toInt());
    } else {
        FilterWorker *effect = _effectWorker(type);
        // Set on each run, so that the effect follows the controller this worker has now.
        effect->setController(controller());
        result = effect->processImage(result, effectParameters(type, strength, m), progressStart, progressEnd);
        if (result.isNull() || isAborted())
            return QImage();
        if (result.format() != QImage::Format_ARGB32_Premultiplied)
            result = result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    if (shape == QLatin1String("ellipse")) {
        QPainter painter(&result);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Clear ignores the colour and erases by coverage, which gives the ellipse a smooth edge.
        // The outer rectangle is a pixel larger on each side so that its own border does not leave
        // half-erased pixels.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(Qt::NoPen);
        const QRectF r(0, 0, result.width(), result.height());
        QPainterPath outside;
        outside.addRect(r.adjusted(-1, -1, 1, 1));
        QPainterPath ellipse;
        ellipse.addEllipse(r);
        painter.fillPath(outside.subtracted(ellipse), Qt::black);
    }
    return result;
}
