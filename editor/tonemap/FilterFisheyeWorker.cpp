/*
 * Bends a photo by running the "Circle" kernel in bands that read the source and write into a
 * separate image of the same size. A null source, or a result that cannot be allocated, gives a
 * null image.
 */
#include "FilterFisheyeWorker.h"

#include "FilterParamSpec.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

QImage FilterFisheyeWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    if (image.isNull())
        return QImage();
    // Cleared, so that pixels "Circle" leaves (with "border") are transparent; in
    // memory handed out zeroed, which costs no clearing pass.
    QImage result = ImageUtil::newTransparentImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    // The pixels travel in the request, apart from the settings, so the parameter map can be
    // passed on unchanged.
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Circle");
    req.setImages(image, result);
    runThreadWorkerY(&req, parameters, true, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterFisheyeWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addText(QStringLiteral("type"), QStringLiteral("fisheye"))
        .addInt(QStringLiteral("amount"), 50, -100, 100)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap());
}

LV_FILTER_WORKER(FilterFisheyeWorker);
