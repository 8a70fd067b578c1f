/*
 * Draws the photo's edges into an image of their own and then blends that image over the photo.
 * The edge pass has to be complete before the blend starts, because the blend reads the edges by
 * address. A null input or a failed allocation ends in a null result before a pass runs.
 */
#include "FilterWatercolorPencilWorker.h"

#include "ColorUtil.h"
#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

namespace {

// The strength at which "SobelEdge" draws the plain gradient magnitude.
constexpr int kWatercolorSobelAmount = 50;

} // namespace

QImage FilterWatercolorPencilWorker::processImage(const QImage &image, const QVariantMap &parameters,
                                                  int progressStart, int progressEnd)
{
    if (image.isNull())
        return QImage();
    const int amount = parameters.value(QStringLiteral("amount")).toInt();
    QImage edges = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (edges.isNull() || result.isNull())
        return QImage();
    const int middle = (progressStart + progressEnd) / 2;
    EffectKernelRun::rows(*this, QStringLiteral("SobelEdge"), image, edges,
                          {{QStringLiteral("amount"), kWatercolorSobelAmount}}, progressStart, middle);
    // The opacity is computed in whole numbers: an "amount" of 50 gives 20 + 60 = 80 percent, one
    // of 33 gives 13 + 60 = 73.
    EffectKernelRun::rows(*this, QStringLiteral("Blend"), image, result,
                          {{QStringLiteral("pattern"), bandAddress(&edges)},
                           {QStringLiteral("blendMode"), ColorUtil::idOfBlendMode(ColorUtil::BlendOverlay)},
                           {QStringLiteral("alpha"), amount * 40 / 100 + 60}},
                          middle, progressEnd);
    return result;
}

FilterParamSpec FilterWatercolorPencilWorker::parameterSpec() const
{
    return FilterParamSpec().addInt(QStringLiteral("amount"), 100, 0, 100);
}

LV_FILTER_WORKER(FilterWatercolorPencilWorker);
