/*
 * Runs the "SelectiveColor" kernel over row bands into a new image, passing the caller's parameter
 * map on whole. The specification declares the same keys with their ranges.
 */
#include "FilterSelectiveColorWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

QImage FilterSelectiveColorWorker::processImage(const QImage &image, const QVariantMap &parameters,
                                                int progressStart, int progressEnd)
{
    // Tested before the result is allocated, so a switched-off adjustment costs no memory and
    // returns even a null image as it came.
    if (parameters.value(QStringLiteral("process")).toInt() == 0)
        return image;
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("SelectiveColor");
    req.setImages(image, result);
    runThreadWorkerY(&req, parameters, true, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterSelectiveColorWorker::parameterSpec() const
{
    FilterParamSpec spec;
    // A stored map of more classes than the kernel's ten slots reads the first ten.
    spec.addInt(QStringLiteral("channel"), 0, 0, 10)
        .addInt(QStringLiteral("process"), 0, 0, 1)
        .addReal(QStringLiteral("opacity"), 0, 0, 100)
        .addBool(QStringLiteral("relative"), false);
    // Four names for each of ten classes, "cyan0" to "black9", make 40 entries; the number is
    // appended without padding.
    for (int i = 0; i < 10; ++i) {
        for (const char *name : {"cyan", "magenta", "yellow", "black"})
            spec.addInt(QLatin1String(name) + QString::number(i), 0, -100, 100);
    }
    return spec;
}

LV_FILTER_WORKER(FilterSelectiveColorWorker);
