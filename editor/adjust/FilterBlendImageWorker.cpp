#include "FilterBlendImageWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

double FilterBlendImageWorker::blurRadius(const QSize &size, int blur)
{
    return qMin(size.width(), size.height()) / 960.0 * blur;
}

QImage FilterBlendImageWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                            int progressEnd)
{
    if (image.isNull())
        return QImage();
    const int blur = parameters.value(QStringLiteral("blur")).toInt();
    const QVariantMap blend{{QStringLiteral("blend"), parameters.value(QStringLiteral("blend"))},
                            {QStringLiteral("alpha"), parameters.value(QStringLiteral("alpha"))}};
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BlendImage");
    if (blur != 0) {
        const int middle = progressStart + (progressEnd - progressStart) / 2;
        FilterThreadWorkerReq blurReq;
        blurReq.name = QStringLiteral("Blur");
        blurReq.setImages(image, result);
        runThreadWorkerYX(&blurReq, {{QStringLiteral("radius"), blurRadius(image.size(), blur)}}, true,
                          progressStart, middle);
        if (isAborted())
            return QImage();
        progressStart = middle;
        // The blurred copy blends with itself in place: the kernel reads each pixel
        // before it writes it.
        req.setImages(result, result);
    } else {
        req.setImages(image, result);
    }
    runThreadWorkerY(&req, blend, true, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterBlendImageWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addReal(QStringLiteral("blur"), 0, 0, 100)
        .addText(QStringLiteral("blend"), QStringLiteral("normal"))
        .addInt(QStringLiteral("alpha"), 100, 0, 100);
}

LV_FILTER_WORKER(FilterBlendImageWorker);
