/*
 * Renders a panorama as a planet in two steps: joinSeam prepares an image whose left and right
 * ends meet, then the kernel reads it and fills a result of the source's size. The prepared image
 * may be narrower than the source, so the two sizes must not be assumed equal. Failed allocations
 * and an aborted run give a null image.
 */
#include "FilterTinyPlanetWorker.h"

#include "ColorUtil.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QEasingCurve>
#include <QPainter>

#include <cmath>

QImage FilterTinyPlanetWorker::joinSeam(const QImage &source, const QVariantMap &parameters)
{
    const int W = source.width();
    const int H = source.height();
    double blend = parameters.value(QStringLiteral("blend")).toDouble();
    blend = std::isfinite(blend) ? qBound(0.0, blend, 1.0) : 0.0;
    const bool mirror = parameters.value(QStringLiteral("mirror")).toBool();
    // The strip is at most a quarter of the width, so it never overlaps the columns it fades into.
    // Width 1000 and blend 0.5 give d = 125 and a joined width of 875.
    const int d = int(blend * (W / 4));
    if (d == 0 || mirror)
        return source;
    QImage S = ImageUtil::newTransparentImage(QSize(W - d, H), QImage::Format_ARGB32_Premultiplied);
    if (S.isNull())
        return QImage();
    {
        QPainter painter(&S);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, source, 0, 0, W - d, H);
    }
    // The weight of the cut-off strip per column: all of it at column 0, fading
    // out to the source's own columns at d.
    const QEasingCurve ease(QEasingCurve::InOutQuad);
    // Percentages, truncated: d = 4 gives 100, 87, 50 and 12.
    QVector<int> opacity(d);
    for (int j = 0; j < d; ++j)
        opacity[j] = int(ease.valueForProgress(double(d - j) / d) * 100);
    // Column 0 takes source column W - d, the direct neighbour of the last column kept, so the
    // ends continue each other. Rows are read as QRgb, which requires a 32-bit source.
    for (int y = 0; y < H; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(S.scanLine(y));
        for (int j = 0; j < d; ++j) {
            const QRgb p = ColorUtil::blendPixel(row[j], row[W - d + j], ColorUtil::BlendNormal, opacity[j]);
            // Premultiplied pixels may not have a colour above their alpha, so the blended
            // channels are capped.
            const int a = qAlpha(p);
            out[j] = qRgba(qMin(qRed(p), a), qMin(qGreen(p), a), qMin(qBlue(p), a), a);
        }
    }
    return S;
}

QImage FilterTinyPlanetWorker::processImage(const QImage &source, const QVariantMap &parameters, int progressStart,
                                            int progressEnd)
{
    if (source.isNull())
        return QImage();
    const QImage S = joinSeam(source, parameters);
    if (S.isNull())
        return QImage();
    QImage result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("TinyPlanet");
    req.setImages(S, result);
    runThreadWorkerY(&req, parameters, true, progressStart, progressEnd);
    // An aborted run may leave rows unwritten, so the partial picture is dropped.
    if (isAborted())
        return QImage();
    return result;
}

FilterParamSpec FilterTinyPlanetWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addReal(QStringLiteral("zoom"), 0.2, 0.1, 1)
        .addReal(QStringLiteral("blend"), 0, 0, 1)
        .addReal(QStringLiteral("angle"), 0, -360, 360)
        .addReal(QStringLiteral("twist"), 0, -360, 360)
        .addBool(QStringLiteral("mirror"), false)
        .addBool(QStringLiteral("flip"), false);
}

LV_FILTER_WORKER(FilterTinyPlanetWorker);
