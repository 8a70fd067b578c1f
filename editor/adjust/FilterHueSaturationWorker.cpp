/*
 * Allocates a result of the photo's size and lets one banded kernel fill it from the photo. The
 * caller's parameters go to the kernel unchanged, so its channel keys need no translation here.
 */
#include "FilterHueSaturationWorker.h"

#include "FilterHueSaturationEngine.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

QImage FilterHueSaturationWorker::processImage(const QImage &image, const QVariantMap &parameters,
                                               int progressStart, int progressEnd)
{
    // Tested before anything is allocated, so a neutral setting costs no memory and a null image
    // simply comes back null.
    if (parameters.value(QStringLiteral("process")).toInt() == 0)
        return image;
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("HueSaturation");
    req.setImages(image, result);
    runThreadWorkerY(&req, parameters, true, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterHueSaturationWorker::parameterSpec() const
{
    return FilterHueSaturationEngine::channelKeys()
        .addInt(QStringLiteral("process"), 0, 0, 1)
        .addReal(QStringLiteral("opacity"), 0, 0, 100);
}

LV_FILTER_WORKER(FilterHueSaturationWorker);
