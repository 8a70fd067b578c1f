#include "FilterStretchWorker.h"

#include "FilterParamSpec.h"
#include "FilterScaleWorker.h"
#include "FilterWorkerRegistry.h"

#include <QPainter>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace {

double stretchScale(const QVariantMap &parameters, const char *key)
{
    const double value = parameters.value(QString::fromLatin1(key), 100.0).toDouble();
    // Maps come back from history and project files: out of range is bounded,
    // nonsense is no stretch.
    if (!std::isfinite(value))
        return 1.0;
    return std::clamp(value, FilterStretchWorker::kMinScale, FilterStretchWorker::kMaxScale) / 100.0;
}

bool stretchFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

QVariantMap FilterStretchWorker::getParameters(const QImage &image, const QVariantMap &parameters)
{
    const QRect orgRect = parameters.value(QStringLiteral("orgRect")).toRect();
    const QVariantMap band = parameters.value(QStringLiteral("stretchParameters")).toMap();
    const QRectF rect = band.value(QStringLiteral("rect")).toRectF();
    const QPointF ctr = band.value(QStringLiteral("center")).toPointF();
    const double bottomPoint = band.value(QStringLiteral("bottomPoint")).toDouble();
    const double topPoint = band.value(QStringLiteral("topPoint")).toDouble();
    const double leftPoint = band.value(QStringLiteral("leftPoint")).toDouble();
    const double rightPoint = band.value(QStringLiteral("rightPoint")).toDouble();
    const int lastHandle = band.value(QStringLiteral("lastHandle"), 0).toInt();
    const double lastPoint = band.value(QStringLiteral("lastPoint")).toDouble();
    if (image.isNull() || orgRect.isEmpty()
        || !stretchFinite({rect.width(), rect.height(), ctr.x(), ctr.y(), bottomPoint, topPoint, leftPoint,
                           rightPoint, lastPoint}))
        return QVariantMap();

    const double W = image.width();
    const double H = image.height();
    const double vs = stretchScale(parameters, "verticalScale");
    const double hs = stretchScale(parameters, "horizontalScale");
    const double oh = orgRect.height();
    const double ow = orgRect.width();
    const double ky = H / oh;
    const double kx = W / ow;

    // The values are positions on the (possibly already stretched) preview; a line
    // last dragged into the band moved over pixels that stand for 1/scale pixels
    // of the marked image.
    double A = ctr.y() - bottomPoint;
    if (lastHandle == 1) {
        const double d = lastPoint - bottomPoint;
        if (d > 0)
            A = A - d + d / vs;
    }
    double y1 = ky * A;
    if (y1 > H - 6)
        y1 = H - 6;
    if (!(y1 > 0))
        y1 = 0;

    double B = (oh - 1) - (rect.height() - (ctr.y() - topPoint));
    if (lastHandle == 2) {
        const double d = lastPoint - topPoint;
        if (d < 0)
            B = B - d + d / vs;
    }
    double y2 = ky * B;
    if (y2 > H - 1)
        y2 = H - 1;
    if (!(y2 > y1 + 6))
        y2 = y1 + 6;

    double R = ctr.x() - rightPoint;
    if (lastHandle == 3) {
        const double d = lastPoint - rightPoint;
        if (d > 0)
            R = R - d + d / hs;
    }
    double x1 = kx * R;
    if (x1 > W - 6)
        x1 = W - 6;
    if (!(x1 > 0))
        x1 = 0;

    double X = (ow - 1) - (rect.width() - (ctr.x() - leftPoint));
    if (lastHandle == 4) {
        const double d = lastPoint - leftPoint;
        if (d < 0)
            X = X - d + d / hs;
    }
    double x2 = kx * X;
    if (x2 > W - 1)
        x2 = W - 1;
    if (!(x2 > x1 + 6))
        x2 = x1 + 6;

    const double hm = y2 - y1 + 1;
    const double wm = x2 - x1 + 1;
    const double dstW = std::trunc(W + hs * wm - wm + 0.5);
    const double dstH = std::trunc(H + vs * hm - hm + 0.5);

    QVariantMap out;
    out.insert(QStringLiteral("srcSize"), image.size());
    out.insert(QStringLiteral("dstSize"), QSize(int(dstW), int(dstH)));
    const double srcx[4] = {0, x1, x2, W};
    const double srcy[4] = {0, y1, y2, H};
    const double dstx[4] = {0, x1, x1 + hs * wm, dstW};
    const double dsty[4] = {0, y1, y1 + vs * hm, dstH};
    for (int i = 0; i < 4; ++i) {
        out.insert(QStringLiteral("srcx%1").arg(i), srcx[i]);
        out.insert(QStringLiteral("srcy%1").arg(i), srcy[i]);
        out.insert(QStringLiteral("dstx%1").arg(i), dstx[i]);
        out.insert(QStringLiteral("dsty%1").arg(i), dsty[i]);
    }
    return out;
}

QImage FilterStretchWorker::processImage(const QImage &image, const QVariantMap &parameters, int, int)
{
    if (stretchScale(parameters, "verticalScale") == 1.0 && stretchScale(parameters, "horizontalScale") == 1.0)
        return image;
    const QVariantMap map = getParameters(image, parameters);
    if (map.isEmpty())
        return image;
    const QSize size = map.value(QStringLiteral("dstSize")).toSize();
    if (size.isEmpty() || qint64(size.width()) * size.height() > FilterScaleWorker::kMaxPixels)
        return QImage();
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    result.fill(Qt::transparent);

    double srcx[4], srcy[4], dstx[4], dsty[4];
    for (int i = 0; i < 4; ++i) {
        srcx[i] = map.value(QStringLiteral("srcx%1").arg(i)).toDouble();
        srcy[i] = map.value(QStringLiteral("srcy%1").arg(i)).toDouble();
        dstx[i] = map.value(QStringLiteral("dstx%1").arg(i)).toDouble();
        dsty[i] = map.value(QStringLiteral("dsty%1").arg(i)).toDouble();
    }
    // The band's last column and row in the result.
    dstx[2] -= 1;
    dsty[2] -= 1;

    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const QRect target(int(dstx[i]), int(dsty[j]), int(dstx[i + 1] - dstx[i] + 1),
                               int(dsty[j + 1] - dsty[j] + 1));
            const QRect source(int(srcx[i]), int(srcy[j]), int(srcx[i + 1] - srcx[i] + 1),
                               int(srcy[j + 1] - srcy[j] + 1));
            painter.drawImage(target, image, source);
        }
    }
    painter.end();
    return result;
}

FilterParamSpec FilterStretchWorker::parameterSpec() const
{
    // The band's map is checked where it is read: non-finite values or an empty
    // "orgRect" leave the image unchanged.
    return FilterParamSpec()
        .addReal(QStringLiteral("verticalScale"), 100, kMinScale, kMaxScale)
        .addReal(QStringLiteral("horizontalScale"), 100, kMinScale, kMaxScale);
}

LV_FILTER_WORKER(FilterStretchWorker);
