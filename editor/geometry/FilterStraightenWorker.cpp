#include "FilterStraightenWorker.h"

#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QPainter>
#include <cmath>

double FilterStraightenWorker::scaleFactor(double angle, int width, int height)
{
    const double radians = std::fmod(angle, 360.0) * 0.017453292519943295;
    const double m = double(qMax(width, height)) * std::sin(radians) / double(qMin(width, height)) + std::cos(radians);
    // Below 1 (negative angles) the frame is mirrored around 1, which is not the
    // factor of the positive angle of the same size.
    return m >= 1.0 ? m : 2.0 - m;
}

QImage FilterStraightenWorker::processImage(const QImage &image, const QVariantMap &parameters, int, int)
{
    if (image.isNull())
        return QImage();
    const double angle = parameters.value(QStringLiteral("angle")).toDouble();
    if (!std::isfinite(angle))
        return image;
    const double reduced = std::fmod(angle, 360.0);
    if (reduced == 0.0)
        return image;
    const bool keep = parameters.value(QStringLiteral("keepOriginalSize")).toBool();
    const int W = image.width(), H = image.height();
    const double k = scaleFactor(reduced, W, H);
    // A very narrow picture shrinks by a large factor; it keeps at least one pixel.
    const QSize size = keep ? image.size()
                            : QSize(qMax(1, int(std::round(W / k))), qMax(1, int(std::round(H / k))));
    QImage result = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(size.width() / 2, size.height() / 2);
    painter.rotate(reduced);
    if (keep)
        painter.scale(k, k);
    painter.drawImage(QPoint(-(W / 2), -(H / 2)), image);
    painter.end();
    return result;
}

FilterParamSpec FilterStraightenWorker::parameterSpec() const
{
    // "angle" is read as it stands: a non-finite one gives the source back.
    return FilterParamSpec().addBool(QStringLiteral("keepOriginalSize"), false);
}

LV_FILTER_WORKER(FilterStraightenWorker);
