/*
 * Darkens a photo around an elliptical pool of light and can add a coloured glow, each step run by
 * a named thread kernel. processImage leads: createEllipseThread makes the black overlay and the
 * mask, createSpecular paints the glow and passes it on with that same mask, and a last kernel
 * puts the layers over the photo. The order matters, because the glow step needs the mask the pool
 * step has filled. A big ellipse is worked on smaller layers, and their scale is handed to the
 * last step. A null layer or an abort ends the run with a null image.
 */
#include "FilterLightbeamWorker.h"

#include "FilterLightbeamEngine.h"
#include "FilterParamSpec.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"

#include <QEasingCurve>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>

namespace {

// The fixed strength of the ambient colour's multiply fill.
constexpr int kAmbientAlpha = 76;

// Linear in pad: 0 gives 0.08, the default 75 gives 0.77 and 100 gives 1.0, so the feather never
// vanishes.
double featherRate(int pad)
{
    return pad * 0.0092 + 0.08;
}

// Divides lengths and points by v to bring them into layer pixels. The angle is copied as it is,
// since an even scale does not turn the axis.
QVariantMap ellipseScaled(const QVariantMap &ellipse, double v)
{
    QVariantMap scaled = ellipse;
    for (const char *key : {"a", "b", "padlength"})
        scaled.insert(QLatin1String(key), ellipse.value(QLatin1String(key)).toDouble() / v);
    for (const char *key : {"header", "center", "f1", "f2"})
        scaled.insert(QLatin1String(key), ellipse.value(QLatin1String(key)).toPointF() / v);
    return scaled;
}

// Keeps the alpha byte of the number, but both callers set their own alpha before they paint or
// pass the colour on.
QColor unsignedColor(const QVariant &value)
{
    return QColor::fromRgba(QRgb(value.toUInt()));
}

} // namespace

// The aspect ratio is a factor of its own: 4000 × 3000 gives 4/3 · 4000 / 1024, about 5.21 and not
// 3.91. The test is written negated so that a NaN axis also means full size. layerSize must keep
// the same test, or scale and layer would disagree.
double FilterLightbeamWorker::layerScale(const QSize &size, double a)
{
    if (!(a > kFullSizeAxis) || size.isEmpty())
        return 1.0;
    const double w = size.width(), h = size.height();
    return qMax(w / h, h / w) * qMax(w, h) / kReducedSide;
}

// The shorter side follows the photo's ratio, rounded to an even number above it: 4000 × 3000
// gives 768, then 770, and with the border 1026 × 772. The sides are 64-bit so that the product
// with kReducedSide cannot overflow.
QSize FilterLightbeamWorker::layerSize(const QSize &size, double a)
{
    if (!(a > kFullSizeAxis) || size.isEmpty())
        return size;
    const qint64 w = size.width(), h = size.height();
    int rw = kReducedSide, rh = kReducedSide;
    if (w > h)
        rh = int(h * kReducedSide / w) / 2 * 2 + 2;
    else
        rw = int(w * kReducedSide / h) / 2 * 2 + 2;
    return QSize(rw + 2, rh + 2);
}

