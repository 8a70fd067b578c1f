#include "FilterBrushBlurWorker.h"

#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QEasingCurve>

LV_FILTER_WORKER(FilterBrushBlurWorker);

std::array<uchar, 256> FilterBrushBlurWorker::toneTable()
{
    const QEasingCurve curve(QEasingCurve::InOutCubic);
    std::array<uchar, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uchar(qBound(0, qRound(255.0 * curve.valueForProgress(i / 255.0)), 255));
    return table;
}

QImage FilterBrushBlurWorker::prepareSourceImage(const QImage &image)
{
    return image;
}

QImage FilterBrushBlurWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    if (image.format() != QImage::Format_Alpha8)
        return image.copy();
    const double radius = parameters.value(QStringLiteral("radius")).toDouble();
    if (!(radius > 0.0))
        return image.copy();
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_Alpha8);
    if (result.isNull())
        return QImage();
    const std::array<uchar, 256> table = toneTable();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BlurAlpha8");
    req.setImages(image, result);
    const QVariantMap common{{QStringLiteral("radius"), radius},
                             {QStringLiteral("lut"), QVariant::fromValue(static_cast<void *>(
                                                         const_cast<uchar *>(table.data())))}};
    runThreadWorkerYX(&req, common, true, progressStart, progressEnd);
    return result;
}
