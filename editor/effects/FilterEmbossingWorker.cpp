/*
 * Embosses a picture by letting one registered kernel fill a new image of the same size, while the
 * worker itself only chooses which parameters reach it.
 */
#include "FilterEmbossingWorker.h"

#include "EffectKernelRun.h"
#include "FilterKernelRegistry.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

namespace {

const QString kEmbossingKernel = QStringLiteral("Embossing");

} // namespace

QImage FilterEmbossingWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    if (image.isNull())
        return QImage();
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    QVariantMap band;
    // A key the caller left out stays out, because inserting it anyway would hand the kernel an
    // invalid value instead of an absent one.
    for (const QString &key : {QStringLiteral("amount"), QStringLiteral("bias")})
        if (parameters.contains(key))
            band.insert(key, parameters.value(key));
    EffectKernelRun::rows(*this, kEmbossingKernel, image, result, band, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterEmbossingWorker::parameterSpec() const
{
    return FilterKernelRegistry::spec(kEmbossingKernel);
}

LV_FILTER_WORKER(FilterEmbossingWorker);
