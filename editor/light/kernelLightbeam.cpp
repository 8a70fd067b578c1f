/*
 * Three filter kernels, registered at the end with their parameters, build the layers of a beam
 * and combine them with a photo, one band of rows at a time. Images other than the destination
 * travel as raw pointers in the band map and are only borrowed. The first kernel fills the mask
 * that the second reads, so the second may start only when the mask is complete, and the third
 * needs finished layers. Each starts its progress before checking its input, and leaves the pixels
 * alone when an image it needs is unusable.
 */
#include "FilterKernelRegistry.h"
#include "FilterLightbeamEngine.h"
#include "KernelBand.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <cmath>

// The light beam's layers: "Lightbeam" draws the darkening layer (black, its alpha
// rising from the beam's core to its edge) and the beam mask (255 in the core,
// falling to 0 at the edge) inside the beam's ellipse; "LightbeamMask" fades the
// specular layer by that mask; "LightbeamCompose" lays the ambient colour and the
// layers, scaled up, over the band's rows of the photo.

namespace {

// The mask image behind "mask": 8-bit and at least the destination's size.
QImage *lightbeamMaskOf(const QVariantMap &band, const FilterThreadWorkerReq *req)
{
    // A missing entry gives a null pointer. The size check matters because the kernels index the
    // mask with destination coordinates.
    auto *mask = static_cast<QImage *>(band.value(QStringLiteral("mask")).value<void *>());
    if (!mask || mask->depth() != 8 || mask->width() < req->dstWidth || mask->height() < req->dstHeight)
        return nullptr;
    return mask;
}

// The band's destination rows, with the band's progress started.
KernelBand::Rows lightbeamRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    // Progress starts with the band's full range, before the rows are cut to the destination and
    // before any early return.
    runner->initProgress(req, startY, endY);
    KernelBand::Rows r;
    if (!req->dst || endY <= startY)
        return r;
    // A band that starts below the image ends with last under first, so the row loops do not run.
    r.first = qMax(startY, 0);
    r.last = qMin(endY, req->dstHeight);
    return r;
}

// For t from 0 to 1, slow at both ends: 0.25 gives 0.125 and 0.75 gives 0.875.
double easeInOutQuad(double t)
{
    return t < 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
}

// The ellipse in destination pixels: foci f1 and f2, half axes a (long) and b, and the angle in
// radians.
struct Beam
{
    QPointF centre, f1, f2;
    double a = 0, b = 0, angle = 0, padLength = 0;

    explicit Beam(const QVariantMap &ellipse)
        : centre(ellipse.value(QStringLiteral("center")).toPointF())
        , f1(ellipse.value(QStringLiteral("f1")).toPointF())
        , f2(ellipse.value(QStringLiteral("f2")).toPointF())
        , a(ellipse.value(QStringLiteral("a")).toDouble())
        , b(ellipse.value(QStringLiteral("b")).toDouble())
        , angle(ellipse.value(QStringLiteral("angle")).toDouble())
        , padLength(ellipse.value(QStringLiteral("padlength")).toDouble())
    {
    }

    // A handle dragged flat leaves an ellipse without area, which has no inside.
    bool drawable() const
    {
        // The kernel divides by the squares of a and b, so zero must be kept out, as must values
        // that are not finite.
        return a > 0.0 && b > 0.0 && std::isfinite(a) && std::isfinite(b) && std::isfinite(angle)
               && std::isfinite(padLength) && std::isfinite(centre.x()) && std::isfinite(centre.y())
               && std::isfinite(f1.x()) && std::isfinite(f1.y()) && std::isfinite(f2.x()) && std::isfinite(f2.y());
    }
};

// Writes only inside the ellipse. Pixels outside keep what the destination and the mask held, so
// both need to be cleared beforehand.
void kernelLightbeam(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int ambient = band.value(QStringLiteral("ambient")).toInt();
    const int diffuse = band.value(QStringLiteral("diffuse")).toInt();
    const int pad = band.value(QStringLiteral("pad")).toInt();
    const Beam beam(band.value(QStringLiteral("ellipseParam")).toMap());
    QImage *mask = lightbeamMaskOf(band, req);
    const KernelBand::Rows rows = lightbeamRows(req, band, runner);
    if (!mask || !beam.drawable())
        return;
    const double I = (100 - ambient) / 100.0;
    const double J = (1.0 - diffuse / 100.0) * I;
    const double D = I - J;
    // K is the soft share of the beam: pad 0 gives 0.08, 50 gives 0.54 and 100 gives 1, which
    // leaves no core.
    const double K = pad * 0.0092 + 0.08;
    const double L = 1.0 - K;
    const double M = std::abs(L);
    const double a = beam.a, b = beam.b;
    // Centre of the core along the long axis, chosen so that the core ends padLength before the
    // beam's tip. With a = 100, padLength 10 and pad 50, M is 0.46 and H is 44, so the core spans
    // -2 to 90.
    const double H = a - beam.padLength - M * a;
    const double cosA = std::cos(beam.angle), sinA = std::sin(beam.angle);
    // Truncates and clamps to 0..255; a NaN fails the first comparison and becomes 0.
    auto byte = [](double v) { return v > 0.0 ? (v < 255.0 ? uint32_t(v) : 255u) : 0u; };
    for (int y = rows.first; y < rows.last; ++y) {
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstBytesPerLine);
        // scanLine detaches a QImage whose data is shared, so the caller must hold the mask
        // unshared for the bands to write into the same pixels.
        uchar *m = mask->scanLine(y);
        for (int x = 0; x < req->dstWidth; ++x) {
            const double d1 = std::hypot(x - beam.f1.x(), y - beam.f1.y());
            const double d2 = std::hypot(x - beam.f2.x(), y - beam.f2.y());
            // A point is inside when its distances to the foci add up to less than the long axis.
            // Written as a negation, the test also skips NaN.
            if (!(d1 + d2 < 2.0 * a))
                continue;
            const double dx = x - beam.centre.x(), dy = y - beam.centre.y();
            // Turns the pixel into the beam's own axes, with x along the long one.
            const QPointF p(dx * cosA + dy * sinA, -dx * sinA + dy * cosA);
            double rate = 0.0, q = J;
            // The core has the beam's shape scaled by M about H, so e below L * L means core: rate
            // stays 0, darkness J and mask 255.
            const double e = p.y() * p.y() / (b * b) + (p.x() - H) * (p.x() - H) / (a * a);
            if (K > 0.0 && e >= L * L) {
                rate = qBound(0.0, FilterLightbeamEngine::getEllipseRate(p, a, b, H, M), 1.0);
                q = easeInOutQuad(rate) * D + J;
            }
            // Only alpha is set. Black has zero colour channels, so the pixel is valid as
            // premultiplied data too.
            dst[x] = byte(q * 255.0) << 24;
            m[x] = uchar(byte((1.0 - rate) * 255.0));
        }
        runner->stepProgress();
    }
}