// A null overlay is the sign of failure; the 1.0 returned with it is not a usable scale.
double FilterLightbeamWorker::createEllipseThread(const QImage &source, const QVariantMap &parameters,
                                                  QImage &overlay, QImage &mask, int progressStart, int progressEnd)
{
    const int ambient = qBound(0, parameters.value(QStringLiteral("ambient")).toInt(), 100);
    const double k = (100 - ambient) / 100.0;
    const QVariantMap ellipse = FilterLightbeamEngine::getEllipseParam(source.size(), parameters);
    const double a = ellipse.value(QStringLiteral("a")).toDouble();
    const double v = layerScale(source.size(), a);
    const QSize size = layerSize(source.size(), a);
    // The alpha is the darkness outside the pool: ambient 20 gives k = 0.8 and alpha 204, ambient
    // 100 gives no darkness.
    const QColor fill(0, 0, 0, int(k * 255));

    overlay = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (overlay.isNull())
        return 1.0;
    overlay.fill(fill);
    if (mask.size() != size || mask.format() != QImage::Format_Alpha8)
        mask = QImage(size, QImage::Format_Alpha8);
    if (mask.isNull()) {
        // The overlay is dropped too, so that the caller needs to test one image only.
        overlay = QImage();
        return 1.0;
    }
    mask.fill(0);

    QVariantMap map = parameters;
    map.insert(QStringLiteral("ellipseParam"), v == 1.0 ? ellipse : ellipseScaled(ellipse, v));
    // The kernel gets a bare pointer to the caller's mask, which must stay alive and in place
    // while the kernel runs.
    map.insert(QStringLiteral("mask"), QVariant::fromValue(static_cast<void *>(&mask)));
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Lightbeam");
    // On the reduced path the photo no longer matches the layer's size, so the overlay stands in
    // as its own source.
    if (v == 1.0)
        req.setImages(source, overlay);
    else
        req.setImages(overlay, overlay);
    runThreadWorkerY(&req, map, true, progressStart, progressEnd);
    return v;
}

