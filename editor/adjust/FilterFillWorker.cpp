/*
 * Returns the photo itself at zero strength, otherwise a new image filled by the thread workers.
 */
#include "FilterFillWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

QImage FilterFillWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                      int progressEnd)
{
    // Tested before the allocation, so a fill without strength costs no memory and the caller gets
    // the input in its own format.
    if (parameters.value(QStringLiteral("alpha")).toInt() == 0)
        return image;
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BlendColor");
    req.setImages(image, result);
    // The map goes to the kernel whole; colour, blend mode and strength are not bounded here.
    runThreadWorkerY(&req, parameters, true, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterFillWorker::parameterSpec() const
{
    // An unknown blend id is read as the normal mode by the kernel.
    return FilterParamSpec()
        .addValue(QStringLiteral("color"), QMetaType::UInt, 0xFFFF0000u)
        .addText(QStringLiteral("blend"), QStringLiteral("normal"))
        .addReal(QStringLiteral("alpha"), 0, 0, 100);
}

LV_FILTER_WORKER(FilterFillWorker);
