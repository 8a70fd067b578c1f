/*
 * Turns an image by painting a background first and letting a kernel lay the turned picture over
 * it. processImage reduces the angle to less than a full turn, sends multiples of 90 degrees to
 * the exact kernel, and for other angles works out a bounding box and the offsets the sampling
 * kernel needs. In both paths fillImage has to run before the kernel, because it overwrites the
 * whole result. Null input or a failed allocation gives a null image.
 */
#include "FilterRotateWorker.h"

#include "CoBrush.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QBrush>
#include <QPainter>
#include <algorithm>
#include <cmath>

QImage FilterRotateWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    if (image.isNull())
        return QImage();
    const double angle = parameters.value(QStringLiteral("angle")).toDouble();
    // A NaN or infinity would carry through to the computed output size, where converting it to
    // int is undefined.
    if (!std::isfinite(angle))
        return image;
    const bool keep = parameters.value(QStringLiteral("keepOriginalSize")).toBool();
    // Reduced before any integer conversion: a huge stored angle stays a turn.
    const double reduced = std::fmod(angle, 360.0);
    const int W = image.width(), H = image.height();

    FilterThreadWorkerReq req;
    if (reduced == std::trunc(reduced)) {
        // fmod keeps the sign of the angle, so 360 is added before the modulo: -90 becomes 270,
        // and 450, already reduced to 90, stays 90.
        const int turn = (int(reduced) + 360) % 360;
        if (turn % 90 == 0) {
            const bool swap = !keep && (turn == 90 || turn == 270);
            QImage result = ImageUtil::newImage(swap ? QSize(H, W) : image.size(),
                                                QImage::Format_ARGB32_Premultiplied);
            if (result.isNull())
                return QImage();
            fillImage(result, parameters);
            req.name = QStringLiteral("Rotate90x");
            req.setImages(image, result);
            runThreadWorkerY(&req, {{QStringLiteral("angle"), turn}}, false, progressStart, progressEnd);
            return result;
        }
    }

    const double radians = reduced * M_PI / 180.0;
    const float c = float(std::cos(radians));
    const float s = float(std::sin(radians));
    const float w = float(W), h = float(H);
    const float r = w - 0.5f, o = h - 0.5f;
    const double xs[4] = {-0.5, r, -0.5, r};
    const double ys[4] = {-0.5, -0.5, o, o};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    // Pixel centres sit on whole coordinates, so the picture's edges run from -0.5 to w - 0.5. The
    // first corner seeds the extremes, which keeps the initial zeros out of the box.
    for (int i = 0; i < 4; ++i) {
        const double x = keep ? xs[i] : xs[i] * c - ys[i] * s;
        const double y = keep ? ys[i] : xs[i] * s + ys[i] * c;
        minX = i ? std::min(minX, x) : x;
        maxX = i ? std::max(maxX, x) : x;
        minY = i ? std::min(minY, y) : y;
        maxY = i ? std::max(maxY, y) : y;
    }
    const float fMinX = float(minX), fMaxX = float(maxX), fMinY = float(minY), fMaxY = float(maxY);
    // Rounds the box to whole pixels: 100 x 50 turned by 30 degrees spans about 111.6 x 93.3 and
    // gives 112 x 93.
    const float outW = std::floor(fMaxX - fMinX + 0.5f);
    const float outH = std::floor(fMaxY - fMinY + 0.5f);
    // Where the result's first pixel centre lies in turned coordinates once both centres coincide;
    // about -24.9 for ssx in that example.
    float ssx = ((fMaxX + fMinX) - (outW - 1.0f)) * 0.5f;
    float ssy = ((fMaxY + fMinY) - (outH - 1.0f)) * 0.5f;
    // Coordinates become relative to the picture's centre, and centerX and centerY hold the way
    // back: a width of 100 gives ssx -50 and centerX 50.
    if (keep) {
        ssx -= w * 0.5f;
        ssy -= h * 0.5f;
    }
    const float centerX = keep ? outW * 0.5f : 0.0f;
    const float centerY = keep ? outH * 0.5f : 0.0f;

    QImage result = ImageUtil::newImage(QSize(int(outW), int(outH)), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    fillImage(result, parameters);
    req.name = QStringLiteral("Rotate");
    req.setImages(image, result);
    const QVariantMap band{
        {QStringLiteral("ssx"), ssx},         {QStringLiteral("ssy"), ssy},
        {QStringLiteral("cosAngle"), c},      {QStringLiteral("sinAngle"), s},
        {QStringLiteral("centerOffsetX"), centerX}, {QStringLiteral("centerOffsetY"), centerY},
    };
    runThreadWorkerY(&req, band, false, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterRotateWorker::parameterSpec() const
{
    // "angle" is read as it stands: a non-finite one gives the source back.
    return FilterParamSpec()
        .addBool(QStringLiteral("keepOriginalSize"), false)
        .addText(QStringLiteral("backgroundBrush"), QString());
}

void FilterRotateWorker::fillImage(QImage &image, const QVariantMap &parameters)
{
    if (image.isNull())
        return;
    CoBrush fill(Qt::transparent, QString(), 0);
    const QVariant saved = parameters.value(QStringLiteral("backgroundBrush"));
    if (saved.isValid())
        fill.restore(saved.toString());
    // Cleared even when a brush follows, since a partly opaque fill in Source mode mixes with what
    // is already there.
    image.fill(Qt::transparent);
    if (fill.opacity() <= 0)
        return;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    QBrush brush = fill.qBrush(QSizeF(image.size()), QSizeF(-1, -1));
    const QPoint centre = image.rect().center();
    // Appended after the brush's own transform, so the shift is in result pixels whatever the
    // brush's scale; 100 x 50 gives (49, 24).
    brush.setTransform(brush.transform() * QTransform::fromTranslate(centre.x(), centre.y()));
    painter.setOpacity(fill.opacity() / 255.0);
    painter.fillRect(image.rect(), brush);
}

LV_FILTER_WORKER(FilterRotateWorker);
