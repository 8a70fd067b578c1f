#include "FilterStretchWorker.h"

#include "FilterParamSpec.h"
#include "FilterScaleWorker.h"
#include "FilterWorkerRegistry.h"

#include <QPainter>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <utility>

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

// The first and last row (or column) of the band in an image of the given size.
// near and far are the band's values of its upper (left) and lower (right) line,
// measured on a marked image whose band image is bandSize long, orgSize long
// originally; k takes marked positions to this image. The values are positions on
// the (possibly already stretched) preview: a line last dragged into the band moved
// over pixels that stand for 1/scale pixels of the marked image.
std::pair<double, double> stretchEdges(double ctr, double nearValue, double farValue, double bandSize,
                                       double orgSize, double k, double size, double scale, bool nearDragged,
                                       bool farDragged, double lastPoint)
{
    double first = ctr - nearValue;
    if (nearDragged) {
        const double d = lastPoint - nearValue;
        if (d > 0)
            first = first - d + d / scale;
    }
    double a = k * first;
    if (a > size - 6)
        a = size - 6;
    if (!(a > 0))
        a = 0;

    double last = (orgSize - 1) - (bandSize - (ctr - farValue));
    if (farDragged) {
        const double d = lastPoint - farValue;
        if (d < 0)
            last = last - d + d / scale;
    }
    double b = k * last;
    if (b > size - 1)
        b = size - 1;
    if (!(b > a + 6))
        b = a + 6;
    return {a, b};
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

    const auto [y1, y2] = stretchEdges(ctr.y(), bottomPoint, topPoint, rect.height(), oh, ky, H, vs,
                                       lastHandle == 1, lastHandle == 2, lastPoint);
    const auto [x1, x2] = stretchEdges(ctr.x(), rightPoint, leftPoint, rect.width(), ow, kx, W, hs,
                                       lastHandle == 3, lastHandle == 4, lastPoint);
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
