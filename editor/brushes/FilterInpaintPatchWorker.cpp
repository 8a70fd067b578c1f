/*
 * Packs a parameter map and an optional picture into one parallel kernel request; the request
 * carries no destination image, so results can leave only through pointers in the map.
 */
#include "FilterInpaintPatchWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"

LV_FILTER_WORKER(FilterInpaintPatchWorker);

QImage FilterInpaintPatchWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                              int progressEnd)
{
    const int count = parameters.value(QStringLiteral("num")).toInt();
    // A missing or non-numeric "num" reads as 0 and ends here too.
    if (count <= 0)
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("InpaintPatch");
    if (!image.isNull()) {
        req.src = image.constBits();
        req.srcWidth = image.width();
        req.srcHeight = image.height();
        req.srcBytesPerLine = image.bytesPerLine();
    }
    runThreadWorkerN(&req, parameters, count, progressStart, progressEnd);
    return QImage();
}
