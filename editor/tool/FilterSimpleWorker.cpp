/*
 * Turns an image and a parameter map into one threaded pass of the kernel that mKernelName finds
 * in FilterKernelRegistry, giving up with a null image before any band starts when the name, the
 * input or the result's allocation fails.
 */
#include "FilterSimpleWorker.h"

#include "CoSettings.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerController.h"
#include "ImageUtil.h"

FilterSimpleWorker::FilterSimpleWorker(const QString &kernelName)
    : mKernelName(kernelName)
{
}

QImage FilterSimpleWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    if (!FilterKernelRegistry::contains(mKernelName)) {
        // The runner would skip the bands and leave the result unwritten.
        const QString reason = QStringLiteral("FilterSimpleWorker: no kernel registered as \"%1\"").arg(mKernelName);
        if (FilterWorkerController *c = controller())
            c->abortRequest(reason);
        else
            CoSettings::addLog(QStringLiteral("Filter"), reason);
        return QImage();
    }
    if (image.isNull())
        return QImage();
    // A fresh image is taken so the kernel does not write into its own input, and a failed
    // allocation ends the run before the request is built.
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = mKernelName;
    req.setImages(image, result);
    runThreadWorkerY(&req, parameters, true, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterSimpleWorker::parameterSpec() const
{
    return FilterKernelRegistry::spec(mKernelName);
}
