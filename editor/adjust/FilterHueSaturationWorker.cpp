#include "FilterHueSaturationWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

QImage FilterHueSaturationWorker::processImage(const QImage &image, const QVariantMap &parameters,
                                               int progressStart, int progressEnd)
{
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
    FilterParamSpec spec;
    spec.addInt(QStringLiteral("channel"), 0, 0, 10)
        .addInt(QStringLiteral("process"), 0, 0, 1)
        .addReal(QStringLiteral("opacity"), 0, 0, 100);
    for (int i = 0; i < 10; ++i) {
        const QString n = QString::number(i);
        spec.addInt(QStringLiteral("hue") + n, 0, -180, 180)
            .addInt(QStringLiteral("saturation") + n, 0, -100, 100)
            .addInt(QStringLiteral("lightness") + n, 0, -100, 100);
        for (int k = 0; k < 4; ++k)
            spec.addInt(QStringLiteral("hr%1_").arg(k) + n, 0, 0, 359);
    }
    return spec;
}

LV_FILTER_WORKER(FilterHueSaturationWorker);