QImage FilterLightbeamWorker::createSpecular(const QImage &source, const QSize &overlaySize,
                                             const QVariantMap &parameters, QImage &mask, int progressStart,
                                             int progressEnd)
{
    const int specular = qBound(0, parameters.value(QStringLiteral("specular")).toInt(), 100);
    const int shininess = qBound(0, parameters.value(QStringLiteral("shininess")).toInt(), 100);
    const int pad = qBound(0, parameters.value(QStringLiteral("pad")).toInt(), 100);
    const QColor colour = unsignedColor(parameters.value(QStringLiteral("specularColor")));

    const QVariantMap ellipse = FilterLightbeamEngine::getEllipseParam(source.size(), parameters);
    const double a = ellipse.value(QStringLiteral("a")).toDouble();
    const double b = ellipse.value(QStringLiteral("b")).toDouble();
    // Taken from the ellipse and not from the pool circle, so that it equals the scale
    // createEllipseThread chose for the same parameters.
    const double v = layerScale(source.size(), a);
    // The centre as the handle gave it and the pool radius, bounded as the
    // ellipse's: the circle of a header put on the centre.
    const QVariantMap points = parameters.value(QStringLiteral("pointparameters")).toMap();
    QVariantMap centreOnly = parameters;
    QVariantMap circle = points;
    circle.insert(QStringLiteral("headerpos"), points.value(QStringLiteral("centerpos")));
    centreOnly.insert(QStringLiteral("pointparameters"), circle);
    const QVariantMap pool = FilterLightbeamEngine::getEllipseParam(source.size(), centreOnly);
    const QPointF X = pool.value(QStringLiteral("center")).toPointF();
    const double r = pool.value(QStringLiteral("a")).toDouble();

    QImage image(overlaySize, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(0);

    // The vector from the pool centre to the header's end, in layer pixels. It is shortened by the
    // feather: with pad 75, r = 200, v = 1 and a length of 300 the glow sits 300 − 154 = 146
    // pixels from X. A zero length is left alone, as it would divide by zero.
    QPointF g = (ellipse.value(QStringLiteral("header")).toPointF() - X) / v;
    const double length = std::hypot(g.x(), g.y());
    if (length > 0.0)
        g *= (length - featherRate(pad) * r / v) / length;
    const QPointF P = X / v + g;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = colour;
    wash.setAlpha(int(shininess * 255 * 0.3 * 0.01));
    if (shininess != 0)
        painter.fillRect(image.rect(), wash);
    if (specular != 0) {
        // Runs from about 53 at specular 1 to 255 at 100, so even a weak glow starts visibly.
        const double m = 204 * specular * 0.01 + 51;
        const double s = 0.05 * r / v;
        const QEasingCurve inOut(QEasingCurve::InOutQuad);
        const QEasingCurve outQuint(QEasingCurve::OutQuint);
        // The two gradients add to the wash and to each other instead of covering it.
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        QRadialGradient glow(P, (b / v) * 0.4 + (b / v) * 0.6 * specular * 0.01 + s);
        QRadialGradient halo(P, 4 * s + (a / v) * 2.5 * specular * 0.01);
        // The last stop is at 0.98, where both alphas have already come down to 0. The gradient
        // pads with that stop, so nothing is painted beyond its radius.
        for (int i = 0; i < 50; ++i) {
            const double t = i / 50.0;
            QColor c = colour;
            c.setAlpha(qBound(0, int((1.0 - inOut.valueForProgress(t)) * 0.6 * m), 255));
            glow.setColorAt(t, c);
            c.setAlpha(qBound(0, int((1.0 - outQuint.valueForProgress(t)) * 0.3 * m), 255));
            halo.setColorAt(t, c);
        }
        painter.fillRect(image.rect(), glow);
        painter.fillRect(image.rect(), halo);
    }
    // Ended by hand, because the kernel writes to the image while the painter would still be in
    // scope.
    painter.end();

    QVariantMap map;
    map.insert(QStringLiteral("mask"), QVariant::fromValue(static_cast<void *>(&mask)));
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("LightbeamMask");
    req.setImages(image, image);
    runThreadWorkerY(&req, map, true, progressStart, progressEnd);
    return image;
}

QImage FilterLightbeamWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    if (image.isNull())
        return QImage();
    const int specular = parameters.value(QStringLiteral("specular")).toInt();
    const int shininess = parameters.value(QStringLiteral("shininess")).toInt();
    QColor ambient = unsignedColor(parameters.value(QStringLiteral("ambientColor")));
    // Replaces the alpha that came with the parameter, so its top byte has no effect.
    ambient.setAlpha(kAmbientAlpha);

    QImage output = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage mask(image.size(), QImage::Format_Alpha8);
    if (output.isNull() || mask.isNull())
        return QImage();
    const int mid = int(progressStart + (progressEnd - progressStart) * 0.5);
    QImage overlay;
    const double v = createEllipseThread(image, parameters, overlay, mask, progressStart, mid);
    if (overlay.isNull() || isAborted())
        return QImage();

    QImage spec;
    if (specular != 0 || shininess != 0) {
        spec = createSpecular(image, overlay.size(), parameters, mask, mid, progressEnd);
        if (spec.isNull() || isAborted())
            return QImage();
    }
    // The ambient colour multiplied over the photo, then the layers drawn scaled by
    // v, in row bands on the filter threads.
    QVariantMap compose;
    compose.insert(QStringLiteral("ambientColor"), uint(ambient.rgba()));
    compose.insert(QStringLiteral("scale"), v);
    compose.insert(QStringLiteral("overlay"), QVariant::fromValue(static_cast<void *>(&overlay)));
    // The key is left out when there is no glow, which happens with the default parameters.
    if (!spec.isNull())
        compose.insert(QStringLiteral("specularImage"), QVariant::fromValue(static_cast<void *>(&spec)));
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("LightbeamCompose");
    req.setImages(output, output);
    runThreadWorkerY(&req, compose, false, progressEnd, progressEnd);
    // Tested again after the last kernel, so that a half composed photo is not handed out.
    if (isAborted())
        return QImage();
    return output;
}

FilterParamSpec FilterLightbeamWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("pad"), 75, 0, 100)
        .addInt(QStringLiteral("diffuse"), 100, 0, 100)
        .addInt(QStringLiteral("specular"), 0, 0, 100)
        .addInt(QStringLiteral("shininess"), 0, 0, 100)
        .addInt(QStringLiteral("ambient"), 20, 0, 100)
        .addValue(QStringLiteral("ambientColor"), QMetaType::UInt, 0xFFFFFFFFu)
        .addValue(QStringLiteral("specularColor"), QMetaType::UInt, 0xFFFFFFFFu)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap());
}

LV_FILTER_WORKER(FilterLightbeamWorker);
