/*
 * Hands a non-null image to ImageUtil::trimImage, ignoring parameters and progress range; null
 * gives null.
 */
#include "FilterTrimWorker.h"

#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

QImage FilterTrimWorker::processImage(const QImage &image, const QVariantMap &, int, int)
{
    if (image.isNull())
        return QImage();
    return ImageUtil::trimImage(image);
}

LV_FILTER_WORKER(FilterTrimWorker);
