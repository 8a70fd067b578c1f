/*
 * Hands the mirroring to a threaded kernel that writes into a new premultiplied image, after
 * settling the cases that need no kernel.
 */
#include "FilterFlipWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

QImage FilterFlipWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                      int progressEnd)
{
    if (image.isNull())
        return QImage();
    const QString direction = parameters.value(QStringLiteral("direction")).toString();
    // The match is exact and case-sensitive, so a missing direction or "X" also ends here. This
    // copy keeps the source's format, whereas a flipped result is premultiplied ARGB32.
    if (direction != QLatin1String("x") && direction != QLatin1String("y"))
        return image.copy();
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Flip");
    req.setImages(image, result);
    runThreadWorkerY(&req, {{QStringLiteral("direction"), direction}}, true, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterFlipWorker::parameterSpec() const
{
    return FilterParamSpec().addText(QStringLiteral("direction"), QString());
}

LV_FILTER_WORKER(FilterFlipWorker);
