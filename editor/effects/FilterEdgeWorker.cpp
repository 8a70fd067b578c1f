/*
 * Draws the edges of a picture along one of two routes: the Canny type is passed whole to a nested
 * worker, while the rest go to the Sobel kernel, which fills a new image band by band.
 */
#include "FilterEdgeWorker.h"

#include "EffectKernelRun.h"
#include "FilterCannyEdgeWorker.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <climits>

namespace {

constexpr int kEdgeTypeCanny = 1;
constexpr int kEdgeMaxAmount = 10000;

} // namespace

QImage FilterEdgeWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                      int progressEnd)
{
    if (image.isNull())
        return QImage();
    // A missing type reads as 0 and so takes the Sobel route.
    if (parameters.value(QStringLiteral("type")).toInt() == kEdgeTypeCanny) {
        FilterCannyEdgeWorker canny;
        canny.setController(controller());
        return canny.processImage(image, parameters, progressStart, progressEnd);
    }
    // The kernel writes into this image, so a failed allocation has to end the run here with a
    // null image.
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    EffectKernelRun::rows(*this, QStringLiteral("SobelEdge"), image, result, parameters, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterEdgeWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("type"), 0, INT_MIN, INT_MAX)
        .addInt(QStringLiteral("amount"), 0, 0, kEdgeMaxAmount)
        .addBool(QStringLiteral("reverse"), false);
}

LV_FILTER_WORKER(FilterEdgeWorker);