void kernelLightbeamMask(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const QImage *mask = lightbeamMaskOf(band, req);
    const KernelBand::Rows rows = lightbeamRows(req, band, runner);
    if (!mask)
        return;
    for (int y = rows.first; y < rows.last; ++y) {
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstBytesPerLine);
        const uchar *m = mask->constScanLine(y);
        for (int x = 0; x < req->dstWidth; ++x) {
            const double f = m[x] / 255.0;
            // Squaring makes the fade steeper than the mask: mask 128 is about 0.5, so an alpha of
            // 200 drops to 50. The colour channels are carried over unscaled.
            const int alpha = int(KernelBand::alphaOf(dst[x]) * (f * f));
            dst[x] = KernelBand::clampedArgb(alpha, KernelBand::redOf(dst[x]), KernelBand::greenOf(dst[x]),
                                             KernelBand::blueOf(dst[x]));
        }
        runner->stepProgress();
    }
}

// The layer behind key: premultiplied ARGB32, or null.
const QImage *lightbeamLayerOf(const QVariantMap &band, const char *key)
{
    const auto *layer = static_cast<const QImage *>(band.value(QLatin1String(key)).value<void *>());
    if (!layer || layer->isNull() || layer->format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    return layer;
}

// Works in a fixed order: multiply by the ambient colour, lay the overlay over that, then add the
// specular layer if there is one. Without an overlay the photo stays untouched.
void kernelLightbeamCompose(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const QImage *overlay = lightbeamLayerOf(band, "overlay");
    const QImage *specular = lightbeamLayerOf(band, "specularImage");
    const KernelBand::Rows rows = lightbeamRows(req, band, runner);
    const double scale = band.value(QStringLiteral("scale")).toDouble();
    if (!overlay || rows.last <= rows.first || !(scale > 0.0) || !std::isfinite(scale))
        return;
    // The band's rows as an image of their own, painted as the whole photo would be.
    QImage rowsImage(req->dst + qint64(rows.first) * req->dstBytesPerLine, req->dstWidth, rows.last - rows.first,
                     req->dstBytesPerLine, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&rowsImage);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(rowsImage.rect(), QColor::fromRgba(QRgb(band.value(QStringLiteral("ambientColor")).toUInt())));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Must precede the scaling, or the shift would be scaled too. With scale 2 and a band from row
    // 100, layer row 60 lands on photo row 120, which is row 20 of the band.
    painter.translate(0, -rows.first);
    if (scale != 1.0)
        painter.scale(scale, scale);
    painter.drawImage(0, 0, *overlay);
    if (specular) {
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.drawImage(0, 0, *specular);
    }
    painter.end();
    // The painter handles the band as a whole, so its rows are reported together afterwards.
    for (int y = rows.first; y < rows.last; ++y)
        runner->stepProgress();
}

} // namespace

LV_FILTER_KERNEL("Lightbeam", kernelLightbeam, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("ambient"), 50, 0, 100)
        .addInt(QStringLiteral("diffuse"), 50, 0, 100)
        .addInt(QStringLiteral("pad"), 50, 0, 100)
        .addValue(QStringLiteral("ellipseParam"), QMetaType::QVariantMap, QVariantMap())
        .addPointer(QStringLiteral("mask"), true));

LV_FILTER_KERNEL("LightbeamMask", kernelLightbeamMask, false,
    FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("mask"), true));

// The default ambient colour is white with alpha 76, and multiplying by white leaves an opaque
// photo unchanged.
LV_FILTER_KERNEL("LightbeamCompose", kernelLightbeamCompose, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addValue(QStringLiteral("ambientColor"), QMetaType::UInt, 0x4CFFFFFFu)
        .addReal(QStringLiteral("scale"), 1.0, 0.001, 1e6)
        .addPointer(QStringLiteral("overlay"), true)
        .addPointer(QStringLiteral("specularImage"), false));
